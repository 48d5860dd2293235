// tReqResult: structure, contents and the bridge to variable arrays.
#include "engine/results/req_result.h"

#include <algorithm>
#include <cstring>

#include "engine/base/exceptions.h"
#include "engine/base/field_keys.h"
#include "engine/bitset/bits.h"
#include "engine/io/context_io.h"
#include "engine/io/io_manager.h"
#include "engine/results/reader.h"
#include "engine/varray/varray.h"
#include "lib/streams/file_stream.h"
#include "lib/streams/memory_stream.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"

namespace {
constexpr uint32_t kContentsFileMode = kStreamReadWrite | kStreamShareDenyNone;
constexpr char kContentsPrefix[] = "rs";

tDataIOManager& IOManager() {
  tDataIOManager* manager = amIOManager();
  if (manager == nullptr) throw EKSCException(kKsNotInitialized);
  return *manager;
}

// A copy of `length` bytes of `src` in storage of the same kind.
Owned<tStream> CopyContents(tStream& src, int32_t length, int32_t storage) {
  // The copy is sized first and both streams are rewound, because the source may stand at any
  // position after earlier reads. A length of 0 gives an empty stream of the chosen kind.
  Owned<tStream> copy;
  if (storage == kResInFile) {
    copy = MakeOwned<tTempFileStream>(IOManager().TempFolder(), kContentsPrefix, kContentsFileMode);
  } else {
    copy = MakeOwned<tMemoryStream>();
  }
  copy->SetSize(length);
  src.Seek(0, soFromBeginning);
  copy->Seek(0, soFromBeginning);
  if (length > 0) copy->CopyFrom(src, length);
  return copy;
}

}  // namespace

int32_t SrcElementLength(int16_t type, int32_t length) {
  if (type < 2 || type >= kFieldTypeCount) return length;
  return static_cast<int32_t>(_acFieldLength[type]);
}

tReqResult::tReqResult() = default;

// The reader must go before the contents: members are destroyed in reverse order of declaration,
// which would free contents_ while reader_ still existed.
tReqResult::~tReqResult() { CloseReader(); }

int32_t tReqResult::ReportedKind() const {
  const int32_t kind = Kind();
  return kind == kResRows && (flags_ & kResOrdered) != 0 ? kResSortedRows : kind;
}

const std::vector<tTabHandle>& tReqResult::Tables() {
  // The slot is made on first use, which is why this method and its callers ColDetail, CopyStruct
  // and SameStruct cannot be const.
  if (tables_.empty() && mainTable_ != nullptr) tables_.push_back(mainTable_);
  return tables_;
}

tSrcElement& tReqResult::AddSrcElement(int16_t type, int32_t length, const std::string& name) {
  tSrcElement e;
  e.Index = static_cast<int16_t>(elements_.size());
  // Elements lie without gaps: lengths 4 and 8 give offsets 0 and 4, and the next element starts
  // at 12. SrcItemLen relies on the last element ending the row.
  e.Offset = elements_.empty() ? 0 : elements_.back().Offset + elements_.back().Length;
  e.Type = type;
  e.Length = SrcElementLength(type, length);
  amBuildKeyRank(type, static_cast<uint32_t>(e.Length), e.Compare);
  e.Name = name.substr(0, kSrcNameLength);
  elements_.push_back(std::move(e));
  // The reference points into the vector, so the next added element may invalidate it.
  return elements_.back();
}

int32_t tReqResult::AddTable(tTabHandle table, bool oneTable, const std::string& name) {
  tSrcElement& e = AddSrcElement(oneTable ? kRecNumType : 7, kHandleSize, name);
  e.Table = table;
  if (mainTable_ == nullptr) mainTable_ = table;
  tables_.push_back(table);
  return static_cast<int32_t>(tables_.size()) - 1;
}

void tReqResult::ReplaceTabHandler(int32_t index, tTabHandle table) {
  // Called for its side effect: it makes the implicit slot of the main table, which a resize of an
  // empty vector would otherwise leave null. Slots skipped by growing stay null.
  Tables();
  if (index >= static_cast<int32_t>(tables_.size())) tables_.resize(static_cast<size_t>(index) + 1);
  tables_[static_cast<size_t>(index)] = table;
  if (index == 0) mainTable_ = table;
}

int32_t tReqResult::SrcItemLen() const {
  return elements_.empty() ? 0 : elements_.back().Offset + elements_.back().Length;
}

bool tReqResult::ColDetail(tColNum num, tColDetail& out) {
  // The high 16 bits hold the table and the low 16 bits the field, both signed: 0x00020003 is
  // field 3 of table 2, and 0xFFFF0001 is value column 1 of table -1.
  const auto table = static_cast<int16_t>(num >> 16);
  const auto field = static_cast<int16_t>(num & 0xFFFF);
  out = tColDetail();
  // Tested before any table check, so field -2 means the row position whatever the table half
  // holds.
  if (field == -2 || (field == -1 && table == -1)) {
    out.Type = kResPositionType;
    out.Length = kHandleSize;
    amBuildKeyRank(out.Type, kHandleSize, out.Compare);
    return true;
  }
  if (table == -1) {
    // Value columns count from 1 but elements_ from 0, so column 1 is elements_[0]; field 0 of
    // table -1 is refused.
    if (field < 1 || field > static_cast<int16_t>(elements_.size())) return false;
    const tSrcElement& e = elements_[static_cast<size_t>(field - 1)];
    out = {e.Type, e.Length, e.Offset, static_cast<int16_t>(field - 1), e.Compare};
    return true;
  }
  if (table < 0 || table >= TableCount() || field < -1) return false;
  if (field == -1) {
    out.Type = kResHandleType;
    out.Length = kHandleSize;
    amBuildKeyRank(out.Type, kHandleSize, out.Compare);
    return true;
  }
  const tTab& t = **Tables()[static_cast<size_t>(table)];
  if (field > static_cast<int32_t>(t.Head().Elements.size())) return false;
  const tDetail& d = t.Detail(field);
  // Length and compare method are those of the table element's key form, while the offset is that
  // within the table's record.
  out = {d.Type, d.KeyLength, d.Offset, field, d.KeyCompare};
  return true;
}

void tReqResult::CopyStruct(tReqResult& src) {
  // The storage bits describe contents, which are not copied here; AssignStream sets them once
  // there are some. Elements and tables below are appended, so the target should be a fresh
  // result.
  flags_ = src.flags_ & ~kResStorageMask;
  orderTable_ = src.orderTable_;
  for (const tSrcElement& e : src.elements_) {
    // Only the value elements before the first table element are copied in this loop; the table
    // elements are made by AddTable below, which also fills the table slots and the main table.
    if (e.Table != nullptr) break;
    AddSrcElement(e.Type, e.Length, e.Name);
  }
  const bool oneTable = src.Kind() == kResRecordSet;
  for (tTabHandle t : src.Tables()) {
    // The tables are taken from the slots and not from the elements, so a table without an element
    // of its own is still carried over, with an empty name.
    auto named = std::find_if(src.elements_.begin(), src.elements_.end(),
                              [t](const tSrcElement& e) { return e.Table == t; });
    AddTable(t, oneTable, named != src.elements_.end() ? named->Name : std::string());
  }
  photo_ = src.photo_;
}

tKsStatus tReqResult::Copy(tReqResult& src) {
  CopyStruct(src);
  recCount_ = src.recCount_;
  if (src.contents_ != nullptr) {
    const int32_t storage = src.flags_ & kResStorageMask;
    // The length and storage come from src, since CopyStruct has left this result without storage
    // bits. The stream is a separate copy, so either result can change or be freed without the
    // other.
    AssignStream(CopyContents(*src.contents_, src.dataLength_, storage), src.dataLength_, storage);
  }
  return kKsOk;
}

tKsStatus tReqResult::MakeEmpty() {
  auto memory = MakeOwned<tMemoryStream>();
  // A set for 20 records takes 20 / 8 + 1 = 3 bytes. The record count is left as it was.
  const int32_t length = Kind() == kResRecordSet ? BitSetLength() : 0;
  memory->SetSize(length);
  AssignStream(std::move(memory), length, kResInMemory);
  return kKsOk;
}

bool tReqResult::SameStruct(tReqResult& other) {
  // Tables are compared as handles in slot order, so the same tables in another order count as a
  // different structure. Element names play no part.
  if (Kind() != other.Kind() || Tables() != other.Tables() ||
      elements_.size() != other.elements_.size()) {
    return false;
  }
  for (size_t i = 0; i < elements_.size(); ++i) {
    const tSrcElement& a = elements_[i];
    const tSrcElement& b = other.elements_[i];
    if (a.Type != b.Type || a.Length != b.Length || !(a.Compare == b.Compare)) return false;
  }
  return true;
}

void tReqResult::Assign(tVArray& array) {
  // Flushing comes first so that items still buffered are included in both the size and the
  // stream.
  array.FlushBuf();
  const int32_t length = array.DataSize();
  // 48 bytes of 8-byte items make 6 records. For a bit set the bytes say nothing about the count,
  // so the caller has to set it.
  if (Kind() != kResRecordSet) recCount_ = length / array.ItemSize();
  // The storage kind has to be found while the array still has its stream, as TakeStream below
  // removes it.
  const bool inMemory = dynamic_cast<tCustomMemoryStream*>(array.Stream()) != nullptr;
  AssignStream(array.TakeStream(), length, inMemory ? kResInMemory : kResInFile);
}

void tReqResult::AssignStream(Owned<tStream> stream, int32_t length, int32_t storage) {
  // Releasing first clears both storage bits, so the OR below leaves just the new kind, and it
  // raises the contents version. The reader is not closed here.
  ReleaseContents();
  contents_ = std::move(stream);
  dataLength_ = length;
  flags_ |= storage & kResStorageMask;
}

void tReqResult::ReleaseContents() {
  contents_.reset();
  dataLength_ = 0;
  ++contentsVersion_;
  flags_ &= ~kResStorageMask;
}

void tReqResult::SetReader(Owned<tRReader> reader) {
  CloseReader();
  reader_ = std::move(reader);
}

void tReqResult::CloseReader() { reader_.reset(); }

Owned<tVArray> MABToVile(tReqResult* result) {
  if (result == nullptr || !result->HasContents()) return nullptr;
  // A bit set is viewed byte by byte. Rows with two table handles have 8-byte items, so 40 bytes
  // of contents give 5 items; a row length of 0 is refused before the division.
  const int32_t itemSize = result->Kind() == kResRecordSet ? 1 : result->SrcItemLen();
  if (itemSize <= 0) throw EKSCException(kKsEmptyDataArray);
  auto array =
      MakeOwned<tVArray>(result->Contents(), false, 0, result->DataLength() / itemSize, itemSize);
  return array;
}

void ArrayToResult(tVArray& array, tReqResult& result) {
  if (result.Kind() != kResRecordSet) {
    result.Assign(array);
    return;
  }
  const int32_t length = result.BitSetLength();
  auto bits = MakeOwned<tMemoryStream>();
  bits->SetSize(length);
  auto* set = static_cast<uint8_t*>(bits->Memory());
  array.StartScan(kScanRead, 0);
  while (const void* item = array.GetNext()) {
    // The number is stored low byte first: bytes 01 02 00 give 513, which sets bit 1 of byte 64.
    const uint32_t n = DecodeFixed24(static_cast<const char*>(item));
    // Number 0 is refused because bit 0 stands for no record, and the upper check keeps the write
    // below inside the buffer.
    if (n == 0 || static_cast<int32_t>(n / 8) >= length) throw EKSCException(kKsBadOperand);
    set[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
  }
  // Counting bits and not items makes a record that occurs twice in the array count once.
  result.SetRecCount(amCountBits(set, length));
  result.AssignStream(std::move(bits), length, kResInMemory);
}

int32_t ksResultsType(tReqResult* result) { return result == nullptr ? 0 : result->ReportedKind(); }

tKsStatus ksResultsTables(tReqResult* result, std::vector<tTabHandle>& tables) {
  if (result == nullptr) return kKsBadOperand;
  tables = result->Tables();
  return kKsOk;
}

tKsStatus ksReplaceResultsTable(tReqResult* result, int32_t index, tTabHandle table) {
  if (result == nullptr) return kKsBadOperand;
  result->ReplaceTabHandler(index, table);
  return kKsOk;
}
