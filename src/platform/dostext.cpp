#include "platform/dostext.h"

#include "platform/dircache.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/linemasks.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int CONTROL_Z = 26;
constexpr int TEMPORARY_ATTEMPTS = 100;
// Lists of a hundred thousand entries are read and rewritten whole for every file added: large
// buffers keep the number of system calls low.
constexpr std::size_t BUFFER_SIZE = 64 * 1024;

// Opens a host file for writing; new files get mode 0644 less the umask.
int openforwriting(const std::string &host, WriteMode mode) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (mode == WriteMode::truncate)
        flags |= O_TRUNC;
    else if (mode == WriteMode::append)
        flags |= O_APPEND;
    else
        flags |= O_EXCL;
    return ::open(host.c_str(), flags, 0644);
}

// The position of the first control character (a byte below 0x20: line feed, carriage return,
// NUL, Ctrl-Z, ...) in from[0, size), or size. Sixteen bytes at a time where the processor can:
// the lines of a list of a hundred thousand entries are looked at for every file added to it.
std::size_t firstcontrol(const char *from, std::size_t size) {
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i highest = _mm_set1_epi8(0x1F);
    for (; i + 16 <= size; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        // A byte is a control character when the unsigned minimum with 0x1F leaves it as it is.
        int controls = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highest), bytes));
        if (controls != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(controls)));
    }
#endif
    for (; i < size; ++i)
        if (static_cast<unsigned char>(from[i]) < 0x20)
            return i;
    return size;
}

constexpr std::size_t NOT_PLAIN = std::size_t(-1);

// The length (without its line end) of the plain DOS line at the start of from[0, size): one
// without a control character before the carriage return and line feed that end it. NOT_PLAIN
// when the line is not plain or runs past the end.
std::size_t plainline(const char *from, std::size_t size) {
    std::size_t length = firstcontrol(from, size);
    return length + 2 <= size && from[length] == '\r' && from[length + 1] == '\n' ? length
                                                                                  : NOT_PLAIN;
}

// Goes through from[0, size) a block of LINE_BLOCK bytes at a time and gives each plain line
// that ends in a whole block to `copyable` (with `unlessletter`, only those that are empty or
// begin with it), for as long as it holds; the length of the lines taken. Stops at a line that
// is not plain: the control characters of a block must be just the line feeds and the carriage
// returns right before them.
std::size_t plainlines(const char *from, std::size_t size,
                       const std::function<bool(std::string_view line)> &copyable,
                       char unlessletter) {
    // The masks are found for this many blocks at once; a stop wastes at most that many.
    constexpr std::size_t BLOCKS_AT_ONCE = 64;
    LineMasks masks[BLOCKS_AT_ONCE];
    const char lower = lowerascii(unlessletter);
    const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 32) : lower;
    auto taken = [&](std::size_t start, std::size_t end) {
        return unlessletter != '\0' && end - 1 > start && lowerascii(from[start]) != lower;
    };
    std::size_t start = 0; // where the line being looked at begins
    std::uint32_t aftercr = 0;
    for (std::size_t i = 0; i + LINE_BLOCK <= size;) {
        std::size_t count = std::min(BLOCKS_AT_ONCE, (size - i) / LINE_BLOCK);
        findlinemasks(from + i, count, upper, lower, masks);
        for (std::size_t block = 0; block < count; ++block, i += LINE_BLOCK) {
            const LineMasks &m = masks[block];
            std::uint32_t faults = (m.controls ^ (m.returns | m.linefeeds)) |
                                   (m.linefeeds ^ ((m.returns << 1) | aftercr));
            // The lines that end before the first fault are still plain.
            std::uint32_t ends =
                faults == 0 ? m.linefeeds : m.linefeeds & ((faults & (0u - faults)) - 1);
            // With `unlessletter`, all the lines that end here are taken at once when none of
            // them is empty (begins with its carriage return) or begins with the letter.
            if (ends != 0 && taken(start, i + static_cast<std::size_t>(std::countr_zero(ends))) &&
                ((ends << 1) & (m.returns | m.letters)) == 0) {
                start = i + LINE_BLOCK - static_cast<std::size_t>(std::countl_zero(ends));
                ends = 0;
            }
            for (; ends != 0; ends &= ends - 1) {
                std::size_t end = i + static_cast<std::size_t>(std::countr_zero(ends));
                if (!taken(start, end) &&
                    !copyable(std::string_view(from + start, end - 1 - start)))
                    return start;
                start = end + 1;
            }
            if (faults != 0)
                return start;
            aftercr = m.returns >> (LINE_BLOCK - 1);
        }
    }
    return start;
}

} // namespace

TextReader::~TextReader() {
    close();
}

bool TextReader::open(const std::string &path) {
    close();
    error = false;
    ended = false;
    std::optional<std::string> host = hostpath(path);
    if (!host)
        return false;
    int opened = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0)
        return false;
    struct stat st;
    if (fstat(opened, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(opened);
        return false;
    }
    if (!buffer)
        buffer = std::make_unique_for_overwrite<char[]>(BUFFER_SIZE);
    fd = opened;
    at = filled = 0;
    unread = S_ISREG(st.st_mode) ? st.st_size : -1;
    drained = false;
    return true;
}

// Reads the next piece of the file into the buffer; false at its end or on a read error.
bool TextReader::fill() {
    at = filled = 0;
    if (drained)
        return false;
    ssize_t got;
    do
        got = ::read(fd, buffer.get(), BUFFER_SIZE);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        error = true;
    filled = got > 0 ? static_cast<std::size_t>(got) : 0;
    // The end is known without another read: a read came back empty, or a regular file gave all
    // the bytes it had when it was opened and no more than asked for.
    if (unread >= 0)
        unread -= static_cast<std::int64_t>(filled);
    drained = got <= 0 || (unread == 0 && filled < BUFFER_SIZE);
    plain.reset();
    return filled > 0;
}

// Most pieces hold neither a NUL nor a Ctrl-Z: their lines need not be searched for them. Looked
// at only when a line is read one by one (copylines finds them itself).
bool TextReader::isplain() {
    if (!plain)
        plain = std::memchr(buffer.get(), '\0', filled) == nullptr &&
                std::memchr(buffer.get(), CONTROL_Z, filled) == nullptr;
    return *plain;
}

bool TextReader::getline(std::string &line, std::size_t room) {
    line.clear();
    if (fd < 0 || ended || error || room < 2)
        return false;
    const std::size_t limit = room - 1;
    while (line.size() < limit) {
        if (at == filled && !fill())
            break;
        // The plain characters up to the next line feed, carriage return, NUL or Ctrl-Z, as far
        // as the room goes, are taken at once.
        const char *from = buffer.get() + at;
        const std::size_t room = std::min(filled - at, limit - line.size());
        const bool plain = isplain();
        if (plain) {
            // The usual line: plain text, perhaps a carriage return, then the line feed.
            const void *found = std::memchr(from, '\n', room);
            std::size_t end =
                found ? static_cast<std::size_t>(static_cast<const char *>(found) - from) : room;
            std::size_t text = end > 0 && from[end - 1] == '\r' ? end - 1 : end;
            if (std::memchr(from, '\r', text) == nullptr) {
                line.append(from, text);
                at += end;
                if (found == nullptr)
                    continue;
                ++at;
                line.push_back('\n');
                break;
            }
        }
        std::size_t take = room;
        for (char special : {'\n', '\r', '\0', static_cast<char>(CONTROL_Z)}) {
            if (plain && (special == '\0' || special == CONTROL_Z))
                break;
            if (const void *found = std::memchr(from, special, take))
                take = static_cast<std::size_t>(static_cast<const char *>(found) - from);
        }
        line.append(from, take);
        at += take;
        if (take == room)
            continue;
        char c = buffer[at++];
        if (c == CONTROL_Z) {
            ended = true;
            break;
        }
        if (c == '\n') {
            line.push_back(c);
            break;
        }
    }
    return !line.empty();
}

void TextReader::copylines(FileWriter &out,
                           const std::function<bool(std::string_view line)> &copyable,
                           char unlessletter) {
    if (fd < 0 || ended || error)
        return;
    for (;;) {
        if (at == filled && !fill())
            return;
        const char *from = buffer.get() + at;
        std::size_t size = filled - at;
        std::size_t approved = plainlines(from, size, copyable, unlessletter);
        // The lines the blocks leave (the last few bytes, or from a line that is not plain on),
        // one by one.
        for (std::size_t length; approved < size; approved += length + 2) {
            length = plainline(from + approved, size - approved);
            if (length == NOT_PLAIN || !copyable(std::string_view(from + approved, length)))
                break;
        }
        out.writeraw(std::string_view(from, approved));
        at += approved;
        if (at < filled)
            return;
    }
}

bool TextReader::failed() const {
    return error;
}

void TextReader::close() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

FileWriter::FileWriter(FileWriter &&other) noexcept
    : fd(other.fd), buffer(std::move(other.buffer)), used(other.used), name(std::move(other.name)),
      translate(other.translate), good(other.good), unnamed(other.unnamed) {
    other.fd = -1;
    other.used = 0;
}

FileWriter &FileWriter::operator=(FileWriter &&other) noexcept {
    if (this != &other) {
        close();
        fd = other.fd;
        buffer = std::move(other.buffer);
        used = other.used;
        name = std::move(other.name);
        translate = other.translate;
        good = other.good;
        unnamed = other.unnamed;
        other.fd = -1;
        other.used = 0;
    }
    return *this;
}

FileWriter::~FileWriter() {
    close();
}

bool FileWriter::open(const std::string &path, WriteMode mode, bool text) {
    close();
    name = path;
    translate = text;
    good = true;
    used = 0;
    std::optional<std::string> host = hostpath(path);
    if (!host)
        return false;
    beforechange(*host);
    fd = openforwriting(*host, mode);
    if (fd < 0)
        return false;
    if (!buffer)
        buffer = std::make_unique_for_overwrite<char[]>(BUFFER_SIZE);
    afterchange(*host);
    return true;
}

bool FileWriter::opentemporary(const std::string &directory, bool text) {
    // Seeded once: a run makes a temporary file for every file it adds to a list.
    static std::minstd_rand random(std::random_device{}());
    static const pid_t pid = getpid();
    for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
        std::string temporary =
            directory + ".gv" + std::to_string(pid) + "-" + std::to_string(random() % 1000000);
        if (open(temporary, WriteMode::exclusive, text))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Writes out what the buffer holds; a failed write loses it and marks the writer failed.
void FileWriter::drain() {
    std::size_t done = 0;
    while (done < used) {
        ssize_t written = ::write(fd, buffer.get() + done, used - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            good = false;
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    used = 0;
}

void FileWriter::append(std::string_view bytes) {
    while (!bytes.empty()) {
        if (used == BUFFER_SIZE)
            drain();
        std::size_t n = std::min(bytes.size(), BUFFER_SIZE - used);
        std::memcpy(buffer.get() + used, bytes.data(), n);
        used += n;
        bytes.remove_prefix(n);
    }
}

void FileWriter::write(std::string_view bytes) {
    if (fd < 0) {
        good = false;
        return;
    }
    while (!bytes.empty()) {
        std::size_t piece = translate ? bytes.find('\n') : std::string_view::npos;
        append(bytes.substr(0, piece));
        if (piece == std::string_view::npos)
            break;
        append("\r\n");
        bytes.remove_prefix(piece + 1);
    }
}

void FileWriter::writeraw(std::string_view bytes) {
    if (fd < 0) {
        good = false;
        return;
    }
    append(bytes);
}

void FileWriter::flush() {
    if (fd >= 0)
        drain();
}

bool FileWriter::openunnamed(const std::string &directory, bool text) {
    close();
    std::optional<std::string> host = hostpath(directory);
    if (!host)
        return false;
    // Naming goes through /proc/self/fd, as linking an unnamed file needs no privilege then.
    int made = access("/proc/self/fd", X_OK) == 0 ? ::open(host->empty() ? "." : host->c_str(),
                                                           O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644)
                                                  : (errno = EOPNOTSUPP, -1);
    if (made < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return opentemporary(directory, text);
        return false;
    }
    fd = made;
    if (!buffer)
        buffer = std::make_unique_for_overwrite<char[]>(BUFFER_SIZE);
    used = 0;
    name = directory;
    translate = text;
    good = true;
    unnamed = true;
    return true;
}

bool FileWriter::publish(const std::string &target) {
    if (fd < 0)
        return false;
    if (!unnamed) {
        std::string temporary = name;
        bool named = close() && dosrenamenoreplace(temporary, target);
        if (!named)
            dosremove(temporary);
        return named;
    }
    drain();
    std::optional<std::string> host = hostpath(target);
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    bool named = false;
    if (good && host) {
        beforechange(*host);
        named = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, host->c_str(), AT_SYMLINK_FOLLOW) == 0;
        afterchange(*host);
    }
    if (!close() && named) {
        dosremove(target);
        named = false;
    }
    return named;
}

bool FileWriter::close() {
    if (fd < 0)
        return false;
    drain();
    if (::close(fd) != 0)
        good = false;
    fd = -1;
    unnamed = false;
    return good;
}
