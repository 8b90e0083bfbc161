#include "filelist/listpass.h"

#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "platform/dospath.h"
#include "platform/format.h"
#include "platform/saturating.h"
#include "platform/version.h"

// A change's part of the pass.
class ListPass::Step : public LineSink {
  public:
    virtual Quiet quiet() const = 0;
    // While quiet() is Quiet::continuations: the file name that the plain lines it passes on
    // sort before (none: it wants to see every plain line).
    virtual const std::string *below() const { return nullptr; }
};

// What a step hands its lines to: the pass, which takes them on to the next step that may
// change them, or to the output.
class ListPass::Link : public LineSink {
  public:
    Link(ListPass &p, std::size_t s) : pass(p), step(s) {}
    void line(std::string_view L) override { pass.handon(step, L); }
    void end(bool exists) override { pass.handonend(step, exists); }

  private:
    ListPass &pass;
    std::size_t step;
};

namespace {

constexpr const char *TOTAL_TEXT = "Total amount of bytes :"; // begins a total line
constexpr std::size_t TOTAL_TEXT_LENGTH = 23;
constexpr std::size_t TOTAL_NUMBER_AT = 24; // the total follows "Total amount of bytes : "
constexpr std::size_t NAME_FIELD = 12;      // columns of the file name in an entry
constexpr std::string_view CONTINUATION = "    ";

std::string topborder() {
    return std::string(1, '\xDA') + std::string(76, HORIZONTAL) + '\xBF' + '\n';
}

char charat(std::string_view line, std::size_t i) {
    return i < line.size() ? line[i] : '\0';
}

bool beginswith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

bool startswith(std::string_view line, char c) {
    return !line.empty() && line[0] == c;
}

// An empty line: nothing but its line feed.
bool isempty(std::string_view line) {
    return line.size() == 1 && line[0] == '\n';
}

bool istotalline(std::string_view line) {
    return !line.empty() && lowerascii(line[0]) == 't' &&
           compareignorecase(line, TOTAL_TEXT, TOTAL_TEXT_LENGTH) == 0;
}

// The number after the first `at` characters, as strtoll reads it (saturating).
std::int64_t numberafter(std::string_view line, std::size_t at) {
    return at < line.size() ? std::strtoll(std::string(line.substr(at)).c_str(), nullptr, 10) : 0;
}

std::string totalline(std::int64_t total) {
    return format("%s%lld\n", "\nTotal amount of bytes : ", static_cast<long long>(total));
}

std::string areakey(const std::string &areaname) {
    return std::string(1, VERTICAL) + " Area " + areaname + " ";
}

const std::string AREA_HEADER = std::string(1, VERTICAL) + " Area ";

// Hands text on to the next step a line at a time, as reading it back from the file would.
void emit(LineSink &next, std::string_view text) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::size_t length = end == text.npos ? text.size() : end + 1;
        next.line(text.substr(0, length));
        text.remove_prefix(length);
    }
}

// Enters one file: its entry takes its place in its area's section (a new section when the
// area has none), or the place of the entry of the same file, and the total follows.
class AddStep : public ListPass::Step {
  public:
    AddStep(const ListChange &c, LineSink &n, ChangeOutcome &o)
        : change(c), next(n), outcome(o), FNAME(c.filename + " "), key(areakey(c.areaname)) {}

    void line(std::string_view L) override {
        seen = true;
        // Once the entry is in, only empty and total lines are not copied as they are.
        if (DESCWRITTEN && !droppingcontinuations && !L.empty() && L[0] != '\n' &&
            lowerascii(L[0]) != 't') {
            next.line(L);
            return;
        }
        if (unexamined > 0) {
            --unexamined;
            next.line(L);
        } else if (droppingcontinuations) {
            if (sizebelow && beginswith(L, CONTINUATION))
                outcome.oldtotal = numberafter(L, NAME_FIELD);
            sizebelow = false;
            if (beginswith(L, CONTINUATION))
                return;
            droppingcontinuations = false;
            if (istotalline(L))
                writetotal(L);
            else
                next.line(L);
        } else if (startswith(L, ';')) {
            next.line(L);
        } else if (isempty(L)) {
            // Empty lines are dropped; the one before the total is written anew with it.
        } else if (AREAMATCH && !DESCWRITTEN && continuationcopied(L)) {
            next.line(L);
        } else if (!AREAMATCH) {
            beforearea(L);
        } else if (!DESCWRITTEN) {
            inarea(L);
        } else if (istotalline(L)) {
            writetotal(L);
        } else {
            next.line(L);
        }
    }

    void end(bool exists) override {
        if (!exists && !seen)
            create();
        next.end(true);
    }

    Quiet quiet() const override {
        if (!seen || unexamined > 0 || droppingcontinuations)
            return Quiet::no;
        if (DESCWRITTEN || !AREAMATCH)
            return Quiet::plain;
        // In the area's section, looking for the entry's place.
        return static_cast<unsigned char>(lowerascii(FNAME[0])) > ' ' ? Quiet::continuations
                                                                      : Quiet::no;
    }

    // Looking for its place, it passes on every entry line that sorts before its own.
    const std::string *below() const override { return &change.filename; }

  private:
    // Most lines of a section are continuation lines: one that begins with a blank is no total,
    // cannot name the file, and sorts before the new name unless that begins with a character
    // below the blank; only a border (its third character) is placed after.
    bool continuationcopied(std::string_view L) const {
        return !L.empty() && L[0] == ' ' &&
               static_cast<unsigned char>(lowerascii(FNAME[0])) > ' ' && charat(L, 2) != HORIZONTAL;
    }

    void beforearea(std::string_view L) {
        if (istotalline(L)) {
            // No section for the area, and it sorts after all others.
            emit(next, topborder());
            emit(next, change.headertext());
            emit(next, change.entry);
            writetotal(L);
            AREAMATCH = DESCWRITTEN = true;
        } else if (compareignorecase(L, key, key.size()) == 0) {
            // The area's header line: it and the description line and bottom border after it.
            next.line(L);
            unexamined = 2;
            AREAMATCH = true;
        } else if (beginswith(L, AREA_HEADER) && compareignorecase(key, L, key.size()) < 0) {
            // No section for the area, and it belongs before this one: the top border just
            // copied heads the new section, and this section gets a fresh one.
            emit(next, change.headertext());
            emit(next, change.entry);
            emit(next, topborder());
            next.line(L);
            AREAMATCH = DESCWRITTEN = true;
        } else {
            next.line(L);
        }
    }

    void inarea(std::string_view L) {
        if (istotalline(L)) {
            // The last section, and the file sorts after all its entries.
            emit(next, change.entry);
            writetotal(L);
            DESCWRITTEN = true;
        } else if (namesfile(L, change.filename)) {
            // The file is listed already: its entry and continuation lines give way to the new
            // one; the line after them stays as it is, but a total gets the corrected total.
            outcome.replaced = true;
            outcome.oldtotal = numberafter(L, NAME_FIELD);
            sizebelow = longname(change.filename);
            emit(next, change.entry);
            DESCWRITTEN = true;
            droppingcontinuations = true;
        } else if (compareignorecase(FNAME, L, FNAME.size()) < 0 && charat(L, 2) != HORIZONTAL &&
                   charat(L, 0) != VERTICAL) {
            // The first entry that comes after the new one.
            emit(next, change.entry);
            next.line(L);
            DESCWRITTEN = true;
        } else if (charat(L, 2) == HORIZONTAL) {
            // A border: the next area's section begins.
            emit(next, change.entry);
            next.line(L);
            DESCWRITTEN = true;
        } else {
            next.line(L);
        }
    }

    // The total line L of the list before this step, plus the new file's size, less the size of
    // the entry replaced.
    void writetotal(std::string_view L) {
        std::int64_t OLDTOTAL = numberafter(L, TOTAL_NUMBER_AT);
        emit(next,
             totalline(subtractsaturating(addsaturating(OLDTOTAL, change.size), outcome.oldtotal)));
    }

    // A list that did not exist: the comment lines, the area's section and the total, without
    // a line end after it.
    void create() {
        emit(next, format("; %s created by %s.\n", change.allfiles.c_str(), PROGRAM_ID));
        emit(next, format("; Kept up to date by %s.\n", PROGRAM_ID));
        emit(next, topborder());
        emit(next, change.headertext());
        emit(next, change.entry);
        emit(next,
             format("%s%-lld", "\nTotal amount of bytes : ", static_cast<long long>(change.size)));
    }

    const ListChange &change;
    LineSink &next;
    ChangeOutcome &outcome;
    const std::string FNAME; // the file name and a blank
    const std::string key;   // the area's header line begins with it
    bool AREAMATCH = false;
    bool DESCWRITTEN = false;
    int unexamined = 0; // lines copied without looking at them
    bool droppingcontinuations = false;
    bool sizebelow = false; // the entry replaced has a long name: its size is on the next line
    bool seen = false;      // a line came
};

// Removes the entry of a file (with its continuation lines) from its area's section and its
// size from the total.
class RemoveStep : public ListPass::Step {
  public:
    RemoveStep(const ListChange &c, LineSink &n, ChangeOutcome &o)
        : change(c), next(n), outcome(o), key(areakey(c.areaname)) {}

    void line(std::string_view L) override {
        if (unexamined > 0) {
            --unexamined;
            next.line(L);
            return;
        }
        if (droppingcontinuations) {
            if (sizebelow && beginswith(L, CONTINUATION))
                removedsize = numberafter(L, NAME_FIELD);
            sizebelow = false;
            if (beginswith(L, CONTINUATION))
                return;
            droppingcontinuations = false; // the line after them goes by the rules
        }
        if (startswith(L, ';')) {
            next.line(L);
        } else if (isempty(L)) {
            // Dropped as by an update; the one before the total is written anew with it.
        } else if (istotalline(L)) {
            emit(next, totalline(subtractsaturating(numberafter(L, TOTAL_NUMBER_AT), removedsize)));
        } else if (inarea && !outcome.removed && namesfile(L, change.filename)) {
            removedsize = numberafter(L, NAME_FIELD);
            sizebelow = longname(change.filename);
            outcome.removed = true;
            droppingcontinuations = true;
        } else if (compareignorecase(L, key, key.size()) == 0) {
            // The area's header line, its description line and its bottom border.
            next.line(L);
            unexamined = 2;
            inarea = true;
        } else {
            // A border or another area's header ends the area's section.
            if (charat(L, 2) == HORIZONTAL || beginswith(L, AREA_HEADER))
                inarea = false;
            next.line(L);
        }
    }

    void end(bool exists) override { next.end(exists); }

    Quiet quiet() const override {
        if (unexamined > 0 || droppingcontinuations)
            return Quiet::no;
        if (!inarea || outcome.removed)
            return Quiet::plain;
        return change.filename.empty() || change.filename[0] != ' ' ? Quiet::continuations
                                                                    : Quiet::no;
    }

  private:
    const ListChange &change;
    LineSink &next;
    ChangeOutcome &outcome;
    const std::string key;
    bool inarea = false;
    int unexamined = 0;
    bool droppingcontinuations = false;
    bool sizebelow = false; // the entry removed has a long name: its size is on the next line
    std::int64_t removedsize = 0;
};

} // namespace

Quiet passkind(std::string_view L) {
    Quiet kind = linekind(L);
    if (kind == Quiet::no && !L.empty() && lowerascii(L[0]) == 't' && !istotalline(L))
        return Quiet::plain;
    return kind;
}

bool longname(const std::string &filename) {
    return filename.size() > NAME_FIELD;
}

bool namesfile(std::string_view L, const std::string &filename) {
    std::size_t n = filename.size();
    // A long name stands alone on the first line of its entry.
    if (longname(filename))
        return L.size() >= n && compareignorecase(L, filename, n) == 0 &&
               (L.size() == n || L.substr(n) == "\n");
    if (n == 0 || n > NAME_FIELD || L.size() < n || filename.back() == ' ' ||
        compareignorecase(L, filename, n) != 0 || L.substr(0, n).find('\n') != L.npos)
        return false;
    // Behind the name, up to the end of the field, only blanks or the line's end. (A
    // 12-character name may run straight into its size.)
    for (std::size_t i = n; i < std::min(L.size(), NAME_FIELD); ++i)
        if (L[i] != ' ')
            return L[i] == '\n';
    return true;
}

std::string_view namefield(std::string_view L) {
    std::string_view field = L.substr(0, NAME_FIELD);
    // A look at each of its few bytes: this runs for every entry line a list's read looks at.
    for (std::size_t i = 0; i < field.size(); ++i)
        if (field[i] == '\n')
            field = field.substr(0, i);
    while (!field.empty() && field.back() == ' ')
        field.remove_suffix(1);
    return field.empty() || field[0] == ' ' ? std::string_view() : field;
}

bool sortsbefore(std::string_view L, const std::string &filename) {
    if (charat(L, 0) == ' ' || charat(L, 2) == HORIZONTAL)
        return false;
    for (std::size_t i = 0; i < filename.size() && i < L.size(); ++i) {
        if (L[i] == '\r' || L[i] == '\n')
            return false;
        auto line = static_cast<unsigned char>(lowerascii(L[i]));
        auto name = static_cast<unsigned char>(lowerascii(filename[i]));
        if (line != name)
            return line < name;
    }
    return false;
}

ListPass::ListPass(const std::vector<const ListChange *> &changes, LineSink &output)
    : outcomes(changes.size()), out(output) {
    for (std::size_t i = 0; i <= changes.size(); ++i)
        links.push_back(std::make_unique<Link>(*this, i));
    for (std::size_t i = 0; i < changes.size(); ++i) {
        LineSink &next = *links[i + 1];
        if (changes[i]->kind == ListChange::Kind::add)
            steps.push_back(std::make_unique<AddStep>(*changes[i], next, outcomes[i]));
        else
            steps.push_back(std::make_unique<RemoveStep>(*changes[i], next, outcomes[i]));
    }
    while (leaves < steps.size())
        leaves *= 2;
    tree.resize(2 * leaves);
    for (std::size_t i = 0; i < steps.size(); ++i)
        update(i);
}

ListPass::~ListPass() = default;

LineSink &ListPass::first() {
    return *links[0];
}

const ChangeOutcome &ListPass::outcome(std::size_t change) const {
    return outcomes[change];
}

ListPass::Passing ListPass::combine(const Passing &a, const Passing &b) {
    Passing both;
    both.quiet = std::min(a.quiet, b.quiet);
    both.bounded = a.bounded && b.bounded;
    // The lowest name: a line below it is below every one.
    both.below = a.below;
    if (b.below && (!a.below || compareignorecase(*b.below, *a.below, b.below->size() + 1) < 0))
        both.below = b.below;
    return both;
}

bool ListPass::passes(const Passing &passing, std::string_view L, Quiet kind) {
    if (kind == Quiet::no)
        return false;
    if (kind <= passing.quiet)
        return true;
    // A plain line that sorts below every name looked for (sortsbefore, which holds for all
    // names above one where it holds).
    return passing.quiet == Quiet::continuations && passing.bounded && passing.below &&
           sortsbefore(L, *passing.below);
}

void ListPass::update(std::size_t step) {
    Passing &leaf = tree[leaves + step];
    leaf.quiet = steps[step]->quiet();
    leaf.below = leaf.quiet == Quiet::continuations ? steps[step]->below() : nullptr;
    leaf.bounded = leaf.quiet != Quiet::continuations || leaf.below;
    for (std::size_t node = (leaves + step) / 2; node >= 1; node /= 2)
        tree[node] = combine(tree[2 * node], tree[2 * node + 1]);
}

std::optional<std::size_t> ListPass::firstchanging(std::size_t node, std::size_t low,
                                                   std::size_t high, std::size_t from,
                                                   std::string_view L, Quiet kind) const {
    if (high <= from || low >= steps.size() || passes(tree[node], L, kind))
        return std::nullopt;
    if (high - low == 1)
        return low;
    std::size_t middle = low + (high - low) / 2;
    if (std::optional<std::size_t> found = firstchanging(2 * node, low, middle, from, L, kind))
        return found;
    return firstchanging(2 * node + 1, middle, high, from, L, kind);
}

void ListPass::handon(std::size_t step, std::string_view L) {
    // A step's own state is in the tree only once its call has returned; the lines it hands on
    // meanwhile look at the steps after it only.
    if (step < steps.size())
        step = firstchanging(1, 0, leaves, step, L, passkind(L)).value_or(steps.size());
    if (step < steps.size()) {
        steps[step]->line(L);
        update(step);
    } else {
        out.line(L);
    }
}

void ListPass::handonend(std::size_t step, bool exists) {
    // The pass ends here: no line comes after, so the tree is not kept up to date.
    if (step < steps.size())
        steps[step]->end(exists);
    else
        out.end(exists);
}

Gate ListPass::gate() const {
    const Passing &all = tree[1];
    Gate gate;
    gate.quiet = all.quiet;
    if (gate.quiet == Quiet::continuations && all.bounded)
        gate.below = all.below;
    return gate;
}
