// The engine's calls on result sets.
#include "engine/results/results_api.h"

#include <algorithm>
#include <cstring>

#include "engine/api/api_call.h"
#include "engine/base/exceptions.h"
#include "engine/io/context_io.h"
#include "engine/io/io_manager.h"
#include "engine/tables/transaction.h"
#include "platform/rtl/logging.h"

namespace {
// Runs `body` inside the engine's bracket.
template <typename Body>
int32_t Guarded(Body body) {
  // The fixed int32_t return type lets bodies that yield a count and bodies that yield a status
  // share one bracket; callers cast back to tKsStatus where needed.
  return KsApiCall([&]() -> int32_t { return body(); });
}

// Runs `body` on an existing result.
template <typename Body>
int32_t OnResult(tReqResult* result, Body body) {
  // A missing result is answered before the bracket is entered, so the bodies can take a reference
  // and need no null test.
  if (result == nullptr) return kKsBadOperand;
  return Guarded([&] { return body(*result); });
}

// The same on a result whose reader is open.
template <typename Body>
int32_t OnReader(tReqResult* result, Body body) {
  return OnResult(result, [&](tReqResult& r) -> int32_t {
    // Tested inside OnResult, so a missing result gives kKsBadOperand and an existing one without
    // a reader gives kKsResultNotOpen.
    if (r.Reader() == nullptr) return kKsResultNotOpen;
    return body(r, *r.Reader());
  });
}

tKsStatus Open(tReqResult& r, const tColNum* cols, int32_t high) {
  if (r.Reader() != nullptr) return kKsResultOpen;
  return OpenResultReader(r, cols, high, true);
}
}  // namespace

int32_t ksResultsRecCount(tReqResult* result) {
  return result == nullptr ? kKsBadOperand : result->RecCount();
}

void ksClearResults(tReqResult*& result) {
  FreeObject(result);
  result = nullptr;
}

tKsStatus ksCopyResults(tReqResult*& out, tReqResult* src) {
  out = nullptr;
  return static_cast<tKsStatus>(OnResult(src, [&](tReqResult& s) -> int32_t {
    auto copy = MakeOwned<tReqResult>();
    const tKsStatus st = copy->Copy(s);
    // On failure the copy stays with its owner and is freed on return, and out keeps the nullptr
    // set above.
    if (st == kKsOk) out = copy.release();
    return st;
  }));
}

tKsStatus ksMakePhoto(tReqResult*& out, tTabHandle table) {
  out = nullptr;
  return static_cast<tKsStatus>(Guarded([&]() -> int32_t {
    Owned<tReqResult> r;
    const tKsStatus st = MakePhotoResult(table, r);
    out = r.release();
    return st;
  }));
}

namespace {
// Holds the transaction log's head; a head still held at the end is let go
// (its failure logged).
class tLogHeadHold {
 public:
  explicit tLogHeadHold(tTransLog& log) : log_(log) {}
  ~tLogHeadHold() {
    if (!held_) return;
    LogFailureOf("Не снята блокировка заголовка журнала транзакций", [&] {
      // The status is turned into an exception because LogFailureOf works on a failure raised by
      // its body.
      if (log_.UnLockTransLogHead() != kKsOk) throw EKSCException(kKsIOError);
    });
  }
  tLogHeadHold(const tLogHeadHold&) = delete;
  tLogHeadHold& operator=(const tLogHeadHold&) = delete;

  tKsStatus Lock() {
    const tKsStatus st = log_.LockTransLogHead();
    // Set only after a successful lock, so the destructor does not release a head that this object
    // never got.
    held_ = st == kKsOk;
    return st;
  }
  tKsStatus Unlock() {
    // Cleared before the call: if the unlock fails or throws, the destructor does not try a second
    // time.
    held_ = false;
    return log_.UnLockTransLogHead();
  }

 private:
  tTransLog& log_;
  bool held_ = false;
};
}  // namespace

tKsStatus ksMakeGroupPhoto(tReqResult** results, const tTabHandle* tables, int16_t count) {
  if (results == nullptr || tables == nullptr) return kKsBadOperand;
  // Cleared ahead of the bracket, so every later failure, a refused lock included, leaves the
  // entries at nullptr. A negative count skips this loop and gives an empty vector below.
  for (int16_t i = 0; i < count; ++i) results[i] = nullptr;
  return static_cast<tKsStatus>(Guarded([&]() -> int32_t {
    // Declared before `made`, so if an exception leaves this body, the finished results are
    // destroyed first and the head is let go after them.
    tLogHeadHold head(amTableManager()->TransLog());
    tKsStatus st = head.Lock();
    if (st != kKsOk) return st;
    std::vector<Owned<tReqResult>> made(static_cast<size_t>(std::max<int16_t>(count, 0)));
    for (size_t i = 0; st == kKsOk && i < made.size(); ++i)
      st = MakePhotoResult(tables[i], made[i]);
    // The head is let go here after a failed loop as well. The results are handed out only below
    // this point, so a failing unlock also leaves the caller's entries at nullptr, and `made`
    // frees what was built.
    st = FirstFailure(st, head.Unlock());
    if (st != kKsOk) return st;
    for (size_t i = 0; i < made.size(); ++i) results[i] = made[i].release();
    return kKsOk;
  }));
}

int32_t ksRecordByUniq(tReqResult* source, tTabHandle table, int32_t element, const void* value,
                       int32_t* handle) {
  if (table == nullptr) return kKsBadHandle;
  return Guarded([&] {
    // Without a source an empty reference is passed on, which stands for a fresh snapshot.
    return RecordByUniq(table, source != nullptr ? source->Photo() : tPhotoRef(), element, value,
                        handle);
  });
}

tKsStatus ksOpenResults(tReqResult* result, const tColNum* cols, int32_t high) {
  return static_cast<tKsStatus>(
      OnResult(result, [&](tReqResult& r) -> int32_t { return Open(r, cols, high); }));
}

tKsStatus ksOldOpenResults(tReqResult* result) {
  return static_cast<tKsStatus>(OnResult(result, [&](tReqResult& r) -> int32_t {
    std::vector<tColNum> cols;
    const auto& tables = r.Tables();
    for (size_t t = 0; t < tables.size(); ++t) {
      const int32_t fields = (*tables[t])->Head().FieldCount();
      // Fields count from 1 and tables from 0: two tables with 2 and 1 fields give (1,0), (2,0),
      // (1,1), and a high index of 2.
      for (int32_t f = 1; f <= fields; ++f) {
        cols.push_back(ColNum(static_cast<int16_t>(f), static_cast<int16_t>(t)));
      }
    }
    // Without this test the high index would be -1, which ksOpenResults takes as a request for
    // every column.
    if (cols.empty()) return kKsNoResults;
    return Open(r, cols.data(), static_cast<int32_t>(cols.size()) - 1);
  }));
}

void ksCloseResults(tReqResult* result) {
  if (result != nullptr) result->CloseReader();
}

bool ksIsResultOpen(tReqResult* result) { return result != nullptr && result->Reader() != nullptr; }

int32_t ksSeekResults(tReqResult* result, int32_t offset, int16_t origin) {
  return OnReader(result,
                  [&](tReqResult&, tRReader& reader) { return reader.Seek(offset, origin); });
}

int32_t ksLSeekResults(tReqResult* result, const void* item, bool& found) {
  found = false;
  return OnReader(result, [&](tReqResult&, tRReader& reader) { return reader.LSeek(item, found); });
}

int32_t ksReadResults(tReqResult* result, void* buffer, int32_t size) {
  return OnReader(result, [&](tReqResult&, tRReader& reader) -> int32_t {
    const int32_t len = reader.RowLength();
    // Guards the division below. With rows of 30 bytes and a size of 100, 3 rows are asked for,
    // and the last 10 bytes of the buffer stay unused.
    if (len <= 0) return 0;
    return reader.ReadResults(static_cast<char*>(buffer), size / len) * len;
  });
}

int32_t ksLReadResults(tReqResult* result, void* buffer, int32_t size) {
  return OnReader(result, [&](tReqResult& r, tRReader& reader) -> int32_t {
    // The length comes from the result and not from the reader's columns: a kind-1 row is just its
    // record number, other kinds use the source row length.
    const int32_t len = r.Kind() == kResRecordSet ? kRecNumLength : r.SrcItemLen();
    if (len <= 0) return 0;
    return reader.LReadResults(static_cast<char*>(buffer), size / len) * len;
  });
}

int32_t ksResultsItemLen(tReqResult* result) {
  // The row length of the opened columns, hence the need for a reader; ksLResultsItemLen gives the
  // source row length and works on a closed result too.
  return OnReader(result, [](tReqResult&, tRReader& reader) { return reader.RowLength(); });
}

int32_t ksLResultsItemLen(tReqResult* result) {
  return OnResult(result, [](tReqResult& r) { return r.SrcItemLen(); });
}

int32_t ksResultsItemCnt(tReqResult* result) {
  return OnReader(result, [](tReqResult&, tRReader& reader) {
    return static_cast<int32_t>(reader.Columns().size());
  });
}

tKsStatus ksResultsItemParm(tReqResult* result, std::vector<tColDesc>& out) {
  return static_cast<tKsStatus>(OnReader(result, [&](tReqResult&, tRReader& reader) -> int32_t {
    reader.Describe(out);
    return kKsOk;
  }));
}

int32_t ksLResultsItemCnt(tReqResult* result) {
  return OnResult(result,
                  [](tReqResult& r) { return static_cast<int32_t>(r.SrcElements().size()); });
}

tKsStatus ksLResultsItemParm(tReqResult* result, std::vector<ELEMENT>& out) {
  return static_cast<tKsStatus>(OnResult(result, [&](tReqResult& r) -> int32_t {
    out.clear();
    for (const tSrcElement& e : r.SrcElements()) {
      // Zeroed first: strncpy copies at most one byte less than the field holds, so a longer name
      // is cut and still ends in a zero.
      ELEMENT el{};
      el.Size = static_cast<uint16_t>(e.Length);
      el.Pos = static_cast<uint16_t>(e.Offset);
      el.Type = static_cast<uint8_t>(e.Type);
      std::strncpy(el.Name, e.Name.c_str(), sizeof(el.Name) - 1);
      out.push_back(el);
    }
    return kKsOk;
  }));
}

tKsStatus ksCreateVArray(tVArray*& array, int32_t itemSize, int32_t capacity,
                         tDataIOManager* manager) {
  array = nullptr;
  return static_cast<tKsStatus>(Guarded([&]() -> int32_t {
    if (manager == nullptr) manager = amIOManager();
    if (manager == nullptr) return kKsNotInitialized;
    // The capacity chooses the storage: a file when it would not stay in
    // memory.
    const bool large = static_cast<int64_t>(capacity) * itemSize >= manager->MemShare();
    Owned<tVArray> a =
        large ? tVArray::CreateVA(itemSize, *manager) : tVArray::CreateVA(0, itemSize, *manager);
    // The write scan starts before the array is handed out, as ksWriteVArray goes straight to
    // PutNext. If it throws, the owner frees the array and the caller's variable stays nullptr.
    a->StartScan(kScanWrite, 0);
    array = a.release();
    return kKsOk;
  }));
}

tKsStatus ksWriteVArray(tVArray* array, const void* items, int32_t count) {
  if (array == nullptr || count < 0) return kKsBadOperand;
  return static_cast<tKsStatus>(Guarded([&]() -> int32_t {
    const auto* item = static_cast<const char*>(items);
    // `items` is read as a packed run with a stride of ItemSize, so its layout must match the size
    // the array was created with. A count of 0 writes nothing.
    for (int32_t i = 0; i < count; ++i, item += array->ItemSize()) array->PutNext(item);
    return kKsOk;
  }));
}

void ksClearVArray(tVArray*& array) {
  FreeObject(array);
  array = nullptr;
}

tKsStatus ksVArrayToResults(tVArray*& array, tReqResult* result) {
  if (array == nullptr || result == nullptr) return kKsBadOperand;
  const tKsStatus st = static_cast<tKsStatus>(Guarded([&]() -> int32_t {
    ArrayToResult(*array, *result);
    return kKsOk;
  }));
  // Outside the bracket, so that the array is freed and the handle cleared also when ArrayToResult
  // failed; st was taken before and is not affected.
  ksClearVArray(array);
  return st;
}
