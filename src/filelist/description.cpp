#include "filelist/description.h"

#include "platform/format.h"

namespace {

// Columns of the name field; a longer name stands on a line of its own above the entry.
constexpr std::size_t NAME_COLUMNS = 12;
// Columns of a description line; a line that begins with a carried word can take one more.
constexpr int DESCRIPTION_COLUMNS = 44;
// A word that fills this much of a full line and goes on is broken instead of carried.
constexpr std::size_t LONG_WORD = 43;

} // namespace

void writedescription(FileWriter &stream, const std::string &filename, const EntryValues &values) {
    std::string entry;
    writedescription(entry, filename, values);
    stream.write(entry);
}

void writedescription(std::string &stream, const std::string &filename, const EntryValues &values) {
    bool longname = filename.size() > NAME_COLUMNS;
    if (longname)
        stream.append(filename + "\n");
    stream.append(format("%-12s%8lld%12s ", longname ? "" : filename.c_str(),
                         static_cast<long long>(values.size), values.date.c_str()));

    std::string description = values.description;
    if (description.empty() || description.back() != '\n')
        description += '\n';

    // A description of several lines: each line begins a line of the entry, under the
    // description column, and keeps the blanks it begins with; one without text stays as blanks.
    bool severallines = description.find('\n') < description.size() - 1;
    std::size_t linestart = 0; // where the description's current line begins

    std::string pending; // read but not yet written
    int k = 0;           // columns of the current description line
    for (std::size_t i = 0; i < description.size(); ++i) {
        char ch = description[i];
        char next = i + 1 < description.size() ? description[i + 1] : '\0';
        pending += ch;

        // A line feed inside: the line ends with it and the next begins on a continuation line.
        if (ch == '\n' && i + 1 < description.size()) {
            stream.append(pending);
            stream.append(format("%33s", " "));
            pending.clear();
            k = 0;
            linestart = i + 1;
            continue;
        }

        // Start of a line: blanks are dropped (but a line's indent), the final line feed ends
        // the entry.
        if (k == 0 && pending.size() == 1) {
            if (ch == ' ' && !(severallines && i == linestart)) {
                pending.clear();
                continue;
            }
            if (ch == '\n') {
                stream.append(pending);
                pending.clear();
            }
            ++k;
            continue;
        }

        // End of a word: written with the blank or line feed that ends it.
        if (k <= DESCRIPTION_COLUMNS - 1 && (ch == ' ' || ch == '\n')) {
            stream.append(pending);
            pending.clear();
            if (ch == '\n') {
                ++k;
                continue;
            }
        }

        // Full line: ch is its last column.
        if (k == DESCRIPTION_COLUMNS - 1) {
            if (ch == ' ' || next == ' ') {
                stream.append(pending);
                pending.clear();
            }
            if (pending.size() >= LONG_WORD && next != ' ') {
                stream.append(pending);
                pending.clear();
            }
            // A continuation line: a line feed and 33 blanks, under the description column.
            stream.append(format("\n%33s", " "));
            // The rest of the word is carried; its count starts one below its length.
            k = pending.empty() ? 0 : static_cast<int>(pending.size()) - 1;
            continue;
        }
        ++k;
    }
}
