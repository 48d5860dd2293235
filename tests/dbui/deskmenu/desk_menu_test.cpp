#include "dbui/deskmenu/desk_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/text/strings.h"
#include "dblayer/records/int_record.h"
#include "dblayer/tables/tab_select.h"
#include "platform/os/codepage.h"
#include "tests/dbui/deskmenu/desk_menu_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using deskmenutest::DeskMenuDb;
using deskmenutest::Item;

// The trimmed item names of a selection in its order.
std::vector<std::string> Names(tTabSelect* selection) {
  std::vector<std::string> names;
  tIARecord* record = selection->Record();
  const int16_t field = record->FieldFromNameE(kDmName);
  for (int32_t k = 1; k <= selection->tItemNum(); ++k) {
    selection->ItemGet(k);
    names.push_back(TrimSp(os::OemToAnsi(record->GetAsStringByNumber(field))));
  }
  return names;
}

std::vector<std::string> DeskMenuNames(TMeridDB_Connection* connection) {
  tTabSelect* selection = nullptr;
  if (!GetDeskMenu(connection, selection)) return {"(none)"};
  Owned<tTabSelect> owned(selection);
  return Names(selection);
}

TEST(DeskMenuText, FileTextsAndElementNames) {
  struct Case {
    std::string stored, path, param;
  };
  for (const Case& c :
       {Case{"REP\\A.RWF", "/db/REP/A.RWF", ""},
        Case{"REP\\A.RWF - T.RTF", "/db/REP/A.RWF", "T.RTF"}, Case{"A - B - C", "/db/A", "B - C"},
        Case{"/srv/x/B.WDS", "/srv/x/B.WDS", ""}, Case{"", "", ""}}) {
    std::string path = c.stored, param = "old";
    SplitDeskMenuPathNameParam(path, param);
    EXPECT_EQ(DeskMenuPathName("/db", path), c.path) << c.stored;
    EXPECT_EQ(param, c.param) << c.stored;
  }
  EXPECT_EQ(DeskMenuElementName(std::string("\x01\x02\x05\0\0", 5)), "i1_2_5");
  EXPECT_EQ(DeskMenuElementName(std::string("\xC8\0\x07", 3)), "i200");
  EXPECT_EQ(DeskMenuKindWord(dmkDesktop), "обстановки");
  EXPECT_EQ(DeskMenuKindWord(dmkReport), "");
}

TEST(DeskMenuModel, TheProjectsSubtreeOrTheWholeTable) {
  DeskMenuDb db;
  db.Add({{{1}, "HOTEL", 0, "", 9},
          {{1, 1}, "Гости", 1, "G.WDS"},
          {{2}, "OTHER", 0, "", 9},
          {{2, 1}, "Чужое", 1, "O.WDS"}});
  EXPECT_EQ(DeskMenuNames(db.Connection()),
            (std::vector<std::string>{"HOTEL", "Гости", "OTHER", "Чужое"}));
  // The data layer's whole-branch condition keeps the codes below the root.
  deskmenutest::ProjectName = "HOTEL";
  EXPECT_EQ(DeskMenuNames(db.Connection()), (std::vector<std::string>{"Гости"}));
  std::string root;
  ASSERT_TRUE(GetDeskMenuRootCode(db.Connection(), root));
  EXPECT_EQ(root, deskmenutest::CodeBytes({1}));

  // Handlers may narrow the selection further.
  static int seen = 0;
  auto narrow = [](void*, TComEvent& event) {
    ++seen;
    auto* data = static_cast<TEvent_DeskMenuSelection*>(event.Data);
    const int32_t first = 1;
    data->Selection->KeySelect(opAnd, ftNotEqual, "", &first);
  };
  InstallAppEventHandler(kEvDeskMenuSelection, ProcToEventHandler(+narrow));
  deskmenutest::ProjectName.clear();
  EXPECT_EQ(DeskMenuNames(db.Connection()), (std::vector<std::string>{"Гости", "OTHER", "Чужое"}));
  RemoveAppEventHandler(kEvDeskMenuSelection, ProcToEventHandler(+narrow));
  EXPECT_EQ(seen, 1);
}

TEST(DeskMenuModel, AnUnregisteredProjectIsReportedOnceARun) {
  DeskMenuDb db;
  db.Add({{{1}, "HOTEL", 0, "", 9}});
  deskmenutest::ProjectName = "NOPE";
  try {
    DeskMenuNames(db.Connection());
    ADD_FAILURE() << "no error";
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(),
                 "Проект с именем \"NOPE\" не зарегистрирован в кодификаторе меню обстановок!");
    EXPECT_TRUE(e.GetExceptionFlag(0)) << "marked for the log";
  }
  EXPECT_EQ(DeskMenuNames(db.Connection()), std::vector<std::string>{"(none)"});
}

std::vector<tDeskMenuItemRec> gSent;
std::vector<TTableBrowser*> gBrowsers;
void CollectChoice(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_ParseDeskMenuChoice*>(event.Data);
  gSent.push_back(*data->Item);
  gBrowsers.push_back(data->Browser);
}

class DeskMenuChoice : public ::testing::Test {
 protected:
  DeskMenuChoice() {
    gSent.clear();
    gBrowsers.clear();
    InstallAppEventHandler(kEvParseDeskMenuChoice, ProcToEventHandler(&CollectChoice));
  }
  ~DeskMenuChoice() override {
    RemoveAppEventHandler(kEvParseDeskMenuChoice, ProcToEventHandler(&CollectChoice));
  }
};

TEST_F(DeskMenuChoice, APositionBecomesTheItemOfItsRecord) {
  DeskMenuDb db;
  Item report{{1, 2}, "Отчёт", dmkReport, "REP\\A.RWF - T.RTF"};
  report.bySelection = true;
  const std::vector<int32_t> at = db.Add({{{1}, "Раздел", 0, ""}, report});
  EvalDeskMenuChoice(db.Connection(), at[1], nullptr);
  ASSERT_EQ(gSent.size(), 1u);
  const tDeskMenuItemRec& item = gSent[0];
  EXPECT_EQ(item.Kind, dmkReport);
  EXPECT_EQ(item.ItemName, "Отчёт");
  EXPECT_EQ(item.FileName, db.Folder() + "/REP/A.RWF - T.RTF");
  EXPECT_EQ(item.Code.ToBytes(), deskmenutest::CodeBytes({1, 2}));
  EXPECT_TRUE(item.BySelection);
  EXPECT_FALSE(item.SaveFile);

  for (int32_t stale : {0, -3, at[1] + 100}) EvalDeskMenuChoice(db.Connection(), stale, nullptr);
  EXPECT_EQ(gSent.size(), 1u) << "a position that is no record does nothing";
}

TEST_F(DeskMenuChoice, AForbiddenItemChosenByPositionDoesNothing) {
  DeskMenuDb db(true, true);
  const std::vector<int32_t> at =
      db.Add({{{1}, "Можно", dmkDesktop, "A.WDS"}, {{2}, "Нельзя", dmkDesktop, "B.WDS"}});
  deskmenutest::TCodeAuthorization::Denied = {deskmenutest::CodeBytes({2})};
  LogCapture log;
  EvalDeskMenuChoice(db.Connection(), at[1], nullptr);
  EXPECT_TRUE(gSent.empty());
  EXPECT_EQ(log.Count("Нельзя"), 1);
  EvalDeskMenuChoice(db.Connection(), at[0], nullptr);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].ItemName, "Можно");
}

}  // namespace
