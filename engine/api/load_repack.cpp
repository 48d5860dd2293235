// Choosing and writing the packing of a loaded permanent part.
#include "engine/api/load_repack.h"

#include <algorithm>

#include "core/checksum/crc_step.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file_stream.h"
#include "engine/tables/file_arrays.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table.h"
#include "platform/rtl/coding.h"

namespace {

constexpr size_t kGroup = 8;
constexpr double kWorthPerRecord = 1.06;
constexpr double kLeastSaving = 0.06;
constexpr size_t kWritePiece = 65536;

// Rounded up to whole bytes: 8 compressed fields take 1 byte, 9 take 2.
int64_t BitmapBytes(int64_t compressed) { return (compressed + 7) / 8; }

// Copies the associator `from` to `to` with `directory` in place of its
// record directory; synced.
tKsStatus CopyWithDirectory(const std::string& from, const std::string& to,
                            const std::string& directory) {
  tDBFile* src = nullptr;
  tDBFile* dest = nullptr;
  tKsStatus st = amOpen(from, kDBOpenReadOnly, src);
  const int32_t length = st == kKsOk ? amFileLength(src) : -1;
  if (st == kKsOk) st = length < 0 ? kKsIOError : amCreate(to, dest);
  if (st == kKsOk) st = amCopyFile(dest, src, length);
  // The new directory has a leading 0 and one 4-byte offset per record. With the record count
  // unchanged it covers the old one exactly, and what lies behind it stays as copied.
  if (st == kKsOk) {
    st = amWriteFile(dest, static_cast<int32_t>(kAssocHeadSize), directory.data(), false,
                     static_cast<int32_t>(directory.size()));
  }
  if (st == kKsOk) st = amFlush(dest);
  amClose(src);
  amClose(dest);
  return st;
}

}  // namespace

bool ChoosePacking(const tTab& t, const std::vector<tIndexItem>& items,
                   const std::string& prototype, tPacking& out) {
  const tDataHead& data = t.DataHead();
  const int64_t n = data.Count;
  const int32_t fields = t.Head().FieldCount();
  // The part's size when written plainly.
  int64_t plain = data.DataSize;
  // DataSize counts packed bytes here, so the plain size is worked back: the bitmaps are taken off
  // and what each item saves now is added. With 1000 records and 9 compressed fields, 2000 bytes
  // of bitmap go.
  if (data.Format == kDataFormatDefaults) {
    const auto packed = std::count(data.Compressed.begin(), data.Compressed.end(), 1);
    plain -= n * BitmapBytes(packed);
    for (const tIndexItem& item : items) plain += item.Saving;
  }
  std::vector<const tIndexItem*> candidates;
  for (const tIndexItem& item : items) {
    // Elements above the field count have no slot in Compressed, which is sized for 0 to `fields`.
    if (item.Element <= fields && item.BestSaving > 0) candidates.push_back(&item);
  }
  out = tPacking();
  out.Compressed.assign(static_cast<size_t>(fields) + 1, 0);
  int64_t saving = 0;
  for (size_t g = 0; g < candidates.size(); g += kGroup) {
    const size_t end = std::min(candidates.size(), g + kGroup);
    int64_t group = 0;
    for (size_t i = g; i < end; ++i) group += candidates[i]->BestSaving;
    // Relies on `items` falling by BestSaving: once a group fails, no later one can pass. For 1000
    // records a group must save more than 1060 bytes; one saving 1500 passes and adds 500 net. A
    // last group of fewer than 8 fields is still charged a full byte per record.
    if (static_cast<double>(group) <= kWorthPerRecord * static_cast<double>(n)) break;
    saving += group - n;
    for (size_t i = g; i < end; ++i) out.Compressed[static_cast<size_t>(candidates[i]->Element)] = 1;
  }
  if (static_cast<double>(saving) < kLeastSaving * static_cast<double>(plain)) {
    out = tPacking();
    return data.Format != kDataFormatPlain;
  }
  out.Format = kDataFormatDefaults;
  out.Defaults = prototype;
  // The same format is not enough: another prototype or another set of fields also calls for a
  // rewrite.
  return data.Format != kDataFormatDefaults || data.Defaults != out.Defaults ||
         data.Compressed != out.Compressed;
}

// Packs every record into a new data file while the table still reads the old one, collecting the
// directory on the way. Only then are the table's files closed, the associator copied and both
// files replaced.
tKsStatus RepackPermanentPart(tTab& t, const tPacking& packing) {
  tPackSpec spec = PackSpecOf(t);
  spec.Format = packing.Format;
  spec.Defaults = packing.Defaults;
  for (size_t i = 0; i < spec.Details.size(); ++i) {
    // The plain form comes with an empty Compressed, so the bounds test clears the flag of every
    // detail.
    spec.Details[i].Compressed = i < packing.Compressed.size() && packing.Compressed[i] != 0;
  }
  Owned<tRecUnPacker> packer(packing.Format == kDataFormatDefaults
                                 ? static_cast<tRecUnPacker*>(new tKDTNewRecUnPacker)
                                 : new tKDTRecUnPacker(false));
  packer->SetSpec(spec);
  tDataHead head = t.DataHead();
  head.Format = packing.Format;
  head.Defaults = packing.Format == kDataFormatDefaults ? packing.Defaults : std::string();
  head.Compressed = packing.Format == kDataFormatDefaults ? packing.Compressed
                                                          : std::vector<uint8_t>();
  std::string dataName, assocName;
  tKsStatus st = t.SysFileName(kKindData, dataName);
  if (st == kKsOk) st = t.SysFileName(kKindAssoc, assocName);
  if (st != kKsOk) return st;
  const std::string next = dataName + "~";
  tDBFile* f = nullptr;
  if ((st = amCreate(next, f)) != kKsOk) return st;
  std::string directory;
  try {
    // The packing fields of `head` are set before its length is asked, so that the record area
    // starts behind the head written at the end.
    tDBFileStream area(f, false, head.HeadLength(), &t.DataKey());
    area.Seek(0, 0);
    std::string piece, packed(static_cast<size_t>(packer->MaxRecSize()), '\0');
    uint32_t end = 0;
    uint32_t crc = 0xFFFFFFFFu;
    // The directory holds the end offset of each record after a leading 0: packed lengths 40 and
    // 35 give 0, 40, 75, so each record lies between two neighbouring entries.
    PutFixed32(&directory, 0);
    Owned<tPVArray> records = BuildKdtAr(t);
    records->StartScan(kScanRead, 0);
    for (void* r = records->Cur(); r != nullptr; r = records->GetNext()) {
      const int32_t len = packer->Pack(static_cast<const char*>(r), packed.data());
      // The sum runs over the packed bytes in record order, before they go to the stream, which is
      // given the data key.
      crc = UpDateCRC(crc, packed.data(), static_cast<size_t>(len));
      piece.append(packed.data(), static_cast<size_t>(len));
      end += static_cast<uint32_t>(len);
      PutFixed32(&directory, end);
      if (piece.size() >= kWritePiece) {
        area.Write(piece.data(), static_cast<int32_t>(piece.size()));
        piece.clear();
      }
    }
    area.Write(piece.data(), static_cast<int32_t>(piece.size()));
    // Size and checksum are known only after the last record, so the head is written last.
    head.DataSize = static_cast<int32_t>(end);
    head.RecordsCrc = crc;
    UpDateDataHead(f, head);
    st = amFlush(f);
  } catch (...) {
    // Up to here only the new file was written; dropping it leaves the table as it was, with its
    // files open.
    amClose(f);
    amUnlinkIfExists(next);
    throw;
  }
  amClose(f);
  // The table lets its files go; the associator with the new directory is
  // made beside the old one too, and only then do both take their places.
  const std::string assocNext = assocName + "~";
  // CloseFiles is called even when the flush failed, which pairs it with the OpenFiles at the end.
  st = FirstFailure(st, t.CloseFiles());
  if (st == kKsOk) st = CopyWithDirectory(assocName, assocNext, directory);
  if (st == kKsOk) st = amReplaceFile(next, dataName);
  if (st == kKsOk) st = amReplaceFile(assocNext, assocName);
  if (st != kKsOk) {
    // A file already renamed into place no longer has its "~" name, so this removes only what was
    // left over.
    amUnlinkIfExists(next);
    amUnlinkIfExists(assocNext);
  }
  // The files are opened again after a failure too, so that the caller does not go on with a
  // closed table.
  return FirstFailure(st, t.OpenFiles());
}
