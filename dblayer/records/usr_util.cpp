#include "dblayer/records/usr_util.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>
#include <string>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/resources.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/db_const.h"
#include "descriptions/hier_codes.h"
#include "descriptions/keys_with_id.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/rcv.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi_sense.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/selection_utils.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

struct LessText {
  bool operator()(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b) < 0; }
};

// The tables of one database whose control sums were found right; it
// answers kEvCheckedSubs on the database and goes with it.
class tCheckedSubsCollection : public TSBaseClass {
  KALO_CLASS(tCheckedSubsCollection, TSBaseClass)
 public:
  explicit tCheckedSubsCollection(tASubd* database) : database_(database) {
    InstallEventHandler(database, kEvCheckedSubs, Answer());
    InstallEventHandler(database, kEvBeforeFree, Drop());
  }
  ~tCheckedSubsCollection() override {
    RemoveEventHandler(database_, kEvCheckedSubs, Answer());
    RemoveEventHandler(database_, kEvBeforeFree, Drop());
  }
  bool Contains(const std::string& table) const { return names_.count(table) != 0; }
  void Add(const std::string& table) { names_.insert(table); }

  void hnd_Answer(TComEvent& event) {
    *static_cast<tCheckedSubsCollection**>(event.Data) = this;
    event.Handled = true;
  }
  void hnd_Drop(TComEvent&) { FreeObject(this); }

 private:
  TComEventHandler Answer() { return TComEventHandler::Bind<&tCheckedSubsCollection::hnd_Answer>(this); }
  TComEventHandler Drop() { return TComEventHandler::Bind<&tCheckedSubsCollection::hnd_Drop>(this); }

  tASubd* database_;
  std::set<std::string, LessText> names_;
};

tCheckedSubsCollection* CheckedSubs(tASubd* database) {
  tCheckedSubsCollection* found = nullptr;
  SendEvent(database, kEvCheckedSubs, &found);
  return found != nullptr ? found : new tCheckedSubsCollection(database);
}

}  // namespace

bool CheckRCVForGettingKeyWithID(tASubd* database, tIARecord* record) {
  const std::string table = record->DataFName();
  tCheckedSubsCollection* checked = database != nullptr ? CheckedSubs(database) : nullptr;
  if (checked != nullptr && checked->Contains(table)) return true;
  bool correct = false;
  CheckRCV(record, correct);
  if (correct && checked != nullptr) checked->Add(table);
  return correct;
}

bool CheckRCVForGettingKeyWithID(tIARecord* record) {
  return CheckRCVForGettingKeyWithID(dynamic_cast<tASubd*>(record->GetMaskOwner(kMaskDatabase)), record);
}

// ---- The users technology ----

namespace {

[[noreturn]] void RaiseLogged(const std::string& message) { throw ELog(EError(message), 1); }

constexpr char kResponsibleField[] = "Ответств.";
constexpr uint32_t kPlainKeyMask = 0x6000;

TSchemaDef* SchemaOf(TObject* obj) {
  if (auto* schema = dynamic_cast<TSchemaDef*>(obj)) return schema;
  if (auto* database = dynamic_cast<tASubd*>(obj)) return database->Schema();
  if (auto* table = dynamic_cast<TSubSchema*>(obj)) return table->Schema();
  return nullptr;
}

// The name a table gives its field: the alias, else the schema field's.
std::string NameInTable(const tpSubSchemaField* field) {
  const std::string alias = field->GetAliasName();
  return alias.empty() ? field->get_SchemaField()->GetFieldName() : alias;
}

tpSubSchemaField* FieldOf(const TSubSchema* table, const std::string& name) {
  if (table == nullptr) return nullptr;
  for (tpSubSchemaField* f : table->Fields()) {
    if (SameText(NameInTable(f), name)) return f;
  }
  return nullptr;
}

bool IsPlainKey(const TSubSchema* table, const std::string& name) {
  const tpSubSchemaField* f = FieldOf(table, name);
  return f != nullptr && (f->GetFieldFlag() & kPlainKeyMask) == kSfKey;
}

// The table exists, is keyed by a 32-bit field and has the directory's key.
bool KeyedTable(const TSubSchema* table, const std::string& dirKey) {
  const tpSubSchemaField* key = table != nullptr ? table->MainKeyField() : nullptr;
  return key != nullptr && key->get_SchemaField()->GetFieldType() == indLongInt &&
         FieldOf(table, dirKey) != nullptr;
}

bool OldScheme() { return OldAuthorization(kMainModule); }

}  // namespace

bool NeedUsersTechnology(TObject* obj) {
  TSchemaDef* schema = SchemaOf(obj);
  std::string dirTable, dirKey;
  if (schema == nullptr || !GetNetAddrDir(schema, dirTable, dirKey)) return false;
  const TSubSchema* users = schema->GetFieldMain(kResponsibleField);
  if (!KeyedTable(users, dirKey) || NameInTable(users->MainKeyField()) == kResponsibleField) return false;
  if (OldScheme()) {
    if (!IsPlainKey(users, "СистПароль") && IsPlainKey(users, "ЛичнПароль")) return false;
  } else if (!IsPlainKey(users, "Логин")) {
    return false;
  }
  const TSubSchema* stations = schema->FindSubSchemaAddr(kStationsTable);
  if (!KeyedTable(stations, dirKey) || !KeyedTable(schema->FindSubSchemaAddr(kSessionsTable), dirKey) ||
      !IsPlainKey(stations, "ИмяСтанции")) {
    return false;
  }
  if (!OldScheme()) return true;
  const TSubSchema* rights = schema->FindSubSchemaAddr(kRightsTable);
  if (rights == nullptr) return false;
  for (const tpSubSchemaField* f : rights->Fields()) {
    if (f->get_SchemaField()->GetFieldName() == kResponsibleField && NameInTable(f) != kResponsibleField &&
        (f->GetFieldFlag() & kPlainKeyMask) == kSfKey) {
      return true;
    }
  }
  return false;
}

namespace {

// The directory's table and key field names and the key field's length;
// raises when the database has no usable directory.
struct Directory {
  std::string table, key;
  int length = 0;
};
Directory DirectoryOf(tASubd* database) {
  Directory dir;
  if (!GetNetAddrDir(database->Schema(), dir.table, dir.key)) {
    RaiseLogged("Не найден справочник с уникальным ключом СетевАдрес");
  }
  TSubSchema* table = database->Schema()->FindSubSchemaAddr(dir.table);
  if (table == nullptr) RaiseLogged(Format("Подсхема \"%s\" не найдена", dir.table.c_str()));
  const tpSubSchemaField* key = FieldOf(table, dir.key);
  dir.length = key != nullptr ? key->get_SchemaField()->GetFieldLength() : 0;
  if (dir.length == 0) {
    RaiseLogged(Format("Не удалось получить длину поля. Подсхема \"%s\", поле \"%s\"", dir.table.c_str(),
                       dir.key.c_str()));
  }
  return dir;
}

void DefaultDepartCode(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_GetDepartCodeInProject*>(event.Data);
  tASubd* database = data->Database;
  if (database == nullptr) RaiseLogged("Не найдена основная СУБД");
  const Variant kept = database->get_Attr(kDepartCodeAttr);
  if (!kept.IsNull() && !kept.IsEmpty()) {
    data->Code = kept.ToString();
    return;
  }
  const Directory dir = DirectoryOf(database);
  const uint16_t project = GetProjectId();
  if (project == 0) {
    data->Code.assign(static_cast<size_t>(dir.length), '\0');
  } else {
    tSimTable* found = nullptr;
    if (GetRecByKey(database, dir.table, kNetAddrName, &project, found) <= 0) {
      RaiseLogged(Format("В таблице %s не найдена запись со значением поля %s = %d", dir.table.c_str(),
                         kNetAddrName, project));
    }
    Owned<tSimTable> record(found);
    tIARecord* r = record->Record();
    const int16_t n = r->FieldFromName(dir.key);
    data->Code.assign(r->FieldLen(n), '\0');
    r->GetField(n, data->Code.data());
    data->Code.resize(static_cast<size_t>(dir.length));
  }
  database->set_Attr(kDepartCodeAttr, Variant(data->Code));
}

}  // namespace

void GetDepartCodeInProject(tASubd* database, std::string& code) {
  tEvent_GetDepartCodeInProject data{database, std::string()};
  SendEventEx(GetAppEventList(), kEvGetDepartCode, &data, ProcToEventHandler(&DefaultDepartCode));
  code = data.Code;
}

void DepartCodeinProject(tASubd* database, void* buffer) {
  std::string code;
  GetDepartCodeInProject(database, code);
  std::memcpy(buffer, code.data(), code.size());
}

void GetCurrentDepartName(tASubd* database, std::string& name) {
  name.clear();
  std::string dirTable, dirKey;
  if (database == nullptr || !HasProjectId() || GetProjectId() == 0 ||
      !GetNetAddrDir(database->Schema(), dirTable, dirKey)) {
    return;
  }
  std::string code;
  GetDepartCodeInProject(database, code);
  tSimTable* found = nullptr;
  GetRecByKeyE(database, dirTable, dirKey, code.data(), found);
  Owned<tSimTable> record(found);
  name = os::OemToAnsi(mdbapi::GetSenseText(record.get(), dirKey));
}

namespace {

bool InCodeLine(const uint8_t* ancestor, const uint8_t* code, int length) {
  const CompCodeType relation = CompareCode(ancestor, code, length);
  return relation == ccAncestor || relation == ccDirectAncestor || relation == ccEqual;
}

void DefaultIsSubDepart(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_IsSubDepartCode*>(event.Data);
  if (GetProjectId() == 0) {
    data->Result = true;
    return;
  }
  std::string department;
  GetDepartCodeInProject(data->Database, department);
  data->Result = InCodeLine(reinterpret_cast<const uint8_t*>(department.data()), data->Code,
                            static_cast<int>(department.size()));
}

struct OwnerFilter {
  const uint8_t* code;
  int length;
  static bool Keep(void* data, tIARecord* record) {
    const auto* self = static_cast<OwnerFilter*>(data);
    std::vector<uint8_t> user(std::max<size_t>(record->FieldLen(1), static_cast<size_t>(self->length)), 0);
    record->GetField(1, user.data());
    if (CodeLevel(user.data(), self->length) == 0) return CodeLevel(self->code, self->length) == 0;
    return InCodeLine(user.data(), self->code, self->length);
  }
};

}  // namespace

namespace {

void DefaultSubDepartsReq(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_CreateSubDepartsReq*>(event.Data);
  std::string dirTable, dirKey;
  TSchemaDef* schema = data->Database != nullptr ? data->Database->Schema() : nullptr;
  if (schema == nullptr || !GetNetAddrDir(schema, dirTable, dirKey)) {
    RaiseLogged("Не найден справочник сетевой привязки.");
  }
  TSubSchema* table = schema->FindSubSchemaAddr(dirTable);
  const tpSubSchemaField* key = FieldOf(table, dirKey);
  const auto keyNumber = static_cast<int16_t>(std::find(table->Fields().begin(), table->Fields().end(), key) -
                                              table->Fields().begin() + 1);
  Owned<tRootReq> root(new tRootReq(0, false, opAnd, table));
  const auto length = static_cast<uint32_t>(key->get_SchemaField()->GetFieldLength());
  // A limit value of a code holds the code and a closing zero byte.
  std::vector<uint8_t> value(length + 1, 0);
  std::memcpy(value.data(), data->Code, length);
  root->Insert(new tLimitReq(0, slRootAll, keyNumber, NewVLimit(0, indCode, length, value.data()), nullptr, nullptr));
  root->SetUp();
  data->Request = root.release();
}

}  // namespace

tRootReq* CreateSubDepartsReq(tASubd* database, const uint8_t* code) {
  tEvent_CreateSubDepartsReq data{database, code, nullptr};
  SendEventEx(GetAppEventList(), kEvCreateSubDepartsReq, &data, ProcToEventHandler(&DefaultSubDepartsReq));
  return data.Request;
}

void SelectSubDeparts(tASubd* database, TAKsTable* selection, const uint8_t* code) {
  Owned<tRootReq> request(CreateSubDepartsReq(database, code));
  Owned<tMAB> selected(request->GetResult());
  RestrictTable(selection, selected->Result());
}

bool IsSubDepartCode(tASubd* database, const uint8_t* code) {
  tEvent_IsSubDepartCode data{database, code, false};
  SendEventEx(GetAppEventList(), kEvIsSubDepartCode, &data, ProcToEventHandler(&DefaultIsSubDepart));
  return data.Result;
}

void SelectOwnerUsers(tTabSelect* users, const uint8_t* code, int length) {
  OwnerFilter filter{code, length};
  Filter(users, {fpUsCodeU}, 0, &OwnerFilter::Keep, &filter);
}

namespace {

// Keeps the rows whose first filter column is not all zero bytes.
bool HasDepartment(void*, tIARecord* record) {
  const char* p = record->GetFieldAddr(1);
  return std::any_of(p, p + record->FieldLen(1), [](char c) { return c != 0; });
}

// Keeps the rows of the department (column 1) whose 32-bit key (column 2)
// lies in this installation's range.
struct OwnRows {
  std::string department;
  int32_t low, high;
  static bool Keep(void* data, tIARecord* record) {
    const auto* self = static_cast<OwnRows*>(data);
    const size_t length = std::min<size_t>(record->FieldLen(1), self->department.size());
    const int64_t key = record->GetAsIntegerByNumber(2);
    return std::memcmp(record->GetFieldAddr(1), self->department.data(), length) == 0 && key >= self->low &&
           key <= self->high;
  }
};

Owned<tTabSelect> OpenSelection(tASubd* database, const char* name) {
  auto* table = dynamic_cast<tTabSelect*>(database->GetSubNotVirtTable(name));
  if (table == nullptr) RaiseLogged(Format("Не могу открыть таблицу Подсхема \"%s\".", name));
  return Owned<tTabSelect>(table);
}

int16_t Column(tTabSelect* table, const std::string& name) {
  return table->Record()->FieldFromNameE(name);
}

void RequireOwnRows(tTabSelect* table, const std::string& dirKey, const char* keyField, OwnRows& own,
                    const char* listName) {
  table->KeyRecovery();
  Filter(table, {Column(table, dirKey), Column(table, keyField)}, 1, &OwnRows::Keep, &own);
  if (table->tItemNum() == 0) {
    RaiseLogged(Format("В списке %s отсутствуют записи с значением в поле \"%s\", соответствующим сетевой "
                       "привязке программы.",
                       listName, dirKey.c_str()));
  }
}

}  // namespace

bool CheckUsersKeysForProjectID(tASubd* database) {
  std::string dirTable, dirKey;
  if (database == nullptr || !GetNetAddrDir(database->Schema(), dirTable, dirKey)) return false;
  OwnRows own;
  GetDepartCodeInProject(database, own.department);
  Owned<tTabSelect> users = OpenSelection(database, kUsersTable);
  Owned<tTabSelect> stations = OpenSelection(database, kStationsTable);
  for (tTabSelect* t : {users.get(), stations.get()}) Filter(t, {Column(t, dirKey)}, 0, &HasDepartment, nullptr);
  const bool noneMarked = users->tItemNum() == 0 && stations->tItemNum() == 0;
  const uint16_t project = GetProjectId();
  bool bad = false;
  if (OldScheme()) {
    if (noneMarked && project == 0) {
      Owned<tTabSelect> rights = OpenSelection(database, kRightsTable);
      Filter(rights.get(), {Column(rights.get(), "ЛичныйКод")}, 0,
             [](void*, tIARecord* r) { return r->GetAsIntegerByNumber(1) == 0; }, nullptr);
      bad = rights->tItemNum() > 0;
    }
  } else {
    bad = project != 0 && noneMarked;
  }
  if (bad) {
    RaiseLogged("Подсхема \"Пользователи системы\" содержит некорректные записи. Необходимо выполнить пункт "
                "меню утилиты администратора \"Администратор|Работа с сетевым адресом|Перенумерация "
                "пользователей\".");
  }
  uint32_t low = 0, high = 0;
  TKeyWithID_Long::AssignRange(project, TKeyWithID_Long::kMainKeyShift, low, high);
  own.low = static_cast<int32_t>(low);
  own.high = static_cast<int32_t>(high);
  RequireOwnRows(users.get(), dirKey, "ЛичныйКод", own, "пользователей системы");
  RequireOwnRows(stations.get(), dirKey, "КодСтанции", own, "рабочих станций");
  return true;
}

std::array<uint8_t, kDupObjInfoSize> DupObjInfo() {
  std::array<uint8_t, kDupObjInfoSize> info{};
  SendEvent(GetAppEventList(), kEvDupObjInfo, info.data());
  return info;
}
