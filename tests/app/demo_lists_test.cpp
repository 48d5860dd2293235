// The demo's lists as the clerk reads them, in the program started through
// its own entry: where a registration stores the key of its guest, the
// list shows the guest's surname and name, and a document's type reads as
// its name.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <string>
#include <vector>

#include "app/demo_database.h"
#include "app/workspace/kalo_tool_bar.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "tests/app/demo_program.h"
#include "tests/app/kalo_program_dialogs.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/mouse_input.h"
#include "tests/support/window_shot.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/shell/desktops.h"

namespace {

using kalotest::MainForm;

// The open list window captioned Caption, with its records read.
TTableBrowserForm* ListWindow(const std::string& Caption) {
  TDesktopsContainer* container = GetDesktopsContainer();
  for (int i = 0; i < container->GetDesktopCount(); ++i)
    for (TCustomForm* window : container->GetDesktops(i)->GetWindows()) {
      auto* form = As<TTableBrowserForm>(window);
      if (form != nullptr && form->Caption() == Caption &&
          form->Browser()->GetDataSet() != nullptr && form->Browser()->GetDataSet()->Active() &&
          form->Browser()->Grid()->RowCount() > 0)
        return form;
    }
  return nullptr;
}

struct Shown {
  std::vector<std::string> titles;
  std::vector<std::string> firstRow;
};

Shown Read(TTableBrowserForm* Form) {
  Shown shown;
  TMDBGrid* grid = Form->Browser()->Grid();
  for (int c = 0; c < grid->Columns()->Count(); ++c) {
    shown.titles.push_back(grid->Columns()->Items(c)->Title()->Caption());
    shown.firstRow.push_back(grid->Cells(c, 0));
  }
  return shown;
}

// The texts of the column titled Title, row by row.
std::vector<std::string> Column(TTableBrowserForm* Form, const std::string& Title) {
  TMDBGrid* grid = Form->Browser()->Grid();
  std::vector<std::string> texts;
  for (int c = 0; c < grid->Columns()->Count(); ++c) {
    if (grid->Columns()->Items(c)->Title()->Caption() != Title) continue;
    for (int r = 0; r < grid->RowCount(); ++r) texts.push_back(grid->Cells(c, r));
  }
  return texts;
}

// A click in the middle of the title of the column titled Title.
void ClickTitle(TTableBrowserForm* Form, const std::string& Title) {
  TMDBGrid* grid = Form->Browser()->Grid();
  for (int c = 0; c < grid->Columns()->Count(); ++c) {
    if (grid->Columns()->Items(c)->Title()->Caption() != Title) continue;
    const TRect title = grid->TitleRect(c + grid->IndicatorOffset());
    ClickAt(grid->Widget(), QPoint((title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2));
    QCoreApplication::processEvents();
  }
}

using DemoLists = kalotest::ProgramInFreshFolder;

// The foreign guests' and the citizens' registrations from the tool bar:
// each guest by surname, name and birth date, no column of person codes,
// and a click on "Фамилия" puts them in alphabetical order.
TEST_F(DemoLists, TheRegistrationsShowTheGuestsNamesNotTheirCodes) {
  const std::string kst = kalotest::MakeProgramDemoDatabase();
  kalotest::ProgramRun run;
  run.ownsDialog = &kalotest::ClosesTheConfiguration;
  Shown foreign, russian;
  std::vector<std::string> sorted;
  auto atTheDesk = [&] { return run.logIns > 0 && Screen()->ModalLevel() == 0; };
  run.steps = {
      kalotest::LogInStep(kDefaultDemoLogin, kDefaultDemoPassword),
      [&] {
        if (!atTheDesk()) return false;
        // The list clicked last, on the desktop in front.
        MainForm()->ToolBar()->OpenDesktop("REG_RF.wds", "");
        MainForm()->ToolBar()->OpenDesktop("REGISTRY.wds", "");
        return true;
      },
      [&] {
        TTableBrowserForm* list = ListWindow("Регистрации ИГ");
        TTableBrowserForm* citizens = ListWindow("Регистрации гр. РФ");
        if (list == nullptr || citizens == nullptr) return false;
        QCoreApplication::processEvents();
        foreign = Read(list);
        russian = Read(citizens);
        ClickTitle(list, "Фамилия");
        sorted = Column(list, "Фамилия");
        WindowShot(list, "registrations_sorted_by_surname.png");
        WindowShot(citizens, "citizens_registrations.png");
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  for (const Shown* shown : {&foreign, &russian}) {
    SCOPED_TRACE(::testing::PrintToString(shown->titles));
    ASSERT_GE(shown->titles.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(shown->titles.begin(), shown->titles.begin() + 4),
              (std::vector<std::string>{"Фамилия", "Имя", "Отчество", "Дата рождения"}));
    for (const char* code : {"Лицо", "Гражданин РФ"})
      EXPECT_EQ(std::count(shown->titles.begin(), shown->titles.end(), code), 0) << code;
    EXPECT_FALSE(shown->firstRow[0].empty());
    EXPECT_EQ(shown->firstRow[0].find_first_of("0123456789"), std::string::npos)
        << shown->firstRow[0];
  }
  EXPECT_EQ(foreign.firstRow[0], "Ли");
  EXPECT_EQ(foreign.firstRow[1], "Вэй");
  EXPECT_EQ(sorted, (std::vector<std::string>{"Каримов", "Ли", "Шмидт"}));
}

}  // namespace
