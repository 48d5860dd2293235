/*
 * Narrows one table's selection to the records whose values in a group of fields also occur,
 * combined, in another table. TransferFields does the work: it checks its arguments first, then
 * takes the cheapest route that fits, which is emptying the table, one engine transfer, or a scan
 * of two sorted results that a check-sum cut may precede. The cut and the scan both finish in
 * RestrictTable with a set of record numbers. The functions that take names only build field
 * lists, pass them on and free them. Failed checks leave through Refuse as a logged error, so what
 * a call has made is held by owners or freed in catch blocks.
 */
#include "dblayer/requests/sel_key_in.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/sort_scan.h"
#include "dblayer/startup/crc_maker.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/tab_select1.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"

namespace {

constexpr uint16_t kMaskDatabaseOwner = 0x10;
constexpr const char* kPrefix = "Проекция по группе полей: ";

[[noreturn]] void Refuse(const std::string& text) { throw ELog(EError(text), 1); }

// Null when the mask owner is of another class; the linked branch of TransferFields tests for that
// before it merges.
tAHandler* HandlerOf(TTabSelect1* table) {
  return dynamic_cast<tAHandler*>(table->GetMaskOwner(0x40));
}

// `linked` (may be nil) continues the table's field numbers.
void CheckList(TTabSelect1* table, const tFieldList* list, tIARecord* linked) {
  if (list->Count() == 0) Refuse(std::string(kPrefix) + "не указаны поля");
  tIARecord* own = table->OwnPIRec();
  const int16_t count = own->FieldNum();
  for (int16_t n : list->Fields) {
    // With 12 own fields and a linked table, number 15 means linked field 3. Without a linked
    // table 15 stays with the own record and fails the range check below.
    tIARecord* record = n > count && linked != nullptr ? linked : own;
    const auto f = static_cast<int16_t>(record == own ? n : n - count);
    if (f <= 0 || f > record->FieldNum()) Refuse(std::string(kPrefix) + "неверный номер поля");
    // A field of exactly 256 is still accepted.
    if (record->FieldLen(f) > 256) {
      Refuse(
          Format("Поле %s таблицы %s: запрещено выполнять проекцию по группе полей для поля "
                 "дины более 256.",
                 record->FieldSelfName(f).c_str(), record->DataFName().c_str()));
    }
  }
}

// The table linked through a path, opened by name in the table's database.
struct Linked {
  // Freed by the destructor, so a refusal raised after the table was opened does not leak it.
  TTabSelect1* table = nullptr;  // owned
  int16_t ownField = 0, linkedField = 0;
  ~Linked() {
    if (table != nullptr) FreeObject(table);
  }
};

void OpenLinked(TTabSelect1* table, const tTransferInfo* path, Linked& linked) {
  tASubd* db = mdbapi::GetOwnDataBase(table);
  // The count is tested first because Items[1] may be read only when the path has two entries.
  if (path->Count() != 2 || path->Items[1].Table == nullptr || db == nullptr) {
    Refuse(std::string(kPrefix) + "неверное поле связи");
  }
  linked.table =
      dynamic_cast<TTabSelect1*>(db->GetSubNotVirtTable(mdbapi::GetName(path->Items[1].Table)));
  if (linked.table == nullptr) Refuse(std::string(kPrefix) + "некорректная таблица");
  linked.ownField = path->Items[0].DstField;
  linked.linkedField = path->Items[1].SrcField;
  // Numbers start at 1 here, since 0 stands for the record number and cannot serve as a link
  // field.
  if (linked.ownField < 1 || linked.ownField > table->OwnPIRec()->FieldNum() ||
      linked.linkedField < 1 || linked.linkedField > linked.table->OwnPIRec()->FieldNum()) {
    Refuse(std::string(kPrefix) + "неверное поле связи");
  }
}

// Decides whether two fields may go through the single engine transfer. Types must agree, and for
// the four sized types the lengths too: indASCII fields of 20 and 30 do not qualify and go on to
// the scan.
bool SameForTransfer(tIARecord* a, int16_t fa, tIARecord* b, int16_t fb) {
  const DataType type = a->FieldType(fa);
  if (type != b->FieldType(fb)) return false;
  const bool sized =
      type == indASCII || type == indCode || type == indBinary || type == indRecordId;
  return !sized || a->FieldLen(fa) == b->FieldLen(fb);
}

void MakeTableEmpty(TTabSelect1* table) {
  tKsResult empty = nullptr;
  GetEmptyBCB(table->TableHandle(), empty);
  table->AccessClose();
  table->ChangeResetClearBCB(empty);
}

// Each record of `side`'s selection as the check sum of its group values
// and its record number, in the selection's order.
using tCheckSums = std::vector<std::pair<uint32_t, int32_t>>;

// The sum runs over the group values in list order, so the two sides are comparable only when
// their lists pair up position by position.
tCheckSums CheckSumsOf(TTabSelect1* side, const tFieldList* list, bool yearFlag) {
  Owned<tJoinResult> jr(GetJoinResult(side));
  std::vector<int16_t> positions;
  for (int16_t n : list->Fields) positions.push_back(jr->AddField(int16_t{0}, n, ""));
  // Field 0 is the record number. It is added after the group fields and kept out of the summed
  // items, because it would make equal groups differ.
  const int16_t numberPosition = jr->AddField(int16_t{0}, int16_t{0}, "");
  jr->OpenAccess();
  jr->SetAccessVirtualParms(1, 65520);
  std::vector<tCrcWorkItem> items;
  for (size_t k = 0; k < positions.size(); ++k) {
    // Only the last position gets the date flag: of three fields, the one with k = 2.
    const bool year = yearFlag && k + 1 == positions.size();
    // The items refer to the joined result's record, so they are built once and each ItemGet below
    // changes the values they sum.
    items.push_back({jr->Record(), positions[k], year ? kCrcDateField : uint8_t{0}});
  }
  tCheckSums sums;
  // A negative count would turn into a huge size_t and make reserve throw, hence the floor of 0.
  sums.reserve(static_cast<size_t>(std::max(jr->ItemsCount(), 0)));
  for (int32_t n = 1; n <= jr->ItemsCount(); ++n) {
    jr->ItemGet(n);
    uint32_t sum = 0;
    DefaultCrcHandler(items, sum);
    sums.emplace_back(sum,
                      static_cast<int32_t>(jr->Record()->GetAsIntegerByNumber(numberPosition)));
  }
  return sums;
}

// The order is what binary_search in RestrictBySums relies on; repeated sums are kept and do no
// harm there.
std::vector<uint32_t> SortedSums(const tCheckSums& sums) {
  std::vector<uint32_t> sorted;
  sorted.reserve(sums.size());
  for (const auto& item : sums) sorted.push_back(item.first);
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

// `side` := side AND its records whose check sum `partner` (sorted) has.
void RestrictBySums(TTabSelect1* side, const tCheckSums& own,
                    const std::vector<uint32_t>& partner) {
  tKsResult found = NewEmptySet(side->TableHandle());
  try {
    {
      // The inner block ends the includer's life before RestrictTable reads the set it was
      // filling.
      tMabIncluder includer(&found);
      for (const auto& [sum, number] : own) {
        if (std::binary_search(partner.begin(), partner.end(), sum)) includer.Include(number);
      }
    }
    RestrictTable(side, found);
  } catch (...) {
    ksClearResults(found);
    throw;
  }
  ksClearResults(found);
}

// Both sides narrowed to the records whose check sums have a partner: a
// cheap first cut (a few bytes a record, held in memory) before the exact
// comparison of the scan.
void PreRestrict(TTabSelect1* table, TTabSelect1* other, const tFieldList* list,
                 const tFieldList* otherList, bool yearFlag) {
  // Own sums 5, 7 against 7, 9 leave the records with sum 7 on both sides. Equal sums do not prove
  // equal values, so the survivors still need the exact scan.
  const tCheckSums own = CheckSumsOf(table, list, yearFlag);
  const tCheckSums theirs = CheckSumsOf(other, otherList, yearFlag);
  RestrictBySums(table, own, SortedSums(theirs));
  RestrictBySums(other, theirs, SortedSums(own));
}

}  // namespace

PFieldList BuildFieldsList(TObject* obj, const std::vector<std::string>& names) {
  TSubSchema* descr = mdbapi::GetOwnTableDescr(obj);
  PFieldList list = NewFieldList(descr, static_cast<uint16_t>(names.size()));
  try {
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string name = names[i].substr(0, 10);
      const int n = mdbapi::FieldNum(descr, name);
      ExistField(descr != nullptr ? descr->GetSubSchemaName() : std::string(), name, n);
      list->Fields[i] = static_cast<int16_t>(n);
    }
  } catch (...) {
    // The caller has not received the list yet, so it has to be freed here when a name is refused.
    DisposeFieldList(list);
    throw;
  }
  return list;
}

void TransferFields(TTabSelect1* table, TTabSelect1* other, const tFieldList* list,
                    const tFieldList* otherList, const tTransferFields* options) {
  // Stands in for null options, so that the rest of the method can read o without testing the
  // pointer.
  const tTransferFields none;
  const tTransferFields& o = options != nullptr ? *options : none;
  if (table == nullptr || other == nullptr) Refuse(std::string(kPrefix) + "некорректная таблица");
  if (list == nullptr || otherList == nullptr)
    Refuse(std::string(kPrefix) + "некорректный список полей");
  // Fields are paired by position further down, so lists of unequal length have no meaning.
  if (list->Count() != otherList->Count()) {
    Refuse(std::string(kPrefix) + "разное количество полей в списках полей");
  }
  Linked linked;
  if (o.LinkPath != nullptr) OpenLinked(table, o.LinkPath, linked);
  CheckList(table, list, linked.table != nullptr ? linked.table->OwnPIRec() : nullptr);
  CheckList(other, otherList, nullptr);
  if (table->GetMaskOwner(kMaskDatabaseOwner) == nullptr) {
    Refuse(std::string(kPrefix) + "не найдена СУБД для таблицы");
  }
  // Without records on the other side no combination can occur there, so the result is empty. This
  // comes after the checks, so a wrong field number raises even then.
  if (other->tItemNum() == 0) {
    MakeTableEmpty(table);
    return;
  }
  tIARecord* own = table->OwnPIRec();
  tIARecord* theirs = other->OwnPIRec();
  const bool merged = table->Joined || other->Joined;
  // The engine transfer handles one whole field of one table. A year comparison, a group, a merged
  // table or a linked table needs the scan.
  if (!o.YearFlag && list->Count() == 1 && !merged && linked.table == nullptr &&
      SameForTransfer(own, list->Fields[0], theirs, otherList->Fields[0])) {
    table->TransferPrim(opAnd, theirs->FieldSelfName(otherList->Fields[0]),
                        own->FieldSelfName(list->Fields[0]), other);
    return;
  }
  Owned<TTabSelect1> copy;
  TTabSelect1* b = other;
  bool preRestricted = false;
  if (!merged && linked.table == nullptr) {
    // The check-sum cut narrows both sides, so it works on a copy and the caller's selection in
    // other stays as it was.
    copy.reset(other->CopyTable());
    if (copy == nullptr) Refuse(std::string(kPrefix) + "некорректная таблица");
    b = copy.get();
    if (!o.NoPreRestriction) {
      PreRestrict(table, b, list, otherList, o.YearFlag);
      preRestricted = true;
    }
  }
  // The cut may have removed the last record, and then there is nothing to merge or scan.
  if (table->tItemNum() == 0) return;
  // The first side: the table itself, or a copy of it physically merged
  // with the linked table.
  Owned<TTabSelect1> a;
  TTabSelect1* first = table;
  if (linked.table != nullptr) {
    // The merge is made on a copy, which leaves the table's own result unmerged; only the record
    // numbers found are brought back to it at the end.
    a.reset(table->CopyTable());
    auto* handler = dynamic_cast<TKsHandler*>(HandlerOf(table));
    if (a == nullptr || handler == nullptr) Refuse(std::string(kPrefix) + "некорректная таблица");
    handler->fnKsMergePrimitive(a.get(), table->OwnPIRec()->FieldSelfName(linked.ownField),
                                linked.table->OwnPIRec()->DataFName(),
                                linked.table->OwnPIRec()->FieldSelfName(linked.linkedField));
    first = a.get();
  }
  // Freed through FreeObject, so that a caller's progress attached to it
  // goes with it.
  Owned<tSortAndScan> owned(new tSortAndScan(first, b, true));
  // Locals are destroyed in reverse order, so the scan goes before a, copy and linked, whose
  // tables it was built on.
  tSortAndScan& scan = *owned;
  scan.YearFlag = o.YearFlag;
  // Match mode takes effect only if no check-sum cut was made, that is with a merged table, a link
  // path or NoPreRestriction. After a cut the scan runs as kNonMatch even when MatchMode is set.
  scan.Mode = o.MatchMode && !preRestricted ? tSortAndScan::kMatch : tSortAndScan::kNonMatch;
  // A caller's progress window switches the display on even if ShowProgress is false.
  scan.ShowProgress = o.ShowProgress || o.Progress != nullptr;
  scan.Title = o.Title;
  if (o.Progress != nullptr) new tUserVis(&scan, o.Progress);
  std::vector<int32_t> src, dst;
  const int16_t ownCount = table->OwnPIRec()->FieldNum();
  const int16_t otherCount = other->OwnPIRec()->FieldNum();
  // Translates list numbers into the scan's own field numbers; src[k] and dst[k] form one compared
  // pair, so both vectors must grow together.
  for (size_t k = 0; k < list->Fields.size(); ++k) {
    const int16_t n = list->Fields[k];
    src.push_back(n > ownCount && linked.table != nullptr
                      ? scan.First()->GetFieldNo(linked.table->TableHandle(),
                                                 static_cast<int16_t>(n - ownCount))
                      : scan.First()->GetFieldNo(table->TableHandle(), n));
    // A physically merged other table numbers its merged fields after its
    // own, where the merged result has a record number between.
    const int16_t m = otherList->Fields[k];
    dst.push_back(b->Joined ? (m > otherCount ? m + 1 : m)
                            : scan.Second()->GetFieldNo(b->TableHandle(), m));
  }
  scan.AddCompareFields(src, dst);
  // The record number is looked up under the table's own handle. It therefore names the table's
  // records even when the first side is the merged copy, and the target can be applied to the
  // table.
  scan.SetMabAndFizNum(HandlerOf(table),
                       scan.First()->GetFieldNo(table->TableHandle(), int16_t{0}));
  scan.Scan();
  RestrictTable(table, scan.Target());
}

void SelectAliasKeyIn(TTabSelect1* table, TTabSelect1* other, const std::vector<std::string>& names,
                      const std::vector<std::string>& otherNames, bool matchMode, bool yearFlag,
                      const std::string& title, bool showProgress, tProgress* progress) {
  // Built outside the try block: if this raises, there is nothing to free yet.
  PFieldList list = BuildFieldsList(table, names);
  // Starts as null so that the catch block has a defined value to pass when building the second
  // list fails.
  PFieldList otherList = nullptr;
  try {
    otherList = BuildFieldsList(other, otherNames);
    tTransferFields options;
    options.MatchMode = matchMode;
    options.YearFlag = yearFlag;
    options.ShowProgress = showProgress;
    options.Title = title.substr(0, 255);
    options.Progress = progress;
    TransferFields(table, other, list, otherList, &options);
  } catch (...) {
    DisposeFieldList(list);
    DisposeFieldList(otherList);
    throw;
  }
  DisposeFieldList(list);
  DisposeFieldList(otherList);
}

void SelectKeyIn(TTabSelect1* table, TTabSelect1* other, const std::vector<std::string>& names,
                 bool matchMode, bool yearFlag, const std::string& title, bool showProgress,
                 tProgress* progress) {
  // The same names are looked up in both tables, so each must exist in both descriptions.
  SelectAliasKeyIn(table, other, names, names, matchMode, yearFlag, title, showProgress, progress);
}
