/*
 * Builds a synthetic point system on disk and later checks that a run has filed everything in it.
 * generatepointsystem writes the configuration, the area list, the populated all-files lists, the
 * incoming files and the stored messages, and returns one BenchTick per incoming file with its
 * paths before and after the run. The floor plan and checkfiled both work from those records.
 * Listed files have even numbers and incoming ones odd numbers, so names never collide. One
 * generator with a constant seed feeds all random choices, so the order of the draws is part of
 * the result.
 */
#include "pointsystem.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The area list names all 500, but only the 20 touched areas get a directory and a list.
constexpr int AREAS = 500;
constexpr int TOUCHED_AREAS = 20;
constexpr int FILE_ID_AREA = 250; // the area line that is FILE_ID
constexpr std::size_t DESCRIPTION_FIELD = 44;
constexpr const char *DATE = " Oct- 5-1996"; // the date column of every listed file

const char *const WORDS[] = {"nodelist", "update", "for",     "zone",    "2",       "weekly",
                             "archive",  "of",     "the",     "FidoNet", "utility", "points",
                             "mailer",   "fix",    "release", "version", "docs",    "sources",
                             "game",     "and",    "new",     "with",    "DOS",     "OS/2"};

// Writes a file with DOS line ends from text with line feeds.
void writedos(const fs::path &path, const std::string &text) {
    // Expects bare line feeds; a carriage return already in the text would be doubled. The extra
    // capacity is only an estimate of one line end per 30 characters.
    std::string out;
    out.reserve(text.size() + text.size() / 30);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

void writebytes(const fs::path &path, std::size_t size, char fill) {
    std::ofstream file(path, std::ios::binary);
    std::string bytes(size, fill);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string areaname(int area) {
    if (area == FILE_ID_AREA)
        return "FILE_ID";
    char name[32];
    std::snprintf(name, sizeof name, "AREA%03d", area);
    return name;
}

// Touched area i of 20: spread over the file-area list, one of them FILE_ID.
int toucharea(int i) {
    // i = 0 gives 13, 9 gives 238, 10 gives 250, 11 gives 288 and 19 gives 488, so the numbers are
    // distinct and stay within AREAS.
    return i == TOUCHED_AREAS / 2 ? FILE_ID_AREA : 13 + i * 25;
}

// Words up to about `longest` characters.
std::string description(std::mt19937 &random, std::size_t longest = 120) {
    std::string text;
    // longest must be above 30, or the remainder has no valid divisor. Whole words are added until
    // the length is reached, so the text can overshoot: with 55 the target is at most 54 and the
    // text at most 62 characters, which with a 12-character name and a blank makes a listing line
    // of 75.
    std::size_t length = 30 + random() % (longest - 30);
    while (text.size() < length)
        text += std::string(text.empty() ? "" : " ") + WORDS[random() % std::size(WORDS)];
    return text;
}

// The entry layout of the all-files list: name, size, date, the description wrapped at 44
// columns with continuation lines indented by 33 blanks.
std::string entry(const std::string &name, long size, const std::string &text) {
    char head[64];
    // The columns 12 + 8 + 12 and one blank add up to 33, the same as the indent of the
    // continuation lines.
    std::snprintf(head, sizeof head, "%-12s%8ld%12s ", name.c_str(), size, DATE);
    std::string out = head, line;
    std::size_t start = 0;
    // Text must not be empty, as the line feed is added inside this loop.
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + DESCRIPTION_FIELD);
        if (end < text.size()) {
            std::size_t blank = text.rfind(' ', end);
            if (blank != std::string::npos && blank > start)
                end = blank + 1;
        }
        if (start > 0)
            out += std::string(33, ' ');
        out += text.substr(start, end - start) + "\n";
        start = end;
    }
    return out;
}

std::string border(const char *left, const char *right) {
    std::string out = left;
    for (int i = 0; i < 76; ++i)
        out += '\xC4';
    return out + right + "\n";
}

std::string filename(char letter, long number) {
    char name[32];
    // ('A', 2) gives A0000002.ZIP. Seven digits keep .ZIP at offset 8, where countentries looks
    // for it, and make names sort by number.
    std::snprintf(name, sizeof name, "%c%07ld.ZIP", letter, number);
    return name;
}

// Each touched area has its own letter, which keeps the incoming files of different areas apart in
// the one inbound directory.
struct Area {
    int number;
    std::string name, directory, list; // directory and list relative to the root
    char letter;                       // first letter of its files
};

// An all-files list of one section with `entries` files named letter + even numbers.
void writelist(const fs::path &root, const Area &area, long entries, std::mt19937 &random) {
    std::string dospath = "C:\\" + area.list;
    std::replace(dospath.begin(), dospath.end(), '/', '\\');
    std::string text = "; " + dospath + " created by Garvelin v1.00.\n" +
                       "; Kept up to date by Garvelin v1.00.\n" + border("\xDA", "\xBF");
    char box[512];
    // Carries its own closing bar and line feed, so that %56s aligns path and bar to the right.
    // Without the line feed both box lines are 78 columns wide, like the borders.
    std::string directory = "Directory C:\\" + area.directory + "\\ \xB3\n";
    std::replace(directory.begin(), directory.end(), '/', '\\');
    std::snprintf(box, sizeof box, "\xB3 Area %-15s %56s\xB3 Desc : %-67s \xB3\n",
                  area.name.c_str(), directory.c_str(), ("Files of " + area.name).c_str());
    text += box + border("\xC0", "\xD9");
    long long total = 0;
    // Lists numbers 2, 4 and so on in rising order. Only the entries are written; the files they
    // name are not created.
    for (long i = 1; i <= entries; ++i) {
        long size = 1000 + static_cast<long>(random() % 2000000);
        total += size;
        text += entry(filename(area.letter, 2 * i), size, description(random));
    }
    text += "\nTotal amount of bytes : " + std::to_string(total) + "\n";
    writedos(root / area.list, text);
}

std::string tickfile(const Area &area, const std::string &file, const std::string &text) {
    // The description stays on one unwrapped line here, while the list entry wraps the same text.
    // Line feeds become DOS line ends in writedos.
    return "Area " + area.name + "\nOrigin 2:280/1\nFrom 2:280/1\nFile " + file + "\nDesc " + text +
           "\nCrc 1A2B3C4D\nCreated by Tosser 1.0\nPath 2:280/1 1767000000" +
           "\nSeenby 2:280/1\nSeenby 2:280/1234.5\nPw SECRET\n";
}

} // namespace

std::vector<BenchTick> generatepointsystem(const std::string &rootpath, const BenchSizes &sizes) {
    const fs::path root = rootpath;
    // The directories come first, because opening an output file does not create its parents.
    for (const char *dir : {"Garvelin", "Mail/Inbound", "Mail/NetMail", "Files/Pending",
                            "Files/Tick", "Files/BadTick", "Files/Dupes", "Logs"})
        fs::create_directories(root / dir);
    // A rounds value of 1 and sync set to true write no line at all, which leaves both to the
    // program's own defaults.
    writedos(
        root / "Garvelin.cfg",
        "SYSOP \"Ann Example\"\nADDRESS 2:280/1234.5\n"
        "INBOUND C:\\Mail\\Inbound\nMESSAGEBASE C:\\Mail\\NetMail\n"
        "PKT N\nANNOUNCEFILES Y\nANNOUNCEPERAREA Y\nMAXNUMBER 20\n"
        "FILEAREADESC C:\\Garvelin\\FileEcho.cfg\n"
        "UNKNOWNAREA C:\\Files\\Pending\nDELETETICK N\n"
        "TICKDEST C:\\Files\\Tick\nBADTICKS C:\\Files\\BadTick\n"
        "DUPES C:\\Files\\Dupes\nFILE_ID Y\nLOG Y\n"
        "LOGFILE C:\\Logs\\Garvelin.log\nPAUSE N\n" +
            (sizes.rounds == 1 ? std::string() : "ROUNDS " + std::to_string(sizes.rounds) + "\n") +
            (sizes.sync ? "" : "SYNC N\n"));

    std::string arealist = "; The file areas of the benchmark point system.\n";
    for (int n = 1; n <= AREAS; ++n) {
        std::string name = areaname(n);
        char line[256];
        std::snprintf(line, sizeof line,
                      "%-12s\"Files of %s\" C:\\Files\\%s\\ C:\\Files\\%s\\FILES.LST\n",
                      name.c_str(), name.c_str(), name.c_str(), name.c_str());
        arealist += line;
    }
    writedos(root / "Garvelin/FileEcho.cfg", arealist);

    // New files take free odd numbers of their area; each area has entries + 1 of them.
    if (sizes.tickfiles / (TOUCHED_AREAS - 1) >= sizes.entries ||
        sizes.fileidentries > sizes.entries + 1)
        throw std::runtime_error("too many ticks for lists of " + std::to_string(sizes.entries) +
                                 " entries");
    // The lists draw from this before the incoming files do, so a change in entries also changes
    // the names and sizes of the new files.
    std::mt19937 random(8);
    std::vector<Area> areas;
    for (int i = 0; i < TOUCHED_AREAS; ++i) {
        Area area;
        area.number = toucharea(i);
        area.name = areaname(area.number);
        area.directory = "Files/" + area.name;
        area.list = area.directory + "/FILES.LST";
        // Gives A to T for the 20 areas, the range countentries accepts.
        area.letter = static_cast<char>('A' + i);
        fs::create_directories(root / area.directory);
        writelist(root, area, sizes.entries, random);
        areas.push_back(area);
    }

    // New files get odd numbers, so they fall between the listed ones.
    std::vector<BenchTick> ticks;
    std::string listing;
    // Holds number * 32 + letter. A to T span fewer than 32 codes, so no two pairs share a key:
    // number 3 of A is 161.
    std::set<long> used;
    // Creates one incoming file and its record. With a tick name it also writes that tick file;
    // with an empty one it adds a line to the FILE_ID listing.
    auto newfile = [&](const Area &area, const std::string &tick) {
        // With 1,000 entries the draw gives an odd number from 1 to 2001 and is repeated while
        // taken. It ends because the size check above never lets an area need more than its
        // entries + 1 numbers.
        long number;
        do
            number = 2 * static_cast<long>(random() % (sizes.entries + 1)) + 1;
        while (!used.insert(number * 32 + area.letter).second);
        BenchTick t;
        t.area = area.name;
        t.file = "Mail/Inbound/" + filename(area.letter, number);
        t.filedestination = area.directory + "/" + filename(area.letter, number);
        t.tick = tick.empty() ? "" : "Mail/Inbound/" + tick;
        t.tickdestination = tick.empty() ? "" : "Files/Tick/" + tick;
        t.list = area.list;
        // A FILE_ID listing line has room for 79 characters.
        std::string text = description(random, tick.empty() ? 55 : 120);
        long size = 2000 + static_cast<long>(random() % 30000);
        writebytes(root / t.file, static_cast<std::size_t>(size), 'x');
        t.entry = entry(filename(area.letter, number), size, text);
        if (tick.empty())
            listing += filename(area.letter, number) + " " + text + "\n";
        else
            writedos(root / t.tick, tickfile(area, filename(area.letter, number), text));
        ticks.push_back(t);
    };
    // Points into areas, which must not grow from here on. It is set by the loop below, as touched
    // area 10 is the FILE_ID one.
    const Area *fileidarea = nullptr;
    std::vector<const Area *> tickareas;
    // Without a FILE_ID listing, the FILE_ID area gets tick files like the others.
    for (const Area &area : areas) {
        if (area.number == FILE_ID_AREA)
            fileidarea = &area;
        if (area.number != FILE_ID_AREA || sizes.fileidentries == 0)
            tickareas.push_back(&area);
    }
    for (int n = 0; n < sizes.tickfiles; ++n) {
        char tick[32];
        // The names run TK100000, TK100007, TK100014 and keep six digits up to n = 128,571.
        std::snprintf(tick, sizeof tick, "TK%06d.TIC", 100000 + n * 7);
        // Deals the ticks out in turn: 149 over 20 areas gives nine areas 8 each and eleven areas
        // 7.
        newfile(*tickareas[static_cast<std::size_t>(n) % tickareas.size()], tick);
    }
    for (int n = 0; n < sizes.fileidentries; ++n)
        newfile(*fileidarea, "");
    if (sizes.fileidentries > 0)
        writedos(root / "Mail/Inbound/FILE_ID.LST", listing);

    // Every message has the same bytes: 190 zero bytes, the text and a closing zero. The length
    // must come from size(), as the zeros would end a C string.
    std::string message(190, '\0');
    message += "Area AREA013: 7 new files\r\n\r\n--- Garvelin v1.00\r\n";
    message += '\0';
    for (int n = 1; n <= sizes.messages; ++n) {
        std::ofstream file(root / "Mail/NetMail" / (std::to_string(n) + ".msg"), std::ios::binary);
        file.write(message.data(), static_cast<std::streamsize>(message.size()));
    }
    // Each names a file that the generator does not put into the inbound directory.
    for (int n = 1; n <= sizes.grvlfiles; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "GRVL%04d.TIC", n);
        writedos(root / "Files/BadTick" / name,
                 "Area FILE_ID\nFile NOTHERE.ZIP\nOrigin 2:280/1234.5\nDesc Never arrived\n");
    }

    // Groups the records by area, while they were made in turn across areas. The floor plan keeps
    // this order, so the per-file floor rewrites one list several times in a row.
    std::sort(ticks.begin(), ticks.end(), [](const BenchTick &a, const BenchTick &b) {
        return a.area != b.area ? a.area < b.area : a.file < b.file;
    });
    return ticks;
}

// Counts only the first line of each entry: continuation lines start with blanks, and the total
// line starts with T but has no .ZIP at offset 8. A list that cannot be opened counts as 0, which
// checkfiled then reports.
long countentries(const std::string &listpath) {
    std::ifstream list(listpath, std::ios::binary);
    std::string line;
    long count = 0;
    while (std::getline(list, line))
        if (line.size() > 8 && line[0] >= 'A' && line[0] <= 'T' && line.compare(8, 4, ".ZIP") == 0)
            ++count;
    return count;
}

// Goes through all records and lists before it answers, so every problem gets its own message.
// Lists without a new file are not looked at.
bool checkfiled(const std::string &root, const std::vector<BenchTick> &ticks, long entries) {
    std::map<std::string, long> added;
    bool ok = true;
    for (const BenchTick &t : ticks) {
        ++added[t.list];
        // Filed means moved: the source must be gone as well as the target present. Files from the
        // FILE_ID listing have no tick file to look for.
        if (fs::exists(root + "/" + t.file) || !fs::exists(root + "/" + t.filedestination) ||
            (!t.tick.empty() && !fs::exists(root + "/" + t.tickdestination))) {
            std::fprintf(stderr, "not filed: %s\n", t.file.c_str());
            ok = false;
        }
    }
    for (const auto &[list, count] : added) {
        long found = countentries(root + "/" + list);
        // With 1,000 entries and 8 new files the list must hold 1,008, so both a lost and a
        // doubled entry show up.
        if (found != entries + count) {
            std::fprintf(stderr, "%s: %ld entries, expected %ld\n", list.c_str(), found,
                         entries + count);
            ok = false;
        }
    }
    return ok;
}
