// Readers and writers of 7z archives (the log archive, reports kept with
// their templates). The archive format is chosen by the class GUID of the
// format, as stored settings and callers name it; the work is done by
// libarchive. Archives are read and written through the file layer: a
// reader reads the archive file by blocks (or takes the archive's bytes), a
// writer builds the archive in memory and replaces the target file in one
// step (os::ReplaceFile), so a failed write leaves an existing archive as it
// was. Item names are UTF-8 in the archive whatever the process's locale.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "platform/rtl/object.h"

struct archive;

// An archiver that cannot be started or an archive it cannot handle.
class ESevenZipArchivatorError : public ESException {
  KALO_EXCEPTION(ESevenZipArchivatorError, ESException)
 public:
  using ESException::ESException;
};

inline constexpr char _SArchivatorNotAvailable[] =
    "Не удается запустить архиватор для работы с архивом.\r\nОтсутствует библиотека 7z.dll или "
    "имеющаяся библиотека несоответствующей версии.";
// Errors of reading and writing name the archive.
inline constexpr char _SArchiveDamaged[] = "Архив \"%s\" поврежден или имеет неизвестный формат.";
inline constexpr char _SArchiveWriteFailed[] = "Не удалось записать архив \"%s\": %s";

// The class GUIDs of the formats: 7z is read and written, ZIP and RAR are
// only read (the answer import unpacks what the state system delivers).
inline constexpr char kSevenZipFormatClass[] = "{23170F69-40C1-278A-1000-000110070000}";
inline constexpr char kZipFormatClass[] = "{23170F69-40C1-278A-1000-000110010000}";
inline constexpr char kRarFormatClass[] = "{23170F69-40C1-278A-1000-000110030000}";

// An archive from outside that passes one of the reader's limits (its
// message names the archive and the rule; see TArchiveLimits).
class EArchiveLimitError : public ESevenZipArchivatorError {
  KALO_EXCEPTION(EArchiveLimitError, ESevenZipArchivatorError)
 public:
  using ESevenZipArchivatorError::ESevenZipArchivatorError;
  std::string Rule;  // the broken rule alone
};
// The archive, then the rule it broke (one of _SRule...).
inline constexpr char _SArchiveRefused[] = "Архив \"%s\" не принят: %s.";
inline constexpr char _SRuleTooManyItems[] = "в архиве больше %llu элементов";
inline constexpr char _SRuleItemTooLarge[] = "элемент \"%s\" больше %llu байт";
inline constexpr char _SRuleTotalTooLarge[] = "элементы архива в сумме больше %llu байт";
inline constexpr char _SRuleRatioTooHigh[] = "элементы архива больше его самого в %llu раз";

// Bounds on an archive from outside, checked while it is read, on the bytes
// the items really unpack to (never only on the sizes their headers claim).
struct TArchiveLimits {
  uint64_t MaxItems = UINT64_MAX;  // items, folders included
  uint64_t MaxTotal = UINT64_MAX;  // bytes of all items together
  // The items' bytes together at most MaxRatio times the archive's own (at
  // least RatioFloor bytes are counted as its size, so that a small archive
  // of well-packed text passes); 0: no bound.
  uint64_t MaxRatio = 0;
  uint64_t RatioFloor = uint64_t{1} << 20;
  // The bound of one item by its name; empty: the bound OpenFile is given.
  std::function<uint64_t(const std::string& Name)> MaxItemSize;
};

// The items of an archive, read from a file.
class TSevenZipInArchive : public TObject {
  KALO_CLASS(TSevenZipInArchive, TObject)
 public:
  struct Item {
    std::string Name;  // as stored; never used as a path here
    std::string Data;
    bool Folder = false;
    // A symbolic or hard link: its data is the link's target, never a file's.
    bool Link = false;
    // With a spool folder: the file holding the item's data (Data stays
    // empty); "" for folders and items passed over.
    std::string DataFile;
  };
  // The format the reader accepts (one of the class GUIDs above).
  explicit TSevenZipInArchive(std::string FormatClass = kSevenZipFormatClass)
      : formatClass_(std::move(FormatClass)) {}
  // Items for which Wanted answers false (given the name and whether the item
  // is a folder) are passed over: their data is not kept and they are not in
  // Items(). Without a filter every item is kept.
  using TItemFilter = std::function<bool(const std::string& Name, bool Folder)>;
  void SetItemFilter(TItemFilter Wanted) { wanted_ = std::move(Wanted); }
  // Called while the archive is read with the archive's bytes read so far and
  // their total; it may raise (EAbort for a cancel) to stop the reading, and
  // its exception passes on to the caller of OpenFile or OpenBytes.
  using TReadProgress = std::function<void(uint64_t Done, uint64_t Total)>;
  void SetProgress(TReadProgress Progress) { progress_ = std::move(Progress); }
  // With a sink, the data of the items kept goes to it block by block, in
  // order, instead of into Item::Data (which stays empty); the sink may
  // raise to stop the reading, as the progress may.
  using TDataSink = std::function<void(const char* Data, size_t Size)>;
  void SetDataSink(TDataSink Sink) { sink_ = std::move(Sink); }
  // Limits an archive from outside must keep; a break raises
  // EArchiveLimitError and stops the reading.
  void SetLimits(TArchiveLimits Limits) { limits_ = std::move(Limits); }
  // With a spool folder (existing, with a trailing "/"), the data of each
  // item kept goes into a file of its own there (Item::DataFile), so an
  // archive is never held in memory.
  void SetSpoolFolder(std::string Folder) { spool_ = std::move(Folder); }
  // With a spool folder, items stay in Item::Data (DataFile empty) while
  // the bytes of all items so kept stay within Budget; the item that would
  // pass it goes to its spool file, with what it had so far. 0 (the
  // default): every item is spooled.
  void SetHeldBytes(uint64_t Budget) { heldBudget_ = Budget; }
  // Only the items' headers are read: their data is skipped where the format
  // allows (a ZIP's items are not unpacked) and none is kept; the limits are
  // then checked on the sizes the headers give.
  void SetHeadersOnly(bool HeadersOnly) { headersOnly_ = HeadersOnly; }
  // Reads every item of the archive; an item whose data would pass
  // MaxItemSize bytes, a damaged or truncated archive, or a file that cannot
  // be read raise ESevenZipArchivatorError naming the file.
  void OpenFile(const std::string& FileName, uint64_t MaxItemSize = uint64_t{1} << 31);
  // The same over the archive's bytes; errors name Name.
  void OpenBytes(const std::string& Bytes, const std::string& Name,
                 uint64_t MaxItemSize = uint64_t{1} << 31);
  const std::vector<Item>& Items() const { return items_; }

 private:
  void ReadItems(archive* Reader, const std::string& FileName, uint64_t MaxItemSize,
                 uint64_t Total);

  std::string formatClass_;
  std::vector<Item> items_;
  TItemFilter wanted_;
  TReadProgress progress_;
  TDataSink sink_;
  TArchiveLimits limits_;
  std::string spool_;
  uint64_t heldBudget_ = 0;
  bool headersOnly_ = false;
};

// Collects items and writes them as one archive.
class TSevenZipOutArchive : public TObject {
  KALO_CLASS(TSevenZipOutArchive, TObject)
 public:
  // Name is the item's name inside the archive; the bytes are copied.
  void AddItem(const std::string& Name, const std::string& Data);
  // Writes the archive; an existing file is replaced only when the whole
  // archive is written. A failure raises ESevenZipArchivatorError.
  void SaveToFile(const std::string& FileName);
  // The archive's bytes; errors name Name. Items carry now as their
  // creation and modification times.
  std::string SaveToBytes(const std::string& Name);

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// A reader (7z, ZIP, RAR) or writer (7z) of the format named by its class
// GUID; any other format raises ESevenZipArchivatorError with
// _SArchivatorNotAvailable.
Owned<TSevenZipInArchive> CreateInArchiveWrapper(const std::string& FormatClass);
Owned<TSevenZipOutArchive> CreateOutArchiveWrapper(const std::string& FormatClass);
