/*
 * Walks two sorted results side by side and collects records of the first by whether their compare
 * fields find an equal row in the second. The constructor wraps both inputs, the compare fields
 * and the target set are added next, and Scan then prepares, compares and reacts row by row. Each
 * of these steps goes out as an event with a default handler bound here, so installed handlers can
 * take part, as tUserVis does for progress. Record numbers pass through tMabIncluder, which
 * gathers them and writes them to the target set in one go; TakeTarget hands that set to the
 * caller.
 */
#include "dblayer/requests/sort_scan.h"

#include <algorithm>
#include <cstring>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/arifm_op.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/join_ops.h"
#include "dblayer/requests/result_holder.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_table.h"
#include "engine/base/ks_types.h"
#include "lib/progress/progress.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"

namespace {

[[noreturn]] void RaiseLoggedError(const std::string& text) { throw ELog(EError(text), 1); }

constexpr int32_t kWindowBytes = 65520;

// A compare field's value into `out` (`size` bytes, zero-filled past the
// field), its trailing blanks dropped for texts.
void ValueOf(tIARecord* record, int16_t n, size_t size, bool text, std::vector<unsigned char>& out) {
  // Zero filling lets fields of different lengths compare over one size. Trailing blanks become
  // NULs too, so "AB" in a field of 2 and "AB" with two blanks in a field of 4 give the same four
  // bytes.
  out.assign(size, 0);
  std::memcpy(out.data(), record->GetFieldAddr(n), record->FieldLen(n));
  if (text) {
    for (size_t i = size; i-- > 0 && (out[i] == ' ' || out[i] == 0);) out[i] = 0;
  }
}

uint16_t YearOf(const std::vector<unsigned char>& date) {
  uint16_t day = 0, month = 0, year = 0;
  DateToDMY(static_cast<SDate>(DecodeFixed16(reinterpret_cast<const char*>(date.data()))), day, month,
            year);
  return year;
}

}  // namespace

// The records of table `index` of a merged result, as a set of `table`:
// read from the rows' record numbers (rows without one add none).
static tKsResult RecordsOf(tJoinResult* jr, int16_t index, tKsTable table) {
  jr->chkAccess(false);
  tKsResult records = NewEmptySet(table);
  try {
    // Declared inside the try so that its destructor flushes the numbers into `records` before
    // they are returned, or before the handler frees them.
    tMabIncluder includer(&records);
    const tColNum column = ColNum(0, index);
    int16_t st = ksOpenResults(jr->Result(), &column, 0);
    if (st != 0) RaiseMabError(st, jr->Result());
    std::vector<int32_t> numbers(4096);
    int32_t got = 0;
    // The answer is a byte count, hence the division by 4 per number; zero ends the loop and a
    // negative value is an error, raised after the close.
    while ((got = ksReadResults(jr->Result(), numbers.data(), static_cast<int32_t>(numbers.size() * 4))) > 0) {
      for (int32_t i = 0; i < got / 4; ++i) {
        if (numbers[static_cast<size_t>(i)] > 0) includer.Include(numbers[static_cast<size_t>(i)]);
      }
    }
    ksCloseResults(jr->Result());
    if (got < 0) RaiseMabError(got, jr->Result());
  } catch (...) {
    ksCloseResults(jr->Result());
    ksClearResults(records);
    throw;
  }
  return records;
}

// ---- tMabIncluder ----

tMabIncluder::tMabIncluder(tKsResult* target) : target_(target) {
  if (target == nullptr || *target == nullptr) {
    RaiseLoggedError(
        "Ошибка инициализации блочной вставки в результат по физ. номеру: некорректный результат "
        "поиска");
  }
}

// Writes numbers still pending, so the variable behind `target_` must outlive this object.
tMabIncluder::~tMabIncluder() {
  LogFailureOf("блочная вставка в результат", [this] { Flush(); });
  ksClearVArray(array_);
}

// The array is created with the first number, so a round without numbers leaves the target
// untouched. An item is the low three bytes, lowest first: 70000 is stored as 70 11 01 (hex).
// Record numbers must therefore fit in 24 bits.
void tMabIncluder::Include(int32_t recordNumber) {
  int16_t st = 0;
  if (array_ == nullptr) st = ksCreateVArray(KestarService, array_, 3, 0);
  char item[3] = {static_cast<char>(recordNumber), static_cast<char>(recordNumber >> 8),
                  static_cast<char>(recordNumber >> 16)};
  if (st >= 0) st = ksWriteVArray(array_, item, 1);
  if (st < 0) RaiseMabError(st, *target_);
}

void tMabIncluder::Flush() {
  if (array_ == nullptr) return;
  tKsVArray array = array_;
  // Cleared before any engine call, so that a failure below does not make the destructor process
  // the same array again.
  array_ = nullptr;
  if (ksResultsRecCount(*target_) == 0) {
    const int16_t st = ksVArrayToResults(array, *target_);
    if (st < 0) RaiseMabError(st, *target_);
    return;
  }
  // Numbers of a later round join those already there: a set of the
  // target's table and snapshot (none when the target has none).
  tHandleAr tables;
  int16_t st = ksResultsTables(*target_, tables);
  // An empty table list becomes an error here, before its first element would be needed.
  if (st >= 0 && tables.empty()) st = -5;
  tResultHolder round;
  if (st >= 0) {
    st = ksCreateEmptyMAB(round.Ref(), nullptr, 0, tables.data(), 1, target_, 1, true);
    if (st == -4) st = ksCreateEmptyMAB(round.Ref(), nullptr, 0, tables.data(), 1, nullptr, 0, true);
  }
  if (st >= 0) {
    st = ksVArrayToResults(array, round.Get());
  } else {
    ksClearVArray(array);
  }
  tResultHolder both;
  // The union goes into a holder of its own; the target is replaced after it has succeeded and
  // keeps its records otherwise.
  if (st >= 0) st = ksLogicResults(both.Ref(), *target_, round.Get(), 2);
  if (st < 0) RaiseMabError(st, *target_);
  ksClearResults(*target_);
  *target_ = both.Release();
}

// ---- tSortAndScan ----

tJoinResult* tSortAndScan::Side(TObject* obj, bool clone, bool& owned) {
  // A tJoinResult is borrowed, or cloned on request; a table is read through a copy of its result,
  // which makes the new object owned. Nil means the object cannot be scanned, and the constructor
  // turns that into an error.
  owned = false;
  if (auto* jr = dynamic_cast<tJoinResult*>(obj)) {
    if (!clone) return jr;
    owned = true;
    return jr->Clone();
  }
  auto* table = dynamic_cast<TAKsTable*>(obj);
  if (table == nullptr) return nullptr;
  table->AccessClose();
  tKsResult copy = nullptr;
  int16_t st = ksCopyResults(copy, table->Joined ? table->GetPBCB() : table->GetRelBCB());
  if (st != 0) throw EKSException(st < 0 ? -st : st, table->OwnPIRec()->DataFName());
  // A physically merged table reads its own merged result: two tables,
  // found among the tables merged into it or as the table itself.
  std::vector<TObject*> known{table};
  if (table->Joined) {
    tHandleAr handles;
    st = ksResultsTables(copy, handles);
    if (st < 0) {
      ksClearResults(copy);
      throw EKSException(st, table->OwnPIRec()->DataFName());
    }
    if (handles.size() != 2) {
      ksClearResults(copy);
      return nullptr;
    }
    for (tTable* sub : table->SubjectTables()) known.push_back(sub);
  }
  owned = true;
  try {
    return new tJoinResult(copy, known);
  } catch (const EError&) {
    return nullptr;
  }
}

tSortAndScan::tSortAndScan(TObject* first, TObject* second, bool clone) {
  first_ = Side(first, clone, ownsFirst_);
  second_ = first_ != nullptr ? Side(second, clone, ownsSecond_) : nullptr;
  if (first_ == nullptr || second_ == nullptr) {
    // The destructor does not run when a constructor throws, so a first side already built is
    // freed here.
    if (ownsFirst_ && first_ != nullptr) FreeObject(first_);
    RaiseLoggedError(
        "Ошибка инициализации объекта попарного сканирования сортированных выборок не удалось "
        "построить объект для чтения данных");
  }
  for (tJoinResult* jr : {first_, second_}) jr->CloseAccess();
  sortFirst_.reset(new tJoinResultSort(first_));
  sortSecond_.reset(new tJoinResultSort(second_));
}

// The order matters: the sorts were built on the two results and go before them, and the includer
// may still flush into `target_`, so it goes before that set is freed.
tSortAndScan::~tSortAndScan() {
  progress_.reset();
  sortFirst_.reset();
  sortSecond_.reset();
  includer_.reset();
  if (ownsFirst_) FreeObject(first_);
  if (ownsSecond_) FreeObject(second_);
  ksClearResults(target_);
}

// Results of other kinds get no sort fields and no Sort, so they are walked in the order they
// already have.
bool tSortAndScan::Sortable(tJoinResult* jr) {
  const int32_t kind = ksResultsType(jr->Result());
  return kind == 1 || kind == 2 || kind == 5;
}

void tSortAndScan::AddAccess(tJoinResult* jr, std::vector<int16_t>& added,
                             const std::vector<int32_t>& numbers) {
  for (int32_t n : numbers) {
    if (std::find(added.begin(), added.end(), n) != added.end()) continue;
    jr->AddField(n, "");
    added.push_back(static_cast<int16_t>(n));
  }
}

void tSortAndScan::AddSrcAccessFields(const std::vector<int32_t>& numbers) {
  AddAccess(first_, srcAccess_, numbers);
}

void tSortAndScan::AddDstAccessFields(const std::vector<int32_t>& numbers) {
  AddAccess(second_, dstAccess_, numbers);
}

// src[k] is compared with dst[k], so the lists must be equally long. Their order is both the sort
// order and the order in which default_Compare looks at the pairs; the walk relies on the two
// agreeing.
void tSortAndScan::AddCompareFields(const std::vector<int32_t>& src, const std::vector<int32_t>& dst) {
  if (src.size() != dst.size()) {
    RaiseLoggedError("Добавление сортируемых полей в объект для попарного сканирования сортированных выборок");
  }
  struct SideOf {
    tJoinResult* jr;
    tJoinResultSort* sort;
    std::vector<int16_t>& compare;
    std::vector<int16_t>& access;
  };
  for (size_t k = 0; k < src.size(); ++k) {
    for (SideOf s : {SideOf{first_, sortFirst_.get(), srcCompare_, srcAccess_},
                     SideOf{second_, sortSecond_.get(), dstCompare_, dstAccess_}}) {
      const int32_t number = &s.compare == &srcCompare_ ? src[k] : dst[k];
      // The compare lists keep positions in the record that is read, not field numbers.
      const int16_t position = s.jr->AddField(number, "");
      if (std::find(s.access.begin(), s.access.end(), number) == s.access.end()) {
        s.access.push_back(static_cast<int16_t>(number));
      }
      s.compare.push_back(position);
      if (Sortable(s.jr)) s.sort->AddFieldDef(static_cast<int16_t>(s.jr->FieldInfo(number) >> 16),
                                              static_cast<int16_t>(s.jr->FieldInfo(number) & 0xFFFF));
    }
  }
}

int16_t tSortAndScan::SetMabAndFizNum(tAHandler* handler, int32_t fizNumber) {
  ClearMab();
  handler_ = handler;
  target_ = NewEmptySet(handler->GetHandle());
  // The includer holds the address of `target_`, not the set, so one includer serves each later
  // target as well.
  if (includer_ == nullptr) includer_.reset(new tMabIncluder(&target_));
  AddSrcAccessFields({fizNumber});
  recordPosition_ = first_->AddField(fizNumber, "");
  return recordPosition_;
}

// The caller owns the answer; clearing the member keeps the destructor from freeing it.
tKsResult tSortAndScan::TakeTarget() {
  tKsResult r = target_;
  target_ = nullptr;
  return r;
}

void tSortAndScan::ClearMab() { ksClearResults(target_); }

// ---- Events and their defaults ----

void tSortAndScan::PrepareResults() {
  SendEventEx(this, kEvScanPrepare, nullptr, TComEventHandler::Bind<&tSortAndScan::default_Prepare>(this));
}

void tSortAndScan::default_Prepare(TComEvent&) {
  for (auto [jr, sort] : {std::pair{first_, sortFirst_.get()}, std::pair{second_, sortSecond_.get()}}) {
    // Sorting comes before the access is opened, so that the rows are read in sorted order.
    if (Sortable(jr) && sort->Count() > 0) sort->Sort();
    jr->OpenAccess();
    jr->SetAccessVirtualParms(1, kWindowBytes);
  }
}

int16_t tSortAndScan::Compare() {
  int16_t answer = 0;
  SendEventEx(this, kEvScanCompare, &answer, TComEventHandler::Bind<&tSortAndScan::default_Compare>(this));
  return answer;
}

// Pair by pair: texts without trailing blanks, the last pair by years with
// the year flag, else the engine's key order of the first field's type.
// Both values are read over the longer field's size (never a fixed window).
void tSortAndScan::default_Compare(TComEvent& event) {
  int16_t& answer = *static_cast<int16_t*>(event.Data);
  answer = 0;
  tIARecord* a = first_->Record();
  tIARecord* b = second_->Record();
  for (size_t k = 0; k < srcCompare_.size(); ++k) {
    const int16_t fa = srcCompare_[k], fb = dstCompare_[k];
    const DataType type = a->FieldType(fa);
    const size_t size = std::max(a->FieldLen(fa), b->FieldLen(fb));
    const bool text = type == indASCII;
    std::vector<unsigned char>& x = scratch_[0];
    std::vector<unsigned char>& y = scratch_[1];
    ValueOf(a, fa, size, text, x);
    ValueOf(b, fb, size, text, y);
    // Two dates of one year count as equal: 01.03.2020 matches 31.12.2020, while 31.12.2020 comes
    // before 01.01.2021.
    if (YearFlag && k + 1 == srcCompare_.size()) {
      const uint16_t ya = YearOf(x), yb = YearOf(y);
      if (ya != yb) {
        answer = ya < yb ? -1 : 1;
        return;
      }
      continue;
    }
    ArifmOp::TLessFunc less = nullptr;
    ArifmOp::LessKestarFunc(type, less);
    // `less` is asked in both directions; when neither holds the pair is equal and the next one
    // decides.
    if (less(x.data(), y.data(), size)) {
      answer = -1;
      return;
    }
    if (less(y.data(), x.data(), size)) {
      answer = 1;
      return;
    }
  }
}

void tSortAndScan::Reaction(int16_t comparison) {
  SendEventEx(this, kEvScanReaction, &comparison,
              TComEventHandler::Bind<&tSortAndScan::default_Reaction>(this));
}

// Needs SetMabAndFizNum first: it creates the includer and sets the position of the record number.
void tSortAndScan::default_Reaction(TComEvent&) {
  includer_->Include(static_cast<int32_t>(first_->Record()->GetAsIntegerByNumber(recordPosition_)));
}

// False asks Scan to stop. Without ShowProgress no event is sent and the walk goes on.
bool tSortAndScan::Visualizate(long double ratio) {
  if (!ShowProgress) return true;
  tEvent_ScanProgress data{ratio, true};
  SendEventEx(this, kEvScanVisualize, &data, TComEventHandler::Bind<&tSortAndScan::default_Visualize>(this));
  return data.GoOn;
}

void tSortAndScan::default_Visualize(TComEvent& event) {
  auto* data = static_cast<tEvent_ScanProgress*>(event.Data);
  if (progress_ == nullptr) progress_ = CreateProgressWindowDef("Подождите", Title, true, 2000);
  // A missing window never stops the walk. When UpdateRatio answers false the user is asked, and
  // one particular answer ends it.
  if (progress_ == nullptr || progress_->UpdateRatio(static_cast<float>(data->Ratio))) {
    data->GoOn = true;
    return;
  }
  data->GoOn = MessageBox("Прекратить формирование выборки?", 0x300) != 12;
}

// ---- The walk ----

void tSortAndScan::Scan() {
  PrepareResults();
  const int32_t firstCount = first_->ItemsCount();
  const int32_t secondCount = second_->ItemsCount();
  if (secondCount > 0 || (Mode & kNonMatch)) {
    // No row of the second result is read yet, so the first comparison is taken as 1 to force a
    // read. The second side moves on while it is smaller and stays put on equality, so repeated
    // rows of the first meet the same partner. First 3, 5, 5, 9 against second 4, 5: 3 stops at 4
    // without a match, both 5s match, 9 runs past the end.
    int32_t j = 0;
    for (int32_t i = 1; i <= firstCount; ++i) {
      if (!Visualizate(static_cast<long double>(i) / firstCount)) throw EAbort();
      first_->ItemGet(i);
      int16_t c = j == 0 ? 1 : Compare();
      while (c > 0 && j < secondCount) {
        second_->ItemGet(++j);
        c = Compare();
      }
      if ((c == 0 && (Mode & kMatch)) || (c != 0 && (Mode & kNonMatch))) Reaction(c);
      // The second result is used up and later rows of the first are no smaller, so no further
      // match can come.
      if (c > 0 && !(Mode & kNonMatch)) break;
    }
  }
  if (includer_ == nullptr) return;
  includer_->Flush();
  if (Mode & kMatch) return;
  // Non-match mode: the records of the first result none of whose rows
  // lacked a partner.
  tResultHolder complement;
  // With the rows 3, 5, 5, 9 above as records 1 to 4, the target holds 1 and 4 at this point and
  // ends up holding 2 and 3.
  int16_t st = ksNotResults(complement.Ref(), target_);
  if (st != 0) handler_->RaiseKsError(st);
  const int32_t kind = ksResultsType(first_->Result());
  tResultHolder own;
  tKsResult records = first_->Result();
  // For these kinds the record numbers of the handler's table are first drawn out of the rows;
  // other kinds are combined directly.
  if (kind == 2 || kind == 3 || kind == 5) {
    const int16_t index = kind == 3 ? 0 : first_->GetTableNo(handler_->GetHandle());
    own.Ref() = RecordsOf(first_, index, handler_->GetHandle());
    records = own.Get();
  }
  tResultHolder both;
  st = ksLogicSyncResults(both.Ref(), records, complement.Get(), 1);
  if (st != 0) handler_->RaiseKsError(st);
  // The old target is freed after the combination has succeeded, since the complement was made
  // from it.
  ksClearResults(target_);
  target_ = both.Release();
}

// ---- tUserVis ----

tUserVis::tUserVis(tSortAndScan* scan, tProgress* progress) : progress_(progress) {
  // The object ties its life to the scan and frees itself when the scan goes, so it must be
  // created on the heap and not freed by its creator.
  InstallEventHandler(scan, kEvScanVisualize, TComEventHandler::Bind<&tUserVis::hnd_Progress>(this));
  InstallEventHandler(scan, kEvBeforeFree, TComEventHandler::Bind<&tUserVis::hnd_ScanFree>(this));
}

void tUserVis::hnd_Progress(TComEvent& event) {
  auto* data = static_cast<tEvent_ScanProgress*>(event.Data);
  data->GoOn = progress_->UpdateRatio(static_cast<float>(data->Ratio));
  event.Handled = true;
}

void tUserVis::hnd_ScanFree(TComEvent& event) {
  // The event is passed on first, because nothing of this object may be used after FreeObject.
  PassEvent(event);
  FreeObject(this);
}
