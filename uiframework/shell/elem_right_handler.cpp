// The parent items of a desk-menu item are found by walking the item's
// hierarchical code up; each is granted through the right object that pairs
// its action object with the subject "open a desk-menu item". The menu and
// rights tables are small catalogues, so they are read whole and compared
// in code: no value ever becomes request text.
#include "uiframework/shell/elem_right_handler.h"

#include <set>
#include <vector>

#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/field_copy.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/rights_guards.h"

namespace {

constexpr char kMenuCodeField[] = "КодМеню";
constexpr char kActionObjectField[] = "ОбъектДств";
constexpr char kSubjectField[] = "СубъекДств";
constexpr char kRightObjectField[] = "КодОбъПрав";
constexpr char kRoleField[] = "Код роли";
constexpr char kKindField[] = "КодВидПрав";
constexpr char kDeveloperField[] = "РазрабРоли";
// "ВидОбДств" of a desk-menu item.
constexpr int32_t kDeskMenuObject = 3;

int32_t IntOf(TDataSet* DataSet, const char* Field) {
  return DataSet->FieldByName(Field)->AsInteger();
}

bool SameCode(const tCodeValue& a, const tCodeValue& b) {
  return CompareCodeValues(a, b) == ccEqual;
}

// The first record of Table for which Match holds, positioned; nullptr
// when there is none.
template <class Match>
Owned<TDataSet> FindRow(TCustomConnection* Connection, const char* Table, Match&& match) {
  Owned<TDataSet> rows(OpenTable(Connection, Table));
  for (rows->First(); !rows->Eof(); rows->Next())
    if (match(rows.get())) return rows;
  return nullptr;
}

// The field exists in this database's description of the table.
void SetIfPresent(TDataSet* DataSet, const char* Field, int32_t Value) {
  if (TField* field = DataSet->FindField(Field)) field->SetAsInteger(Value);
}

// The values of Key in Table.
std::set<int32_t> KeysOf(TCustomConnection* Connection, const char* Table, const char* Key) {
  std::set<int32_t> keys;
  Owned<TDataSet> rows(OpenTable(Connection, Table));
  for (rows->First(); !rows->Eof(); rows->Next()) keys.insert(IntOf(rows.get(), Key));
  return keys;
}

// Appends a record, lets Fill set it and posts it; returns the value of
// Key that the data layer gave the record (0 without Key). Inside a
// transaction the posted dataset cannot be trusted to stand on its new
// record, so the key is the one that the table did not hold before: the
// transaction keeps every other writer out of the table meanwhile.
template <class Fill>
int32_t Insert(TCustomConnection* Connection, const char* Table, const char* Key, Fill&& fill) {
  std::set<int32_t> before;
  if (Key != nullptr) before = KeysOf(Connection, Table, Key);
  {
    Owned<TDataSet> rows(OpenTable(Connection, Table));
    rows->Append();
    fill(rows.get());
    SetIfPresent(rows.get(), kDeveloperField, GetRolesDeveloper());
    rows->Post();
  }
  if (Key == nullptr) return 0;
  for (int32_t key : KeysOf(Connection, Table, Key))
    if (before.count(key) == 0) return key;
  throw EError(Format("Не найдена добавленная запись таблицы %s.", Table));
}

// The action object of the item with Code, made when missing.
int32_t DeskMenuObject(TCustomConnection* Connection, const tCodeValue& Code,
                       const std::string& Name) {
  if (Owned<TDataSet> part = FindRow(Connection, "RTOBJDSK", [&](TDataSet* row) {
        return SameCode(GetAsCode(row, kMenuCodeField), Code);
      }))
    return IntOf(part.get(), kActionObjectField);
  const int32_t object = Insert(Connection, "RTOBJ", kActionObjectField, [&](TDataSet* row) {
    row->FieldByName("ВидОбДств")->SetAsInteger(kDeskMenuObject);
    if (TField* name = row->FindField("НазвОбъДей")) name->SetAsString(Name);
  });
  Insert(Connection, "RTOBJDSK", nullptr, [&](TDataSet* row) {
    row->FieldByName(kActionObjectField)->SetAsInteger(object);
    SetAsCode(row, kMenuCodeField, Code);
  });
  return object;
}

// The right object of (Object, Subject), made when missing.
int32_t RightObject(TCustomConnection* Connection, int32_t Object, int32_t Subject) {
  if (Owned<TDataSet> found = FindRow(Connection, "RTRTOBJ", [&](TDataSet* row) {
        return IntOf(row, kActionObjectField) == Object && IntOf(row, kSubjectField) == Subject;
      }))
    return IntOf(found.get(), kRightObjectField);
  return Insert(Connection, "RTRTOBJ", kRightObjectField, [&](TDataSet* row) {
    row->FieldByName(kActionObjectField)->SetAsInteger(Object);
    row->FieldByName(kSubjectField)->SetAsInteger(Subject);
  });
}

// Whether Role has any elementary right on one of the right objects that
// pair Object with Subject.
bool RoleHasRightOn(TCustomConnection* Connection, int32_t Role, int32_t Object, int32_t Subject) {
  std::vector<int32_t> rightObjects;
  Owned<TDataSet> pairs(OpenTable(Connection, "RTRTOBJ"));
  for (pairs->First(); !pairs->Eof(); pairs->Next())
    if (IntOf(pairs.get(), kActionObjectField) == Object &&
        IntOf(pairs.get(), kSubjectField) == Subject)
      rightObjects.push_back(IntOf(pairs.get(), kRightObjectField));
  Owned<TDataSet> rights(
      SelectByFieldValue(Connection, "RTELRIGT", kRoleField, tReqValue::Int(Role)));
  for (rights->First(); !rights->Eof(); rights->Next())
    for (int32_t rightObject : rightObjects)
      if (IntOf(rights.get(), kRightObjectField) == rightObject) return true;
  return false;
}

}  // namespace

int AddParentMenuItemRights(TCustomConnection* Connection, int32_t Role,
                            const tCodeValue& MenuCode) {
  std::vector<tCodeValue> parents;
  tCodeValue code = MenuCode, owner;
  while (TryGetOwnerCode(code, owner) && owner.Level() > 0) {
    parents.push_back(owner);
    code = owner;
  }
  if (parents.empty()) return 0;
  Owned<TDataSet> subject = FindRow(Connection, "RTSUBJ", [](TDataSet* row) {
    return row->FieldByName("ВнутрИдент")->AsString() == kOpenDeskMenuItemSubject;
  });
  if (subject == nullptr) return 0;
  const int32_t subjectCode = IntOf(subject.get(), kSubjectField);

  int added = 0;
  ComPtr<IDBTransaction> transaction =
      Transaction(Connection, {"RTELRIGT", "RTOBJ", "RTOBJDSK", "RTRTOBJ"});
  try {
    Owned<TDataSet> menu(OpenTable(Connection, "DESKMENU"));
    for (menu->First(); !menu->Eof(); menu->Next()) {
      const tCodeValue item = GetAsCode(menu.get(), kMenuCodeField);
      bool isParent = false;
      for (const tCodeValue& parent : parents) isParent = isParent || SameCode(parent, item);
      if (!isParent) continue;
      const int32_t object =
          DeskMenuObject(Connection, item, menu->FieldByName("ИмяЭлемент")->AsString());
      if (RoleHasRightOn(Connection, Role, object, subjectCode)) continue;
      const int32_t rightObject = RightObject(Connection, object, subjectCode);
      Insert(Connection, "RTELRIGT", nullptr, [&](TDataSet* row) {
        row->FieldByName(kRoleField)->SetAsInteger(Role);
        row->FieldByName(kRightObjectField)->SetAsInteger(rightObject);
        row->FieldByName(kKindField)->SetAsInteger(kPermittingRight);
      });
      ++added;
    }
    if (added > 0)
      transaction->Commit();
    else
      transaction->Rollback();
  } catch (...) {
    LogFailureOf("Откат транзакции", [&] { transaction->Rollback(); });
    throw;
  }
  return added;
}

TElemRightHandler::TElemRightHandler(TDataSet* DataSet) : dataSet_(DataSet) {
  InstallEventHandler(dataSet_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(dataSet_, kEvBeforePost,
                      TComEventHandler::Bind<&TElemRightHandler::hnd_BeforePost>(this));
  InstallEventHandler(dataSet_, kEvAfterPost,
                      TComEventHandler::Bind<&TElemRightHandler::hnd_AfterPost>(this));
}

TElemRightHandler::~TElemRightHandler() {
  RemoveEventHandler(dataSet_, kEvBeforeFree,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  RemoveEventHandler(dataSet_, kEvBeforePost,
                     TComEventHandler::Bind<&TElemRightHandler::hnd_BeforePost>(this));
  RemoveEventHandler(dataSet_, kEvAfterPost,
                     TComEventHandler::Bind<&TElemRightHandler::hnd_AfterPost>(this));
}

TCustomConnection* TElemRightHandler::Connection() const {
  return GetIDataSetWithConnection(dataSet_)->GetDBConnection();
}

void TElemRightHandler::hnd_BeforePost(TComEvent&) {
  TCustomConnection* connection = Connection();
  CheckElemRightPost(connection, dataSet_);
  pendingMenuCode_ = tCodeValue();
  if (IntOf(dataSet_, kKindField) != kPermittingRight) return;
  const int32_t rightObject = IntOf(dataSet_, kRightObjectField);
  if (dataSet_->State() == dsEdit) {
    Owned<TDataSet> stored(SelectByFieldValue(connection, "RTELRIGT", "КодЭлПрава",
                                              tReqValue::Int(IntOf(dataSet_, "КодЭлПрава"))));
    stored->First();
    if (!stored->Eof() && IntOf(stored.get(), kRightObjectField) == rightObject &&
        IntOf(stored.get(), kKindField) == kPermittingRight)
      return;
  }
  Owned<TDataSet> pair(
      SelectByFieldValue(connection, "RTRTOBJ", kRightObjectField, tReqValue::Int(rightObject)));
  pair->First();
  if (pair->Eof()) return;
  const int32_t object = IntOf(pair.get(), kActionObjectField);
  if (Owned<TDataSet> part = FindRow(connection, "RTOBJDSK", [&](TDataSet* row) {
        return IntOf(row, kActionObjectField) == object;
      }))
    pendingMenuCode_ = GetAsCode(part.get(), kMenuCodeField);
}

void TElemRightHandler::hnd_AfterPost(TComEvent&) {
  if (pendingMenuCode_.IsNull() || expanding_) return;
  const tCodeValue code = pendingMenuCode_;
  pendingMenuCode_ = tCodeValue();
  expanding_ = true;
  try {
    if (AddParentMenuItemRights(Connection(), IntOf(dataSet_, kRoleField), code) > 0) {
      // The role's list shows the rights just added, at the same place.
      ComPtr<IMeridDataSet> merid;
      if (Supports(dataSet_, IMeridDataSet::IID, merid)) merid->Requery();
    }
  } catch (...) {
    expanding_ = false;
    throw;
  }
  expanding_ = false;
}
