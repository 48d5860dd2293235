#include "dbui/deskmenu/old_auth_desk_menu.h"

#include <cstring>
#include <vector>

#include "dblayer/records/int_record.h"
#include "dblayer/records/usr_util.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/deskmenu/desk_menu.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_def.h"
#include "platform/rtl/format.h"

namespace {

std::string FieldBytes(tIARecord* record, int16_t field) {
  return std::string(record->GetFieldAddr(field), record->FieldLen(field));
}

// The number of levels of a code: its bytes up to the first zero.
size_t Levels(const std::string& code) {
  const size_t end = code.find('\0');
  return end == std::string::npos ? code.size() : end;
}

void ReadRights(tIARecord* record, RightRecType& rights) {
  const std::pair<int16_t, uint8_t RightRecType::*> flags[] = {
      {fpMnRtSelRt, &RightRecType::Sel},           {fpMnRtLinkRt, &RightRecType::Link},
      {fpMnRtAddRt, &RightRecType::Add},           {fpMnRtEditRt, &RightRecType::Edit},
      {fpMnRtEditSelfRt, &RightRecType::EditSelf}, {fpMnRtViewRt, &RightRecType::View},
      {fpMnRtDelRt, &RightRecType::Del},           {fpMnRtDelSelfRt, &RightRecType::DelSelf},
      {fpMnRtRepRt, &RightRecType::Rep},           {fpMnRtResRt, &RightRecType::Res},
      {fpMnRtVisRt, &RightRecType::Vis},           {fpMnRtMergRt, &RightRecType::Merg}};
  for (const auto& [field, flag] : flags) {
    // One byte each, whether the schema calls it a byte or a Boolean.
    if (field > 0) rights.*flag = static_cast<uint8_t>(*record->GetFieldAddr(field));
  }
}

}  // namespace

Owned<tTabSelect> SelectionWithFieldBytes(tTabSelect* Table, int16_t Field, const std::string& Key) {
  Owned<tTabSelect> copy(Table->CopyTableFull(-1));
  copy->KeySelect(opAnd, ftEqual, Table->Record()->FieldName(Field), Key.data());
  return copy;
}

int16_t UsersMainKeyField(tIARecord* Users) {
  for (int16_t n = 1; n <= Users->FieldNum(); ++n) {
    if ((Users->FieldSpecific(n) & 0x8000) != 0) return n;
  }
  return 0;
}

bool CheckDskRight(TMeridDB_Connection* Connection, const std::string& ItemCode,
                   RightRecType& Rights) {
  if (Connection == nullptr) return false;
  if (sfMenuRight.empty() || UserAccessLevel <= 1) {
    for (uint8_t RightRecType::*flag :
         {&RightRecType::Sel, &RightRecType::Link, &RightRecType::Add, &RightRecType::Edit,
          &RightRecType::View, &RightRecType::Del, &RightRecType::Rep, &RightRecType::Res,
          &RightRecType::Vis, &RightRecType::Merg})
      Rights.*flag = 1;
    return true;
  }
  Rights = RightRecType{};
  TSubd* db = Connection->DBMS();
  Owned<tTabSelect> users = OpenTableSelection(Connection, kUsersTable);
  if (users == nullptr || fpUsIdentU <= 0 || fpUsCodeU <= 0) return false;
  tIARecord* userRecord = users->Record();
  userRecord->SetAsIntegerByNumber(fpUsIdentU, UserPrivateCode);
  Owned<tTabSelect> me = SelectionWithFieldBytes(users.get(), fpUsIdentU, FieldBytes(userRecord, fpUsIdentU));
  if (me->tItemNum() == 0) return false;
  me->ItemGet(1);
  std::string code = FieldBytes(me->Record(), fpUsCodeU);

  if (NeedUsersTechnology(db)) {
    std::string dirTable, dirKey;
    if (!GetNetAddrDir(db->Schema(), dirTable, dirKey)) return false;
    const int16_t dirField = userRecord->FieldFromNameE(dirKey);
    std::string department(userRecord->FieldLen(dirField), '\0');
    DepartCodeinProject(db, department.data());
    users = SelectionWithFieldBytes(users.get(), dirField, department);
    if (users->tItemNum() == 0) return false;
    userRecord = users->Record();
  }

  Owned<tTabSelect> rights = OpenTableSelection(Connection, kOldRightsTable);
  if (rights == nullptr) return false;
  const int16_t itemField = rights->Record()->FieldFromNameE(kDmCode);
  std::string itemKey = ItemCode;
  itemKey.resize(rights->Record()->FieldLen(itemField), '\0');
  rights = SelectionWithFieldBytes(rights.get(), itemField, itemKey);
  if (rights->tItemNum() == 0) return false;

  const int16_t mainKey = UsersMainKeyField(userRecord);
  if (mainKey == 0) throw ELog(EError(Format("%s %s", _SNoMainKeyInSubSchema, kUsersTable)), 1);
  const int16_t rightsKey = rights->Record()->FieldFromNameE(userRecord->FieldName(mainKey));

  Owned<tTabSelect> found;
  for (size_t levels = Levels(code); levels > 0; --levels) {
    Owned<tTabSelect> user = SelectionWithFieldBytes(users.get(), fpUsCodeU, code);
    if (user->tItemNum() == 0) break;
    user->ItemGet(1);
    found = SelectionWithFieldBytes(rights.get(), rightsKey, FieldBytes(user->Record(), mainKey));
    if (found->tItemNum() > 0) break;
    code[levels - 1] = '\0';  // the owner's code
  }
  if (found == nullptr || found->tItemNum() == 0) return false;
  found->ItemGet(1);
  ReadRights(found->Record(), Rights);
  return true;
}
