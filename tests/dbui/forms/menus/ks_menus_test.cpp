// The database menus over a real engine database: which commands are
// enabled for each access level and after log-out, the five modules merged
// into a menu bar, the registry editor on a registry table and on a
// registry file held against a second process, cancelling the backup
// question before packing, and packing a small database.
#include "dbui/forms/menus/ks_menus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "core/registry/bfreg_storage.h"
#include "core/registry/reg_def.h"
#include "core/registry/reg_types.h"
#include "dblayer/registry/db_reg.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/forms/regedit/reg_edit_frame.h"
#include "descriptions/db_const.h"
#include "platform/classes/actions.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/views.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_connection.h"
#include "tests/support/modal_script.h"
#include "tests/support/registry_table_schema.h"
#include "tests/support/settings_schema.h"
#include "tests/support/tabbed_desktops.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/shell/standard_menus.h"
#include "uiframework/shell/authorization.h"

namespace {

namespace fs = std::filesystem;

// GUESTS (ID, NAME), REGTREE: a registry kept in a table, and the
// settings that the backup question reads.
void DescribeDatabase(TSchemaDef* d) {
  DescribeSettingsTable(d);
  auto field = dbtest::FieldAdder(d);
  // GUESTS is the ordinary table: the packing test fills it with records, and the registry editor
  // must refuse it.
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, field("ГостьКод", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(guests, field("ИмяГостя", indASCII, 20), kSfKey);
  DescribeRegistryTable(d, "REGTREE", "Настройки");
}

// Joins the captions of the direct children only, without going down into submenus. An item with
// no caption, such as a separator, becomes "-", so two items around a separator read "A | - | B".
std::string Captions(TMenuItem* root) {
  std::string text;
  for (int i = 0; i < root->Count(); ++i) {
    if (!text.empty()) text += " | ";
    text += root->Items(i)->Caption().empty() ? std::string("-") : root->Items(i)->Caption();
  }
  return text;
}

// Looks only among the components the form owns directly and returns the first frame found, or
// null, which callers must check.
tRegEditFrame* FrameOf(TCustomForm* Form) {
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* frame = As<tRegEditFrame>(Form->Components(i))) return frame;
  return nullptr;
}

// Size and bytes of every file of the database folder.
std::map<std::string, std::string> FolderBytes(const std::string& Folder) {
  // The full path is the key, so comparing two such maps reveals added and removed files as well
  // as changed bytes.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(Folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Each test gets a fresh database, a set of desktops and a main form whose menu holds just the
// Help item. The menu modules are created by the tests with bar_ as their owner, so they live as
// long as that form.
class KsMenus : public WidgetsTest, public TabbedDesktopsHost {
 protected:
  // The Help item needs its component name as well as its caption, because Setup finds the place
  // for a module by that name.
  KsMenus() {
    OpenDesktops();
    bar_ = new TForm(nullptr);
    bar_->SetCaption("Kalo");
    bar_->SetBounds(0, 0, 640, 300);
    menu_ = new TMainMenu(bar_);
    bar_->SetMenu(menu_);
    auto* help = new TMenuItem(bar_);
    help->SetName("HelpMenu");
    help->SetCaption("&Справка");
    menu_->Items()->Add(help);
  }
  // Logging out comes first, while the modules owned by bar_ can still receive the event. The form
  // and then the desktops go next, and the choice procedures return to what they were, since they
  // are global and would otherwise leak into later tests.
  ~KsMenus() override {
    LogOut();
    FreeObject(bar_);
    CloseDesktops();
    RegTableChoiceProc = savedTable_;
    RegFileChoiceProc = savedFile_;
  }
  // The level and the code are set before the event is sent, so a handler that reads these globals
  // sees the new user.
  void LogIn(int32_t Level, int64_t Code) {
    UserAccessLevel = Level;
    UserPrivateCode = Code;
    TEvent_AuthConnection data{db_.Connection()};
    SendEvent(GetAppEventList(), kEvUserLoggedIn, &data);
  }
  // Here the order is the opposite of LogIn: handlers of the event still see the user who is
  // leaving, and the globals are cleared afterwards.
  void LogOut() {
    TEvent_AuthConnection data{db_.Connection()};
    SendEvent(GetAppEventList(), kEvUserLoggedOut, &data);
    UserAccessLevel = kNoRightsLevel;
    UserPrivateCode = 0;
  }
  // An action works out its state in Update, so reading Enabled without that call could return the
  // answer for an earlier login. An unknown name is recorded as a failure and counts as disabled,
  // which lets the remaining rows be checked.
  static bool Enabled(TMenuDataModule* Module, const char* Name) {
    TAction* action = Module->ActionOf(Name);
    EXPECT_NE(action, nullptr) << Name;
    if (action == nullptr) return false;
    action->Update();
    return action->Enabled();
  }

  EngineConnection db_{&DescribeDatabase};
  TForm* bar_ = nullptr;
  TMainMenu* menu_ = nullptr;
  TempDir dir_;
  // These initializers run before the constructor body and before any test replaces the
  // procedures, so they hold the values to restore.
  TRegTableChoiceProc savedTable_ = RegTableChoiceProc;
  TRegFileChoiceProc savedFile_ = RegFileChoiceProc;
};

TEST_F(KsMenus, TheCommandsFollowTheAccessLevelAndTheLogin) {
  auto* archivation = new TArchivationMenu(bar_);
  auto* regEdit = new TRegEditMenu(bar_);
  auto* misc = new TKSMiscMenu(bar_);
  auto* params = new TDBParamsMenu(bar_);
  auto* reglament = new TReglamentMenu(bar_);
  // One row for each action: whether it is enabled at levels 0, 1 and 2, and after log-out. Level
  // 0 has the widest rights and higher numbers have fewer.
  struct TRow {
    TMenuDataModule* Module;
    const char* Action;
    bool Level0, Level1, Level2, Out;
  } rows[] = {
      {archivation, "Archivation_Archivate", true, true, false, false},
      {archivation, "Archivation_Extract", true, true, true, true},
      {archivation, "Archivation_Options", true, true, false, false},
      {regEdit, "RegEdit_FromDB", true, false, false, false},
      {regEdit, "RegEdit_FromFile", true, true, true, true},
      {misc, "ChangePassword", true, true, true, false},
      {params, "Config_DataBaseOptions", true, true, true, true},
      {reglament, "Reglament_Pack", true, false, false, false},
      {reglament, "Reglament_Restore", true, false, false, false},
      {reglament, "Reglament_Compress", true, false, false, false},
  };
  // -1 stands for logging out and comes last, so it follows a real login at level 2. The code 7 is
  // not zero, which ChangePassword depends on.
  for (int level : {0, 1, 2, -1}) {
    SCOPED_TRACE(level);
    if (level >= 0) {
      LogIn(level, 7);
    } else {
      LogOut();
    }
    for (const TRow& row : rows) {
      // Picks the column for the current step. For RegEdit_FromDB at level 1 that is Level1, so
      // false is expected, while level 0 expects true.
      const bool expected =
          level == 0 ? row.Level0 : level == 1 ? row.Level1 : level == 2 ? row.Level2 : row.Out;
      EXPECT_EQ(Enabled(row.Module, row.Action), expected) << row.Action;
    }
  }
  // Logged out, the restore still starts: its dialog opens without a
  // connection (cancelled here).
  {
    // The script must exist before the action runs, because the modal dialog holds up the call
    // until something answers it. Done() being 1 proves that the dialog really opened, and the
    // action counts as executed even though it was cancelled.
    ModalScript script({[](TCustomForm* f) { f->SetModalResult(mrCancel); }});
    EXPECT_TRUE(archivation->DoActionExecute("Archivation_Extract"));
    EXPECT_EQ(script.Done(), 1u);
  }
  // The same level enabled ChangePassword in the table above with code 7, so only the zero code
  // makes the difference here.
  LogIn(0, 0);
  EXPECT_FALSE(Enabled(misc, "ChangePassword")) << "no password to change without a private code";
  // Nobody logs out here: the user keeps level 0, and the closed connection alone disables the
  // commands.
  db_.Connection()->Close();
  EXPECT_FALSE(Enabled(reglament, "Reglament_Pack")) << "a closed connection is no connection";
  EXPECT_FALSE(Enabled(archivation, "Archivation_Archivate"));
  // The identifiers and help topics of the stored layouts.
  const std::pair<const char*, const char*> ids[] = {
      {"Archivation_Archivate", "{CB7DB0AC-826D-4AA5-B18D-137B63E689D2}"},
      {"Archivation_Extract", "{76D56B53-1966-4DBD-8A10-083F7B794780}"},
  };
  for (const auto& [name, id] : ids)
    EXPECT_EQ(static_cast<TSAction*>(archivation->ActionOf(name))->ID(), id);
  EXPECT_EQ(static_cast<TSAction*>(reglament->ActionOf("Reglament_Compress"))->ID(),
            "{B94F1221-3CBD-418B-A7EA-8728C5A1E6DF}");
  EXPECT_EQ(static_cast<TSAction*>(params->ActionOf("Config_DataBaseOptions"))->ID(),
            "{E995ED09-FF55-4A22-98FF-B2B6A51816E2}");
  EXPECT_EQ(archivation->ActionOf("Archivation_Extract")->HelpContext(), 9);
  EXPECT_EQ(reglament->ActionOf("Reglament_Restore")->HelpContext(), 11);
  EXPECT_EQ(misc->ActionOf("ChangePassword")->ShortCut(), 0x4000 + 'J');
  // An unknown action name is answered with false, not with an exception.
  EXPECT_FALSE(reglament->DoActionExecute("Reglament_Unknown"));
  for (const char* name : {"TArchivationMenu", "TRegEditMenu", "TKSMiscMenu", "TDBParamsMenu",
                           "TReglamentMenu"})
    EXPECT_NE(GetClass(name), nullptr) << name << " is found by its name";
}

TEST_F(KsMenus, TheFiveModulesMergeIntoTheMenuBar) {
  auto* service = new TServiceMenu(bar_);
  auto* config = new TConfigMenu(bar_);
  // The order of these calls matters. The bar starts with HelpMenu only, so the service menu goes
  // first, and the other modules name items that are not in the bar until an earlier module has
  // brought them in.
  service->Setup("HelpMenu", menu_);
  config->Setup("Item_ArchivateLogFile", menu_);
  (new TArchivationMenu(bar_))->Setup("Item_OpenWorkDir", menu_);
  (new TKSMiscMenu(bar_))->Setup("Item_OpenWorkDir", menu_);
  (new TRegEditMenu(bar_))->Setup("Item_OpenTable", menu_);
  (new TDBParamsMenu(bar_))->Setup("Item_ProgramOptions", menu_);
  (new TReglamentMenu(bar_))->Setup("Item_ArchivateLogFile", menu_);
  // Help was the only item, at index 0. Finding the service menu there shows that it was inserted
  // before Help.
  TMenuItem* serviceItem = menu_->Items()->Items(0);
  // Separators take an index too. Counting from 0, the registry editor is 2, the backup menu 4 and
  // the maintenance menu 7, which are the indexes used below.
  EXPECT_EQ(Captions(serviceItem),
            "Открыть таблицу... | - | Редактор реестра | - | Резервное копирование БД | "
            "Сменить пароль | Открыть рабочий каталог | Регламентные работы | "
            "Архивация протокола программы | - | &Конфигурация");
  EXPECT_EQ(Captions(serviceItem->Items(4)),
            "Создать резервную копию... | Восстановить БД из резервной копии... | Параметры...");
  EXPECT_EQ(Captions(serviceItem->Items(7)), "Упаковать БД... | Восстановить БД... | Сжать БД...");
  EXPECT_EQ(Captions(serviceItem->Items(2)), "Из БД | Из файла");

  bar_->Show();
  // Lets the shown form handle its pending layout and paint events before its picture is taken.
  QApplication::processEvents();
  const QImage shot = bar_->Widget()->grab().toImage();
  QMenu* dropped = serviceItem->QtMenu();
  // The drop-down is never popped up, so its style and size have to be applied by hand before it
  // is grabbed. The same holds for the submenu.
  dropped->ensurePolished();
  dropped->adjustSize();
  const QImage list = dropped->grab().toImage();
  QMenu* sub = serviceItem->Items(7)->QtMenu();
  sub->ensurePolished();
  sub->adjustSize();
  const QImage subList = sub->grab().toImage();
  // The picture must hold the bar and, below it, both lists side by side. The lists start at x 10
  // and y 30, which gives 20 plus both widths and 30 plus the list height as the least size.
  QImage picture(std::max(shot.width(), 20 + list.width() + subList.width()),
                 std::max(shot.height(), 30 + list.height()), QImage::Format_ARGB32);
  picture.fill(Qt::white);
  {
    // The block ends the painter before the picture is saved.
    QPainter painter(&picture);
    painter.drawImage(0, 0, shot);
    painter.drawImage(10, 30, list);
    // Places the submenu beside the list, a little over halfway down, near the item that opens it.
    // With a list 240 high it starts at 30 + 140 = 170.
    painter.drawImage(10 + list.width(), 30 + list.height() * 7 / 12, subList);
  }
  EXPECT_TRUE(picture.save(QString::fromStdString(dir_ / "database_menus.png")));
  // An optional second copy outside the test's own folder. Its result is not checked, so a bad
  // directory does not fail the test.
  if (const char* keep = getenv("KALO_KEEP_PNG_DIR"))
    picture.save(QString::fromStdString(std::string(keep) + "/database_menus.png"));
}

TEST_F(KsMenus, TheRegistryEditorOpensOnARegistryTableAndDiesWithTheConnection) {
  {
    // The block releases this node before the editor opens the same table. Names are converted to
    // the OEM code page for storage, and the editor is expected to show them converted back.
    Owned<tDBRegNode> root(CreateDBReg(db_.Connection()->DBMS(), "REGTREE"));
    root->OpenNode(os::AnsiToOem("Отели"), true);
    WriteInteger(root.get(), os::AnsiToOem("Номеров"), 12);
  }
  auto* regEdit = new TRegEditMenu(bar_);
  LogIn(0, 7);
  // Static, because a lambda without captures can still reach it. It is cleared since a repeated
  // run in one process would find the old entries.
  static std::vector<std::string> offered;
  offered.clear();
  // Stands in for the table choice dialog. It notes each table that the filter lets through and
  // then picks REGTREE, and returning true means that a choice was made.
  RegTableChoiceProc = [](TMeridDB_Connection* Connection, bool (*Filter)(TSubSchema*),
                          std::string& Table) {
    TSchemaDef* schema = Connection->DBMS()->Schema();
    for (int i = 0; i < schema->get_SubSchemaCount(); ++i)
      if (Filter(schema->get_SubSchema(i)))
        offered.push_back(schema->get_SubSchema(i)->GetSubSchemaName());
    Table = "REGTREE";
    return true;
  };
  ASSERT_TRUE(regEdit->DoActionExecute("RegEdit_FromDB"));
  EXPECT_EQ(offered, std::vector<std::string>{"REGTREE"}) << "only a table fit for a registry";
  TCustomForm* form = nullptr;
  // The action returns no form, so the editor window is found by its caption, which is the table
  // name.
  for (int i = 0; i < Screen()->FormCount(); ++i)
    if (Screen()->Forms(i)->Caption() == "REGTREE") form = Screen()->Forms(i);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(pages_->PageCount(), 1) << "placed on a desktop";
  tRegEditFrame* frame = FrameOf(form);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->GoToPath("\\Отели\\"));
  // The list is filled in steps, and the count below is meaningful only when no step is left.
  while (frame->ListStep()) {
  }
  ASSERT_EQ(frame->ListView->Items()->Count(), 1);
  EXPECT_EQ(frame->ListView->Items()->Item(0)->Caption(), "Номеров");

  // The database closes: the editor drops its storage; the connection is
  // freed: the window goes with it.
  const int forms = Screen()->FormCount();
  db_.Connection()->Close();
  EXPECT_EQ(frame->Storage(), nullptr);
  EXPECT_EQ(frame->Tree->Items()->Count(), 0);
  LogOut();
  // A second connection to the same database is used because it can be freed within the test,
  // while db_ keeps its own connection until the end. Freeing it must bring the count back at
  // once, without any event processing.
  Owned<TMeridDB_Connection> other = db_.NewConnection(db_.Kst());
  other->Open();
  OpenRegEditorOnTable(other.get(), "REGTREE");
  EXPECT_EQ(Screen()->FormCount(), forms + 1);
  other.reset();
  EXPECT_EQ(Screen()->FormCount(), forms);
  EXPECT_THROW(OpenRegEditorOnTable(db_.Connection(), "GUESTS"), std::exception)
      << "a table unfit for a registry";
}

// The editor holds the file with writing by others denied; what it changed
// is in the file once its window is closed.
TEST_F(KsMenus, ARegistryFileHeldByTheEditorCannotBeWrittenByAnotherProcess) {
  const std::string file = dir_ / "настройки.reg";
  {
    // The storage works on the stream through a plain pointer, so the stream is declared first and
    // destroyed last. Commit comes before both go.
    Owned<TFileStream> stream = MakeOwned<TFileStream>(file, fmCreate);
    Owned<tBFRegStorage> storage = MakeOwned<tBFRegStorage>(stream.get());
    Owned<tRegNode> root(storage->GetRegNode());
    WriteAscii(root.get(), "City", "Tver");
    storage->Commit();
  }
  static std::string chosen;
  chosen = file;
  RegFileChoiceProc = [](std::string& FileName) {
    FileName = chosen;
    return true;
  };
  auto* regEdit = new TRegEditMenu(bar_);
  const int forms = Screen()->FormCount();
  ASSERT_TRUE(regEdit->DoActionExecute("RegEdit_FromFile"));
  ASSERT_EQ(Screen()->FormCount(), forms + 1);
  // The last form is only a first guess. The loop looks for the form captioned with the file path,
  // and the check after it stops the test if neither is the editor.
  TCustomForm* form = Screen()->Forms(forms);
  for (int i = 0; i < Screen()->FormCount(); ++i)
    if (Screen()->Forms(i)->Caption() == file) form = Screen()->Forms(i);
  ASSERT_EQ(form->Caption(), file);
  tRegEditFrame* frame = FrameOf(form);
  ASSERT_NE(frame, nullptr);
  // The change goes through the editor's own storage and is not committed here, so finding it in
  // the file later proves that closing the window commits. The node is released before the form
  // that owns the storage is freed.
  Owned<tRegNode> root(frame->Storage()->GetRegNode());
  WriteInteger(root.get(), "Rooms", 42);
  root.reset();

  // Tries to open the file for writing in a child process. Its exit code is the answer: 1 when the
  // open was refused, 0 when it succeeded.
  auto tryWrite = [&] {
    ChildProcess writer([&] {
      try {
        TFileStream stream(file, fmOpenReadWrite);
        return 0;
      } catch (const std::exception&) {
        return 1;
      }
    });
    return writer.Join();
  };
  EXPECT_EQ(tryWrite(), 1) << "refused while the editor holds the file";
  {
    // The reader denies nothing to others, so it does not clash with the editor's own access. It
    // is closed before the window is freed.
    TFileStream reader(file, fmOpenRead | fmShareDenyNone);
    EXPECT_GT(reader.Size(), 4) << "reading stays allowed";
  }
  FreeObject(form);
  EXPECT_EQ(tryWrite(), 0) << "free once the window is closed";
  // Reads the file afresh through a new storage, so the values come from the disk and not from the
  // editor's memory. City shows that the older value survived the commit.
  Owned<TFileStream> stream = MakeOwned<TFileStream>(file, fmOpenRead);
  Owned<tBFRegStorage> storage = MakeOwned<tBFRegStorage>(stream.get());
  Owned<tRegNode> back(storage->GetRegNode());
  tRegItemDef def;
  EXPECT_TRUE(back->FindItemDef("Rooms", def, 0)) << "the change was committed into the file";
  EXPECT_TRUE(back->FindItemDef("City", def, 0));
  back.reset();
  storage.reset();
}

// Cancelling the backup question leaves every file of the database as it
// was; going on without a backup packs, and the tables read as before.
TEST_F(KsMenus, PackingAsksForABackupFirstAndLeavesTheTablesReadable) {
  {
    // The block closes the table before packing starts and before the folder is first compared.
    Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", true));
    for (int id = 1; id <= 30; ++id) {
      guests->Append();
      guests->FieldByName("ГостьКод")->SetAsInteger(id);
      guests->FieldByName("ИмяГостя")->SetAsString("Гость " + std::to_string(id));
      guests->Post();
    }
    guests->First();
    // The cursor is set once. After each Delete it stands on the next record, so ten calls remove
    // guests 1 to 10 and leave 11 to 30.
    for (int id = 1; id <= 10; ++id) guests->Delete();
  }
  // Must be called before the code that opens the box. The zero timer fires inside the event loop
  // of the modal box and clicks the button with exactly this text, accelerator sign included. One
  // call answers one box, and a missing button fails the test.
  const auto answer = [](const char* Caption) {
    QTimer::singleShot(0, [Caption] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      for (QPushButton* b : box->findChildren<QPushButton*>())
        if (FromQString(b->text()) == Caption) return b->click();
      FAIL() << Caption;
    });
  };
  auto* window = new TForm(nullptr);
  window->SetCaption("Гости");
  PlaceOnCurrentDesktop(window);
  // Confirms that a page is open, without which the later count of 0 would prove nothing.
  ASSERT_EQ(pages_->PageCount(), 1);
  const std::map<std::string, std::string> before = FolderBytes(db_.Folder());
  answer("Отмена");
  TReglamentMenu::Pack(db_.Connection());
  EXPECT_TRUE(FolderBytes(db_.Folder()) == before) << "nothing was touched";
  // Runs the events left over from closing the window before the pages are counted.
  QApplication::processEvents();
  EXPECT_EQ(pages_->PageCount(), 0) << "the desktops were closed before the question";

  answer("&Нет");
  static std::vector<std::string> shown;
  shown.clear();
  // The closing message is caught here, because a real box would wait for a click that nobody has
  // scheduled. The procedure is global, so it is put back right after packing.
  const TMessageBoxWindowProc saved = MessageBoxWindowProc;
  MessageBoxWindowProc = [](const std::string& Text, int, int) {
    shown.push_back(Text);
    return kMbResultOk;
  };
  TReglamentMenu::Pack(db_.Connection());
  MessageBoxWindowProc = saved;
  // Comparing the whole list also shows that no other message, such as an error, was given.
  EXPECT_EQ(shown, std::vector<std::string>{"Работа завершена."});
  Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", true));
  // 30 records less the 10 deleted ones. The first one left is guest 11 with its own name, so
  // packing neither mixed the fields nor brought deleted records back.
  EXPECT_EQ(guests->RecordCount(), 20);
  guests->First();
  EXPECT_EQ(guests->FieldByName("ГостьКод")->AsInteger(), 11);
  EXPECT_EQ(guests->FieldByName("ИмяГостя")->AsString(), "Гость 11");
}

}  // namespace
