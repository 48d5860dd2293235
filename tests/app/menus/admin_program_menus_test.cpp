// The administrator's menus of the program as it ships, driven through the
// program's own start on the demo: the configuration saved to a file and
// loaded back from it, the configuration tree editor on the station's
// settings file, and the rights model's lists from the desk menu.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_database.h"
#include "app/workspace/kalo_config.h"
#include "dbui/forms/regedit/reg_edit_frame.h"
#include "platform/widgets/qt_text.h"
#include "tests/app/kalo_program_dialogs.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/shell/desktops.h"

namespace {

using AdminProgramMenus = kalotest::ProgramInFreshFolder;
using kalotest::MainMenuItem;

int32_t AnswerWait() {
  int32_t days = 0;
  GetDefaults(kCfgAnswerWait, &days);
  return days;
}

// Clicks the item that Captions name from the event loop, so that the file
// dialog it opens is answered by the next step; fails when it is missing.
bool ClickLater(kalotest::ProgramRun& Run, const std::vector<std::string>& Captions) {
  TMenuItem* item = MainMenuItem(Captions);
  if (item == nullptr) {
    Run.Fail("no menu item " + Captions.back());
    return true;
  }
  if (item->Action() != nullptr) item->Action()->Update();
  if (!item->Visible() || !item->Enabled()) {
    Run.Fail("the menu item " + Captions.back() + " is hidden or disabled");
    return true;
  }
  kalotest::Later([item] { item->Click(); });
  return true;
}

// "Сервис > Конфигурация > Сохранить..." writes the settings into the file
// the administrator names; after a change, "Загрузить..." of that file
// gives the saved value back to the running program.
TEST_F(AdminProgramMenus, TheConfigurationSavedToAFileLoadsBack) {
  const std::string kst = kalotest::MakeProgramDemoDatabase();
  TempDir out;
  const std::string file = out / "гостиница.cnf";
  const std::vector<std::string> config = {"&Сервис", "&Конфигурация"};
  kalotest::ProgramRun run;
  run.ownsDialog = [](TCustomForm* Form) { return kalotest::ClosesTheConfiguration(Form); };
  std::vector<std::string> titles;
  int32_t afterLoad = 0;
  auto atTheDesk = [&] {
    return run.logIns > 0 && Screen()->ModalLevel() == 0 &&
           kalotest::QtDialog<QDialog>() == nullptr;
  };
  auto answer = [&](const std::string& Png) {
    QFileDialog* dialog = kalotest::QtDialog<QFileDialog>();
    if (dialog == nullptr) return false;
    titles.push_back(FromQString(dialog->windowTitle()));
    kalotest::AnswerFileDialog(dialog, file, out / Png);
    return true;
  };
  run.steps = {
      kalotest::LogInStep(kDefaultDemoLogin, kDefaultDemoPassword),
      [&] {
        if (!atTheDesk()) return false;
        const int32_t days = 5;
        SetDefaults(kCfgAnswerWait, &days);
        std::vector<std::string> store = config;
        store.push_back("Сохранить...");
        return ClickLater(run, store);
      },
      [&] { return answer("save_dialog.png"); },
      [&] {
        if (!atTheDesk() || !std::filesystem::exists(os::Cp1251ToUtf8(file))) return false;
        const int32_t days = 9;
        SetDefaults(kCfgAnswerWait, &days);
        std::vector<std::string> load = config;
        load.push_back("Загрузить...");
        return ClickLater(run, load);
      },
      [&] { return answer("load_dialog.png"); },
      [&] {
        if (!atTheDesk()) return false;
        afterLoad = AnswerWait();
        kalotest::MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{}) << ::testing::PrintToString(run.boxes);
  EXPECT_EQ(titles.size(), 2u);
  EXPECT_EQ(afterLoad, 5);
}

// The window on some desktop whose caption is Caption, or nullptr.
TCustomForm* WindowCaptioned(const std::string& Caption) {
  TDesktopsContainer* container = GetDesktopsContainer();
  for (int i = 0; i < container->GetDesktopCount(); ++i)
    for (TCustomForm* window : container->GetDesktops(i)->GetWindows())
      if (window->Caption() == Caption) return window;
  return nullptr;
}

// "Сервис > Конфигурация > Редактор реестра > Из файла" opens the station's
// settings file in the editor, on the desktop, its "Options" node listed;
// "Из БД" is the administrator's.
TEST_F(AdminProgramMenus, TheConfigurationTreeEditorOpensTheStationsSettingsFile) {
  const std::string kst = kalotest::MakeProgramDemoDatabase();
  TempDir out;
  const std::string file = home_.path() + "/kalo/kalo.cnf";
  kalotest::ProgramRun run;
  run.ownsDialog = [](TCustomForm* Form) { return kalotest::ClosesTheConfiguration(Form); };
  std::vector<std::string> nodes;
  bool fromDatabase = false;
  const std::vector<std::string> editor = {"&Сервис", "&Конфигурация", "Редактор реестра"};
  run.steps = {
      kalotest::LogInStep(kDefaultDemoLogin, kDefaultDemoPassword),
      [&] {
        if (run.logIns == 0 || Screen()->ModalLevel() > 0) return false;
        std::vector<std::string> db = editor;
        db.push_back("Из БД");
        if (TMenuItem* item = MainMenuItem(db); item != nullptr && item->Action() != nullptr) {
          item->Action()->Update();
          fromDatabase = item->Visible() && item->Enabled();
        }
        std::vector<std::string> fromFile = editor;
        fromFile.push_back("Из файла");
        return ClickLater(run, fromFile);
      },
      [&] {
        QFileDialog* dialog = kalotest::QtDialog<QFileDialog>();
        if (dialog == nullptr) return false;
        kalotest::AnswerFileDialog(dialog, file, out / "open_dialog.png");
        return true;
      },
      [&] {
        TCustomForm* window = WindowCaptioned(file);
        if (window == nullptr || Screen()->ModalLevel() > 0) return false;
        tRegEditFrame* frame = nullptr;
        for (int i = 0; i < window->ComponentCount() && frame == nullptr; ++i)
          frame = As<tRegEditFrame>(window->Components(i));
        if (frame == nullptr) {
          run.Fail("the editor window holds no editor");
          return true;
        }
        if (!frame->IsHasChildren("\\")) return false;
        for (std::string path = frame->GetFirstChild("\\"); !path.empty();
             path = frame->GetNextSibling(path))
          nodes.push_back(path);
        window->Widget()->grab().save(QString::fromStdString(out / "registry_editor.png"));
        kalotest::MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{}) << ::testing::PrintToString(run.boxes);
  EXPECT_TRUE(fromDatabase);
  EXPECT_EQ(nodes, (std::vector<std::string>{"\\DBMS Options\\", "\\Options\\"}));
}

// "Контроль > Права доступа > Роли" opens the roles' list for the
// administrator; the clerk's desk menu has no such section.
TEST_F(AdminProgramMenus, TheRightsListsAreTheAdministratorsInTheDeskMenu) {
  const std::string kst = kalotest::MakeProgramDemoDatabase();
  TempDir out;
  const std::vector<std::string> roles = {"&Контроль", "Права доступа", "Роли"};
  int rows = -1;
  {
    kalotest::ProgramRun run;
    run.ownsDialog = [](TCustomForm* Form) { return kalotest::ClosesTheConfiguration(Form); };
    run.steps = {
        kalotest::LogInStep(kDefaultDemoLogin, kDefaultDemoPassword),
        [&] {
          if (run.logIns == 0 || Screen()->ModalLevel() > 0) return false;
          // A desk menu fills and checks its rights as it opens.
          for (size_t n = 1; n < roles.size(); ++n) {
            TMenuItem* item = MainMenuItem({roles.begin(), roles.begin() + n});
            if (item == nullptr) break;
            item->Click();
          }
          return ClickLater(run, roles);
        },
        [&] {
          TTableBrowser* browser = kalotest::BrowserOf("RTROLES");
          if (browser == nullptr) return false;
          rows = browser->GetDataSet()->RecordCount();
          static_cast<TCustomForm*>(browser->Owner())
              ->Widget()
              ->grab()
              .save(QString::fromStdString(out / "roles_list.png"));
          kalotest::MainForm()->Close();
          return true;
        },
    };
    EXPECT_EQ(run.Start({kst}), 0);
    EXPECT_EQ(run.failures, std::vector<std::string>{}) << ::testing::PrintToString(run.boxes);
    EXPECT_GT(rows, 0);
  }
  bool clerkSees = true;
  {
    kalotest::ProgramRun run;
    run.steps = {
        kalotest::LogInStep(kDefaultDemoClerkLogin, kDefaultDemoClerkPassword),
        [&] {
          if (run.logIns == 0 || Screen()->ModalLevel() > 0) return false;
          TMenuItem* control = MainMenuItem({"&Контроль"});
          if (control != nullptr) control->Click();
          TMenuItem* section = MainMenuItem({"&Контроль", "Права доступа"});
          clerkSees = section != nullptr && section->Visible();
          kalotest::MainForm()->Close();
          return true;
        },
    };
    EXPECT_EQ(run.Start({kst}), 0);
    EXPECT_EQ(run.failures, std::vector<std::string>{}) << ::testing::PrintToString(run.boxes);
  }
  EXPECT_FALSE(clerkSees);
}

}  // namespace
