// A desk-menu database for the desk-menu tests: DESKMENU and CHAP_REF as
// the demo database has them (optionally without the menu number), the
// session log DETAILS, and the older rights scheme's USERS (a code tree of
// users) and RIGHTS (item rights by user). Items are added by code bytes;
// the project limit is off (an empty project name) unless a test names a
// project with ProjectName.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/deskmenu/desk_menu.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "uiframework/datasets/mdb_field_data.h"
#include "uiframework/shell/authorization.h"

namespace deskmenutest {

struct Item {
  Item(std::vector<uint8_t> code, std::string name, int kind = 0, std::string file = "",
       int menu = 1)
      : code(std::move(code)),
        name(std::move(name)),
        kind(kind),
        file(std::move(file)),
        menu(menu) {}
  std::vector<uint8_t> code;
  std::string name;
  int kind = 0;
  std::string file;  // as stored
  int menu = 1;
  std::string table;
  std::string hint;
  bool notOffered = false;
  bool bySelection = false;
};

inline void Describe(TSchemaDef* d, bool withMenuIndex) {
  ksttest::AddDeskMenuTables(d, withMenuIndex);
  using ksttest::demo::EnsureField;
  using ksttest::demo::Use;
  TSubSchema* details = ksttest::demo::AddTable(d, "DETAILS", "Работа в сеансах", kSubKindEngine);
  Use(details, EnsureField(d, "КодСеанса", "Код сеанса", indInteger, 10, kVisRight), kSfKey);
  Use(details, d->FindFieldAddr("КодМеню"), kSfData);
  auto* userCode =
      EnsureField<TpSchemaSpecField>(d, "КодПольз.", "Код в иерархии", indCode, 3, kVisLeft);
  userCode->PutCharacteristic(3);
  tpSchemaField* personal = EnsureField(d, "ЛичныйКод", "Личный код", indInteger, 10, kVisRight);
  TSubSchema* users = ksttest::demo::AddTable(d, "USERS", "Пользователи", kSubKindEngine);
  Use(users, personal, kSfPrimaryKey);
  Use(users, userCode, kSfKey);
  TSubSchema* rights = ksttest::demo::AddTable(d, "RIGHTS", "Права на меню", kSubKindEngine);
  Use(rights, d->FindFieldAddr("КодМеню"), kSfKey);
  Use(rights, personal, kSfKey);
  Use(rights, EnsureField(d, "Просмотр", "Просмотр", indBoolean, 1, kVisCenter), kSfData);
  Use(rights, EnsureField(d, "Ввод", "Ввод", indBoolean, 1, kVisCenter), kSfData);
}

inline std::string ProjectName;
inline void AnswerProject(void*, TComEvent& event) {
  static_cast<TEvent_GetProjectNameForDeskMenuLimit*>(event.Data)->ProjectName = ProjectName;
  event.Handled = true;
}

// The 8 code bytes of a code.
inline std::string CodeBytes(const std::vector<uint8_t>& code) {
  std::string bytes(8, '\0');
  for (size_t i = 0; i < code.size(); ++i) bytes[i] = static_cast<char>(code[i]);
  return bytes;
}

// An authorization that forbids the desk items whose codes are in Denied
// and allows every other.
class TCodeAuthorization : public TAuthorization {
  KALO_CLASS(TCodeAuthorization, TAuthorization)
 public:
  using TAuthorization::TAuthorization;
  static inline std::set<std::string> Denied;
  bool GetDeskMenuItemRight(const std::string& Code, TDeskMenuItemRight*& Right) override {
    Right = nullptr;
    return Denied.count(Code) == 0;
  }
};
inline void CreateCodeAuthorization(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CreateAuthorization*>(event.Data);
  data->Result = new TCodeAuthorization(data->Connection);
  event.Handled = true;
}

class DeskMenuDb {
 public:
  // With `authorized` the connection gets a TCodeAuthorization (nothing
  // denied at first).
  explicit DeskMenuDb(bool withMenuIndex = true, bool authorized = false)
      : authorized_(InstallAuthorization(authorized)),
        db_(std::make_unique<EngineConnection>(
            [withMenuIndex](TSchemaDef* d) { Describe(d, withMenuIndex); })) {
    Start();
  }
  // Station `station` of the database in `root` (made there when missing).
  DeskMenuDb(const std::string& root, const std::string& station)
      : authorized_(false),
        db_(std::make_unique<EngineConnection>(
            root, [](TSchemaDef* d) { Describe(d, true); }, station)) {
    Start();
  }
  ~DeskMenuDb() {
    RemoveAppEventHandler(kEvGetProjectNameForDeskMenuLimit, ProcToEventHandler(&AnswerProject));
    if (authorized_)
      RemoveAppEventHandler(kEvCreateAuthorization, ProcToEventHandler(&CreateCodeAuthorization));
    TCodeAuthorization::Denied.clear();
  }

  TMeridDB_Connection* Connection() const { return db_->Connection(); }
  // The database folder.
  std::string Folder() const { return db_->Folder(); }

  // Adds the items; their physical positions in order.
  std::vector<int32_t> Add(const std::vector<Item>& items) {
    Owned<TMeridDB_Table> t(Connection()->OpenDataSet(kDeskMenuTable, true));
    std::vector<int32_t> positions;
    for (const Item& item : items) {
      t->Append();
      Variant code;
      GetCodeAsVariant(CodeBytes(item.code).data(), 8, code);
      t->FieldByName(kDmCode)->SetValue(code);
      t->FieldByName(kDmName)->SetAsString(item.name);
      t->FieldByName(kDmKind)->SetAsInteger(item.kind);
      t->FieldByName(kDmFile)->SetAsString(item.file);
      t->FieldByName(kDmTable)->SetAsString(item.table);
      t->FieldByName(kDmHint)->SetAsString(item.hint);
      if (TField* f = t->FindField(kDmMenuIndex)) f->SetAsInteger(item.menu);
      t->FieldByName(kDmNotOffered)->SetAsBoolean(item.notOffered);
      t->FieldByName(kDmBySelection)->SetAsBoolean(item.bySelection);
      t->Post();
      positions.push_back(std::stoi(t->GetRecId()));
    }
    return positions;
  }

 private:
  void Start() {
    ProjectName.clear();
    InstallAppEventHandler(kEvGetProjectNameForDeskMenuLimit, ProcToEventHandler(&AnswerProject));
  }
  static bool InstallAuthorization(bool on) {
    if (on)
      InstallAppEventHandler(kEvCreateAuthorization, ProcToEventHandler(&CreateCodeAuthorization));
    return on;
  }
  bool authorized_;
  std::unique_ptr<EngineConnection> db_;
};

}  // namespace deskmenutest
