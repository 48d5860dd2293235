#include "dblayer/requests/sel_key_in.h"

#include <cstring>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/sort_scan.h"
#include "dblayer/startup/crc_maker.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/temp_tab.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select1.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

constexpr uint16_t kMaskDatabaseOwner = 0x10;
constexpr const char* kPrefix = "Проекция по группе полей: ";

[[noreturn]] void Refuse(const std::string& text) { throw ELog(EError(text), 1); }

std::string NameOf(TTabSelect1* table) { return table->OwnPIRec()->DataFName(); }

tAHandler* HandlerOf(TTabSelect1* table) {
  return dynamic_cast<tAHandler*>(table->GetMaskOwner(0x40));
}

void CheckList(TTabSelect1* table, const tFieldList* list) {
  if (list->Count() == 0) Refuse(std::string(kPrefix) + "не указаны поля");
  tIARecord* record = table->OwnPIRec();
  for (int16_t n : list->Fields) {
    if (n <= 0 || n > record->FieldNum()) Refuse(std::string(kPrefix) + "неверный номер поля");
    if (record->FieldLen(n) > 256) {
      Refuse(Format("Поле %s таблицы %s: запрещено выполнять проекцию по группе полей для поля "
                    "дины более 256.",
                    record->FieldSelfName(n).c_str(), NameOf(table).c_str()));
    }
  }
}

bool SameForTransfer(tIARecord* a, int16_t fa, tIARecord* b, int16_t fb) {
  const DataType type = a->FieldType(fa);
  if (type != b->FieldType(fb)) return false;
  const bool sized = type == indASCII || type == indCode || type == indBinary || type == indRecordId;
  return !sized || a->FieldLen(fa) == b->FieldLen(fb);
}

void MakeTableEmpty(TTabSelect1* table) {
  tKsResult empty = nullptr;
  GetEmptyBCB(table->TableHandle(), empty);
  table->AccessClose();
  table->ChangeResetClearBCB(empty);
}

// One temporary check-sum table: its description, the names of its fields
// "F1" (the sum) and "F2" (the record number), and a table object.
struct CheckSumTable {
  tASubd* db = nullptr;
  TSubSchema* descr = nullptr;
  std::string sum, number;
  TTabSelect1* table = nullptr;

  void Make(tASubd* database) {
    db = database;
    descr = CreateTempSubSchemaEx(db);
    if (descr == nullptr || descr->GetSubSchemaName().empty()) {
      Refuse(std::string(kPrefix) + "не удалось создать временную таблицу");
    }
    sum = AddTempField(descr, "F1", "", indLongInt, 11, 11, 0x43000);
    number = AddTempField(descr, "F2", "", indLongInt, 11, 11, 0x41000);
    DeleteTable(true, descr);  // files a dead process may have left under the name
    CreateTableE(descr);
  }
  // Closed, dropped and taken out of the schema; never raises.
  ~CheckSumTable() {
    LogFailureOf("удаление временной таблицы проекции", [this] {
      if (table != nullptr) FreeObject(table);
      table = nullptr;
      if (descr != nullptr) DropSubSchema(descr, true);
      for (const std::string& f : {sum, number}) {
        if (!f.empty()) DropSchemaFieldEx(db, f);
      }
    });
  }
};

// The rows of one side given to the batch loader: each row's check sum of
// the group values and its record number.
struct FillState {
  tJoinResult* jr;
  std::vector<tCrcWorkItem> items;
  int16_t numberPosition;
  int32_t row = 0;
};

bool NextCheckSum(char* row, uint16_t, void* data) {
  auto* s = static_cast<FillState*>(data);
  if (s->row >= s->jr->ItemsCount()) return false;
  s->jr->ItemGet(++s->row);
  uint32_t sum = 0;
  DefaultCrcHandler(s->items, sum);
  EncodeFixed32(row, sum);
  EncodeFixed32(row + 4, static_cast<uint32_t>(s->jr->Record()->GetAsIntegerByNumber(s->numberPosition)));
  return true;
}

void FillCheckSums(CheckSumTable& t, TTabSelect1* side, const tFieldList* list, bool yearFlag) {
  Owned<tJoinResult> jr(GetJoinResult(side));
  FillState state{jr.get(), {}, 0};
  std::vector<int16_t> positions;
  for (int16_t n : list->Fields) positions.push_back(jr->AddField(int16_t{0}, n, ""));
  state.numberPosition = jr->AddField(int16_t{0}, int16_t{0}, "");
  jr->OpenAccess();
  jr->SetAccessVirtualParms(1, 65520);
  for (size_t k = 0; k < positions.size(); ++k) {
    const bool year = yearFlag && k + 1 == positions.size();
    state.items.push_back({jr->Record(), positions[k], year ? kCrcDateField : uint8_t{0}});
  }
  LoadRecords(t.db, t.descr, jr->ItemsCount(), &NextCheckSum, &state, false);
}

// `side` := side AND the records whose numbers are the "F2" values of `t`.
void RestrictBySums(TTabSelect1* side, CheckSumTable& t) {
  tKsResult found = NewEmptySet(side->TableHandle());
  {
    tMabIncluder includer(&found);
    Owned<tJoinResult> jr(GetJoinResult(t.table));
    const int16_t at = jr->AddField(int16_t{0}, static_cast<int16_t>(mdbapi::FieldNum(t.table, t.number)), "");
    jr->OpenAccess();
    jr->SetAccessVirtualParms(1, 65520);
    for (int32_t n = 1; n <= jr->ItemsCount(); ++n) {
      jr->ItemGet(n);
      includer.Include(static_cast<int32_t>(jr->Record()->GetAsIntegerByNumber(at)));
    }
  }
  try {
    RestrictTable(side, found);
  } catch (...) {
    ksClearResults(found);
    throw;
  }
  ksClearResults(found);
}

// Both sides narrowed to the records whose check sums have a partner.
void PreRestrict(TTabSelect1* table, TTabSelect1* other, const tFieldList* list,
                 const tFieldList* otherList, bool yearFlag) {
  tASubd* db = mdbapi::GetOwnDataBase(table);
  CheckSumTable t1, t2;
  t1.Make(db);
  t2.Make(db);
  FillCheckSums(t1, table, list, yearFlag);
  FillCheckSums(t2, other, otherList, yearFlag);
  t1.table = dynamic_cast<TTabSelect1*>(db->GetSubNotVirtTable(t1.descr->GetSubSchemaName()));
  t2.table = dynamic_cast<TTabSelect1*>(db->GetSubNotVirtTable(t2.descr->GetSubSchemaName()));
  if (t1.table == nullptr || t2.table == nullptr) {
    Refuse(std::string(kPrefix) + "не удалось открыть временную таблицу");
  }
  t1.table->TransferPrim(opAnd, t2.sum, t1.sum, t2.table);
  t2.table->TransferPrim(opAnd, t1.sum, t2.sum, t1.table);
  RestrictBySums(table, t1);
  RestrictBySums(other, t2);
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
    DisposeFieldList(list);
    throw;
  }
  return list;
}

void TransferFields(TTabSelect1* table, TTabSelect1* other, const tFieldList* list,
                    const tFieldList* otherList, const tTransferFields* options) {
  const tTransferFields none;
  const tTransferFields& o = options != nullptr ? *options : none;
  if (table == nullptr || other == nullptr) Refuse(std::string(kPrefix) + "некорректная таблица");
  if (list == nullptr || otherList == nullptr) Refuse(std::string(kPrefix) + "некорректный список полей");
  if (list->Count() != otherList->Count()) {
    Refuse(std::string(kPrefix) + "разное количество полей в списках полей");
  }
  CheckList(table, list);
  CheckList(other, otherList);
  if (table->GetMaskOwner(kMaskDatabaseOwner) == nullptr) {
    Refuse(std::string(kPrefix) + "не найдена СУБД для таблицы");
  }
  if (other->tItemNum() == 0) {
    MakeTableEmpty(table);
    return;
  }
  tIARecord* own = table->OwnPIRec();
  tIARecord* theirs = other->OwnPIRec();
  const bool merged = table->Joined || other->Joined;
  if (!o.YearFlag && list->Count() == 1 && !merged &&
      SameForTransfer(own, list->Fields[0], theirs, otherList->Fields[0])) {
    table->TransferPrim(opAnd, theirs->FieldSelfName(otherList->Fields[0]),
                        own->FieldSelfName(list->Fields[0]), other);
    return;
  }
  Owned<TTabSelect1> copy;
  TTabSelect1* b = other;
  bool preRestricted = false;
  if (!merged) {
    copy.reset(other->CopyTable());
    if (copy == nullptr) Refuse(std::string(kPrefix) + "некорректная таблица");
    b = copy.get();
    if (!o.NoPreRestriction) {
      PreRestrict(table, b, list, otherList, o.YearFlag);
      preRestricted = true;
    }
  }
  if (table->tItemNum() == 0) return;
  // Freed through FreeObject, so that a caller's progress attached to it
  // goes with it.
  Owned<tSortAndScan> owned(new tSortAndScan(table, b, true));
  tSortAndScan& scan = *owned;
  scan.YearFlag = o.YearFlag;
  scan.Mode = o.MatchMode && !preRestricted ? tSortAndScan::kMatch : tSortAndScan::kNonMatch;
  scan.ShowProgress = o.ShowProgress || o.Progress != nullptr;
  scan.Title = o.Title;
  if (o.Progress != nullptr) new tUserVis(&scan, o.Progress);
  std::vector<int32_t> src, dst;
  for (size_t k = 0; k < list->Fields.size(); ++k) {
    src.push_back(scan.First()->GetFieldNo(table->TableHandle(), list->Fields[k]));
    dst.push_back(scan.Second()->GetFieldNo(b->TableHandle(), otherList->Fields[k]));
  }
  scan.AddCompareFields(src, dst);
  scan.SetMabAndFizNum(HandlerOf(table), scan.First()->GetFieldNo(table->TableHandle(), int16_t{0}));
  scan.Scan();
  RestrictTable(table, scan.Target());
}

void SelectAliasKeyIn(TTabSelect1* table, TTabSelect1* other, const std::vector<std::string>& names,
                      const std::vector<std::string>& otherNames, bool matchMode, bool yearFlag,
                      const std::string& title, bool showProgress, tProgress* progress) {
  PFieldList list = BuildFieldsList(table, names);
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
  SelectAliasKeyIn(table, other, names, names, matchMode, yearFlag, title, showProgress, progress);
}
