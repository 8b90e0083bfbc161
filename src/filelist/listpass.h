#pragma once
// One streamed pass over an all-files list that applies a sequence of changes (new or replaced
// entries, removed entries) and gives the bytes that applying them one by one would give. Each
// change is a step that reads the lines of the step before it and hands its own on, so the list
// is read once and never held whole.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filelist/listchange.h"

// Takes the lines of a list, each with its line feed (the last one may lack it).
class LineSink {
  public:
    virtual ~LineSink() = default;
    virtual void line(std::string_view L) = 0;
    // The end of the list; `exists` is false when there is no list at all.
    virtual void end(bool exists) = 0;
};

// What one step found, for the texts of its tick.
struct ChangeOutcome {
    bool replaced = false;     // an added entry replaced the entry of the same file
    std::int64_t oldtotal = 0; // the size the replaced entry recorded
    bool removed = false;      // a removed entry was found and removed
};

// Which lines every step of a pass hands on as they are, so that they can go straight to the
// output: none, continuation lines (beginning with a blank, no border) or every plain line (one
// that begins with none of: line end, carriage return, 't', 'T', the box's vertical bar).
enum class Quiet { no, continuations, plain };

// What every step of a pass hands on unchanged as things stand: the lines of the kinds up to
// `quiet`, and, when `below` is set, also the plain lines that sort before that file name
// (sortsbefore).
struct Gate {
    Quiet quiet = Quiet::plain;
    const std::string *below = nullptr;
};

// The steps of `changes` in order, the last one handing its lines to `out`. Feed the list's
// lines to first() and end the pass with first().end(exists).
class ListPass {
  public:
    ListPass(const std::vector<const ListChange *> &changes, LineSink &out);
    ~ListPass();
    LineSink &first();
    const ChangeOutcome &outcome(std::size_t change) const;
    // What every step would hand on unchanged as things stand (after the last line fed).
    Gate gate() const;

    class Step;

  private:
    std::vector<std::unique_ptr<Step>> steps; // steps.back() gets the list
    std::vector<ChangeOutcome> outcomes;
    LineSink *head;
};

// True when the name field of entry line L (its first 12 columns without trailing blanks)
// equals `filename` ignoring case: the file the line lists.
bool namesfile(std::string_view L, const std::string &filename);
// True for a name that does not fit the name field: its entry puts it on a line of its own, the
// size and the rest on the next line.
bool longname(const std::string &filename);
// The name field of L (its first 12 columns before the line feed, without trailing blanks),
// or "" when no file name can match it (compared ignoring case).
std::string_view namefield(std::string_view L);

// True when line L (with or without its carriage return) differs from `filename` first at a
// character below the name's (ignoring case), before L's end, and is no border: a step looking
// for the place of that file's entry passes it on, and it cannot name the file.
bool sortsbefore(std::string_view L, const std::string &filename);

// Code page 437 box drawing: the vertical bar that begins an area's header lines, and the line
// of a border.
constexpr char VERTICAL = '\xB3';
constexpr char HORIZONTAL = '\xC4';

// What kind of line L is for Quiet (L as read from the file: with or without its carriage
// return). Inline: it runs for every line a pass or a read of a list looks at.
inline Quiet linekind(std::string_view L) {
    char first = L.empty() ? '\0' : L[0];
    if (first == ' ')
        return L.size() > 2 && L[2] == HORIZONTAL ? Quiet::plain : Quiet::continuations;
    if (first == '\0' || first == '\n' || first == '\r' || first == 't' || first == 'T' ||
        first == VERTICAL)
        return Quiet::no;
    return Quiet::plain;
}
