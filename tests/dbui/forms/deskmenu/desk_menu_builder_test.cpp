/*
 * Builds desk menus from a table of coded items and compares the resulting element trees as text.
 * A test fills the table through DeskMenuDb, gets a still empty submenu from BuildDeskMenu and
 * opens it with Click, which creates the elements; Tree then prints them. Further tests cover
 * rebuilding after another process changes the table, hiding by rights, the submenu in a browser's
 * popup and a menu opened from a tool bar. Event handlers installed for the whole application
 * write into globals, so the tests reset those globals and remove the handlers themselves.
 */
#include "dbui/forms/deskmenu/desk_menu_builder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <functional>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/tb_items.h"
#include "tests/dbui/deskmenu/desk_menu_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/toolbars/stbx.h"

namespace {

using deskmenutest::CodeBytes;
using deskmenutest::DeskMenuDb;
using deskmenutest::Item;

class DeskMenuBuilding : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
};

// The element tree as text: "name(caption)[children]" with hidden elements
// marked "-"; placeholders as "empty".
std::string Tree(TMenuItem* item) {
  // An element's name is "i" followed by the bytes of its code joined with "_", so code 1, 2, 5
  // reads as i1_2_5. The walk looks at what is already there and opens nothing.
  std::string out;
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    if (!out.empty()) out += " ";
    if (!child->Visible()) out += "-";
    if (As<TSTBXEmptyItem>(child) != nullptr) {
      // An enabled placeholder would print in capitals, so an expected "empty" also checks that it
      // cannot be chosen.
      out += child->Enabled() ? "EMPTY" : "empty";
      continue;
    }
    out += child->Name();
    if (As<TTBXSeparatorItem>(child) != nullptr) out += "|";
    if (child->Count() > 0) out += "[" + Tree(child) + "]";
  }
  return out;
}

Owned<TTBXSubmenuItem> Opened(TMeridDB_Connection* connection, uint8_t menu = 1) {
  Owned<TTBXSubmenuItem> submenu(BuildDeskMenu(connection, "Меню", menu));
  // The click is what fills the menu. A null result is handed back unopened, for the caller to
  // check.
  if (submenu != nullptr) submenu->Click();
  return submenu;
}

TEST_F(DeskMenuBuilding, CodesMakeTheTreeAndEmptyBranchesAreHidden) {
  DeskMenuDb db;
  Item notOffered({8}, "Не предлагать", dmkReport, "N.RWF");
  notOffered.notOffered = true;
  Item ofTable({9}, "Формы гостей", dmkReport, "G.RWF");
  ofTable.table = "GUESTS";
  Item hinted({3}, "~Отчёт", dmkReport, "B.RWF");
  hinted.hint = "Подсказка";
  db.Add({{{1}, "Раздел"},
          {{1, 2}, "Подраздел"},
          {{1, 2, 5}, "Обстановка", dmkDesktop, "A.WDS"},
          {{1, 3}, "$", dmkLabel},
          {{1, 9, 3}, "Сирота", dmkDesktop, "C.WDS"},
          hinted,
          {{4, 7}, "Без родителя", dmkDesktop, "D.WDS"},
          {{5}, "$", dmkLabel},
          {{6}, "Надпись", dmkLabel},
          {{7}, "Пустой раздел"},
          {{7, 1}, "Пустой подраздел"},
          {{10}, "Другое меню", dmkDesktop, "E.WDS", 2},
          notOffered,
          ofTable});
  Owned<TTBXSubmenuItem> menu = Opened(db.Connection());
  ASSERT_NE(menu, nullptr);
  // An item without its direct parent goes to the nearest ancestor that exists: 1, 9, 3 lands in
  // i1 because there is no 1, 9, and 4, 7 lands at the top because there is no 4. Sections without
  // a usable item are hidden, as i7 is along with i7_1. The labels 5 and 6 at the top level are
  // hidden too, while the separator i1_3 within a section shows.
  EXPECT_EQ(Tree(menu.get()), "i1[i1_2[i1_2_5] i1_3| i1_9_3] i3 i4_7 -i5| -i6 -i7[-i7_1]");
  TMenuItem* report = menu->Items(1);
  // The tilde that marks the shortcut letter in the table becomes an ampersand in the caption.
  EXPECT_EQ(report->Caption(), "&Отчёт");
  EXPECT_EQ(report->Hint(), "Подсказка");
  EXPECT_NE(As<TTBXItem>(report), nullptr);
  EXPECT_NE(As<TTBXSubmenuItem>(menu->Items(0)), nullptr);
  EXPECT_NE(As<TSTBXLabelItem>(menu->Items(4)), nullptr);
  EXPECT_GT(menu->Items(1)->get_Attr(kDeskMenuPositionAttr).ToInteger(), 0);

  // Menu 2 and the browser's menu of GUESTS hold their own items.
  EXPECT_EQ(Tree(Opened(db.Connection(), 2).get()), "i10");
}

TEST_F(DeskMenuBuilding, WithoutTheMenuNumberTheKindChoosesTheMenu) {
  DeskMenuDb db(false);
  db.Add({{{1}, "Обстановка", dmkDesktop, "A.WDS"},
          {{2}, "Отчёт", dmkReport, "B.RWF"},
          {{3}, "Ещё обстановка", dmkDesktop, "C.WDS"}});
  // With no menu number in the table, the number passed in is matched against the kind of item, so
  // the desktops 1 and 3 are found here and report 2 below.
  EXPECT_EQ(Tree(Opened(db.Connection(), dmkDesktop).get()), "i1 i3");
  EXPECT_EQ(Tree(Opened(db.Connection(), dmkReport).get()), "i2");
}

int gBuilds = 0;
void CountBuild(void*, TComEvent&) { ++gBuilds; }

TEST_F(DeskMenuBuilding, ASubmenuIsBuiltAgainOnlyAfterTheTableChanged) {
  TempDir root;
  // The second station is started before this process opens the table, and it waits for Release.
  // Its record therefore cannot arrive before the first two clicks have been counted.
  ChildProcess other([&](ChildProcess& self) {
    self.AwaitRelease();
    DeskMenuDb second(root.path(), "ST2");
    second.Add({{{2}, "Новое", dmkDesktop, "N.WDS"}});
  });
  DeskMenuDb db(root.path(), "ST1");
  db.Add({{{1}, "Обстановка", dmkDesktop, "A.WDS"}});
  gBuilds = 0;
  InstallAppEventHandler(kEvDeskMenuSelection, ProcToEventHandler(&CountBuild));
  Owned<TTBXSubmenuItem> menu(BuildDeskMenu(db.Connection(), "Меню", 1));
  // Creating the menu may raise the event as well, so the later counts are taken relative to this
  // value.
  const int made = gBuilds;
  EXPECT_EQ(Tree(menu.get()), "") << "built when first opened";
  menu->Click();
  menu->Click();
  EXPECT_EQ(gBuilds, made + 1);
  EXPECT_EQ(Tree(menu.get()), "i1");

  other.Release();
  // Waiting for the child to end guarantees that its record is written before the next click looks
  // for a change.
  ASSERT_EQ(other.Join(), 0);
  menu->Click();
  EXPECT_EQ(gBuilds, made + 2);
  EXPECT_EQ(Tree(menu.get()), "i1 i2");
  EXPECT_EQ(menu->Caption(), "Меню");
  RemoveAppEventHandler(kEvDeskMenuSelection, ProcToEventHandler(&CountBuild));
}

TEST_F(DeskMenuBuilding, ForbiddenItemsAreHiddenOnOpening) {
  DeskMenuDb db(true, true);
  db.Add({{{1}, "Раздел"},
          {{1, 1}, "Первая", dmkDesktop, "A.WDS"},
          {{1, 2}, "Вторая", dmkDesktop, "B.WDS"},
          {{2}, "Отчёт", dmkReport, "R.RWF"},
          {{3}, "Пустой раздел"}});
  deskmenutest::TCodeAuthorization::Denied = {CodeBytes({2}), CodeBytes({1, 1}), CodeBytes({1, 2})};
  Owned<TTBXSubmenuItem> menu = Opened(db.Connection());
  // Opening the top level checks the rights of its own items alone: i2 is hidden, while the
  // forbidden i1_1 and i1_2 still show until their section is opened.
  EXPECT_EQ(Tree(menu.get()), "i1[i1_1 i1_2] -i2 -i3") << "an empty section stays hidden";
  auto* section = static_cast<TTBXSubmenuItem*>(menu->Items(0));
  section->Click();
  EXPECT_EQ(Tree(section), "-i1_1 -i1_2 empty");
  EXPECT_EQ(section->Items(2)->Caption(), TTBXSubmenuItem::AutoEmptyItemCaption());
  section->Click();
  EXPECT_EQ(Tree(section), "-i1_1 -i1_2 empty") << "one placeholder";

  deskmenutest::TCodeAuthorization::Denied.clear();
  // The rights were already asked for during the earlier clicks, so they are cleared before the
  // next opening has to see the new list.
  db.Connection()->GetAuthorization()->ClearRights();
  section->Click();
  // The placeholder goes away as soon as the section has a visible item again.
  EXPECT_EQ(Tree(section), "i1_1 i1_2");

  section->SetAutoEmptyItem(false);
  deskmenutest::TCodeAuthorization::Denied = {CodeBytes({1, 1}), CodeBytes({1, 2})};
  db.Connection()->GetAuthorization()->ClearRights();
  section->Click();
  EXPECT_EQ(Tree(section), "-i1_1 -i1_2");
}

tEvent_ParseDeskMenuChoice gChoice;
void NoteChoice(void*, TComEvent& event) {
  // The data is copied, because the test reads it after the event is over.
  gChoice = *static_cast<tEvent_ParseDeskMenuChoice*>(event.Data);
}

TEST_F(DeskMenuBuilding, ABrowserOffersItsTablesItemsAndShowsTheProjectsDeskMenu) {
  DeskMenuDb db;
  Item forms({1, 1}, "Формы меню", dmkReport, "F.RWF", 0);
  forms.table = kDeskMenuTable;
  Item foreign({2, 1}, "Чужие формы", dmkReport, "O.RWF", 0);
  foreign.table = kDeskMenuTable;
  db.Add({{{1}, "HOTEL", 0, "", 9},
          forms,
          {{1, 2}, "Главное меню", dmkDesktop, "M.WDS"},
          {{2}, "OTHER", 0, "", 9},
          foreign});
  deskmenutest::ProjectName = "HOTEL";
  // The desk menu support is needed while the browser is set up and opened. It is switched off
  // right after that, and the submenu already made keeps working.
  InstallDeskmenu(true);
  auto form = MakeOwned<TForm>(nullptr);
  form->SetBounds(0, 0, 500, 300);
  auto* browser = new TTableBrowser(form.get());
  browser->SetParent(form.get());
  browser->SetAlign(alClient);
  browser->SetConnection(db.Connection());
  browser->SetTableName(kDeskMenuTable);
  form->Show();
  browser->GetDataSet()->Open();
  InstallDeskmenu(false);
  // Of the five records the two below the code of HOTEL remain, 1, 1 and 1, 2.
  EXPECT_EQ(browser->GetDataSet()->RecordCount(), 2) << "the project's records";

  TMenuItem* popup = browser->Menu()->Items();
  auto* submenu = As<TTBXSubmenuItem>(popup->Items(popup->Count() - 1));
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->Caption(), kBrowserDeskMenuCaption);
  submenu->Click();
  ASSERT_EQ(Tree(submenu), "i1_1");

  // Cleared first, so that a choice noted earlier cannot satisfy the checks.
  gChoice = {};
  InstallAppEventHandler(kEvParseDeskMenuChoice, ProcToEventHandler(&NoteChoice));
  submenu->Items(0)->Click();
  RemoveAppEventHandler(kEvParseDeskMenuChoice, ProcToEventHandler(&NoteChoice));
  EXPECT_EQ(gChoice.Browser, browser);
  EXPECT_EQ(gChoice.Connection, db.Connection());
}

// The main tool bar of a form with a desk menu, its menu open.
TEST_F(DeskMenuBuilding, TheMainToolBarWithADeskMenuOpen) {
  DeskMenuDb db;
  db.Add({{{1}, "Гости"},
          {{1, 1}, "Список гостей", dmkDesktop, "G.WDS"},
          {{1, 2}, "$", dmkLabel},
          {{1, 3}, "Отчёт по гостям", dmkReport, "R.RWF"},
          {{2}, "Журнал", dmkDesktop, "J.WDS"},
          {{3}, "$", dmkLabel},
          {{4}, "Отчёты"},
          {{4, 1}, "Заезды", dmkReport, "Z.RWF"},
          {{5}, "Пусто"}});
  auto form = MakeOwned<TForm>(nullptr);
  form->SetBounds(0, 0, 420, 260);
  auto* bar = new TTBXToolbar(form.get());
  bar->SetParent(form.get());
  bar->SetBounds(0, 0, 420, 30);
  TTBXSubmenuItem* desk = BuildDeskMenu(db.Connection(), "Обстановки", 1);
  bar->Items()->Add(desk);
  form->Show();
  // No Click here: showing the Qt menu has to fill it by itself, which the tree check then
  // confirms.
  QMenu* shown = desk->QtMenu();
  shown->popup(form->Widget()->mapToGlobal(QPoint(4, bar->Height())));
  ASSERT_EQ(Tree(desk), "i1[i1_1 i1_2| i1_3] i2 -i3| i4[i4_1] -i5");

  QImage window = form->Widget()->grab().toImage();
  QImage list = shown->grab().toImage();
  // The open menu is a window of its own and is missing from the form's image, so the two are
  // painted together. The 4 added to the width matches the offset at which the list is drawn.
  QImage shot(std::max(window.width(), list.width() + 4), window.height(), QImage::Format_RGB32);
  shot.fill(Qt::white);
  QPainter painter(&shot);
  painter.drawImage(0, 0, window);
  painter.drawImage(4, bar->Height(), list);
  painter.end();
  TempDir dir;
  const std::string png = dir.path() + "/desk_menu.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(png)));
  EXPECT_GT(list.height(), 3 * 20) << "the open menu shows its items";
  // Here the variable holds the full path of the image file to keep.
  if (const char* keep = getenv("KALO_KEEP_PNG")) shot.save(QString::fromStdString(keep));
  shown->hide();
}

}  // namespace
