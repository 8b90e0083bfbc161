#include "platform/archivediz.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/archivecalls.h"
#include "platform/asciicase.h"

namespace {

constexpr std::size_t READ_BLOCK = 64 * 1024;

// libarchive's functions; readfileiddiz reads nothing when they cannot be loaded, so everything
// below runs only with them loaded.
const ArchiveCalls &calls() {
    return *archivecalls();
}

// The archive file as libarchive's source: read in blocks, skipped and sought within the file.
struct Source {
    int fd = -1;
    std::int64_t size = 0;
    std::vector<char> block = std::vector<char>(READ_BLOCK);

    Source() = default;
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;
    ~Source() {
        if (fd >= 0)
            ::close(fd);
    }
};

la_ssize_t readsource(archive *a, void *data, const void **buffer) {
    Source &source = *static_cast<Source *>(data);
    for (;;) {
        ssize_t got = ::read(source.fd, source.block.data(), source.block.size());
        if (got >= 0) {
            *buffer = source.block.data();
            return got;
        }
        if (errno != EINTR) {
            calls().set_error(a, errno, "Cannot read the archive");
            return ARCHIVE_FATAL;
        }
    }
}

// Skips at most to the end of the file, so a truncated archive reads as truncated.
la_int64_t skipsource(archive *, void *data, la_int64_t request) {
    Source &source = *static_cast<Source *>(data);
    off_t here = lseek(source.fd, 0, SEEK_CUR);
    if (here < 0 || request <= 0)
        return 0;
    la_int64_t room = source.size > here ? source.size - here : 0;
    la_int64_t skip = request < room ? request : room;
    return lseek(source.fd, static_cast<off_t>(skip), SEEK_CUR) < 0 ? 0 : skip;
}

la_int64_t seeksource(archive *a, void *data, la_int64_t offset, int whence) {
    Source &source = *static_cast<Source *>(data);
    off_t reached = lseek(source.fd, static_cast<off_t>(offset), whence);
    if (reached < 0) {
        calls().set_error(a, errno, "Cannot seek in the archive");
        return ARCHIVE_FATAL;
    }
    return reached;
}

using Support = ArchiveCalls::Support;

// A filter is taken only when libarchive decompresses it itself: for some compressions (and in
// builds without a library) it would run an external program on the archive instead, and says
// so with ARCHIVE_WARN.
bool inprocess(Support support) {
    archive *probe = calls().read_new();
    if (!probe)
        return false;
    bool taken = support(probe) == ARCHIVE_OK;
    calls().read_free(probe);
    return taken;
}

const std::vector<Support> &filters() {
    static const std::vector<Support> taken = [] {
        const ArchiveCalls &c = calls();
        std::vector<Support> found;
        for (Support support : {c.filter_gzip, c.filter_bzip2, c.filter_compress, c.filter_xz,
                                c.filter_lzma, c.filter_lzip, c.filter_zstd, c.filter_lz4})
            if (inprocess(support))
                found.push_back(support);
        return found;
    }();
    return taken;
}

// The formats that files arrive in. libarchive's others stay out, so fewer parsers see a hostile
// archive; mtree above all, whose entries are files of the host.
bool supportformats(archive *a) {
    const ArchiveCalls &c = calls();
    for (Support support : {c.format_zip, c.format_7zip, c.format_rar, c.format_rar5, c.format_lha,
                            c.format_cab, c.format_tar})
        if (support(a) != ARCHIVE_OK)
            return false;
    for (Support support : filters())
        if (support(a) != ARCHIVE_OK)
            return false;
    return true;
}

// "FILE_ID.DIZ" in any case, at the top level ("./" before it is the same place). A trailing
// "/" (a directory's name) is kept off, so such a directory is recognised and refused.
bool isdizname(const char *pathname) {
    if (!pathname)
        return false;
    std::string_view name(pathname);
    if (name.substr(0, 2) == "./")
        name.remove_prefix(2);
    if (!name.empty() && name.back() == '/')
        name.remove_suffix(1);
    return equalsignorecase(name, "FILE_ID.DIZ");
}

bool isplainfile(archive_entry *entry) {
    return calls().entry_filetype(entry) == AE_IFREG && !calls().entry_hardlink(entry) &&
           !calls().entry_symlink(entry) && !calls().entry_is_encrypted(entry);
}

// Whether passing over an entry's data may mean decompressing it: everything is in a compressed
// stream, or the format keeps several entries in one compressed block (solid 7z, rar, cab).
bool skippingexpands(archive *a) {
    if (calls().filter_count(a) > 1)
        return true;
    int format = calls().format(a) & ARCHIVE_FORMAT_BASE_MASK;
    return format == ARCHIVE_FORMAT_7ZIP || format == ARCHIVE_FORMAT_RAR ||
           format == ARCHIVE_FORMAT_RAR_V5 || format == ARCHIVE_FORMAT_CAB;
}

// Passes over an entry's data by reading it, adding its bytes to `expanded`. False when the
// archive has expanded past its room or cannot be read on.
bool passover(archive *a, std::int64_t &expanded) {
    for (;;) {
        const void *buffer;
        size_t size;
        la_int64_t offset;
        int status = calls().read_data_block(a, &buffer, &size, &offset);
        if (status == ARCHIVE_EOF)
            return true;
        if (status == ARCHIVE_FATAL)
            return false;
        if (status != ARCHIVE_OK)
            return true; // this entry cannot be read (its method, say); the next may
        expanded += static_cast<std::int64_t>(size);
        if (expanded > ARCHIVE_EXPANSION_ROOM)
            return false;
    }
}

// The data of the current entry when it is whole and 1..FILE_ID_DIZ_ROOM bytes long.
std::optional<std::string> readdiz(archive *a, archive_entry *entry) {
    if (calls().entry_size_is_set(entry) &&
        (calls().entry_size(entry) > static_cast<la_int64_t>(FILE_ID_DIZ_ROOM) ||
         calls().entry_size(entry) < 0))
        return std::nullopt;
    // One byte more than the room, to tell a description that fills it from a longer one.
    std::string bytes(FILE_ID_DIZ_ROOM + 1, '\0');
    std::size_t length = 0;
    for (;;) {
        la_ssize_t got = calls().read_data(a, bytes.data() + length, bytes.size() - length);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
        if (length > FILE_ID_DIZ_ROOM)
            return std::nullopt;
    }
    if (length == 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

struct ArchiveReader {
    archive *a = calls().read_new();
    ArchiveReader() = default;
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;
    ~ArchiveReader() {
        if (a)
            calls().read_free(a);
    }
};

} // namespace

std::optional<std::string> readfileiddiz(const std::string &hostpath) {
    Disk disk;
    return readfileiddiz(disk, hostpath);
}

std::optional<std::string> readfileiddiz(Disk &disk, const std::string &hostpath) {
    if (!archivecalls())
        return std::nullopt;
    Source source;
    source.fd = disk.openfile(hostpath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (source.fd < 0)
        return std::nullopt;
    struct stat status;
    if (fstat(source.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    source.size = status.st_size;

    ArchiveReader reader;
    archive *a = reader.a;
    if (!a || !supportformats(a))
        return std::nullopt;
    calls().read_set_callback_data(a, &source);
    calls().read_set_read_callback(a, readsource);
    calls().read_set_skip_callback(a, skipsource);
    calls().read_set_seek_callback(a, seeksource);
    if (calls().read_open1(a) != ARCHIVE_OK)
        return std::nullopt;

    std::int64_t expanded = 0;
    for (int examined = 0; examined < ARCHIVE_ENTRIES_EXAMINED; ++examined) {
        archive_entry *entry;
        int status = calls().read_next_header(a, &entry);
        if (status == ARCHIVE_RETRY)
            continue;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return std::nullopt; // the end, or an archive that cannot be read on
        if (isdizname(calls().entry_pathname(entry)))
            return isplainfile(entry) ? readdiz(a, entry) : std::nullopt;
        // Otherwise the next header skips the data; where that would decompress it, it is read
        // here instead, so that the bytes expanded on the way are counted.
        if (skippingexpands(a) && !calls().entry_is_encrypted(entry) && !passover(a, expanded))
            return std::nullopt;
    }
    return std::nullopt;
}
