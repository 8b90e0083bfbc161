#pragma once
// One streamed pass over an all-files list that applies a sequence of changes (new or replaced
// entries, removed entries) and gives the bytes that applying them one by one would give. Each
// change is a step that reads the lines of the step before it and hands its own on, so the list
// is read once and never held whole.
#include <cstdint>
#include <memory>
#include <optional>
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
//
// A line goes past the steps that hand it on unchanged as things stand (as the gate tells for
// all of them): it reaches only those that may change it, each found by a look at a tree of what
// the steps hand on, so that a pass of many changes does not cost each line a call of every step.
class ListPass {
  public:
    ListPass(const std::vector<const ListChange *> &changes, LineSink &out);
    ~ListPass();
    LineSink &first();
    const ChangeOutcome &outcome(std::size_t change) const;
    // What every step would hand on unchanged as things stand (after the last line fed).
    Gate gate() const;

    class Step;
    class Link;

  private:
    // What a run of steps hands on unchanged: the least of their quiet(), and, when that is
    // Quiet::continuations, the lowest file name of those looking for their place (see Gate);
    // `bounded` is false when one of those passes no plain line at all.
    struct Passing {
        Quiet quiet = Quiet::plain;
        const std::string *below = nullptr;
        bool bounded = true;
    };
    static Passing combine(const Passing &a, const Passing &b);
    static bool passes(const Passing &passing, std::string_view L, Quiet kind);

    // Hands line L to step `step` or, past the steps that hand it on unchanged, a later one
    // (steps.size(): the output).
    void handon(std::size_t step, std::string_view L);
    void handonend(std::size_t step, bool exists);
    // Takes what step `step` hands on now into the tree.
    void update(std::size_t step);
    // The first step from `from` on below tree node `node` (steps [low, high)) that may change
    // L, of kind `kind`; none when all of them hand it on.
    std::optional<std::size_t> firstchanging(std::size_t node, std::size_t low, std::size_t high,
                                             std::size_t from, std::string_view L,
                                             Quiet kind) const;

    std::vector<std::unique_ptr<Step>> steps; // in the order of the changes
    std::vector<std::unique_ptr<Link>> links; // links[i] takes the lines for step i
    std::vector<ChangeOutcome> outcomes;
    LineSink &out;
    std::size_t leaves = 1;    // a power of two, at least the number of steps
    std::vector<Passing> tree; // tree[1] is all steps; tree[leaves + i] is step i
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

// What kind of line L is for the steps of a pass (with or without its carriage return): as
// linekind, but a line that begins with 't' or 'T' and is no total line is a plain one, which
// every step takes as it takes any other.
Quiet passkind(std::string_view L);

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
