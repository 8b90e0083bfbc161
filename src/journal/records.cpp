/*
 * Writes records, conversions and tick files as encoded lines, and rebuilds them by replaying such
 * a text. readjournal() decodes line by line and hands the fields to Reading, whose apply() picks
 * a handler by the one-letter first field; a line that is refused is noted by its number and the
 * replay goes on. After the last line, settle() asks `exists` about the steps that were named but
 * not confirmed. Most lines about a record find it by its id, so its "I" line has to come before
 * them.
 */
#include "journal/records.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "journal/line.h"

namespace {

constexpr std::size_t TICK_FIELDS = 17;
constexpr std::size_t OLDER_TICK_FIELDS = 15; // without the tick's origin and description
constexpr std::size_t VALUES_FIELDS = 7;

std::string number(std::int64_t n) {
    return std::to_string(n);
}

// A decimal number as the writer makes it: an optional minus and digits, nothing else.
std::optional<std::int64_t> parsenumber(const std::string &text) {
    std::int64_t n = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Writing the number back and comparing refuses spellings that from_chars takes but the writer
    // never makes, such as "007" and "-0".
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        text[0] == '+' || number(n) != text)
        return std::nullopt;
    return n;
}

// An unsigned decimal number as the writer makes it: digits alone, no leading zero.
std::optional<std::uint64_t> parseunsigned(const std::string &text) {
    std::uint64_t n = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || std::to_string(n) != text)
        return std::nullopt;
    return n;
}

// Ids run from 1 to 10^12; with a 64-bit long the highest id plus one therefore cannot overflow.
std::optional<long> parseid(const std::string &text) {
    std::optional<std::int64_t> n = parsenumber(text);
    if (!n || *n < 1 || *n > 1'000'000'000'000LL)
        return std::nullopt;
    return static_cast<long>(*n);
}

// The names of the files replaced, in one field: one per line (no usable file name holds a line
// feed).
std::string joinnames(const std::vector<std::string> &names) {
    std::string joined;
    for (const std::string &name : names)
        joined += (joined.empty() ? "" : "\n") + name;
    return joined;
}

// An empty text gives no names. For "a\nb" the first name ends at 1, the second starts at 2, and
// min() turns the failed search into the end, 3.
std::vector<std::string> splitnames(const std::string &joined) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < joined.size();) {
        std::size_t end = std::min(joined.find('\n', at), joined.size());
        names.push_back(joined.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// tick() casts this letter straight to RecordKind, so a kind that is written but not listed here
// would make its line unreadable.
bool validkind(const std::string &text) {
    return text.size() == 1 && std::string_view("KPUDB").find(text[0]) != std::string_view::npos;
}

// The journal being read: each line changes it, or is refused.
struct Reading {
    std::map<long, JournalRecord> records;
    std::map<std::string, std::vector<long>> publishing; // hidden announcement -> its records
    std::map<std::string, ListingConversion> conversions;
    std::map<std::string, std::map<int, std::string>> naming; // listing -> entries being named
    std::map<std::string, OwnTick> ownticks;
    long highest = 0;

    // Null for a malformed id as well as for one without a record. The pointer leads into the map
    // and stays valid until that record is erased, as std::map does not move its elements.
    JournalRecord *record(const std::string &id) {
        std::optional<long> n = parseid(id);
        auto found = n ? records.find(*n) : records.end();
        return found == records.end() ? nullptr : &found->second;
    }

    // Reads f[1] before it tests the size, so it relies on apply() to pass at least two fields. An
    // id that is still in use is refused; after an "X" line the same id may come again.
    bool tick(const std::vector<std::string> &f) {
        std::optional<long> id = parseid(f[1]);
        if ((f.size() != TICK_FIELDS && f.size() != OLDER_TICK_FIELDS) || !id ||
            records.count(*id) || !validkind(f[2]) || (f[3] != "0" && f[3] != "1"))
            return false;
        JournalRecord r;
        r.id = *id;
        r.kind = static_cast<RecordKind>(f[2][0]);
        r.announce = f[3] == "1";
        r.tickfilename = f[4];
        r.filename = f[5];
        r.areaname = f[6];
        r.tickorigin = f[7];
        r.tickdestination = f[8];
        r.fileorigin = f[9];
        r.filedestination = f[10];
        r.area.destination = f[11];
        r.area.description = f[12];
        r.area.allfiles = f[13];
        r.reason = f[14];
        // Lines of 15 fields leave both values empty here; a later "V" line can still set them.
        if (f.size() == TICK_FIELDS) {
            r.values.origin = f[15];
            r.values.description = f[16];
        }
        records[*id] = r;
        highest = std::max(highest, *id);
        return true;
    }

    // Accepted once per record. Like tick(), it needs the two fields that apply() checks for,
    // since the record is looked up before the size is tested.
    bool values(const std::vector<std::string> &f) {
        JournalRecord *r = record(f[1]);
        std::optional<std::int64_t> size =
            f.size() == VALUES_FIELDS ? parsenumber(f[2]) : std::nullopt;
        if (!r || !size || r->hasvalues)
            return false;
        r->hasvalues = true;
        r->values.size = *size;
        r->values.date = f[3];
        r->values.origin = f[4];
        r->values.description = f[5];
        // Takes the place of the names gathered from "R" lines, so a "V" line has to carry all of
        // them. Once it is read, replacing() refuses further names.
        r->values.replaced = splitnames(f[6]);
        return true;
    }

    bool mark(const std::vector<std::string> &f) {
        JournalRecord *r = f.size() == 2 ? record(f[1]) : nullptr;
        if (!r)
            return false;
        switch (f[0][0]) {
        case 'S':
            r->listed = true;
            // The replacement named by an "L" line is in place now, so settle() has nothing left
            // to decide about it.
            r->listing.clear();
            break;
        case 'T':
            r->ticked = true;
            break;
        case 'M':
            r->announced = true;
            break;
        default: // 'X': dropped, the tick is handled anew
            // This ends the life of the record that `r` points to; nothing after it may use `r`.
            records.erase(r->id);
            break;
        }
        return true;
    }

    // The older file that the record's file replaces, named before it is deleted.
    bool replacing(const std::vector<std::string> &f) {
        JournalRecord *r = f.size() == 3 ? record(f[1]) : nullptr;
        if (!r || f[2].empty() || r->hasvalues)
            return false;
        r->values.replaced.push_back(f[2]);
        return true;
    }

    bool listing(const std::vector<std::string> &f) {
        JournalRecord *r = f.size() == 3 ? record(f[1]) : nullptr;
        if (!r || f[2].empty())
            return false;
        r->listing = f[2];
        return true;
    }

    // The ids are checked for form only, not for having a record; settle() passes over those
    // without one. A second line for the same temporary replaces the list of the first.
    bool publish(const std::vector<std::string> &f) {
        if (f.size() < 2 || f[1].empty())
            return false;
        std::vector<long> ids;
        for (std::size_t i = 2; i < f.size(); ++i) {
            std::optional<long> id = parseid(f[i]);
            if (!id)
                return false;
            ids.push_back(*id);
        }
        publishing[f[1]] = ids;
        return true;
    }

    // Forgets the temporary both as an announcement and as a record's listing. Without this,
    // settle() would find the withdrawn file missing and take it as put in place.
    bool withdrawn(const std::vector<std::string> &f) {
        if (f.size() != 2 || f[1].empty())
            return false;
        publishing.erase(f[1]);
        for (auto &[id, r] : records)
            if (r.listing == f[1])
                r.listing.clear();
        return true;
    }

    bool converting(const std::vector<std::string> &f) {
        // Each number is parsed only if the one before it was good, so the single test of `entry`
        // below covers the field count and all three numbers.
        std::optional<std::int64_t> size = f.size() == 6 ? parsenumber(f[2]) : std::nullopt;
        std::optional<std::int64_t> modified = size ? parsenumber(f[3]) : std::nullopt;
        std::optional<std::int64_t> entry = modified ? parsenumber(f[4]) : std::nullopt;
        if (!entry || f[1].empty() || *entry < 0 || *entry > 1'000'000)
            return false;
        ListingConversion &c = conversions[f[1]];
        // Another size or modified value means that the listing under this name is not the one
        // counted so far, so its finished entries and pending names are dropped and counting
        // starts afresh.
        if (c.size != *size || c.modified != *modified) {
            c = ListingConversion{*size, *modified, {}};
            naming.erase(f[1]);
        }
        int n = static_cast<int>(*entry);
        // An empty name says that the entry is done. A name only says that the file was about to
        // be made, so it waits in `naming` for settle() to look for it.
        if (f[5].empty())
            c.converted.insert(n);
        else
            naming[f[1]][n] = f[5];
        return true;
    }

    bool converted(const std::vector<std::string> &f) {
        if (f.size() != 2 || f[1].empty())
            return false;
        conversions.erase(f[1]);
        // Names left behind here could bring the conversion back, because settle() adds to
        // `conversions` with operator[].
        naming.erase(f[1]);
        return true;
    }

    bool owntick(const std::vector<std::string> &f) {
        if (f.size() != 6 || f[1].empty())
            return false;
        // Device and inode are unsigned 64-bit numbers; parsenumber() would refuse those above
        // 2^63 - 1.
        std::optional<std::uint64_t> device = parseunsigned(f[2]), inode = parseunsigned(f[3]);
        std::optional<std::int64_t> size = parsenumber(f[4]), modified = parsenumber(f[5]);
        if (!device || !inode || !size || !modified)
            return false;
        ownticks[f[1]] = OwnTick{*device, *inode, *size, *modified};
        return true;
    }

    // False makes the line a bad one. The handlers make all their checks before their first
    // change, so a refused line leaves nothing half done. "C" and "c" are different lines: one
    // entry of a listing, and the whole listing.
    bool apply(const std::vector<std::string> &f) {
        if (f.empty() || f[0].size() != 1)
            return false;
        switch (f[0][0]) {
        case 'I':
            return f.size() >= 2 && tick(f);
        case 'V':
            return f.size() >= 2 && values(f);
        case 'S':
        case 'T':
        case 'M':
        case 'X':
            return mark(f);
        case 'L':
            return listing(f);
        case 'R':
            return replacing(f);
        case 'A':
            return publish(f);
        case 'W':
            return withdrawn(f);
        case 'C':
            return converting(f);
        case 'c':
            return converted(f);
        case 'G':
            return owntick(f);
        default:
            return false;
        }
    }

    // A replacement named as about to be put in place and gone since has been put in place.
    void settle(const std::function<bool(const std::string &)> &exists) {
        for (auto &[id, r] : records) {
            // An empty listing means that no step is pending, so `exists` is not asked. When the
            // temporary is still there, `listed` stays as the lines left it.
            if (!r.listing.empty() && !exists(r.listing))
                r.listed = true;
            r.listing.clear();
        }
        for (const auto &[listing, entries] : naming)
            for (const auto &[entry, name] : entries)
                if (exists(name))
                    conversions[listing].converted.insert(entry);
        // Here a missing file means success: the temporary was renamed into place, and every
        // record it covers counts as announced. Ids whose record was dropped are passed over.
        for (const auto &[temporary, ids] : publishing)
            if (!exists(temporary))
                for (long id : ids)
                    if (auto found = records.find(id); found != records.end())
                        found->second.announced = true;
    }
};

} // namespace

// The order has to match the indexes in Reading::tick(), and the number of fields has to equal
// TICK_FIELDS: the record's own fields fill 0 to 14, the origin and description from the values
// follow as 15 and 16.
std::string tickline(const JournalRecord &r) {
    return encodejournalline({"I", number(r.id), std::string(1, static_cast<char>(r.kind)),
                              r.announce ? "1" : "0", r.tickfilename, r.filename, r.areaname,
                              r.tickorigin, r.tickdestination, r.fileorigin, r.filedestination,
                              r.area.destination, r.area.description, r.area.allfiles, r.reason,
                              r.values.origin, r.values.description});
}

// Seven fields, as VALUES_FIELDS demands. The replaced names share the last one, so their number
// does not change the field count.
std::string valuesline(const JournalRecord &r) {
    return encodejournalline({"V", number(r.id), number(r.values.size), r.values.date,
                              r.values.origin, r.values.description, joinnames(r.values.replaced)});
}

std::string markline(char mark, long id) {
    return encodejournalline({std::string(1, mark), number(id)});
}

std::string replacingline(long id, const std::string &older) {
    return encodejournalline({"R", number(id), older});
}

std::string listingline(long id, const std::string &temporary) {
    return encodejournalline({"L", number(id), temporary});
}

// The ids follow the temporary as separate fields, so the line's length varies; publish() reads
// them from index 2 to the end.
std::string publishingline(const std::string &temporary, const std::vector<long> &ids) {
    std::vector<std::string> fields = {"A", temporary};
    for (long id : ids)
        fields.push_back(number(id));
    return encodejournalline(fields);
}

std::string withdrawnline(const std::string &temporary) {
    return encodejournalline({"W", temporary});
}

// Each line repeats the listing's size and modified value, because converting() compares them to
// tell whether the entry belongs to the listing it already knows.
std::string convertingline(const std::string &listing, const ListingConversion &c, int entry,
                           const std::string &name) {
    return encodejournalline(
        {"C", listing, number(c.size), number(c.modified), number(entry), name});
}

std::string convertedline(const std::string &listing) {
    return encodejournalline({"c", listing});
}

// The empty name makes each entry read back as done at once. A conversion without finished entries
// gives no text at all.
std::string conversionlines(const std::string &listing, const ListingConversion &c) {
    std::string lines;
    for (int entry : c.converted)
        lines += convertingline(listing, c, entry, "");
    return lines;
}

std::string owntickline(const std::string &path, const OwnTick &tick) {
    return encodejournalline({"G", path, std::to_string(tick.device), std::to_string(tick.inode),
                              number(tick.size), number(tick.modified)});
}

// The "I" line goes first because the others are refused while the record is unknown. The older
// names are written once: inside the "V" line when there are values, otherwise as "R" lines, which
// are accepted only before a "V" line.
std::string recordlines(const JournalRecord &r) {
    std::string lines = tickline(r);
    if (r.hasvalues)
        lines += valuesline(r);
    else
        for (const std::string &older : r.values.replaced)
            lines += replacingline(r.id, older);
    if (r.listed)
        lines += markline('S', r.id);
    if (r.ticked)
        lines += markline('T', r.id);
    if (r.announced)
        lines += markline('M', r.id);
    return lines;
}

JournalText readjournal(std::string_view text,
                        const std::function<bool(const std::string &)> &exists) {
    Reading reading;
    JournalText result;
    int number = 0;
    for (std::size_t at = 0; at < text.size();) {
        ++number;
        std::size_t end = text.find('\n', at);
        // A last line without its line feed was cut short.
        std::optional<std::vector<std::string>> fields;
        if (end != std::string_view::npos)
            fields = decodejournalline(text.substr(at, end - at));
        // A line counts as bad both when its text does not decode and when its fields do not fit
        // what was read before, for example a mark for an unknown id.
        if (!fields || !reading.apply(*fields))
            result.badlines.push_back(number);
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    // Only after the last line, since a later line may still confirm, withdraw or drop what an
    // earlier one announced.
    reading.settle(exists);
    for (auto &[id, r] : reading.records)
        if (!r.finished())
            result.records[id] = r;
    // A listing that is gone has been converted and removed.
    for (auto &[listing, c] : reading.conversions)
        if (!c.converted.empty() && exists(listing))
            result.conversions[listing] = c;
    result.ownticks = std::move(reading.ownticks);
    // An empty journal gives 1. Finished and dropped records count too, so the next id stays clear
    // of theirs.
    result.nextid = reading.highest + 1;
    return result;
}
