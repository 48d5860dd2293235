// libarchive reads the archive from memory and writes it into memory; the
// file layer moves the bytes, so tests can inject file faults under both.
#include "uiframework/shell/seven_zip.h"

#include <archive.h>
#include <archive_entry.h>

#include <ctime>
#include <memory>

#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

struct ReadCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

void CheckFormat(const std::string& FormatClass) {
  if (!SameText(FormatClass, kSevenZipFormatClass))
    throw ESevenZipArchivatorError(_SArchivatorNotAvailable);
}

void SupportFormat(archive* reader, const std::string& FormatClass) {
  if (SameText(FormatClass, kZipFormatClass))
    archive_read_support_format_zip(reader);
  else if (SameText(FormatClass, kRarFormatClass))
    archive_read_support_format_rar(reader);
  else
    archive_read_support_format_7zip(reader);
}

[[noreturn]] void Damaged(const std::string& FileName) {
  throw ESevenZipArchivatorError(Format(_SArchiveDamaged, FileName.c_str()));
}

la_ssize_t AppendToString(archive*, void* target, const void* buffer, size_t length) {
  static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
  return static_cast<la_ssize_t>(length);
}

}  // namespace

void TSevenZipInArchive::OpenFile(const std::string& FileName, uint64_t MaxItemSize) {
  items_.clear();
  std::string bytes;
  if (os::ReadWholeFile(*os::CurrentFileSystem(), FileName, &bytes) != 0) Damaged(FileName);
  OpenBytes(bytes, FileName, MaxItemSize);
}

void TSevenZipInArchive::OpenBytes(const std::string& bytes, const std::string& FileName,
                                   uint64_t MaxItemSize) {
  items_.clear();
  std::unique_ptr<archive, ReadCloser> reader(archive_read_new());
  SupportFormat(reader.get(), formatClass_);
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    Damaged(FileName);
  const auto report = [&] {
    if (progress_)
      progress_(static_cast<uint64_t>(archive_filter_bytes(reader.get(), -1)), bytes.size());
  };
  archive_entry* entry = nullptr;
  int status;
  while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    report();
    Item item;
    // Names are stored in UTF-8; one that 1251 cannot hold is refused.
    const char* name = archive_entry_pathname_utf8(entry);
    if (name == nullptr || !os::TryUtf8ToCp1251(name, &item.Name)) Damaged(FileName);
    item.Folder = archive_entry_filetype(entry) == AE_IFDIR;
    // An item passed over is still read through: the 7z reader decodes
    // solid blocks in order, and its damage is found all the same.
    const bool keep = !wanted_ || wanted_(item.Name, item.Folder);
    char buffer[65536];
    la_ssize_t got;
    uint64_t size = 0;
    while ((got = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0) {
      size += static_cast<uint64_t>(got);
      if (size > MaxItemSize) Damaged(FileName);
      if (keep) item.Data.append(buffer, static_cast<size_t>(got));
      report();
    }
    if (got < 0) Damaged(FileName);
    if (keep) items_.push_back(std::move(item));
  }
  report();
  if (status != ARCHIVE_EOF) Damaged(FileName);
}

void TSevenZipOutArchive::AddItem(const std::string& Name, const std::string& Data) {
  items_.emplace_back(Name, Data);
}

void TSevenZipOutArchive::SaveToFile(const std::string& FileName) {
  const std::string bytes = SaveToBytes(FileName);
  if (const int err =
          os::ReplaceFile(*os::CurrentFileSystem(), FileName, bytes.data(), bytes.size());
      err != 0)
    throw ESevenZipArchivatorError(
        Format(_SArchiveWriteFailed, FileName.c_str(), os::ErrorText(err).c_str()));
}

std::string TSevenZipOutArchive::SaveToBytes(const std::string& FileName) {
  std::string bytes;
  const time_t now = time(nullptr);
  std::unique_ptr<archive, WriteCloser> writer(archive_write_new());
  const auto fail = [&](const std::string& why) {
    throw ESevenZipArchivatorError(Format(_SArchiveWriteFailed, FileName.c_str(), why.c_str()));
  };
  const auto check = [&](int status) {
    if (status < ARCHIVE_WARN) {
      const char* why = archive_error_string(writer.get());
      std::string text;
      if (why != nullptr) os::TryUtf8ToCp1251(why, &text);
      fail(text);
    }
  };
  check(archive_write_set_format_7zip(writer.get()));
  // The archive is kept in memory until whole; no blocking of the last block.
  check(archive_write_set_bytes_in_last_block(writer.get(), 1));
  check(archive_write_open(writer.get(), &bytes, nullptr, &AppendToString, nullptr));
  for (const auto& [name, data] : items_) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                   &archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), os::Cp1251ToUtf8(name).c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(data.size()));
    archive_entry_set_mtime(entry.get(), now, 0);
    archive_entry_set_birthtime(entry.get(), now, 0);
    // The 7z writer stores the creation time from the change time.
    archive_entry_set_ctime(entry.get(), now, 0);
    check(archive_write_header(writer.get(), entry.get()));
    if (archive_write_data(writer.get(), data.data(), data.size()) !=
        static_cast<la_ssize_t>(data.size()))
      check(ARCHIVE_FATAL);
  }
  check(archive_write_close(writer.get()));
  return bytes;
}

Owned<TSevenZipInArchive> CreateInArchiveWrapper(const std::string& FormatClass) {
  if (!SameText(FormatClass, kZipFormatClass) && !SameText(FormatClass, kRarFormatClass))
    CheckFormat(FormatClass);
  return MakeOwned<TSevenZipInArchive>(FormatClass);
}

Owned<TSevenZipOutArchive> CreateOutArchiveWrapper(const std::string& FormatClass) {
  CheckFormat(FormatClass);
  return MakeOwned<TSevenZipOutArchive>();
}
