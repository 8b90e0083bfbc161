/*
 * Turns a list of strings into one line of tab-ended fields with a checksum behind them, and back.
 * Encoding escapes each field, adds a tab, and at last sums up everything written so far; decoding
 * checks that sum before it splits and unescapes anything. Both directions share plain(),
 * checksum() and sumdigits(), so a change to one of these changes what is written and what is
 * accepted together.
 */
#include "journal/line.h"

#include <cstdint>
#include <string>

namespace {

constexpr char SEPARATOR = '\t';
constexpr char ESCAPE = '\\';
constexpr std::size_t SUM_DIGITS = 8;

// FNV-1a, 32 bits.
std::uint32_t checksum(std::string_view bytes) {
    std::uint32_t sum = 2166136261u;
    for (unsigned char c : bytes) {
        sum ^= c;
        sum *= 16777619u;
    }
    return sum;
}

// Bytes from 128 up count as plain, so UTF-8 text stays readable. Tab and line feed lie below 32,
// so neither can stand raw inside a field.
bool plain(unsigned char c) {
    return c >= 32 && c != 127 && c != ESCAPE;
}

constexpr const char *HEX_DIGITS = "0123456789abcdef";

// Appends each byte that is not plain as "\" and two lower-case hex digits, runs of plain bytes
// as they are.
void escape(std::string &out, std::string_view field) {
    std::size_t run = 0; // the plain bytes from here on are not appended yet
    for (std::size_t i = 0; i < field.size(); ++i) {
        auto c = static_cast<unsigned char>(field[i]);
        if (plain(c))
            continue;
        out.append(field.substr(run, i - run));
        out += ESCAPE;
        // High half first: a tab (9) becomes "\09".
        out += HEX_DIGITS[c >> 4];
        out += HEX_DIGITS[c & 15];
        run = i + 1;
    }
    out.append(field.substr(run));
}

// The checksum as eight lower-case hex digits ("%08x").
std::string sumdigits(std::uint32_t sum) {
    std::string digits(SUM_DIGITS, '0');
    // Fills from the right, lowest four bits first, so leading zeros stay: 0x1f gives "0000001f".
    for (std::size_t i = SUM_DIGITS; i-- > 0; sum >>= 4)
        digits[i] = HEX_DIGITS[sum & 15];
    return digits;
}

int hexdigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(field[i]);
        if (c != ESCAPE) {
            if (!plain(c))
                return std::nullopt;
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Both digits must be there: in a field of 3 bytes an escape at 0 passes (2 < 3), one at 1
        // is refused.
        if (i + 2 >= field.size())
            return std::nullopt;
        int high = hexdigit(field[i + 1]), low = hexdigit(field[i + 2]);
        unsigned char value = static_cast<unsigned char>(high * 16 + low);
        // Only the escapes that the writer makes: one spelling per byte.
        if (high < 0 || low < 0 || plain(value))
            return std::nullopt;
        out.push_back(static_cast<char>(value));
        i += 2;
    }
    return out;
}

} // namespace

std::string encodejournalline(const std::vector<std::string> &fields) {
    std::string line;
    for (const std::string &field : fields) {
        escape(line, field);
        line.push_back(SEPARATOR);
    }
    line += sumdigits(checksum(line));
    line += '\n';
    return line;
}

std::optional<std::vector<std::string>> decodejournalline(std::string_view line) {
    if (line.size() < SUM_DIGITS + 1 || line[line.size() - SUM_DIGITS - 1] != SEPARATOR)
        return std::nullopt;
    std::string_view body = line.substr(0, line.size() - SUM_DIGITS);
    std::string sum = sumdigits(checksum(body));
    if (line.substr(body.size()) != sum)
        return std::nullopt;
    std::vector<std::string> fields;
    // The body ends with a separator, so find() always succeeds. "ab\t\t" gives "ab" (0 to 2),
    // then an empty field at 3, and stops at 4.
    for (std::size_t at = 0; at < body.size();) {
        std::size_t end = body.find(SEPARATOR, at);
        std::optional<std::string> field = unescape(body.substr(at, end - at));
        if (!field)
            return std::nullopt;
        fields.push_back(std::move(*field));
        at = end + 1;
    }
    return fields;
}
