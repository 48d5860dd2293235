// tRReader: columns, row walking and the per-table batch readers.
#include "engine/results/reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/exceptions/exceptions.h"
#include "engine/base/exceptions.h"
#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/io/context_io.h"
#include "engine/spill/async_ref_read.h"
#include "engine/tables/file_arrays.h"
#include "engine/tables/journal_format.h"
#include "engine/tables/journal_images.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"
#include "engine/varray/varray.h"
#include "lib/streams/memory_stream.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {
// Byte budget of one batch for journal images and packed records; the record directory reader gets
// a quarter of it, 16384 bytes.
constexpr int32_t kBatchBytes = 65536;
// The bits below the journal flag. With the flag at bit 24, handle 0x01000005 masks to journal
// image 5, while plain 5 is record 5 of the permanent part.
constexpr int32_t kHandleMask = kJournalHandle - 1;

bool IsJournal(int32_t handle) { return (handle & kJournalHandle) != 0; }

// The width written here has to match the column length that AddColumn chose for the same flag: 4
// bytes in the long form, 3 otherwise.
void PutRecNum(char* dest, int32_t n, bool longForm) {
  if (longForm) {
    EncodeFixed32(dest, static_cast<uint32_t>(n));
  } else {
    EncodeFixed24(dest, static_cast<uint32_t>(n));
  }
}
}  // namespace

// The records of one table for a batch of rows: references queued by row,
// read sorted by file position, their columns copied into the rows.
class tRReader::tPartReader {
 public:
  // The column pointers are borrowed, so the columns must neither move nor be freed while this
  // reader lives. The record buffer is sized once here and reused for every unpacked record.
  tPartReader(tTab& table, std::vector<const tResCol*> cols, bool longRecNum)
      : table_(table), cols_(std::move(cols)), longRecNum_(longRecNum) {
    for (const tResCol* c : cols_) {
      if (c->Class == tColClass::kField) hasFields_ = true;
    }
    record_.resize(static_cast<size_t>(table_.RecordLength()));
    MarkWanted();
  }

  // Whether the queued rows make it read the table's permanent records (not
  // only journal images for their numbers).
  bool ReadsFields() const { return hasFields_; }
  // DoRead leaves its references behind, partly rearranged, so this must run before the next batch
  // is queued. File readers and packers stay for reuse.
  void Clear() { refs_.clear(); }
  // `handle`: a record number, a journal image (bit 24) or 0 (deleted).
  void Queue(int32_t handle, char* row) { refs_.push_back({handle, row}); }

  // Puts journal images before permanent records, each group ascending by number. Handles 7, 0,
  // 0x01000003, 2 become 0x01000003, 0, 2, 7. Since every reference carries its own row pointer,
  // the sort does not change which output row a record lands in.
  void DoRead() {
    if (refs_.empty()) return;
    const tKsStatus st = table_.Activate();
    if (st != kKsOk) throw EKSCException(st);
    auto before = [](const tRef& a, const tRef& b) {
      const bool ja = IsJournal(a.Handle);
      const bool jb = IsJournal(b.Handle);
      if (ja != jb) return ja;
      return (a.Handle & kHandleMask) < (b.Handle & kHandleMask);
    };
    // Rows of a record set arrive in file order: only other orders pay the sort.
    if (!std::is_sorted(refs_.begin(), refs_.end(), before)) {
      std::sort(refs_.begin(), refs_.end(), before);
    }
    // The order above makes this a clean split: everything before the first handle without the
    // flag is a journal image.
    auto firstPermanent = std::find_if(refs_.begin(), refs_.end(),
                                       [](const tRef& r) { return !IsJournal(r.Handle); });
    ReadJournal(refs_.begin(), firstPermanent);
    ReadPermanent(firstPermanent, refs_.end());
  }

 private:
  struct tRef {
    int32_t Handle;
    char* Row;
  };
  using tIter = std::vector<tRef>::iterator;

  // Offers every reference of [first, last) to `reader` by `request`, and
  // hands each read item with its reference to `take`.
  template <typename Request, typename Take>
  static void ReadSorted(tAsyncRefRead& reader, tIter first, tIter last, Request request,
                         Take take) {
    // Start of the references that were accepted but not yet delivered. Item numbers restart at 0
    // with every delivery, in step with this iterator.
    tIter batch = first;
    auto deliver = [&](tIter end) {
      int32_t i = 0;
      for (; batch != end; ++batch) take(*batch, reader.GetReadedData(i++));
    };
    // A refused request means the batch is full: the gathered items are handed out, then the same
    // reference is offered again. If the fourth of five is refused, items 0 to 2 go to the first
    // three references and the fourth opens the next batch.
    for (tIter it = first; it != last; ++it) {
      while (!request(*it)) deliver(it);
    }
    // The last batch was never refused, so it has to be read explicitly before it is delivered.
    reader.DoRead();
    deliver(last);
  }

  // The details whose bytes the columns copy. A sort key or a sum reads one
  // or two fields of a record of many texts: only those are rebuilt.
  void MarkWanted() {
    // Detail 0 counts along with the fields, hence the extra one.
    const int32_t details = table_.Head().FieldCount() + 1;
    wanted_.assign(static_cast<size_t>(details), false);
    for (const tResCol* c : cols_) {
      int32_t from = 0;
      int32_t to = 0;
      if (c->Class == tColClass::kField) {
        from = c->SrcOffset;
        to = c->SrcOffset + c->Length;
      } else if (c->Class == tColClass::kRecNum) {
        to = kRecNumLength;
      }
      for (int32_t i = 0; i < details && from < to; ++i) {
        const tDetail& d = table_.Detail(i);
        // Half-open ranges overlap. A column over bytes 10 to 14 marks a detail at offset 8 of
        // length 4 (8 < 14 and 10 < 12), but not one that starts at 14.
        if (d.Offset < to && from < d.Offset + d.KeyLength) wanted_[static_cast<size_t>(i)] = true;
      }
    }
    some_ = std::find(wanted_.begin(), wanted_.end(), false) != wanted_.end();
  }
  // A packer of this reader's, told the wanted details.
  Owned<tRecUnPacker> Packer(bool journal) {
    Owned<tRecUnPacker> packer = table_.CreateRecUnPacker(journal);
    if (some_) packer->SetWanted(wanted_);
    return packer;
  }

  // Both the journal and the permanent path end here with an unpacked record. The number is taken
  // from the record's first bytes, which is why MarkWanted marks them for a record number column.
  void CopyColumns(const char* record, char* row) {
    for (const tResCol* c : cols_) {
      if (c->Class == tColClass::kField) {
        std::memcpy(row + c->Offset, record + c->SrcOffset, static_cast<size_t>(c->Length));
      } else if (c->Class == tColClass::kRecNum) {
        PutRecNum(row + c->Offset, RecNumToPos(record), longRecNum_);
      }
    }
  }
  // A deleted record gives zero bytes in its columns. Handle columns are left alone because
  // ReadResults has already filled them before the batch is read.
  void ZeroColumns(char* row) {
    for (const tResCol* c : cols_) {
      if (c->Class != tColClass::kAddress)
        std::memset(row + c->Offset, 0, static_cast<size_t>(c->Length));
    }
  }

  void ReadJournal(tIter first, tIter last) {
    if (first == last) return;
    // Images kept in memory first; the rest are read in order.
    tJournalImages& kept = table_.JournalImages();
    const int32_t permanent = table_.DataHead().Count;
    // Compacts the images that were not in memory to the front of the range. The write position
    // never passes the read position, so no pending reference is overwritten, and the ascending
    // order survives.
    tIter unread = first;
    for (tIter it = first; it != last; ++it) {
      if (const std::string* image = kept.Find(it->Handle & kHandleMask, permanent)) {
        TakeJournalImage(image->data(), it->Row);
      } else {
        *unread++ = *it;
      }
    }
    // From here the range holds just the images to be read from the file, so the test for a lone
    // record below counts what is left after the cached ones, not the size of the batch.
    last = unread;
    if (first == last) return;
    if (journal_ == nullptr) {
      journal_ = MakeOwned<tAsyncRefRead>(kBatchBytes, table_.RecordLength());
      journal_->SetPosIsItemNum(true);
      journalPacker_ = Packer(true);
    }
    journal_->SetFile(table_.File(kKindRecords), static_cast<int32_t>(kJournalHeadSize));
    const int32_t len = table_.RecordLength();
    ReadSorted(
        *journal_, first, last,
        [&](const tRef& r) { return journal_->AsyncRead((r.Handle & kHandleMask) - 1); },
        [&](const tRef& r, const void* image) {
          const char* src = static_cast<const char*>(image);
          // A lone record is the one a card reads again.
          if (last - first == 1) kept.Keep(r.Handle & kHandleMask, permanent, src, len);
          TakeJournalImage(src, r.Row);
        });
  }

  void TakeJournalImage(const char* image, char* row) {
    // Images found in memory can arrive before any file read has created the packer, so it is made
    // on demand here as well.
    if (journalPacker_ == nullptr) journalPacker_ = Packer(true);
    const int32_t len = table_.RecordLength();
    if (journalPacker_->UnPackWanted(image, image + len, record_.data()) == 0) {
      throw EKSCException(kKsJournalDamaged);
    }
    CopyColumns(record_.data(), row);
  }

  void ReadPermanent(tIter first, tIter last) {
    for (tIter it = first; it != last; ++it) {
      if (it->Handle == 0) ZeroColumns(it->Row);
    }
    // Handle 0 sorts ahead of the real record numbers, so the rows just zeroed form a prefix that
    // can be skipped.
    first = std::find_if(first, last, [](const tRef& r) { return r.Handle != 0; });
    if (first == last) return;
    // A permanent record's handle is its record number, so number columns alone need no file
    // access. A journal handle is an image position instead, and there the number has to come from
    // the image.
    if (!hasFields_) {
      for (tIter it = first; it != last; ++it) {
        for (const tResCol* c : cols_) {
          if (c->Class == tColClass::kRecNum)
            PutRecNum(it->Row + c->Offset, it->Handle, longRecNum_);
        }
      }
      return;
    }
    // Handles beyond the permanent part are refused before any file is read, as their directory
    // entries would not belong to a record.
    const int32_t count = table_.DataHead().Count;
    for (tIter it = first; it != last; ++it) {
      if (it->Handle > count) throw EKSCException(kKsDataDamaged);
    }
    if (directory_ == nullptr) {
      // Directory items are 4-byte entries addressed by index. The data reader below uses an item
      // size of 1, so its positions and lengths are plain bytes.
      directory_ = MakeOwned<tAsyncRefRead>(kBatchBytes / 4, 4);
      directory_->SetPosIsItemNum(true);
      data_ = MakeOwned<tAsyncRefRead>(kBatchBytes, 1);
      packer_ = Packer(false);
    }
    // The spans of the records from the directory, then the records.
    directory_->SetFile(table_.File(kKindAssoc), static_cast<int32_t>(kAssocHeadSize));
    // Runs parallel to the references from first to last: the directory pass fills it and the data
    // pass reads it back by the same index.
    spans_.resize(static_cast<size_t>(last - first));
    // Record n reads two neighbouring entries, n - 1 and n: its own start and its end. For record
    // 3, entries 2 and 3 holding 100 and 160 give a span from 100 with length 60.
    ReadSorted(
        *directory_, first, last,
        [&](const tRef& r) { return directory_->AsyncReadLen(r.Handle - 1, 2); },
        [&](const tRef& r, const void* entries) {
          const char* e = static_cast<const char*>(entries);
          const uint32_t from = DecodeFixed32(e);
          const uint32_t to = DecodeFixed32(e + 4);
          // An empty or reversed span, or one ending past the stored data size, is reported as
          // damage before it can be used as a read request.
          if (to <= from || to > static_cast<uint32_t>(table_.DataHead().DataSize)) {
            throw EKSCException(kKsDataDamaged);
          }
          // The index comes from the address of the reference, which works because ReadSorted
          // passes the vector's own element. Passing a copy would break this arithmetic.
          spans_[static_cast<size_t>(&r - &*first)] = {static_cast<int32_t>(from),
                                                       static_cast<int32_t>(to - from)};
        });
    const tDataHead& h = table_.DataHead();
    // The data reader receives the table's key if the header's Format is above 0 and amPswdAddr
    // returns an address for it; otherwise it gets a null key.
    const tPSWD* key = h.Format > 0 && amPswdAddr(const_cast<tPSWD*>(&table_.DataKey())) != nullptr
                           ? &table_.DataKey()
                           : nullptr;
    data_->SetFile(table_.File(kKindData), table_.HeaderSize(kKindData), key);
    // Spans are requested in record number order. The single record buffer is overwritten by the
    // next item, so the columns must be copied out right after each unpacking.
    ReadSorted(
        *data_, first, last,
        [&](const tRef& r) {
          const tSpan& s = spans_[static_cast<size_t>(&r - &*first)];
          return data_->AsyncReadLen(s.From, s.Length);
        },
        [&](const tRef& r, const void* stored) {
          const tSpan& s = spans_[static_cast<size_t>(&r - &*first)];
          const char* src = static_cast<const char*>(stored);
          if (packer_->UnPackWanted(src, src + s.Length, record_.data()) == 0) {
            throw EKSCException(kKsDataDamaged);
          }
          CopyColumns(record_.data(), r.Row);
        });
  }

  // Where a packed record lies in the data part, in bytes: its start and its size.
  struct tSpan {
    int32_t From;
    int32_t Length;
  };

  tTab& table_;
  // Points into the owner's column list, or at the locals of ReadVersion.
  std::vector<const tResCol*> cols_;
  bool longRecNum_;
  bool hasFields_ = false;
  std::vector<tRef> refs_;
  std::vector<tSpan> spans_;
  // One unpacked record, shared by the journal and permanent paths; its content lasts until the
  // next unpacking.
  std::string record_;
  std::vector<bool> wanted_;  // per detail 0..F
  bool some_ = false;         // not every detail is wanted
  Owned<tAsyncRefRead> journal_;
  Owned<tAsyncRefRead> directory_;
  Owned<tAsyncRefRead> data_;
  Owned<tRecUnPacker> journalPacker_;
  Owned<tRecUnPacker> packer_;
};

// Journal images and permanent records have separate upper limits, so the flag decides which count
// the number is checked against. Bad handles and failed journal reads come back as a status, while
// damage found in the permanent part is thrown by the batch reader.
tKsStatus tRReader::ReadVersion(tTab& table, int32_t handle, char* record) {
  const int32_t n = handle & kHandleMask;
  const int32_t last =
      IsJournal(handle) ? table.JournalState().ImageCount() : table.DataHead().Count;
  // Zero is refused here, although a batch treats it as a deleted record. Stray bits above the
  // flag are refused too: 0x02000005 fails even though its low bits name record 5.
  if (n < 1 || n > last || (handle & ~(kHandleMask | kJournalHandle)) != 0) {
    return kKsBadRecordNumber;
  }
  if (IsJournal(handle)) {
    // One journal image, read and unpacked straight: a table object reads
    // the record it writes, so this comes with every write.
    const int32_t len = table.RecordLength();
    const int32_t permanent = table.DataHead().Count;
    // Declared outside the branch because the image pointer may refer to it until the unpacking
    // below.
    std::string read;
    const std::string* image = table.JournalImages().Find(n, permanent);
    if (image == nullptr) {
      read.assign(static_cast<size_t>(len), '\0');
      // Images are fixed-size and numbered from 1: image 5 starts four record lengths after the
      // journal head. The product is formed in 64 bits so that it cannot wrap before the check.
      const int64_t at = static_cast<int64_t>(kJournalHeadSize) + int64_t{n - 1} * len;
      // The file read takes a 32-bit offset, so an image whose end would pass that range is
      // treated as damage.
      if (at > INT32_MAX - len) return kKsJournalDamaged;
      const tKsStatus st =
          amReadFile(table.File(kKindRecords), static_cast<int32_t>(at), read.data(), len);
      if (st != kKsOk) return st;
      table.JournalImages().Keep(n, permanent, read.data(), len);
      image = &read;
    }
    return table.JournalPacker().UnPack(image->data(), image->data() + len, record) == 0
               ? kKsJournalDamaged
               : kKsOk;
  }
  // Two made-up columns reproduce the record's own layout: the short number at offset 0 and the
  // remaining bytes at the offset they already have. The output row of the batch reader is then
  // the complete record.
  tResCol number;
  number.Class = tColClass::kRecNum;
  number.Length = kRecNumLength;
  tResCol body;
  body.Class = tColClass::kField;
  body.Offset = body.SrcOffset = kRecNumLength;
  body.Length = table.RecordLength() - kRecNumLength;
  tPartReader part(table, {&number, &body}, false);
  part.Queue(handle, record);
  part.DoRead();
  return kKsOk;
}

tRReader::tRReader(tReqResult& result, bool longRecNum)
    : result_(result), longRecNum_(longRecNum) {}

// Defined here because tPartReader is complete only in this source, and destroying the vector of
// unique pointers needs the complete type.
tRReader::~tRReader() = default;

tKsStatus tRReader::AddColNums(const tColNum* cols, int32_t high) {
  if (high >= 0) {
    // The first bad column stops the loop, with the earlier ones already added. OpenResultReader
    // discards the whole reader in that case.
    for (int32_t i = 0; i <= high; ++i) {
      const tKsStatus st = AddColumn(cols[i]);
      if (st != kKsOk) return st;
    }
    return kKsOk;
  }
  const auto& elements = result_.SrcElements();
  // Takes the value columns that precede the first table handle in the source row. Column numbers
  // are 1-based, so element 0 becomes column 1.
  for (size_t k = 0; k < elements.size() && elements[k].Table == nullptr; ++k) {
    AddColumn(ColNum(static_cast<int16_t>(k + 1), -1));
  }
  const auto& tables = result_.Tables();
  for (size_t t = 0; t < tables.size(); ++t) {
    const int16_t ti = static_cast<int16_t>(t);
    AddColumn(ColNum(kRecNumField, ti));
    const int32_t fields = (*tables[t])->Head().FieldCount();
    for (int16_t f = 1; f <= fields; ++f) AddColumn(ColNum(f, ti));
  }
  return kKsOk;
}

// Turns a column number into a class, a length and a source offset; the output offset is left to
// OpenCols. Level decides whether a batch reader is involved, so a wrong Level would leave the
// column unfilled.
tKsStatus tRReader::AddColumn(tColNum num) {
  const bool oneTable = result_.Kind() == kResRecordSet;
  const auto& tables = result_.Tables();
  const auto& elements = result_.SrcElements();
  tResCol c;
  c.Num = num;
  c.Table = ColTable(num);
  const int16_t field = ColField(num);
  if (c.Table >= static_cast<int16_t>(tables.size()) || c.Table < -1) return kKsBadOperand;
  if (field == kPosField) {
    c.Class = tColClass::kPosition;
    c.Type = kResPositionType;
    c.Length = kHandleSize;
  } else if (field == kAddrField && c.Table == -1) {
    c.Class = tColClass::kAddress;
    c.Type = 1;
    c.Length = oneTable ? kHandleSize : result_.SrcItemLen();
    c.Level = oneTable ? 1 : 0;
    if (oneTable) c.Table = 0;
  } else if (field == kAddrField || (field > 0 && c.Table == -1)) {
    // A table's handle or a value column: bytes of the source row.
    c.Class = field == kAddrField ? tColClass::kAddress : tColClass::kValue;
    const tSrcElement* e = nullptr;
    if (field == kAddrField) {
      // Counts table elements alone, skipping value columns. With elements value, table, table,
      // index 1 finds the third element.
      int32_t seen = -1;
      for (const tSrcElement& s : elements) {
        if (s.Table != nullptr && ++seen == c.Table) {
          e = &s;
          break;
        }
      }
      // A record set has no stored handle to point at. ReadResults works it out per row and writes
      // it itself.
      if (oneTable) {
        c.Level = 1;
      } else if (e == nullptr) {
        return kKsBadOperand;
      }
      c.Type = 1;
      c.Length = kHandleSize;
    } else {
      if (field > static_cast<int16_t>(elements.size())) return kKsBadOperand;
      e = &elements[static_cast<size_t>(field - 1)];
      c.Element = static_cast<int16_t>(field - 1);
      c.Type = e->Type;
      c.Length = e->Length;
    }
    if (e != nullptr) c.SrcOffset = e->Offset;
  } else if (field == kRecNumField) {
    if (c.Table < 0) return kKsBadOperand;
    c.Class = tColClass::kRecNum;
    c.Element = 0;
    c.Type = longRecNum_ ? 7 : kRecNumType;
    c.Length = longRecNum_ ? 4 : kRecNumLength;
    // In a record set the set bit is the record number, so nothing is read. Elsewhere the row
    // holds a handle that may be a journal image, and the number must come through the batch
    // reader.
    c.Level = oneTable ? 0 : 1;
  } else {
    tColDetail d;
    if (c.Table < 0 || !result_.ColDetail(num, d)) return kKsBadOperand;
    c.Class = tColClass::kField;
    c.Element = d.Element;
    c.Type = d.Type;
    c.Length = d.Length;
    c.SrcOffset = d.Offset;
    c.Level = 1;
  }
  cols_.push_back(c);
  return kKsOk;
}

// Must run after the last AddColumn, because the batch readers keep pointers into the column list
// and growing it would leave them dangling. Lengths 4, 3 and 20 give offsets 0, 4 and 7 and a row
// length of 27.
void tRReader::OpenCols() {
  rowLength_ = 0;
  for (tResCol& c : cols_) {
    c.Offset = rowLength_;
    rowLength_ += c.Length;
  }
  const auto& tables = result_.Tables();
  parts_.clear();
  parts_.resize(tables.size());
  for (size_t t = 0; t < tables.size(); ++t) {
    std::vector<const tResCol*> mine;
    for (const tResCol& c : cols_) {
      if (c.Level == 1 && c.Table == static_cast<int16_t>(t)) mine.push_back(&c);
    }
    if (!mine.empty()) {
      parts_[t] = std::make_unique<tPartReader>(**tables[t], std::move(mine), longRecNum_);
    }
  }
  handleAt_.clear();
  for (const tSrcElement& e : result_.SrcElements()) {
    if (e.Table != nullptr) handleAt_.push_back(e.Offset);
  }
  // Tables without a handle in the source row get -1, which ReadResults and OrderRows test for.
  handleAt_.resize(tables.size(), -1);
}

const uint8_t* tRReader::Bits() {
  tStream* contents = result_.Contents();
  if (contents == nullptr) return nullptr;
  // Contents that changed since the last call invalidate both the copy and the count index, so
  // both are renewed together below.
  const bool fresh = !bitsKnown_ || bitsVersion_ != result_.ContentsVersion();
  const uint8_t* bits = nullptr;
  // Contents in memory are used in place without a copy, and their address is fetched anew on
  // every call. Other streams are read in full once per contents version.
  if (auto* memory = dynamic_cast<tCustomMemoryStream*>(contents)) {
    bits = static_cast<const uint8_t*>(memory->Memory());
    if (fresh) bitsCopy_.clear();
  } else {
    if (fresh) {
      bitsCopy_.resize(static_cast<size_t>(result_.DataLength()));
      contents->Seek(0, soFromBeginning);
      contents->ReadBuffer(bitsCopy_.data(), result_.DataLength());
    }
    bits = bitsCopy_.data();
  }
  if (fresh) {
    countIndex_.Build(bits, result_.DataLength());
    bitsVersion_ = result_.ContentsVersion();
    bitsKnown_ = true;
  }
  return bits;
}

// Bit n stands for record n. Record numbers start at 1, which leaves 0 free to mean the end.
int32_t tRReader::NextBit(const uint8_t* bits) {
  if (bits == nullptr) return 0;
  const int32_t bytes = result_.DataLength();
  const int32_t end = bytes * 8;
  if (bitPos_ >= end) return 0;
  int32_t at = bitPos_ / 8;
  // Finishes the byte the position is in. At position 11 with byte 1 equal to 0x28, the shift by 3
  // leaves 5 and yields 11; the next call shifts by 4, leaves 2 and yields 13.
  if (const unsigned rest = bits[at] >> (bitPos_ % 8); rest != 0) {
    const int32_t n = bitPos_ + __builtin_ctz(rest);
    bitPos_ = n + 1;
    return n;
  }
  // A sparse set (a located record near the end of a large table) is
  // skipped eight bytes at a time, not bit by bit.
  for (++at; at + 8 <= bytes; at += 8) {
    uint64_t word;
    // Copying avoids an unaligned access. The word is tested for zero only and the byte loop below
    // locates the bit, so byte order does not matter; that loop also covers a tail shorter than
    // eight bytes.
    std::memcpy(&word, bits + at, sizeof word);
    if (word != 0) break;
  }
  for (; at < bytes; ++at) {
    if (bits[at] != 0) {
      const int32_t n = at * 8 + __builtin_ctz(bits[at]);
      bitPos_ = n + 1;
      return n;
    }
  }
  bitPos_ = end;
  return 0;
}

// Keeps the row index and the bit position in step, as if target rows had been read. With bits 3,
// 8 and 20 set, target 2 finds bit 8 and sets the position to 9, so the next row read is record
// 20.
void tRReader::SeekSetBit(int32_t target) {
  const uint8_t* bits = Bits();
  rowIndex_ = 0;
  bitPos_ = 1;
  if (bits == nullptr || target <= 0) return;
  const int32_t bit = countIndex_.FindSetBit(bits, target);
  if (bit < 0) {
    rowIndex_ = countIndex_.Total();
    bitPos_ = result_.DataLength() * 8;
    return;
  }
  rowIndex_ = target;
  bitPos_ = bit + 1;
}

tVArray& tRReader::RowArray() {
  if (rows_ == nullptr) {
    rows_ = MABToVile(&result_);
    if (rows_ == nullptr) throw EKSCException(kKsEmptyDataArray);
    // Done once, before the first scan, because row indexes refer to the sorted order. It consults
    // the batch readers, so OpenCols must have run by then.
    OrderRows();
  }
  return *rows_;
}

namespace {
// Two handle offsets of a row, compared as unsigned 32-bit numbers.
struct tHandleOrder {
  int32_t first;
  int32_t second;
  // The second table breaks ties of the first. As unsigned numbers, handles with the journal flag
  // sort after the permanent ones.
  static int Compare(void* data, const void* a, const void* b) {
    const auto* o = static_cast<const tHandleOrder*>(data);
    for (const int32_t at : {o->first, o->second}) {
      const uint32_t x = DecodeFixed32(static_cast<const char*>(a) + at);
      const uint32_t y = DecodeFixed32(static_cast<const char*>(b) + at);
      if (x != y) return x < y ? -1 : 1;
    }
    return 0;
  }
};
}  // namespace

void tRReader::OrderRows() {
  const auto& tables = result_.Tables();
  if (result_.Kind() != kResRows || (result_.Flags() & kResOrdered) != 0 || tables.size() < 2) {
    return;
  }
  // The two tables with the most data, ties to the earlier one.
  int32_t best = -1;
  int32_t second = -1;
  int64_t bestSize = -1;
  int64_t secondSize = -1;
  // A new largest table pushes the previous one into second place. Sizes 10, 30, 20 end with table
  // 1 first and table 2 second; the strict comparisons keep the earlier table on equal sizes.
  for (size_t t = 0; t < tables.size(); ++t) {
    const tTab& tab = **tables[t];
    const int64_t size = static_cast<int64_t>(tab.JournalState().Total) * tab.RecordLength();
    if (size > bestSize) {
      second = best;
      secondSize = bestSize;
      best = static_cast<int32_t>(t);
      bestSize = size;
    } else if (size > secondSize) {
      second = static_cast<int32_t>(t);
      secondSize = size;
    }
  }
  // The result remembers which table its rows are sorted by, so a later reader of the same result
  // need not sort again.
  if (result_.OrderTable() == best) return;
  // The order only makes the fields' reads sequential: with none read from
  // that table, the sort would cost a pass over every row for nothing.
  if (parts_[static_cast<size_t>(best)] == nullptr ||
      !parts_[static_cast<size_t>(best)]->ReadsFields()) {
    return;
  }
  tHandleOrder order{handleAt_[static_cast<size_t>(best)], handleAt_[static_cast<size_t>(second)]};
  if (order.first < 0 || order.second < 0) return;
  tCmpMethod compare;
  SetCmpMethod(compare, &tHandleOrder::Compare, &order);
  // The mark is withdrawn before sorting and set again once the sort is done, so an exception in
  // between cannot leave rows recorded as ordered when they are not.
  result_.SetOrderTable(kNoOrderTable);
  rows_->SetCompare(compare);
  rows_->Sort();
  // The comparison refers to the local order object, so it must be detached before this method
  // returns.
  rows_->SetCompare(tCmpMethod());
  result_.SetOrderTable(static_cast<uint8_t>(best));
}

// Works in two passes: the first walks the rows, fills what the source row can supply and queues
// the handles; the second lets each table fetch its records for the whole batch. The row index
// moves at the end, so the count returned may be less than asked.
int32_t tRReader::ReadResults(char* buf, int32_t rows) {
  const int32_t count = result_.RecCount();
  rows = std::max(0, std::min(rows, count - rowIndex_));
  if (rows == 0 || rowLength_ == 0) return 0;
  for (auto& p : parts_) {
    if (p != nullptr) p->Clear();
  }
  const bool oneTable = result_.Kind() == kResRecordSet;
  tTablePhoto* photo = result_.Photo().get();
  const int32_t srcLen = result_.SrcItemLen();
  int32_t done = 0;
  const uint8_t* bits = oneTable ? Bits() : nullptr;
  // The scan is placed anew for every batch, since Seek changes just the row index and LSeek runs
  // a scan of its own over the same array.
  if (!oneTable) RowArray().StartScan(kScanRead, rowIndex_);
  for (; done < rows; ++done) {
    char* out = buf + static_cast<ptrdiff_t>(done) * rowLength_;
    const char* src = nullptr;
    int32_t n = 0;
    // Stands in as the source row of a record set: its 3-byte record number.
    char numBytes[kRecNumLength];
    if (oneTable) {
      n = NextBit(bits);
      if (n == 0) break;
      EncodeFixed24(numBytes, static_cast<uint32_t>(n));
      src = numBytes;
    } else {
      src = static_cast<const char*>(rows_->GetNext());
      if (src == nullptr) break;
    }
    for (const tResCol& c : cols_) {
      char* dest = out + c.Offset;
      switch (c.Class) {
        case tColClass::kPosition:
          // The row index still holds the start of the batch here, so with index 100 the fifth row
          // gets position 105.
          EncodeFixed32(dest, static_cast<uint32_t>(rowIndex_ + done + 1));
          break;
        case tColClass::kValue:
          std::memcpy(dest, src + c.SrcOffset, static_cast<size_t>(c.Length));
          break;
        case tColClass::kAddress:
          if (oneTable) break;  // resolved below
          // Table -1 asks for the whole source row from its first byte; otherwise just that
          // table's handle is copied.
          std::memcpy(dest, src + (c.Table < 0 ? 0 : c.SrcOffset), static_cast<size_t>(c.Length));
          break;
        case tColClass::kRecNum:
          if (oneTable) PutRecNum(dest, n, longRecNum_);
          break;
        case tColClass::kField:
          break;
      }
    }
    if (oneTable) {
      // The photo translates a record number into the handle of the version to read, with 0 for a
      // deleted one. Without a photo the number serves as the handle.
      const int32_t handle = photo != nullptr ? photo->Locate(n) : n;
      for (const tResCol& c : cols_) {
        if (c.Class == tColClass::kAddress)
          EncodeFixed32(out + c.Offset, static_cast<uint32_t>(handle));
      }
      if (parts_[0] != nullptr) parts_[0]->Queue(handle, out);
    } else {
      for (size_t t = 0; t < parts_.size(); ++t) {
        if (parts_[t] == nullptr) continue;
        const int32_t at = handleAt_[t];
        if (at < 0 || at + kHandleSize > srcLen) throw EKSCException(kKsBadOperand);
        parts_[t]->Queue(static_cast<int32_t>(DecodeFixed32(src + at)), out);
      }
    }
  }
  // Runs once every row is queued, so that each table sorts and reads its references of the whole
  // batch together.
  for (auto& p : parts_) {
    if (p != nullptr) p->DoRead();
  }
  rowIndex_ += done;
  return done;
}

int32_t tRReader::LReadResults(char* buf, int32_t rows) {
  const int32_t count = result_.RecCount();
  rows = std::max(0, std::min(rows, count - rowIndex_));
  int32_t done = 0;
  if (result_.Kind() == kResRecordSet) {
    const uint8_t* bits = Bits();
    for (; done < rows; ++done) {
      const int32_t n = NextBit(bits);
      if (n == 0) break;
      EncodeFixed24(buf + static_cast<ptrdiff_t>(done) * kRecNumLength, static_cast<uint32_t>(n));
    }
  } else if (rows > 0) {
    const int32_t len = result_.SrcItemLen();
    // Goes through the same ordered array as ReadResults, so a row index means the same row in
    // both.
    tVArray& a = RowArray();
    a.StartScan(kScanRead, rowIndex_);
    for (; done < rows; ++done) {
      const void* src = a.GetNext();
      if (src == nullptr) break;
      std::memcpy(buf + static_cast<ptrdiff_t>(done) * len, src, static_cast<size_t>(len));
    }
  }
  rowIndex_ += done;
  return done;
}

int32_t tRReader::Seek(int32_t offset, int16_t origin) {
  const int32_t count = result_.RecCount();
  if (origin == soFromBeginning && offset < 0 && result_.Kind() == kResRecordSet) {
    throw EError(Format("Неверный параметр (tRReader.Seek: Offset = %d)", offset));
  }
  // Computed in 64 bits so that large offsets cannot overflow before the clamp. With 10 rows and
  // the current row 4, offset 3 gives 7 both from the current row and back from the end; offset 20
  // from the start gives 10.
  int64_t target = origin == soFromBeginning ? offset
                   : origin == soFromCurrent ? static_cast<int64_t>(rowIndex_) + offset
                                             : static_cast<int64_t>(count) - offset;
  target = std::clamp<int64_t>(target, 0, count);
  if (result_.Kind() == kResRecordSet) {
    // A record set must also move its bit position. For other kinds the index is enough, as the
    // next read starts its scan there.
    SeekSetBit(static_cast<int32_t>(target));
  } else {
    rowIndex_ = static_cast<int32_t>(target);
  }
  return rowIndex_;
}

int32_t tRReader::LSeek(const void* item, bool& found) {
  found = false;
  if (result_.Kind() == kResRecordSet) {
    const int32_t n = RecNumToPos(item);
    const uint8_t* bits = Bits();
    if (bits == nullptr || result_.RecCount() == 0) {
      rowIndex_ = 0;
      bitPos_ = 1;
      return 0;
    }
    const int32_t bit = std::clamp(n, 1, result_.DataLength() * 8);
    // The row index is the number of set bits before the item. With bits 3, 8 and 20 set, item 8
    // gives index 1 and is the next row read; item 10 gives index 2 and the next row is 20.
    rowIndex_ = countIndex_.CountBefore(bits, bit);
    bitPos_ = bit;
    found = n == bit && ((bits[bit / 8] >> (bit % 8)) & 1) != 0;
    return rowIndex_;
  }
  const int32_t len = result_.SrcItemLen();
  // Rows are compared byte for byte from the first one, so the cost grows with the size of the
  // result and the first of several equal rows is taken.
  tVArray& a = RowArray();
  a.StartScan(kScanRead, 0);
  int32_t i = 0;
  for (const void* row = a.GetNext(); row != nullptr; row = a.GetNext(), ++i) {
    if (std::memcmp(row, item, static_cast<size_t>(len)) == 0) {
      found = true;
      rowIndex_ = i;
      return i;
    }
  }
  rowIndex_ = result_.RecCount();
  return rowIndex_;
}

void tRReader::Describe(std::vector<tColDesc>& out) {
  const auto& tables = result_.Tables();
  out.clear();
  for (const tResCol& c : cols_) {
    // Taken from the requested number, not from the Table member, which AddColumn sets to 0 for
    // the handle column of a record set.
    const int16_t table = ColTable(c.Num);
    out.push_back(
        {table >= 0 ? reinterpret_cast<tKsTable>(tables[static_cast<size_t>(table)]) : nullptr,
         table, c.Element, c.Type, c.Length, c.Offset});
  }
}

// Starts at the reader's current row and does not rewind it. Both lower limits of 1 matter: the
// first avoids a division by zero for empty rows, the second still buffers one row when a row
// exceeds 65536 bytes. A length of 100 gives 655 rows.
void tReqResultDS::StartScan() {
  const int32_t len = std::max(reader_.RowLength(), 1);
  rows_ = std::max(1, 65536 / len);
  buf_.resize(static_cast<size_t>(rows_) * static_cast<size_t>(len));
  cur_ = Fill() ? buf_.data() : nullptr;
}

bool tReqResultDS::Fill() {
  // The capacity is worked out from the buffer, because the row count is overwritten with the
  // number of rows actually read.
  rows_ = reader_.ReadResults(buf_.data(),
                              static_cast<int32_t>(buf_.size()) / std::max(reader_.RowLength(), 1));
  index_ = 0;
  return rows_ > 0;
}

// Steps past the current row, which after StartScan is already the first one. The returned pointer
// refers to the buffer and holds until the next refill; after the end the result stays null.
const void* tReqResultDS::GetNext() {
  if (cur_ == nullptr) return nullptr;
  if (++index_ >= rows_) {
    cur_ = Fill() ? buf_.data() : nullptr;
  } else {
    cur_ = buf_.data() + static_cast<ptrdiff_t>(index_) * reader_.RowLength();
  }
  return cur_;
}

Owned<tVArray> ReadRowsToArray(tRReader& reader, const tCmpMethod& compare) {
  tDataIOManager* manager = amIOManager();
  if (manager == nullptr) throw EKSCException(kKsNotInitialized);
  const int32_t len = reader.RowLength();
  if (len <= 0) throw EKSCException(kKsEmptyDataArray);
  Owned<tVArray> array = tVArray::CreateVA(0, len, *manager);
  array->SetCompare(compare);
  array->StartScan(kScanWrite, 0);
  // The rows go straight into the array's window.
  for (auto* slot = static_cast<char*>(array->PutPacket(0));;) {
    // Limited by the room in the array's window, since rows are written there directly, and by
    // about 65536 bytes per batch. Reporting the count to PutPacket then yields the slot for the
    // next rows.
    const int32_t n = reader.ReadResults(slot, std::min(array->Room(), std::max(1, 65536 / len)));
    if (n == 0) break;
    slot = static_cast<char*>(array->PutPacket(n));
  }
  array->FlushBuf();
  return array;
}

// Columns are added before OpenCols lays them out. The result takes ownership as the last step, so
// a rejected column leaves its present reader in place and the new one is destroyed here.
tKsStatus OpenResultReader(tReqResult& result, const tColNum* cols, int32_t high, bool longRecNum) {
  auto reader = MakeOwned<tRReader>(result, longRecNum);
  const tKsStatus st = reader->AddColNums(cols, high);
  if (st != kKsOk) return st;
  reader->OpenCols();
  result.SetReader(std::move(reader));
  return kKsOk;
}
