// Writing the benches' source archives with libarchive, one item at a time.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>

// Data as a regular file Name (mode 0644) of the archive being written.
inline void WriteArchiveItem(archive* Writer, const std::string& Name, const std::string& Data) {
  archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname(entry, Name.c_str());
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_perm(entry, 0644);
  archive_entry_set_size(entry, static_cast<la_int64_t>(Data.size()));
  archive_write_header(Writer, entry);
  archive_write_data(Writer, Data.data(), Data.size());
  archive_entry_free(entry);
}
