#pragma once
// The libarchive functions that the FILE_ID.DIZ reader calls, loaded on first use: a run that
// reads no archive does not pay for loading libarchive and the dozen libraries it needs.
#include <archive.h>
#include <archive_entry.h>

struct ArchiveCalls {
    decltype(&::archive_read_new) read_new;
    decltype(&::archive_read_free) read_free;
    decltype(&::archive_set_error) set_error;
    decltype(&::archive_read_set_callback_data) read_set_callback_data;
    decltype(&::archive_read_set_read_callback) read_set_read_callback;
    decltype(&::archive_read_set_skip_callback) read_set_skip_callback;
    decltype(&::archive_read_set_seek_callback) read_set_seek_callback;
    decltype(&::archive_read_open1) read_open1;
    decltype(&::archive_read_next_header) read_next_header;
    decltype(&::archive_read_data) read_data;
    decltype(&::archive_read_data_block) read_data_block;
    decltype(&::archive_filter_count) filter_count;
    decltype(&::archive_format) format;
    decltype(&::archive_entry_filetype) entry_filetype;
    decltype(&::archive_entry_hardlink) entry_hardlink;
    decltype(&::archive_entry_symlink) entry_symlink;
    decltype(&::archive_entry_is_encrypted) entry_is_encrypted;
    decltype(&::archive_entry_pathname) entry_pathname;
    decltype(&::archive_entry_size) entry_size;
    decltype(&::archive_entry_size_is_set) entry_size_is_set;
    using Support = int (*)(archive *);
    Support filter_gzip, filter_bzip2, filter_compress, filter_xz, filter_lzma, filter_lzip,
        filter_zstd, filter_lz4;
    Support format_zip, format_7zip, format_rar, format_rar5, format_lha, format_cab, format_tar;
};

// The functions of the installed libarchive; none when it cannot be loaded (then no archive can
// be read, and none has a description).
const ArchiveCalls *archivecalls();
