// libarchive reads the archive from memory and writes it into memory; the
// file layer moves the bytes, so tests can inject file faults under both.
#include "uiframework/shell/seven_zip.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>

#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

// Frees the reader on every way out of the Open methods, including exceptions thrown by the
// limits, the progress or the sink. Freeing also closes an open reader.
struct ReadCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

// Lets only the 7z class through. The writer has no other format, and the reader's factory uses
// this as its last test after ZIP and RAR.
void CheckFormat(const std::string& FormatClass) {
  if (!SameText(FormatClass, kSevenZipFormatClass))
    throw ESevenZipArchivatorError(_SArchivatorNotAvailable);
}

// Only one format is enabled per reader, so a ZIP file given to a 7z reader fails as damaged
// instead of being detected. A class that is neither ZIP nor RAR is treated as 7z.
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

[[noreturn]] void SpoolFailed(const std::string& FileName, int Error) {
  throw ESevenZipArchivatorError(Format("Не удалось записать файл \"%s\": %s", FileName.c_str(),
                                        os::ErrorText(Error).c_str()));
}

// Write callback of libarchive: target is the string in SaveToBytes. Returning the full length
// reports the whole block as taken.
la_ssize_t AppendToString(archive*, void* target, const void* buffer, size_t length) {
  static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
  return static_cast<la_ssize_t>(length);
}

// Item names are stored as UTF-16 and converted from and to the thread's
// character set: while a reader or writer works, that is UTF-8 whatever the
// process's locale, so that Cyrillic names read and write the same under
// "C".
class Utf8NamesScope {
 public:
  // Only the character set changes; the thread's other categories stay, for
  // whatever the progress runs meanwhile.
  Utf8NamesScope() {
    // uselocale with a null argument only asks for the current locale. It is duplicated because
    // newlocale may change or consume its base. If the copy fails, the thread simply keeps its
    // locale.
    const locale_t current = duplocale(uselocale(locale_t{}));
    if (current == locale_t{}) return;
    // On success newlocale takes over current, which must then not be freed. On failure current is
    // untouched and still has to be freed here.
    utf8_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", current);
    if (utf8_ == locale_t{}) {
      freelocale(current);
      return;
    }
    previous_ = uselocale(utf8_);
  }
  ~Utf8NamesScope() {
    // The old locale goes back before the new one is freed, since a locale still in use by a
    // thread must not be freed.
    if (previous_ != locale_t{}) uselocale(previous_);
    if (utf8_ != locale_t{}) freelocale(utf8_);
  }
  // A copy would restore and free the same locale a second time.
  Utf8NamesScope(const Utf8NamesScope&) = delete;
  Utf8NamesScope& operator=(const Utf8NamesScope&) = delete;

 private:
  locale_t utf8_{};
  locale_t previous_{};
};

// An archive file read through the file layer by blocks.
struct FileSource {
  std::unique_ptr<os::File> file;
  // libarchive is given a pointer into this block, not a copy, so the block must stay unchanged
  // until the next read callback.
  char block[65536];
};

// Read callback: a count of 0 means the end of the file, and -1 with the error set on the archive
// means failure.
la_ssize_t ReadBlock(archive* a, void* data, const void** buffer) {
  auto* source = static_cast<FileSource*>(data);
  size_t done = 0;
  if (const int err = source->file->Read(source->block, sizeof source->block, &done); err != 0) {
    archive_set_error(a, err, "read error");
    return -1;
  }
  *buffer = source->block;
  return static_cast<la_ssize_t>(done);
}

// Seeking is needed because ZIP and 7z keep their directory at the end of the file. The callback
// must answer with the new absolute position, not with the distance moved.
la_int64_t SeekTo(archive* a, void* data, la_int64_t offset, int whence) {
  uint64_t position = 0;
  if (const int err = static_cast<FileSource*>(data)->file->Seek(offset, whence, &position);
      err != 0) {
    archive_set_error(a, err, "seek error");
    return ARCHIVE_FATAL;
  }
  return static_cast<la_int64_t>(position);
}

}  // namespace

void TSevenZipInArchive::OpenFile(const std::string& FileName, uint64_t MaxItemSize) {
  items_.clear();
  Utf8NamesScope names;
  // Declared before the reader so that it is destroyed after it: the reader's callbacks hold a
  // pointer to source until it is freed.
  FileSource source;
  // The archive's size serves as the total for the progress and as the base of the ratio limit.
  uint64_t size = 0;
  if (os::CurrentFileSystem()->Open(FileName, os::kOpenRead, 0, &source.file) != 0 ||
      source.file->Size(&size) != 0)
    Damaged(FileName);
  std::unique_ptr<archive, ReadCloser> reader(archive_read_new());
  SupportFormat(reader.get(), formatClass_);
  archive_read_set_read_callback(reader.get(), &ReadBlock);
  archive_read_set_seek_callback(reader.get(), &SeekTo);
  archive_read_set_callback_data(reader.get(), &source);
  if (archive_read_open1(reader.get()) != ARCHIVE_OK) Damaged(FileName);
  ReadItems(reader.get(), FileName, MaxItemSize, size);
}

// libarchive reads straight from bytes without copying, so the caller's string must not change
// during the call, not even from the progress or the sink. FileName is used only in error
// messages.
void TSevenZipInArchive::OpenBytes(const std::string& bytes, const std::string& FileName,
                                   uint64_t MaxItemSize) {
  items_.clear();
  Utf8NamesScope names;
  std::unique_ptr<archive, ReadCloser> reader(archive_read_new());
  SupportFormat(reader.get(), formatClass_);
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    Damaged(FileName);
  ReadItems(reader.get(), FileName, MaxItemSize, bytes.size());
}

// Each item goes through the same steps: header, item count, name, filter, data, then Items().
// After an exception, Items() still holds the items finished before it.
void TSevenZipInArchive::ReadItems(archive* reader, const std::string& FileName,
                                   uint64_t MaxItemSize, uint64_t Total) {
  const auto report = [&](uint64_t Done) {
    // Done is capped at Total, so a listener never sees more than the whole archive.
    if (progress_) progress_(std::min(Done, Total), Total);
  };
  // Filter -1 is the one nearest the source, so this counts bytes of the packed archive rather
  // than unpacked data.
  const auto reportRead = [&] { report(static_cast<uint64_t>(archive_filter_bytes(reader, -1))); };
  const auto refuse = [&](const std::string& Rule) {
    EArchiveLimitError error(Format(_SArchiveRefused, FileName.c_str(), Rule.c_str()));
    error.Rule = Rule;
    throw error;
  };
  using ull = unsigned long long;
  // The product of two 64-bit numbers can need 128 bits. With a 300 KB archive, a floor of 1 MiB
  // and MaxRatio 100, the bound is 1048576 * 100 = 104857600 bytes.
  const unsigned __int128 ratioBound =
      static_cast<unsigned __int128>(std::max(Total, limits_.RatioFloor)) * limits_.MaxRatio;
  uint64_t total = 0, count = 0;
  // Counts More bytes of the item Name (Size so far) against every bound.
  const auto count_bytes = [&](const std::string& Name, uint64_t& Size, uint64_t More) {
    Size += More;
    total += More;
    // With a bound by name, the smaller of the two bounds applies and a break is a refusal.
    // Without one, passing MaxItemSize is reported as a damaged archive. Exactly reaching a bound
    // is allowed in both cases.
    if (limits_.MaxItemSize) {
      const uint64_t bound = std::min(MaxItemSize, limits_.MaxItemSize(Name));
      if (Size > bound) refuse(Format(_SRuleItemTooLarge, Name.c_str(), ull(bound)));
    } else if (Size > MaxItemSize) {
      Damaged(FileName);
    }
    if (total > limits_.MaxTotal) refuse(Format(_SRuleTotalTooLarge, ull(limits_.MaxTotal)));
    if (limits_.MaxRatio != 0 && total > ratioBound)
      refuse(Format(_SRuleRatioTooHigh, ull(limits_.MaxRatio)));
  };
  // Bytes of the finished items that stayed in memory under the spool budget; the current item is
  // added only when it is complete.
  uint64_t held = 0;
  archive_entry* entry = nullptr;
  int status;
  while ((status = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
    reportRead();
    // Folders, links and items passed over count too. With MaxItems 2, the third header is
    // refused.
    if (++count > limits_.MaxItems) refuse(Format(_SRuleTooManyItems, ull(limits_.MaxItems)));
    Item item;
    // Names are stored in UTF-8; one that 1251 cannot hold is refused.
    const char* name = archive_entry_pathname_utf8(entry);
    if (name == nullptr || !os::TryUtf8ToCp1251(name, &item.Name)) Damaged(FileName);
    item.Folder = archive_entry_filetype(entry) == AE_IFDIR;
    // A hard link need not show in the file type, hence the second test.
    item.Link =
        archive_entry_filetype(entry) == AE_IFLNK || archive_entry_hardlink(entry) != nullptr;
    // An item passed over is still read through: the 7z reader decodes
    // solid blocks in order, and its damage is found all the same.
    const bool keep = !wanted_ || wanted_(item.Name, item.Folder);
    uint64_t size = 0;
    // A header without a size, or with size 0, adds nothing to the totals.
    if (headersOnly_) {
      if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0)
        count_bytes(item.Name, size, static_cast<uint64_t>(archive_entry_size(entry)));
      if (archive_read_data_skip(reader) != ARCHIVE_OK) Damaged(FileName);
      if (keep) items_.push_back(std::move(item));
      continue;
    }
    std::unique_ptr<os::File> spooled;
    // When an item spools, the sink is not used for it, even if one is set.
    const bool spools = keep && !item.Folder && !spool_.empty();
    // Opens the item's spool file and moves what it held there.
    const auto spool = [&] {
      // Numbered across readers: a container's inner archive spools beside
      // the outer one.
      static std::atomic<uint64_t> spooled_items{0};
      // The file name comes from a counter and not from the item's name, so nothing stored in the
      // archive decides where data is written. The atomic counter keeps names distinct between
      // threads.
      item.DataFile = spool_ + std::to_string(++spooled_items) + ".item";
      if (const int err = os::CurrentFileSystem()->Open(
              item.DataFile, os::kOpenWrite | os::kOpenCreate | os::kOpenTruncate, 0600, &spooled);
          err != 0)
        SpoolFailed(item.DataFile, err);
      if (const int err = os::WriteAll(*spooled, 0, item.Data.data(), item.Data.size()); err != 0)
        SpoolFailed(item.DataFile, err);
      // Swapping with an empty string gives the memory back, where clear() could keep the
      // capacity.
      std::string().swap(item.Data);
    };
    // With no budget the file is opened before any data arrives, so an empty item gets its file as
    // well.
    if (spools && heldBudget_ == 0) spool();
    char buffer[65536];
    la_ssize_t got;
    while ((got = archive_read_data(reader, buffer, sizeof buffer)) > 0) {
      // The offset of this block in the item, taken before count_bytes adds the block to size.
      const uint64_t at = size;
      // Counting comes before storing, so a block that breaks a bound is never written, passed on
      // or kept.
      count_bytes(item.Name, size, static_cast<uint64_t>(got));
      // Say the budget is 100000 and held is 60000. A first block of 30000 stays in memory
      // (90000). A second of 20000 makes 110000, so the first 30000 bytes move to the file and
      // this block follows at offset 30000.
      if (spools && spooled == nullptr && held + size > heldBudget_) spool();
      if (spooled != nullptr) {
        if (const int err = os::WriteAll(*spooled, at, buffer, static_cast<size_t>(got)); err != 0)
          SpoolFailed(item.DataFile, err);
      } else if (keep && sink_ && !spools) {
        sink_(buffer, static_cast<size_t>(got));
      } else if (keep) {
        item.Data.append(buffer, static_cast<size_t>(got));
      }
      reportRead();
    }
    if (got < 0) Damaged(FileName);
    if (spooled != nullptr) {
      // Closed explicitly because an error may surface only at closing, and the item must not be
      // listed if its file is incomplete.
      if (const int err = spooled->Close(); err != 0) SpoolFailed(item.DataFile, err);
    } else if (spools) {
      held += item.Data.size();
    }
    if (keep) items_.push_back(std::move(item));
  }
  // Only a proper end of the archive is accepted; a warning on a header also ends the loop and
  // counts as damage.
  if (status != ARCHIVE_EOF) Damaged(FileName);
  // The last items may end before the archive's last byte, so the progress is brought to the full
  // total here.
  report(Total);
}

// Names are not compared, so adding the same name twice writes two items.
void TSevenZipOutArchive::AddItem(const std::string& Name, const std::string& Data) {
  items_.emplace_back(Name, Data);
}

void TSevenZipOutArchive::SaveToFile(const std::string& FileName) {
  // The whole archive is built before the target is touched, so a packing error cannot affect an
  // existing file.
  const std::string bytes = SaveToBytes(FileName);
  if (const int err =
          os::ReplaceFile(*os::CurrentFileSystem(), FileName, bytes.data(), bytes.size());
      err != 0)
    throw ESevenZipArchivatorError(
        Format(_SArchiveWriteFailed, FileName.c_str(), os::ErrorText(err).c_str()));
}

std::string TSevenZipOutArchive::SaveToBytes(const std::string& FileName) {
  Utf8NamesScope names;
  // Declared before the writer, which holds its address and may still append while being freed.
  std::string bytes;
  const time_t now = time(nullptr);
  std::unique_ptr<archive, WriteCloser> writer(archive_write_new());
  const auto fail = [&](const std::string& why) {
    throw ESevenZipArchivatorError(Format(_SArchiveWriteFailed, FileName.c_str(), why.c_str()));
  };
  const auto check = [&](int status) {
    // libarchive's failures lie below ARCHIVE_WARN, so plain warnings pass and do not stop the
    // writing.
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
    // The size has to be known before the header is written, as the writer takes no more data than
    // it announces.
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(data.size()));
    archive_entry_set_mtime(entry.get(), now, 0);
    archive_entry_set_birthtime(entry.get(), now, 0);
    // The 7z writer stores the creation time from the change time.
    archive_entry_set_ctime(entry.get(), now, 0);
    check(archive_write_header(writer.get(), entry.get()));
    // A short count carries no error status of its own, so any mismatch is passed to check as
    // fatal.
    if (archive_write_data(writer.get(), data.data(), data.size()) !=
        static_cast<la_ssize_t>(data.size()))
      check(ARCHIVE_FATAL);
  }
  // Closing writes out the rest of the archive, including its header. It must succeed before bytes
  // is returned, and freeing the writer would not report a failure.
  check(archive_write_close(writer.get()));
  return bytes;
}

// ZIP and RAR pass directly; CheckFormat then throws for anything but 7z.
Owned<TSevenZipInArchive> CreateInArchiveWrapper(const std::string& FormatClass) {
  if (!SameText(FormatClass, kZipFormatClass) && !SameText(FormatClass, kRarFormatClass))
    CheckFormat(FormatClass);
  return MakeOwned<TSevenZipInArchive>(FormatClass);
}

Owned<TSevenZipOutArchive> CreateOutArchiveWrapper(const std::string& FormatClass) {
  CheckFormat(FormatClass);
  return MakeOwned<TSevenZipOutArchive>();
}
