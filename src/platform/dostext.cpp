#include "platform/dostext.h"

#include "platform/dircache.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int CONTROL_Z = 26;
constexpr int TEMPORARY_ATTEMPTS = 100;

// Opens a host file for writing; new files get mode 0644 less the umask.
std::FILE *openforwriting(const std::string &host, WriteMode mode) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (mode == WriteMode::truncate)
        flags |= O_TRUNC;
    else if (mode == WriteMode::append)
        flags |= O_APPEND;
    else
        flags |= O_EXCL;
    int fd = ::open(host.c_str(), flags, 0644);
    if (fd < 0)
        return nullptr;
    std::FILE *file = fdopen(fd, mode == WriteMode::append ? "a" : "w");
    if (file == nullptr)
        ::close(fd);
    return file;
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
    int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    file = fdopen(fd, "r");
    if (file == nullptr)
        ::close(fd);
    return file != nullptr;
}

bool TextReader::getline(std::string &line, std::size_t room) {
    line.clear();
    if (file == nullptr || ended || room < 2)
        return false;
    while (line.size() < room - 1) {
        int c = std::getc(file);
        if (c == EOF) {
            if (std::ferror(file))
                error = true;
            break;
        }
        if (c == CONTROL_Z) {
            ended = true;
            break;
        }
        if (c == '\r' || c == '\0')
            continue;
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !line.empty();
}

bool TextReader::failed() const {
    return error;
}

void TextReader::close() {
    if (file != nullptr)
        std::fclose(file);
    file = nullptr;
}

FileWriter::FileWriter(FileWriter &&other) noexcept
    : file(other.file), name(std::move(other.name)), translate(other.translate), good(other.good),
      unnamed(other.unnamed) {
    other.file = nullptr;
}

FileWriter &FileWriter::operator=(FileWriter &&other) noexcept {
    if (this != &other) {
        close();
        file = other.file;
        name = std::move(other.name);
        translate = other.translate;
        good = other.good;
        unnamed = other.unnamed;
        other.file = nullptr;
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
    std::optional<std::string> host = hostpath(path);
    if (!host)
        return false;
    file = openforwriting(*host, mode);
    if (file == nullptr)
        return false;
    forgetparent(*host);
    return true;
}

bool FileWriter::opentemporary(const std::string &directory, bool text) {
    std::random_device random;
    for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
        std::string temporary =
            directory + ".gv" + std::to_string(getpid()) + "-" + std::to_string(random() % 1000000);
        if (open(temporary, WriteMode::exclusive, text))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool FileWriter::openunnamed(const std::string &directory, bool text) {
    close();
    std::optional<std::string> host = hostpath(directory);
    if (!host)
        return false;
    // Naming goes through /proc/self/fd, as linking an unnamed file needs no privilege then.
    int fd = access("/proc/self/fd", X_OK) == 0
                 ? ::open(host->c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644)
                 : (errno = EOPNOTSUPP, -1);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return opentemporary(directory, text);
        return false;
    }
    file = fdopen(fd, "w");
    if (file == nullptr) {
        ::close(fd);
        return false;
    }
    name = directory;
    translate = text;
    good = true;
    unnamed = true;
    return true;
}

bool FileWriter::publish(const std::string &target) {
    if (file == nullptr)
        return false;
    if (!unnamed) {
        std::string temporary = name;
        bool named = close() && dosrenamenoreplace(temporary, target);
        if (!named)
            dosremove(temporary);
        return named;
    }
    flush();
    std::optional<std::string> host = hostpath(target);
    std::string self = "/proc/self/fd/" + std::to_string(fileno(file));
    bool named = good && host &&
                 linkat(AT_FDCWD, self.c_str(), AT_FDCWD, host->c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (named)
        forgetparent(*host);
    if (!close() && named) {
        dosremove(target);
        named = false;
    }
    return named;
}

void FileWriter::write(std::string_view bytes) {
    if (file == nullptr) {
        good = false;
        return;
    }
    while (!bytes.empty()) {
        std::size_t piece = translate ? bytes.find('\n') : std::string_view::npos;
        std::string_view part = bytes.substr(0, piece);
        if (std::fwrite(part.data(), 1, part.size(), file) != part.size())
            good = false;
        if (piece == std::string_view::npos)
            break;
        if (std::fwrite("\r\n", 1, 2, file) != 2)
            good = false;
        bytes.remove_prefix(piece + 1);
    }
}

void FileWriter::flush() {
    if (file != nullptr && std::fflush(file) != 0)
        good = false;
}

bool FileWriter::close() {
    if (file == nullptr)
        return false;
    flush();
    if (std::fclose(file) != 0)
        good = false;
    file = nullptr;
    unnamed = false;
    return good;
}
