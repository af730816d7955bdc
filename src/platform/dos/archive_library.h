// libarchive, loaded the first time an archive is read rather than when the
// program starts: it brings a dozen compression and text libraries that a
// run which never enters an archive has no use for.
//
// The headers give the types and the functions' signatures, so a table entry
// of the wrong type does not compile; the functions themselves are found in
// the library at run time.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>

namespace platform {

// The functions the archive reader calls, one table entry each.
#define ZC_ARCHIVE_FUNCTIONS(X)        \
  X(archive_entry_filetype)            \
  X(archive_entry_hardlink)            \
  X(archive_entry_is_encrypted)        \
  X(archive_entry_pathname)            \
  X(archive_entry_pathname_utf8)       \
  X(archive_entry_size)                \
  X(archive_entry_size_is_set)         \
  X(archive_filter_count)              \
  X(archive_format)                    \
  X(archive_read_data)                 \
  X(archive_read_free)                 \
  X(archive_read_new)                  \
  X(archive_read_next_header)          \
  X(archive_read_open1)                \
  X(archive_read_set_callback_data)    \
  X(archive_read_set_read_callback)    \
  X(archive_read_set_seek_callback)    \
  X(archive_read_set_skip_callback)    \
  X(archive_read_support_filter_bzip2) \
  X(archive_read_support_filter_gzip)  \
  X(archive_read_support_filter_lzma)  \
  X(archive_read_support_filter_xz)    \
  X(archive_read_support_filter_zstd)  \
  X(archive_read_support_format_7zip)  \
  X(archive_read_support_format_cab)   \
  X(archive_read_support_format_lha)   \
  X(archive_read_support_format_rar)   \
  X(archive_read_support_format_rar5)  \
  X(archive_read_support_format_tar)   \
  X(archive_read_support_format_zip)   \
  X(archive_read_support_format_zip_streamable)

struct ArchiveLibrary {
#define ZC_ARCHIVE_ENTRY(name) decltype(&::name) name = nullptr;
  ZC_ARCHIVE_FUNCTIONS(ZC_ARCHIVE_ENTRY)
#undef ZC_ARCHIVE_ENTRY
};

// The library's functions, loaded on the first call; nullptr when the
// library or one of its functions cannot be found (then no archive can be
// read). Later calls answer at once.
const ArchiveLibrary* LoadArchiveLibrary();

// The file name the loader opens: kArchiveLibraryName unless a test points
// it elsewhere. Setting it makes the next LoadArchiveLibrary try again.
inline constexpr const char* kArchiveLibraryName = "libarchive.so.13";
void SetArchiveLibraryName(const char* name);
std::string ArchiveLibraryName();

}  // namespace platform
