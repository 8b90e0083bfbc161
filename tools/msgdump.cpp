// Shows stored netmail messages (*.msg) and mail packets (*.pkt) in readable form, for the demo.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Cuts a fixed-size field at its first zero byte; without one, find gives npos and the full width
// is kept.
std::string field(const std::string &bytes, std::size_t offset, std::size_t size) {
    std::string text = bytes.substr(offset, size);
    return text.substr(0, text.find('\0'));
}

// A zero-terminated text from `offset`; moves the offset behind its zero byte.
std::string zstring(const std::string &bytes, std::size_t &offset) {
    std::size_t end = bytes.find('\0', offset);
    if (end == std::string::npos)
        end = bytes.size();
    std::string text = bytes.substr(offset, end - offset);
    offset = end + 1;
    return text;
}

// Reads two bytes, low byte first: 0x34 0x12 gives 0x1234. The casts keep bytes from 0x80 up from
// being sign-extended. The caller must ensure that offset + 1 lies inside the bytes.
unsigned word(const std::string &bytes, std::size_t offset) {
    return static_cast<unsigned char>(bytes[offset]) | static_cast<unsigned char>(bytes[offset + 1])
                                                           << 8;
}

// Message text with "\r" as line ends and kludge lines shown as "@KLUDGE".
void printtext(const std::string &text) {
    // The margin is printed only once a line's first character arrives, so "A\r\rB" gives "| A",
    // "|" and "| B", and a final "\r" adds no extra line.
    bool startofline = true;
    for (char c : text) {
        if (c == '\r') {
            std::fputs(startofline ? "    |\n" : "\n", stdout);
            startofline = true;
            continue;
        }
        if (startofline)
            std::fputs("    | ", stdout);
        std::putchar(c == '\1' ? '@' : c);
        startofline = false;
    }
    if (!startofline)
        std::putchar('\n');
}

void printheader(const std::string &from, const std::string &to, const std::string &subject,
                 const std::string &date) {
    std::printf("  From:    %s\n  To:      %s\n  Subject: %s\n  Date:    %s\n", from.c_str(),
                to.c_str(), subject.c_str(), date.c_str());
}

void showmessage(const std::string &bytes) {
    // The text starts at 190, so this check also covers the fixed fields read below; exactly 190
    // bytes means an empty text.
    if (bytes.size() < 190) {
        std::puts("  (too short for a stored message)");
        return;
    }
    printheader(field(bytes, 0, 36), field(bytes, 36, 36), field(bytes, 72, 72),
                field(bytes, 144, 20));
    std::size_t offset = 190;
    printtext(zstring(bytes, offset));
}

void showpacket(const std::string &bytes) {
    // 58 header bytes plus the word that the loop condition reads first.
    if (bytes.size() < 60) {
        std::puts("  (too short for a packet)");
        return;
    }
    // The month is stored from zero, hence the + 1: a stored 0 prints as 01.
    std::printf("  Packet from %u:%u/%u.%u, created %04u-%02u-%02u %02u:%02u:%02u\n",
                word(bytes, 46), word(bytes, 20), word(bytes, 0), word(bytes, 50), word(bytes, 4),
                word(bytes, 6) + 1, word(bytes, 8), word(bytes, 10), word(bytes, 12),
                word(bytes, 14));
    std::size_t offset = 58;
    int count = 0;
    while (offset + 2 <= bytes.size() && word(bytes, offset) == 2) {
        // These 14 bytes include the type word just tested.
        offset += 14;
        std::string date = bytes.substr(offset, 20);
        date = date.substr(0, date.find('\0'));
        // The date takes 20 bytes however short its text is, unlike the zero-terminated texts
        // after it.
        offset += 20;
        // Each call moves the offset, so these must stay separate statements in stored order,
        // recipient first.
        std::string to = zstring(bytes, offset);
        std::string from = zstring(bytes, offset);
        std::string subject = zstring(bytes, offset);
        std::printf("\n  Message %d\n", ++count);
        printheader(from, to, subject, date);
        // Leaves the offset at the next type word, which the loop tests.
        printtext(zstring(bytes, offset));
    }
    // Requires a zero word as the very last two bytes; anything after it also counts as missing.
    bool endmark = offset + 2 == bytes.size() && word(bytes, offset) == 0;
    std::printf("\n  %d message(s), end mark %s\n", count, endmark ? "present" : "MISSING");
}

} // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        // An unopened file yields no bytes and is reported as too short.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string name = argv[i];
        std::printf("%s\n", name.c_str());
        if (name.size() > 4 && (name.ends_with(".pkt") || name.ends_with(".PKT")))
            showpacket(bytes);
        else
            showmessage(bytes);
        std::putchar('\n');
    }
    return 0;
}
