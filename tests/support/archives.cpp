/*
 * Builds a zip or 7z archive in memory: libarchive passes its output to a callback that appends it
 * to the string handed back, and a failing write step ends in an exception with libarchive's own
 * text.
 */
#include "support/archives.h"

#include <archive.h>
#include <archive_entry.h>
#include <stdexcept>

namespace {

la_ssize_t appendbytes(archive *, void *out, const void *buffer, size_t length) {
    static_cast<std::string *>(out)->append(static_cast<const char *>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

void check(archive *a, int status) {
    // ARCHIVE_WARN throws too, not only a fatal status.
    if (status != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
}

} // namespace

std::string archiveof(ArchiveFormat format,
                      const std::vector<std::pair<std::string, std::string>> &files) {
    std::string bytes;
    archive *a = archive_write_new();
    check(a, format == ArchiveFormat::zip ? archive_write_set_format_zip(a)
                                          : archive_write_set_format_7zip(a));
    check(a, archive_write_open2(a, &bytes, nullptr, appendbytes, nullptr, nullptr));
    for (const auto &[name, data] : files) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // Must be set before the header is written: libarchive takes no data beyond the size
        // declared here.
        archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
        check(a, archive_write_header(a, entry));
        archive_entry_free(entry);
        if (archive_write_data(a, data.data(), data.size()) != static_cast<la_ssize_t>(data.size()))
            throw std::runtime_error(archive_error_string(a));
    }
    // Closing writes the archive's directory, so `bytes` is complete only after this.
    check(a, archive_write_close(a));
    archive_write_free(a);
    return bytes;
}
