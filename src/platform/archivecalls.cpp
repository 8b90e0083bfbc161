/*
 * Loads libarchive while the program runs and fills a table of function pointers from it.
 * archivecalls() does this on its first call and gives the same answer from then on: the complete
 * table, or null when the library or a single symbol is missing. A caller that has tested for null
 * can therefore use each member without testing it.
 */
#include "platform/archivecalls.h"

#include <dlfcn.h>

namespace {

// Sets `function` to the library's symbol `name`; false when it has none.
template <typename Function> bool load(void *library, Function &function, const char *name) {
    // The cast accepts any pairing of name and member, so loadall() alone has to see that the two
    // belong together.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Stops at the first symbol that is missing and leaves the members after it unset, so `c` may be
// used only when this returns true. A member added to ArchiveCalls needs its line here too, or it
// stays null.
bool loadall(void *library, ArchiveCalls &c) {
    return load(library, c.read_new, "archive_read_new") &&
           load(library, c.read_free, "archive_read_free") &&
           load(library, c.set_error, "archive_set_error") &&
           load(library, c.read_set_callback_data, "archive_read_set_callback_data") &&
           load(library, c.read_set_read_callback, "archive_read_set_read_callback") &&
           load(library, c.read_set_skip_callback, "archive_read_set_skip_callback") &&
           load(library, c.read_set_seek_callback, "archive_read_set_seek_callback") &&
           load(library, c.read_open1, "archive_read_open1") &&
           load(library, c.read_next_header, "archive_read_next_header") &&
           load(library, c.read_data, "archive_read_data") &&
           load(library, c.read_data_block, "archive_read_data_block") &&
           load(library, c.filter_count, "archive_filter_count") &&
           load(library, c.format, "archive_format") &&
           load(library, c.entry_filetype, "archive_entry_filetype") &&
           load(library, c.entry_hardlink, "archive_entry_hardlink") &&
           load(library, c.entry_symlink, "archive_entry_symlink") &&
           load(library, c.entry_is_encrypted, "archive_entry_is_encrypted") &&
           load(library, c.entry_pathname, "archive_entry_pathname") &&
           load(library, c.entry_size, "archive_entry_size") &&
           load(library, c.entry_size_is_set, "archive_entry_size_is_set") &&
           load(library, c.filter_gzip, "archive_read_support_filter_gzip") &&
           load(library, c.filter_bzip2, "archive_read_support_filter_bzip2") &&
           load(library, c.filter_compress, "archive_read_support_filter_compress") &&
           load(library, c.filter_xz, "archive_read_support_filter_xz") &&
           load(library, c.filter_lzma, "archive_read_support_filter_lzma") &&
           load(library, c.filter_lzip, "archive_read_support_filter_lzip") &&
           load(library, c.filter_zstd, "archive_read_support_filter_zstd") &&
           load(library, c.filter_lz4, "archive_read_support_filter_lz4") &&
           load(library, c.format_zip, "archive_read_support_format_zip") &&
           load(library, c.format_7zip, "archive_read_support_format_7zip") &&
           load(library, c.format_rar, "archive_read_support_format_rar") &&
           load(library, c.format_rar5, "archive_read_support_format_rar5") &&
           load(library, c.format_lha, "archive_read_support_format_lha") &&
           load(library, c.format_cab, "archive_read_support_format_cab") &&
           load(library, c.format_tar, "archive_read_support_format_tar");
}

} // namespace

const ArchiveCalls *archivecalls() {
    // A local static is initialised once, even when several threads arrive together, and a failure
    // is remembered like a success: there is no second try. RTLD_NOW makes unresolved functions
    // fail here rather than in a later call, and RTLD_LOCAL keeps the library's names from serving
    // libraries loaded afterwards.
    static const ArchiveCalls *const loaded = []() -> const ArchiveCalls * {
        // The library the program was built against, by its soname.
        void *library = dlopen(GARVELIN_LIBARCHIVE_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        // Static, because the pointer returned has to outlive this lambda. The library stays open
        // as well, since the table's pointers lead into it.
        static ArchiveCalls calls;
        return loadall(library, calls) ? &calls : nullptr;
    }();
    return loaded;
}
