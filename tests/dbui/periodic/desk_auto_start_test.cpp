// The desk auto-start: the item of the user, or the one inherited from the
// owners above him, opens after the log-in.
#include "dbui/periodic/desk_auto_start.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "dbui/deskmenu/desk_menu.h"
#include "descriptions/db_const.h"
#include "tests/dbui/deskmenu/desk_menu_fixture.h"
#include "uiframework/datasets/mdb_field_data.h"
#include "uiframework/shell/authorization.h"

namespace {

using Code = std::vector<uint8_t>;

// The desk menu schema has to be described first: the code field that is added to USERS here is
// looked up among its fields.
void Describe(TSchemaDef* d) {
  deskmenutest::Describe(d, true);
  ksttest::demo::Use(d->FindSubSchemaAddr("USERS"), d->FindFieldAddr(kDmCode), kSfData);
}

class DeskAutoStart : public ::testing::Test {
 protected:
  DeskAutoStart() {
    InstallDSKAutoStart(true);
    // The handler is bound to this object, so the destructor must pass the same pair to remove it.
    InstallAppEventHandler(kEvParseDeskMenuChoice, ProcToEventHandler(this, &Opened));
    Owned<TMeridDB_Table> users(db_.Connection()->OpenDataSet("USERS", false));
    users->Open();
    // The number of the user code field is a global that depends on the schema in use. It is read
    // from the opened table and the old value is put back in the destructor.
    savedCodeField_ = fpUsCodeU;
    fpUsCodeU = static_cast<int16_t>(users->FieldByName("КодПольз.")->FieldNo());
  }
  ~DeskAutoStart() override {
    fpUsCodeU = savedCodeField_;
    UserPrivateCode = 0;
    RemoveAppEventHandler(kEvParseDeskMenuChoice, ProcToEventHandler(this, &Opened));
    InstallDSKAutoStart(false);
  }
  static void Opened(void* self, TComEvent& event) {
    static_cast<DeskAutoStart*>(self)->opened_.push_back(
        static_cast<tEvent_ParseDeskMenuChoice*>(event.Data)->Item->ItemName);
    // Handled here, so the choice is recorded and no item really opens.
    event.Handled = true;
  }
  void Items() {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet(kDeskMenuTable, true));
    for (int i = 1; i <= 3; ++i) {
      t->Append();
      SetCode(t.get(), kDmCode, {static_cast<uint8_t>(i)}, 8);
      t->FieldByName(kDmName)->SetAsString("Пункт " + std::to_string(i));
      t->FieldByName(kDmKind)->SetAsInteger(0);
      t->Post();
    }
  }
  static void SetCode(TDataSet* t, const char* field, const Code& code, size_t length) {
    // Pads the code with zero bytes to the field's length: {1, 1} with length 8 becomes 01 01 and
    // six zeros. The code must not be longer than the length, as the loop does not cut it.
    std::string bytes(length, '\0');
    for (size_t i = 0; i < code.size(); ++i) bytes[i] = static_cast<char>(code[i]);
    Variant value;
    GetCodeAsVariant(bytes.data(), static_cast<int>(length), value);
    t->FieldByName(field)->SetValue(value);
  }
  // Users by private code: their place in the code tree and their item.
  struct User {
    int id;
    Code place;
    Code menu;  // empty: none
  };
  void Users(const std::vector<User>& users) {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet("USERS", true));
    for (const User& u : users) {
      t->Append();
      t->FieldByName("ЛичныйКод")->SetAsInteger(u.id);
      SetCode(t.get(), "КодПольз.", u.place, t->FieldByName("КодПольз.")->DataSize());
      // Without an item the field is left unset, which is how a user falls back on his owners.
      if (!u.menu.empty()) SetCode(t.get(), kDmCode, u.menu, 8);
      t->Post();
    }
  }
  void LogIn(int id) {
    // Set before the event, because the event carries the connection and not the user.
    UserPrivateCode = id;
    TEvent_AuthConnection data{db_.Connection()};
    SendEvent(GetAppEventList(), kEvUserLoggedIn, &data);
  }

  EngineConnection db_{&Describe};
  std::vector<std::string> opened_;
  int16_t savedCodeField_ = 0;
};

TEST_F(DeskAutoStart, TheUsersItemOrTheOwnersOpens) {
  Items();
  // A tree of owners: 10 over 11 over 12 (each a level deeper), and users
  // alone at the top.
  Users({{10, {1}, {2}},
         {11, {1, 1}, {}},
         {12, {1, 1, 1}, {}},
         {20, {2}, {3}},
         {21, {2, 1}, {1}},
         {22, {2, 1, 1}, {}},
         {30, {3}, {}},
         {40, {4}, {9}}});
  // For user 22, placed at {2, 1, 1}, the owners are 21 with item 1 and 20 with item 3, and the
  // top one wins. For user 12 the walk stops at 11, so item 2 of user 10 is not reached. User 40
  // names code 9, while the items are 1 to 3.
  struct TCase {
    int user;
    std::vector<std::string> opened;
    const char* why;
  } cases[] = {
      {21, {"Пункт 1"}, "his own item"},
      {12, {}, "the nearest owner has none: the walk gives up"},
      {22, {"Пункт 3"}, "every owner has one: the top-most owner's"},
      {30, {}, "alone at the top without an item"},
      {40, {}, "his own code names no item"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    // The record gathers over log-ins, so it is emptied before the next case.
    opened_.clear();
    LogIn(c.user);
    EXPECT_EQ(opened_, c.opened);
  }
}

TEST_F(DeskAutoStart, AnUnknownUserRaisesAndOtherConnectionsAreLeftAlone) {
  Users({{10, {1}, {}}});
  EXPECT_THROW(LogIn(99), EError);
  // The user code is still 99 from the call above, so the event would raise again if the handler
  // acted on this connection.
  TCustomConnection other;
  TEvent_AuthConnection data{&other};
  EXPECT_NO_THROW(SendEvent(GetAppEventList(), kEvUserLoggedIn, &data));
}

}  // namespace
