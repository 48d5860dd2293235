// The menu modules merged into a small main window's menu bar: the four
// standard modules, the actions a module binds, the storage commands that
// give way to the file ones, the enabling of the windows commands, the
// tuner, and the work folder opened by a real program with one argument.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "descriptions/db_const.h"
#include "platform/classes/actions.h"
#include "platform/widgets/menus.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/standin_opener.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/shell/standard_menus.h"
#include "uiframework/shell/desk_menu_storage.h"

namespace {

std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

// Lists one level of a menu, hidden items included, since Visible() is not looked at. An item
// without a caption, such as a plain separator, reads "-"; a separator with a caption reads as
// that caption.
std::string Captions(TMenuItem* root) {
  std::string text;
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    if (!text.empty()) text += " | ";
    text += item->Caption().empty() ? std::string("-") : item->Caption();
  }
  return text;
}

// Starts from a bar that holds nothing but the help menu, which serves the modules as the place to
// be merged at.
class MenuModules : public WidgetsTest {
 protected:
  void SetUp() override {
    // Freed in TearDown; the menu, its items and the modules that the tests create have it as
    // their owner and go with it.
    main_ = new TForm(nullptr);
    main_->SetCaption("Kalo");
    main_->SetBounds(0, 0, 520, 260);
    menu_ = new TMainMenu(main_);
    main_->SetMenu(menu_);
    auto* help = new TMenuItem(main_);
    help->SetName("HelpMenu");
    help->SetCaption("&Справка");
    menu_->Items()->Add(help);
    saved = MessageBoxWindowProc;
    Shown().clear();
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      Shown().push_back(text);
      return kMbResultOk;
    };
  }
  void TearDown() override {
    MessageBoxWindowProc = saved;
    FreeObject(main_);
    // The user's code and level are global, so they go back to the values of nobody logged in
    // before the next test.
    UserPrivateCode = 0;
    UserAccessLevel = 255;
  }
  bool Enabled(TMenuDataModule* module, const char* name) {
    TAction* action = module->ActionOf(name);
    // Update() lets the action's update handler give its answer first; Enabled() alone would
    // return the state left from earlier.
    action->Update();
    return action->Enabled();
  }

  TForm* main_ = nullptr;
  TMainMenu* menu_ = nullptr;
  TMessageBoxWindowProc saved = nullptr;
  TempDir dir_;
};

TEST_F(MenuModules, TheFourModulesMergeIntoTheMenuBar) {
  auto* file = new TFileMenu(main_);
  auto* windows = new TWindowsMenu(main_);
  auto* service = new TServiceMenu(main_);
  auto* config = new TConfigMenu(main_);
  // The first three are each put before the help menu, so they end up in the order of these calls.
  file->Setup("HelpMenu", menu_);
  windows->Setup("HelpMenu", menu_);
  service->Setup("HelpMenu", menu_);
  // The place named here is an item of the service menu, so the service module has to be merged
  // before this one. It lands behind that item, as the fifth entry.
  config->Setup("Item_ArchivateLogFile", menu_);  // "after", as the module says
  TMenuItem* bar = menu_->Items();
  EXPECT_EQ(Captions(bar), "&Файл | &Окна | &Сервис | &Справка");
  EXPECT_EQ(Captions(bar->Items(0)),
            "&Редактировать... | &Новый... | Просмотр... | "
            "Редактировать документ... | - | &Выход из программы...");
  EXPECT_EQ(Captions(bar->Items(2)),
            "Открыть таблицу... | Открыть рабочий каталог | "
            "Архивация протокола программы | - | &Конфигурация");
  EXPECT_EQ(Captions(bar->Items(2)->Items(4)),
            "&Параметры программы... | - | Загрузить... | Сохранить... | -");
  // The shortcut is Alt (0x8000) plus the code of the letter: Alt+X.
  EXPECT_EQ(file->ActionOf("File_Exit")->ShortCut(), 0x8000 + 'X');
  EXPECT_EQ(static_cast<TSAction*>(service->ActionOf("Service_OpenTable"))->ID(),
            "{FA6B951C-6792-4EBA-9BF8-F21E7E74DFDC}");

  main_->Show();
  QApplication::processEvents();
  QImage shot = main_->Widget()->grab().toImage();
  // The menu is never popped up, so it is polished and given its size by hand before it can be
  // grabbed. It is then painted over the window's picture, 60 pixels in and 30 down, and the
  // canvas is made large enough for both.
  QMenu* windowsMenu = bar->Items(1)->QtMenu();
  windowsMenu->ensurePolished();
  windowsMenu->adjustSize();
  const QImage dropped = windowsMenu->grab().toImage();
  QImage picture(std::max(shot.width(), dropped.width() + 60),
                 std::max(shot.height(), dropped.height() + 30), QImage::Format_ARGB32);
  picture.fill(Qt::white);
  {
    // Kept in a block of its own, so that the painter has finished with the picture before it is
    // saved.
    QPainter painter(&picture);
    painter.drawImage(0, 0, shot);
    painter.drawImage(60, 30, dropped);
  }
  EXPECT_TRUE(picture.save(QString::fromStdString(dir_ / "menu_bar.png")));

  FreeObject(service);  // its items leave the bar with it
  EXPECT_EQ(Captions(bar), "&Файл | &Окна | &Справка");
}

TEST_F(MenuModules, OnlyKnownActionsAreBoundAndAnUnhandledOneSaysSo) {
  std::vector<std::string> executed;
  // The last argument names the actions the module knows, each with "\r" on both sides. File_Edit
  // is in the layout but not in the list, so it gets neither an execute nor an update handler.
  auto* module = new TMenuDataModule(main_, kFileMenuLayout, "\rFile_New\rFile_View\r");
  TAction* view = module->ActionOf("File_View");
  TAction* edit = module->ActionOf("File_Edit");
  EXPECT_NE(GetEventInfo(view, kEvActionExecute), nullptr);
  EXPECT_EQ(GetEventInfo(edit, kEvActionExecute), nullptr) << "not known: left alone";
  EXPECT_EQ(GetEventInfo(edit, kEvActionUpdate), nullptr);

  // No OnActionExecute is set yet, so the module answers with its message and the action still
  // counts as handled.
  EXPECT_TRUE(module->ActionOf("File_New")->Execute());
  EXPECT_EQ(Shown(),
            std::vector<std::string>{"Эта функциональность сейчас находится в реализации"});
  // Logs each execute it is asked for and refuses the update of File_New, so the log shows whether
  // a disabled action was run all the same.
  struct Answers {
    std::vector<std::string>* log;
    bool Execute(const std::string& name) {
      log->push_back(name);
      return name == "File_View";
    }
    bool Update(const std::string& name) { return name != "File_New"; }
  } answers{&executed};
  module->OnActionExecute = TOnActionProc::Bind<&Answers::Execute>(&answers);
  module->OnActionUpdate = TOnActionProc::Bind<&Answers::Update>(&answers);
  Shown().clear();
  EXPECT_TRUE(view->Execute());
  EXPECT_FALSE(module->ActionOf("File_New")->Execute()) << "disabled by the update answer";
  // File_New is missing from the log: its update answer disabled it before the execute answer
  // could be asked.
  EXPECT_EQ(executed, std::vector<std::string>{"File_View"});
  EXPECT_TRUE(Shown().empty());
}

// While it lives, the question whether a storage is available is answered with yes; without it
// nobody answers.
struct StorageAnswer {
  StorageAnswer() { InstallAppEventHandler(kEvDeskMenuStorageAvailable, Handler()); }
  ~StorageAnswer() { RemoveAppEventHandler(kEvDeskMenuStorageAvailable, Handler()); }
  // Used for both installing and removing. The lambda captures nothing and is the same function on
  // each call, so the removal names the very handler that was installed.
  static TComEventHandler Handler() {
    return ProcToEventHandler(
        [](void*, TComEvent& event) { *static_cast<bool*>(event.Data) = true; });
  }
};

TEST_F(MenuModules, WithoutAStorageTheFileCommandsTakeTheStorageShortcuts) {
  // A shortcut is a key code plus bits for the modifiers: 0x4000 Ctrl, 0x2000 Shift, 0x8000 Alt.
  // With F10 as 0x79, Ctrl+Alt+F10 comes to 0xC079.
  const uint16_t kCtrlF10 = 0x4000 + 0x79, kCtrlAltF10 = 0xC000 + 0x79,
                 kCtrlShiftF10 = 0x6000 + 0x79;
  {
    auto* windows = new TWindowsMenu(main_);
    windows->Setup("HelpMenu", menu_);
    EXPECT_EQ(windows->ActionOf("Windows_Load")->ShortCut(), kCtrlF10);
    EXPECT_EQ(windows->ActionOf("Windows_Save")->ShortCut(), kCtrlAltF10);
    EXPECT_EQ(windows->ActionOf("Windows_Load_InNewTab")->ShortCut(), kCtrlShiftF10);
    for (const char* name :
         {"Windows_Storage_Load", "Windows_Storage_Save", "Windows_Storage_Load_InNewTab"}) {
      TAction* storage = windows->ActionOf(name);
      // Updated first, so that a handler which showed or enabled the command again would be
      // noticed.
      storage->Update();
      EXPECT_FALSE(storage->Visible()) << name;
      EXPECT_FALSE(storage->Enabled()) << name;
      EXPECT_EQ(GetEventInfo(storage, kEvActionExecute), nullptr) << name;
    }
    TMenuItem* loadItem = nullptr;
    ASSERT_TRUE(FindTbxItemByName(menu_->Items(), "Item_Storage_Load", loadItem));
    EXPECT_FALSE(loadItem->Visible());
    // The first module goes before the second is made, so the two sets of commands never share the
    // form.
    FreeObject(windows);
  }
  // Has to exist before the module: the second one is never Setup, yet has its shortcuts, so the
  // question is asked while it is being constructed.
  StorageAnswer storage;
  auto* windows = new TWindowsMenu(main_);
  EXPECT_EQ(windows->ActionOf("Windows_Load")->ShortCut(), 0);
  EXPECT_EQ(windows->ActionOf("Windows_Storage_Load")->ShortCut(), kCtrlF10);
  EXPECT_TRUE(windows->ActionOf("Windows_Storage_Load")->Visible());
  EXPECT_NE(GetEventInfo(windows->ActionOf("Windows_Storage_Load"), kEvActionExecute), nullptr);
}

TEST_F(MenuModules, WhatTheWindowsAndServiceCommandsNeedWithoutDesktops) {
  auto* windows = new TWindowsMenu(main_);
  auto* service = new TServiceMenu(main_);
  // Every row sets both globals before it asks, so the rows do not lean on one another.
  // Windows_Load is off for user 0 at level 255 and on for user 7 at level 1.
  const struct {
    int64_t user;
    int32_t level;
    const char* name;
    TMenuDataModule* module;
    bool enabled;
  } cases[] = {
      {0, 255, "Windows_Load", windows, false},  // nobody logged in
      {7, 1, "Windows_Load", windows, true},
      {7, 1, "Windows_Load_InNewTab", windows, true},
      {7, 0, "Windows_LoadAsPresentation", windows, false},  // its editor is not registered
      {7, 0, "Windows_Next", windows, false},                // no desktop
      {7, 0, "Windows_Close", windows, false},
      {7, 0, "Windows_CloseTab", windows, false},
      {7, 0, "Windows_Save", windows, false},
      {7, 0, "Windows_NewTab", windows, true},
      {7, 0, "Service_OpenTable", service, false},  // the table choice is not registered
      {7, 0, "Service_OpenWorkDir", service, true},
  };
  for (const auto& c : cases) {
    UserPrivateCode = c.user;
    UserAccessLevel = c.level;
    EXPECT_EQ(Enabled(c.module, c.name), c.enabled) << c.name << " user " << c.user;
  }
  auto& entries = MenuEntryPoints();
  // With both entry points registered the command becomes available; asking for its state does not
  // need them to do anything, so these are empty.
  entries.ChoiceTableFromSchema = [](TCustomConnection*, std::string&) { return false; };
  entries.BuildTableBrowserForm = [](TCustomConnection*, const std::string&,
                                     const std::string&) -> TCustomForm* { return nullptr; };
  UserAccessLevel = 1;
  // The level sets the limit between 1 and 2: the same registered entry points serve at 1 and no
  // longer at 2.
  EXPECT_TRUE(Enabled(service, "Service_OpenTable"));
  UserAccessLevel = 2;
  EXPECT_FALSE(Enabled(service, "Service_OpenTable"));
  // The entry points are shared by the whole program, so they are emptied again; the table above
  // counts on their absence.
  entries = TMenuEntryPoints{};
}

TEST_F(MenuModules, AChainedTunerBuildsASubmenuMergesAndDetaches) {
  int runs = 0;
  struct Counter {
    int* runs;
    void Run(TObject*) { ++*runs; }
  } counter{&runs};
  const TNotifyEvent run = TNotifyEvent::Bind<&Counter::Run>(&counter);
  ComPtr<IMenuTuner> tuner = CreateMenuTuner();
  // Every call returns a tuner to go on with, and what is added up to EndSubmenu lands in the
  // submenu. Nothing is in the menu bar until the merge below.
  tuner->BeginSubmenu("&Отчеты")
      ->AddCommand("Шахматка", 0x4000 + 'R', run, {})
      ->AddSeparator("Кассовые")
      ->AddCommand("Касса за день", 0, run, {})
      ->AddSeparator("")
      ->EndSubmenu();
  tuner->MergeIntoAt(menu_, "HelpMenu", Add_Before);
  TMenuItem* bar = menu_->Items();
  EXPECT_EQ(Captions(bar), "&Отчеты | &Справка");
  // A separator keeps its caption in the list, while the one with an empty caption reads "-".
  EXPECT_EQ(Captions(bar->Items(0)), "Шахматка | Кассовые | Касса за день | -");
  EXPECT_EQ(bar->Items(0)->Items(0)->ShortCut(), 0x4000 + 'R');
  // Index 2 is the second command, because the captioned separator takes index 1.
  bar->Items(0)->Items(2)->Click();
  EXPECT_EQ(runs, 1);

  ComPtr<IMenuTuner> second = CreateMenuTuner();
  second->AddCommand("Выход", 0, run, {});
  // Adds the commands at the end of the bar and hands over the joiner that holds them; they stay
  // for as long as the joiner does.
  TTBXJoiner* joiner = second->DetachInto(menu_);
  EXPECT_EQ(Captions(bar), "&Отчеты | &Справка | Выход");
  FreeObject(joiner);  // the caller's: its items leave with it
  EXPECT_EQ(Captions(bar), "&Отчеты | &Справка");

  // Without a menu no item is made and the answer is null, so a caller has to check it.
  EXPECT_EQ(CreateMenuItem(nullptr, "Ничего", run, {}), nullptr);
  TAction* added = CreateMenuItem(menu_, "Журнал", run, {});
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Caption(), "Журнал");
}

// GUESTS shows fields in grids, SECRETS none.
TSchemaDef* GridSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 20);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, id, kSfMain | kSfUnique);
  dbtest::Use(guests, name, kSfData | kSfShowInGrid);
  TSubSchema* secrets = dbtest::AddTable(d, "SECRETS", "Ключи", kSubKindEngine);
  dbtest::Use(secrets, id, kSfMain | kSfUnique);
  // The same field as in GUESTS but without kSfShowInGrid. ID does not carry that flag in either
  // table, so nothing of SECRETS is left for a grid.
  dbtest::Use(secrets, name, kSfData);
  return d;
}

TEST_F(MenuModules, ATableWithoutFieldsForGridsGivesTheWarningInsteadOfABrowser) {
  dbtest::EngineDb db{&GridSchema};
  TDBSelectConnection connection{db.db};
  connection.Open();
  // Static because the handler and the entry points below capture nothing and can reach no locals.
  // The connection it points to ends with this test, so the handler must be removed before then.
  static TCustomConnection* database = nullptr;
  static std::string chosen;
  static std::vector<std::string> built;
  database = &connection;
  built.clear();
  const TComEventHandler answer = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<TEvent_GetDataBaseConnection*>(event.Data)->Connection = database;
    event.Handled = true;
  });
  InstallAppEventHandler(kEvGetDataBaseConnection, answer);
  auto& entries = MenuEntryPoints();
  entries.ChoiceTableFromSchema = [](TCustomConnection*, std::string& table) {
    table = chosen;
    return true;
  };
  // Notes what it was asked to build and then aborts; the EAbort comes out of Execute(), which is
  // how the second half knows that the browser was reached.
  entries.BuildTableBrowserForm = [](TCustomConnection*, const std::string& table,
                                     const std::string& layout) -> TCustomForm* {
    built.push_back(table + " " + layout);
    throw EAbort("");  // no desktops here: the test stops at the browser
  };
  UserAccessLevel = 0;
  auto* service = new TServiceMenu(main_);
  chosen = "SECRETS";
  // The command counts as handled although no browser came of it: the warning was its answer, and
  // built stays empty.
  EXPECT_TRUE(service->ActionOf("Service_OpenTable")->Execute());
  EXPECT_EQ(Shown(),
            std::vector<std::string>{"Ни одного поля не указано для визуализации.\r\nОбратитесь к "
                                     "разработчику."});
  EXPECT_TRUE(built.empty());
  chosen = "GUESTS";
  EXPECT_THROW(service->ActionOf("Service_OpenTable")->Execute(), EAbort);
  // One entry, from GUESTS alone; "View" is the layout that the service menu itself passes on.
  EXPECT_EQ(built, std::vector<std::string>{"GUESTS View"});
  // Both the handler and the entry points outlive the test, so they are taken back for the ones
  // that follow.
  RemoveAppEventHandler(kEvGetDataBaseConnection, answer);
  entries = TMenuEntryPoints{};
}

// The folder goes to the desktop's opener as one argument: blanks and ";"
// stay inside it. The opener is a real program found on PATH.
TEST_F(MenuModules, TheWorkFolderOpensWithTheFolderAsOneArgument) {
  // In place before the command runs, so that the opener found on PATH is this one and no desktop
  // program.
  StandInOpener opener;
  const std::string work = dir_ / "work dir; touch hacked";
  std::filesystem::create_directory(work);
  const std::string savedStart = StartDirectory;
  // The command takes its folder from this global, which is put back once the arguments have been
  // read.
  StartDirectory = work;
  auto* service = new TServiceMenu(main_);
  EXPECT_TRUE(service->ActionOf("Service_OpenWorkDir")->Execute());
  const std::string arguments = opener.Arguments();
  StartDirectory = savedStart;
  // The opener writes the number of its arguments and then each on a line of its own, so "1" and
  // the full name show that the blanks did not split it.
  EXPECT_EQ(arguments, "1\n" + work + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "hacked"));
}

}  // namespace
