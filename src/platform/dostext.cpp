#include "platform/dostext.h"

#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/hostdir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int CONTROL_Z = 26;
constexpr int TEMPORARY_ATTEMPTS = 100;
// Lists of hundreds of thousands of entries are read and written whole once per stage: large
// buffers keep the number of system calls low.
constexpr std::size_t BUFFER_SIZE = 64 * 1024;

// Opens a host file for writing; new files get mode 0644 less the umask. `directory`, when known,
// is the stamp of its directory as just looked up; `there`, whether that look-up found the file.
int openforwriting(Disk &disk, const std::string &host, WriteMode mode,
                   std::optional<DirStamp> directory, bool there) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (mode == WriteMode::truncate)
        flags |= O_TRUNC;
    else if (mode == WriteMode::append)
        flags |= O_APPEND;
    else
        flags |= O_EXCL;
    return disk.create(host, flags, 0644, directory, there);
}

// The stamp of a directory in what a look-up found of it.
std::optional<DirStamp> directorystampof(const std::optional<struct stat> &status) {
    if (status && S_ISDIR(status->st_mode))
        return dirstampof(*status);
    return std::nullopt;
}

// Opens a host file for reading on the DOS path `path`; a directory fails.
Result<int> openforreading(Disk &disk, const std::string &path, struct stat &st) {
    int opened = disk.open(path, O_RDONLY | O_CLOEXEC);
    if (opened < 0)
        return systemfailure();
    if (fstat(opened, &st) != 0 || S_ISDIR(st.st_mode)) {
        Failure failure = systemfailure(S_ISDIR(st.st_mode) ? EISDIR : errno);
        ::close(opened);
        return failure;
    }
    return opened;
}

} // namespace

TextReader::~TextReader() {
    close();
}

Result<void> TextReader::open(const std::string &path) {
    Disk disk;
    return open(disk, path);
}

Result<void> TextReader::open(Disk &disk, const std::string &path) {
    close();
    error = false;
    ended = false;
    struct stat st;
    Result<int> opened = openforreading(disk, path, st);
    if (!opened)
        return opened.failure();
    if (!buffer)
        buffer = std::make_unique_for_overwrite<char[]>(BUFFER_SIZE);
    fd = *opened;
    at = filled = 0;
    unread = S_ISREG(st.st_mode) ? st.st_size : -1;
    drained = false;
    return succeeded();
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
    if (got < 0) {
        error = true;
        readerror = systemfailure();
    }
    filled = got > 0 ? static_cast<std::size_t>(got) : 0;
    // The end is known without another read: a read came back empty, or a regular file gave all
    // the bytes it had when it was opened and no more than asked for.
    if (unread >= 0)
        unread -= static_cast<std::int64_t>(filled);
    drained = got <= 0 || (unread == 0 && filled < BUFFER_SIZE);
    return filled > 0;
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
        // The usual line: plain text, perhaps a carriage return, then the line feed.
        const void *found = std::memchr(from, '\n', room);
        std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char *>(found) - from) : room;
        std::size_t text = end > 0 && from[end - 1] == '\r' ? end - 1 : end;
        if (std::memchr(from, '\r', text) == nullptr && std::memchr(from, '\0', end) == nullptr &&
            std::memchr(from, CONTROL_Z, end) == nullptr) {
            line.append(from, text);
            at += end;
            if (found == nullptr)
                continue;
            ++at;
            line.push_back('\n');
            break;
        }
        std::size_t take = room;
        for (char special : {'\n', '\r', '\0', static_cast<char>(CONTROL_Z)}) {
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

bool TextReader::failed() const {
    return error;
}

void TextReader::close() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

TextBlockReader::~TextBlockReader() {
    close();
}

Result<void> TextBlockReader::open(const std::string &path) {
    Disk disk;
    return open(disk, path);
}

Result<void> TextBlockReader::open(Disk &disk, const std::string &path) {
    close();
    error = false;
    struct stat st;
    Result<int> file = openforreading(disk, path, st);
    if (!file)
        return file.failure();
    fd = *file;
    opened = regularstamp(st);
    return succeeded();
}

std::size_t TextBlockReader::read(char *into, std::size_t size) {
    if (fd < 0 || error)
        return 0;
    ssize_t got;
    do
        got = ::read(fd, into, size);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        error = true;
        readerror = systemfailure();
    }
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::optional<FileStamp> TextBlockReader::stamp() const {
    return fd >= 0 ? openfilestamp(fd) : std::nullopt;
}

void TextBlockReader::close() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    opened.reset();
}

FileWriter::FileWriter(FileWriter &&other) noexcept
    : fd(other.fd), buffer(std::move(other.buffer)), used(other.used), name(std::move(other.name)),
      translate(other.translate), failed(std::move(other.failed)), unnamed(other.unnamed),
      durable(other.durable), owner(std::move(other.owner)) {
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
        failed = std::move(other.failed);
        unnamed = other.unnamed;
        durable = other.durable;
        owner = std::move(other.owner);
        other.fd = -1;
        other.used = 0;
    }
    return *this;
}

FileWriter::~FileWriter() {
    close();
}

Result<void> replacewhole(Disk &disk, const std::string &path, std::string_view bytes, bool sync) {
    FileWriter file;
    if (Result<void> opened = file.opentemporary(disk, dosdirectory(path), false); !opened)
        return opened;
    if (!sync)
        file.skipsync();
    file.write(bytes);
    std::string temporary = file.path();
    Result<void> written = file.close();
    if (written)
        written = dosrename(disk, temporary, path);
    if (!written)
        dosremove(disk, temporary);
    return written;
}

bool overwritesamelength(Disk &disk, const std::string &path, std::string_view bytes) {
    int fd = disk.open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool fits = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                static_cast<std::size_t>(st.st_size) == bytes.size();
    bool written =
        fits && pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && written;
}

Result<void> FileWriter::open(const std::string &path, WriteMode mode, bool text) {
    Disk disk;
    return open(disk, path, mode, text);
}

Result<void> FileWriter::open(Disk &disk, const std::string &path, WriteMode mode, bool text) {
    std::optional<Disk::Found> found = disk.find(path);
    if (!found)
        return openhost(disk, path, "", mode, text);
    bool there = found->status && S_ISREG(found->status->st_mode);
    return openhost(disk, path, found->path, mode, text, directorystampof(found->directory), there);
}

// Opens host path `host` (nothing when empty) as the file of DOS path `path`.
Result<void> FileWriter::openhost(Disk &disk, const std::string &path, const std::string &host,
                                  WriteMode mode, bool text, std::optional<DirStamp> directory,
                                  bool there) {
    close();
    owner.release();
    name = path;
    translate = text;
    failed.reset();
    used = 0;
    if (host.empty())
        return systemfailure(ENOENT);
    fd = openforwriting(disk, host, mode, directory, there);
    if (fd < 0)
        return systemfailure();
    durable = disk.syncing();
    if (!buffer)
        buffer = std::make_unique_for_overwrite<char[]>(BUFFER_SIZE);
    return succeeded();
}

Result<void> FileWriter::opentemporary(const std::string &directory, bool text) {
    Disk disk;
    return opentemporary(disk, directory, text);
}

Result<void> FileWriter::opentemporary(Disk &disk, const std::string &directory, bool text) {
    std::optional<Disk::Found> found = disk.find(directory);
    if (!found)
        return openhost(disk, directory, "", WriteMode::exclusive, text);
    const std::string &hostdirectory = found->path;
    // The directory's stamp as looked up serves the first attempt only: later ones follow
    // changes of this Disk in it.
    std::optional<DirStamp> lookedup = directorystampof(found->status);
    // The process id, asked once: it only keeps the names of concurrent runs apart.
    static const std::string pid = std::to_string(getpid());
    for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
        std::string hidden = ".gv" + pid + "-" + std::to_string(arc4random_uniform(1000000));
        // A fresh hidden name needs no search for other spellings of it: the exclusive
        // create fails on the name as written, and another spelling is another name.
        std::string temporary = directory + hidden;
        Result<void> opened = openhost(disk, temporary, hostjoin(hostdirectory, hidden),
                                       WriteMode::exclusive, text, std::exchange(lookedup, {}));
        if (opened) {
            if (owner.take(disk, fd))
                return opened;
            // Removed by a starting run before it was marked, or no descriptor for the mark.
            close();
            dosremove(disk, temporary);
            continue;
        }
        if (opened.failure().error != EEXIST)
            return opened;
    }
    return systemfailure(EEXIST);
}

// Writes `bytes` out; a failed write loses them and marks the writer failed.
void FileWriter::writeout(const char *bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t written = ::write(fd, bytes + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(written < 0 ? systemfailure() : systemfailure(ENOSPC));
            break;
        }
        done += static_cast<std::size_t>(written);
    }
}

void FileWriter::drain() {
    writeout(buffer.get(), used);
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

void FileWriter::fail(Failure failure) {
    if (!failed)
        failed = std::move(failure);
}

void FileWriter::write(std::string_view bytes) {
    if (fd < 0) {
        fail(systemfailure(EBADF));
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
        fail(systemfailure(EBADF));
        return;
    }
    if (bytes.size() < BUFFER_SIZE) {
        append(bytes);
        return;
    }
    // As many bytes as the buffer holds go out as they are, without a copy into it.
    drain();
    writeout(bytes.data(), bytes.size());
}

void FileWriter::flush() {
    if (fd >= 0)
        drain();
}

Result<void> FileWriter::openunnamed(const std::string &directory, bool text) {
    Disk disk;
    return openunnamed(disk, directory, text);
}

Result<void> FileWriter::openunnamed(Disk &disk, const std::string &directory, bool text) {
    close();
    owner.release();
    std::optional<std::string> host = disk.hostpath(directory);
    if (!host)
        return systemfailure(ENOENT);
    int made = disk.openunnamedfile(*host, O_WRONLY | O_CLOEXEC, 0644);
    if (made < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return opentemporary(disk, directory, text);
        return systemfailure();
    }
    fd = made;
    durable = disk.syncing();
    if (!buffer)
        buffer = std::make_unique_for_overwrite<char[]>(BUFFER_SIZE);
    used = 0;
    name = directory;
    translate = text;
    failed.reset();
    unnamed = true;
    return succeeded();
}

Result<void> FileWriter::publish(const std::string &target) {
    Disk disk;
    return publish(disk, target);
}

Result<void> FileWriter::publish(Disk &disk, const std::string &target) {
    if (fd < 0)
        return systemfailure(EBADF);
    if (!unnamed) {
        std::string temporary = name;
        Result<void> named = close();
        if (named)
            named = dosrenamenoreplace(disk, temporary, target);
        if (!named)
            dosremove(disk, temporary);
        else
            disk.syncchanges();
        return named;
    }
    drain();
    if (durable && !failed && fdatasync(fd) != 0)
        fail(systemfailure());
    std::optional<std::string> host = disk.hostpath(target);
    Result<void> named = failed ? Result<void>(*failed)
                         : host ? disk.linkopenfile(fd, *host)
                                : Result<void>(systemfailure(ENOENT));
    durable = false; // synced before it was named
    Result<void> closed = close();
    if (!closed && named) {
        dosremove(disk, target);
        named = closed;
    }
    if (named)
        disk.syncchanges();
    return named;
}

void FileWriter::holdchanges(Disk &disk) {
    if (fd < 0)
        return;
    drain();
    disk.holdchanges(fd);
}

std::optional<FileStamp> FileWriter::stamp() {
    if (fd < 0)
        return std::nullopt;
    drain();
    return failed ? std::nullopt : openfilestamp(fd);
}

Result<void> FileWriter::close() {
    if (fd < 0)
        return systemfailure(EBADF);
    drain();
    if (durable && !failed && fdatasync(fd) != 0)
        fail(systemfailure());
    if (::close(fd) != 0)
        fail(systemfailure());
    fd = -1;
    unnamed = false;
    durable = false;
    // A closed writer may wait a while to be renamed (an all-files list's replacement).
    buffer.reset();
    if (failed)
        return *failed;
    return succeeded();
}

Result<void> FileWriter::setpermissions(unsigned permissions) {
    if (fd < 0)
        return systemfailure(EBADF);
    if (fchmod(fd, static_cast<mode_t>(permissions)) != 0)
        return systemfailure();
    return succeeded();
}
