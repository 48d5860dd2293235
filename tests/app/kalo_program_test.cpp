// The program as a user meets it, run through the entry that main() calls,
// in a fresh data folder: the demo database is made by "--demo-database",
// the program started on it brings the login dialog up by itself, the demo
// clerk logs in with the rights of the role, the window shows the menu, a
// desktop with a table's browser and the status line, and closing asks once
// and logs out once, closing the session. A second start opens the same
// database; what a killed first start left half made is not taken for a
// database. A database that is not there is reported once and the program
// stays, refusing the login.
#include "app/kalo_program.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/common/send_state_limits.h"
#include "app/demo_database.h"
#include "app/exchange/unanswered_desktop.h"
#include "app/update/downloader_work_checker.h"
#include "app/workspace/help_file.h"
#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/main_form.h"
#include "app/workspace/tool_bar_counts.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "lib/progress/progress_events.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/clipboard.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/tb_items.h"
#include "tests/app/demo_program.h"
#include "tests/app/kalo_program_dialogs.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/browser/table_browser_forms.h"
#include "uiframework/forms/clipboard_viewer.h"
#include "uiframework/forms/reports/banded/ar_edit_rep.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/reports/report_storage.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/login_road.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

using kalotest::LoginDialog;
using kalotest::MainForm;
using kalotest::Press;
using kalotest::ProgramRun;

// The captions of a menu's items (only the shown ones when ShownOnly), a
// separator as "-".
std::string Captions(TMenuItem* Menu, bool ShownOnly) {
  std::string text;
  for (int i = 0; i < Menu->Count(); ++i) {
    TMenuItem* item = Menu->Items(i);
    if (ShownOnly && !item->Visible()) continue;
    text += (text.empty() ? "" : " | ") + (item->Caption().empty() ? "-" : item->Caption());
  }
  return text;
}

// The window with a menu of its bar dropped under the bar's item; Below
// is where the menu's top left corner lands.
QImage WindowWithMenuOpen(TMenuItem* Submenu, QPoint& Below) {
  QMenu* menu = Submenu->QtMenu();
  menu->ensurePolished();
  menu->adjustSize();
  const QImage window = MainForm()->Widget()->grab().toImage();
  QImage picture(window.size(), QImage::Format_ARGB32);
  QPainter painter(&picture);
  painter.drawImage(0, 0, window);
  QWidget* barItem = qobject_cast<QToolBar*>(MainForm()->MainMenu()->Widget())
                         ->widgetForAction(Submenu->QtAction());
  Below = barItem->mapTo(MainForm()->Widget(), QPoint(0, barItem->height()));
  painter.drawImage(Below, menu->grab().toImage());
  return picture;
}

int YearOf(TDateTime Date) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Date, year, month, day);
  return year;
}

// A window of some desktop shows a browser of Table with its records read;
// the desktop of waiting registrations that the login opens does not count.
bool HasBrowserOf(const std::string& Table) {
  TDesktopsContainer* container = GetDesktopsContainer();
  for (int i = 0; i < container->GetDesktopCount(); ++i) {
    if (ExtractFileName(container->GetDesktops(i)->FileName()) == kUnansweredDesktopFile) continue;
    for (TCustomForm* window : container->GetDesktops(i)->GetWindows()) {
      auto* form = As<TTableBrowserForm>(window);
      if (form != nullptr && form->Browser()->TableName() == Table &&
          form->Browser()->GetDataSet() != nullptr && form->Browser()->GetDataSet()->Active())
        return true;
    }
  }
  return false;
}

// Types the demo clerk's login and password into the dialog and accepts.
void LogInAsClerk(TCustomForm* Dialog) {
  As<TEdit>(FindComponentByName(Dialog, "Edit_Login", true))->SetText(kDefaultDemoClerkLogin);
  As<TEdit>(FindComponentByName(Dialog, "Edit_Password", true))->SetText(kDefaultDemoClerkPassword);
  Press(Dialog, "AcceptButton");
}

// A step: once the login dialog is up, the clerk logs in.
bool LogInAsClerkWhenAsked() {
  TCustomForm* dialog = LoginDialog();
  if (dialog == nullptr) return false;
  LogInAsClerk(dialog);
  return true;
}

// The report designers open on some desktop: caption and first cell.
std::vector<std::string> DesignerCaptions() {
  std::vector<std::string> found;
  TDesktopsContainer* container = GetDesktopsContainer();
  for (int i = 0; i < container->GetDesktopCount(); ++i) {
    for (TCustomForm* window : container->GetDesktops(i)->GetWindows()) {
      auto* form = As<TReportDesignerForm>(window);
      if (form == nullptr || form->Designer == nullptr) continue;
      TARCell* cell = form->Designer->EditGrid->Rep()->GetCell(0, 0);
      found.push_back(form->Caption() + " / " + (cell != nullptr ? cell->Value() : ""));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A report of one text field saved to Path.
void SaveOneFieldReport(const std::string& Path, const std::string& Text) {
  Owned<tFSCol> report(NewEmptyReport());
  auto* field = new tRFStr();
  field->StrData = Text;
  field->VisLen = static_cast<int>(Text.size());
  report->AddLine(new tFFStr())->AddField(field);
  TFileStream stream(Path, fmCreate);
  SaveReportToStream(report.get(), stream);
}

// The hooks that live with the program's window-system application: its
// clipboard viewer and the Russian clipboard.
std::string ApplicationHooks() {
  tClipboardViewer* viewer = nullptr;
  SendEvent(GetAppEventList(), kEvGetClipboardViewer, &viewer);
  std::string hooks = viewer != nullptr ? "viewer" : "no viewer";
  hooks +=
      dynamic_cast<TRussianClipboard*>(os::CurrentClipboard()) != nullptr ? ", russian" : ", plain";
  return hooks;
}

// While the login dialog is up: the main window refuses to be minimized,
// and with upper-case input asked for, a character typed and a text pasted
// into an edit become upper case, the copied text coming back afterwards.
std::string HooksAtWork() {
  std::string seen;
  QWidget* window = MainForm()->Widget();
  window->showMinimized();
  seen += window->isMinimized() ? "minimized" : "not minimized";
  auto upper = [](void*, TComEvent& event) {
    static_cast<tEvent_UppercaseFlag*>(event.Data)->UpperCase = true;
  };
  InstallAppEventHandler(kEvUppercaseFlag, ProcToEventHandler(+upper));
  {
    TForm form;
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    seen += std::string(" | ") + edit->KeyPress('ж');
    os::CurrentClipboard()->Replace({{os::kClipboardText, std::string("иванов", 6) + '\0'}});
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString());
    QCoreApplication::sendEvent(edit->Widget(), &paste);
    QCoreApplication::processEvents();
    std::string back;
    os::CurrentClipboard()->Get(os::kClipboardText, &back);
    seen += " | " + edit->Text() + " | " + back.substr(0, back.find('\0'));
  }
  RemoveAppEventHandler(kEvUppercaseFlag, ProcToEventHandler(+upper));
  return seen;
}

// The sessions of the database: "closed" for each one with both exit
// fields filled, else "open" and what its fields hold.
std::string SessionsSeen(TMeridDB_Connection* Connection) {
  Owned<TMeridDB_Table> table(Connection->OpenDataSet("SEANS", true));
  std::string seen;
  for (table->First(); !table->Eof(); table->Next()) {
    TField* date = table->FieldByName("ДатаВыхода");
    TField* time = table->FieldByName("ВремяВыход");
    seen += seen.empty() ? "" : "; ";
    if (!date->IsNull() && !time->IsNull()) {
      seen += "closed";
      continue;
    }
    seen += "open (" + table->FieldByName("КодСеанса")->AsString() + ", " +
            table->FieldByName("ДатаВхода")->AsString() + " " +
            table->FieldByName("ВремяВхода")->AsString() + ")";
  }
  return seen.empty() ? "none" : seen;
}

std::string reportFile;  // what the open dialog answers

// Each run in a fresh data folder; MakeDemo is "--demo-database", which
// makes the demo database (when missing) and prints its description file's
// path.
class KaloProgram : public kalotest::ProgramInFreshFolder {};

TEST_F(KaloProgram, TheDemoClerkLogsInWithTheRolesRightsAndTheSessionIsClosedAtTheEnd) {
  // What a start killed while making the database left behind.
  std::filesystem::create_directories(DemoFolder() + ".new");
  std::ofstream(DemoFolder() + ".new/GUESTS.KSB") << "half";
  const std::string kst = MakeDemo();
  EXPECT_EQ(kst, DemoFolder() + "/" + kDemoKstName);
  EXPECT_FALSE(std::filesystem::exists(DemoFolder() + ".new"));

  ProgramRun run;
  QImage picture;
  bool viewGuests = false, viewVisits = true, reports = false;
  std::vector<std::string> menuBar;
  int lastNumber = 0, newNumber = 0;
  std::string namelessCaption;
  std::string toolBarCount;
  std::string hooksDuringRun, hooksAtWork;
  std::string serviceAround;
  std::string wholeBar, fileItems, windowsItems, windowsLoad, windowsSave;
  QImage fileMenuPicture;
  std::vector<std::string> reportItems, designers;
  QImage menuPicture;
  TempDir reportDir;
  reportFile = reportDir / "GUESTS.rwf";
  const TOpenSaveDialogProc savedDialog = OpenSaveDialogProc;
  run.steps = {
      // The login dialog comes up by itself at the first idle moment.
      [&] {
        TCustomForm* dialog = LoginDialog();
        if (dialog == nullptr) return false;
        ++run.loginDialogs;
        hooksDuringRun = ApplicationHooks();
        hooksAtWork = HooksAtWork();
        LogInAsClerk(dialog);
        return true;
      },
      // Logged in: the rights of the clerk's roles, the desk menus of the
      // registration work first on the menu bar, a guest added and a new
      // registration numbered by the program's trigger; then the guests'
      // list opened from the desk menu.
      [&] {
        if (run.logIns == 0 || Screen()->ModalLevel() > 0) return false;
        run.captionAfterLogIn = MainForm()->Caption();
        auto* connection = As<TMeridDB_Connection>(MainForm()->DBC());
        TAuthorization* authorization = connection->GetAuthorization();
        viewGuests = TTableRight::GetRight(authorization, "GUESTS", kRightKindView);
        viewVisits = TTableRight::GetRight(authorization, "VISITS", kRightKindView);
        reports = TAlgorithmRight::GetRight(authorization, "REPORTS");
        TMenuItem* bar = MainForm()->MainMenu()->Items();
        for (int i = 0; i < 3 && i < bar->Count(); ++i) menuBar.push_back(bar->Items(i)->Caption());
        wholeBar = Captions(bar, true);
        for (int i = 0; i < bar->Count(); ++i) {
          TMenuItem* menu = bar->Items(i);
          if (menu->Caption() == "&Файл") fileItems = Captions(menu, false);
          if (menu->Caption() != "&Окна") continue;
          windowsItems = Captions(menu, false);
          for (int j = 0; j < menu->Count(); ++j) {
            if (menu->Items(j)->Caption() == "Загрузить")
              windowsLoad = Captions(menu->Items(j), false);
            if (menu->Items(j)->Caption() == "Сохранить")
              windowsSave = Captions(menu->Items(j), false);
          }
        }
        Owned<TMeridDB_Table> guests(connection->OpenDataSet("GUESTS", true));
        guests->Append();
        guests->FieldByName("ФАМИЛИЯ")->SetAsString("Иванов");
        guests->FieldByName("ИМЯ")->SetAsString("Пётр");
        guests->Post();
        Owned<TMeridDB_Table> registry(connection->OpenDataSet("REGISTRY", true));
        for (registry->First(); !registry->Eof(); registry->Next()) {
          TDateTime date = registry->FieldByName("ДатаРегист")->AsDateTime();
          if (YearOf(date) == YearOf(Now()))
            lastNumber = std::max(lastNumber, registry->FieldByName("N регистр")->AsInteger());
        }
        registry->Append();
        registry->FieldByName("КодЛица")->SetAsInteger(1);
        registry->Post();
        newNumber = registry->FieldByName("N регистр")->AsInteger();
        // A hotel without a name leaves the dash at the caption's end.
        Owned<TMeridDB_Table> settings(connection->OpenDataSet("SETTINGS", true));
        for (settings->First(); !settings->Eof(); settings->Next()) {
          if (settings->FieldByName("КлючНастр")->AsString().rfind("general.company_name", 0) != 0)
            continue;
          settings->Edit();
          settings->FieldByName("ЗначТекст")->SetAsString("");
          settings->Post();
          break;
        }
        namelessCaption = MainForm()->GetCaptionText();
        kalotest::ClickGuestsInTheMenu();
        return true;
      },
      // The guests' list is on a desktop; the tool bar has come up after
      // its first refresh: its "Все" of the foreign guests opens their list.
      [&] {
        if (!HasBrowserOf("GUESTS") || !MainForm()->ToolBar()->Visible() ||
            MainForm()->ToolBar()->LabelOf("Label_Registry_ShowAll")->Caption() == "Все (0)")
          return false;
        toolBarCount = MainForm()->ToolBar()->LabelOf("Label_Registry_ShowAll")->Caption();
        MainForm()->ToolBar()->LabelOf("Label_Registry_ShowAll")->Click();
        return true;
      },
      // Both lists are open: the picture of the whole window.
      [&] {
        if (!HasBrowserOf("REGISTRY")) return false;
        MainForm()->SetBounds(0, 0, 1280, 720);
        Application()->ProcessMessages();
        picture = MainForm()->Widget()->grab().toImage();
        return true;
      },
      // The reports menu joined after "Открыть таблицу...": the picture of
      // the window with it open, then a new report and a report file, each
      // in the designer.
      [&] {
        TMenuItem* bar = MainForm()->MainMenu()->Items();
        TMenuItem* openTable = nullptr;
        TMenuItem* reportsItem = nullptr;
        EXPECT_TRUE(FindTbxItemByName(bar, "Item_OpenTable", openTable));
        EXPECT_TRUE(FindTbxItemByName(bar, "SubmenuItem_Reports_RWF", reportsItem));
        TMenuItem* service = openTable->Parent();
        const int at = service->IndexOf(openTable);
        serviceAround = service->Items(at + 1)->Caption() + " | " +
                        service->Items(at + 2)->Caption() + " | " +
                        service->Items(at + 3)->Caption();
        for (int i = 0; i < reportsItem->Count(); ++i)
          reportItems.push_back(
              reportsItem->Items(i)->Caption() +
              (reportsItem->Items(i)->Visible() && reportsItem->Items(i)->Enabled() ? ""
                                                                                    : " (off)"));
        // The service menu under its bar item, the reports menu beside its item.
        QPoint below;
        menuPicture = WindowWithMenuOpen(service, below);
        QMenu* serviceMenu = service->QtMenu();
        QMenu* reportsMenu = reportsItem->QtMenu();
        reportsMenu->ensurePolished();
        reportsMenu->adjustSize();
        QPainter painter(&menuPicture);
        painter.drawImage(
            below + QPoint(serviceMenu->width(),
                           serviceMenu->actionGeometry(reportsItem->QtAction()).top()),
            reportsMenu->grab().toImage());
        painter.end();
        TMenuItem* fileMenu = nullptr;
        for (int i = 0; i < bar->Count(); ++i)
          if (bar->Items(i)->Caption() == "&Файл") fileMenu = bar->Items(i);
        if (fileMenu != nullptr) fileMenuPicture = WindowWithMenuOpen(fileMenu, below);
        // "Создать", then "Открыть из файла..." of a report saved before.
        SaveOneFieldReport(reportFile, "Гости");
        reportsItem->Items(0)->Click();
        OpenSaveDialogProc = [](TOpenSaveDialog& Dialog) {
          Dialog.FileName = reportFile;
          return true;
        };
        reportsItem->Items(2)->Click();
        OpenSaveDialogProc = savedDialog;
        return true;
      },
      [&] {
        designers = DesignerCaptions();
        if (designers.size() < 2) return false;
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);

  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(hooksDuringRun, "viewer, russian");
  EXPECT_EQ(hooksAtWork, "not minimized | Ж | ИВАНОВ | иванов");
  EXPECT_EQ(ApplicationHooks(), "no viewer, plain") << "gone with the program's application";
  EXPECT_EQ(run.loginDialogs, 1);
  EXPECT_EQ(run.logIns, 1);
  EXPECT_EQ(run.captionAfterLogIn,
            std::string(KALO_PROJECT_NAME) + " " + KALO_VERSION + " — " + kDemoCompanyName);
  EXPECT_EQ(menuBar, (std::vector<std::string>{"&Регистрационный учёт ИГ",
                                               "Регистрационный учёт &гр. РФ", "&Контроль"}));
  EXPECT_EQ(newNumber, lastNumber + 1) << "the year's next number";
  EXPECT_EQ(namelessCaption, std::string(KALO_PROJECT_NAME) + " " + KALO_VERSION + " — ");
  EXPECT_EQ(toolBarCount.rfind("Все (", 0), 0u);
  EXPECT_TRUE(viewGuests);
  EXPECT_FALSE(viewVisits) << "the role grants entering stays, not viewing them";
  EXPECT_TRUE(reports);
  EXPECT_EQ(run.closeQuestions, 1);
  EXPECT_EQ(run.logOutsAfterLogIn, 1);
  EXPECT_EQ(run.sessionBefore, 0) << "a session left open in this process before the start";
  EXPECT_EQ(run.sessionAfter, 0) << "the session's end was not written";
  // No help file beside the program: only the log says so. The demo's
  // stand-in of the update downloader has just checked, so the welcome
  // comes first.
  ASSERT_GE(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0], "Добро пожаловать, Портье!") << ::testing::PrintToString(run.boxes);
  for (const std::string& box : run.boxes) {
    EXPECT_EQ(box.find("help_kalo.chm"), std::string::npos) << box;
    EXPECT_NE(box, Format(_SDownloaderNotInstalled, KALO_PROJECT_NAME));
  }

  // The file and windows menus join before the help menu, in this order,
  // with their items as their layouts give them (shown or not by rights).
  EXPECT_NE(wholeBar.find("Сервис | &Файл | &Окна | Справка"), std::string::npos) << wholeBar;
  EXPECT_EQ(fileItems,
            "&Редактировать... | &Новый... | Просмотр... | Редактировать документ... | - | "
            "&Выход из программы...");
  EXPECT_EQ(windowsItems,
            "Следующее | Предыдущее | Закрыть | - | Загрузить | Сохранить | - | Новая вкладка | "
            "Закрыть вкладку");
  EXPECT_EQ(windowsLoad,
            "Из файла... | Загрузить из файла в новую вкладку... | Из хранилища... | "
            "Загрузить из хранилища в новую вкладку... | Как представление");
  EXPECT_EQ(windowsSave, "В файл... | В хранилище... | Как представление");
  EXPECT_EQ(serviceAround, "- | Отчеты (RWF) | -");
  EXPECT_EQ(reportItems, (std::vector<std::string>{"Создать", "Открыть из хранилища...",
                                                   "Открыть из файла..."}));
  ASSERT_EQ(designers.size(), 2u);
  EXPECT_EQ(designers[1].substr(designers[1].size() - 8), " / Гости") << designers[1];

  ASSERT_FALSE(picture.isNull());
  TempDir out;
  EXPECT_TRUE(picture.save(QString::fromStdString(out / "main_form.png")));
  EXPECT_TRUE(menuPicture.save(QString::fromStdString(out / "reports_menu.png")));
  ASSERT_FALSE(fileMenuPicture.isNull());
  EXPECT_TRUE(fileMenuPicture.save(QString::fromStdString(out / "file_menu.png")));
  if (const char* keep = getenv("KALO_KEEP_PNG")) {
    picture.save(QString::fromStdString(std::string(keep) + "/main_form.png"));
    menuPicture.save(QString::fromStdString(std::string(keep) + "/reports_menu.png"));
    fileMenuPicture.save(QString::fromStdString(std::string(keep) + "/file_menu.png"));
  }
  // Ink in the menu bar, the clock at its right end, the tool bar and the
  // desktop's grid below it.
  EXPECT_TRUE(Inked(picture, QRect(0, 0, 80, 24)));
  EXPECT_TRUE(Inked(picture, QRect(picture.width() - 80, 0, 80, 24)));
  EXPECT_TRUE(Inked(picture, QRect(0, 30, picture.width(), 100)));
  EXPECT_TRUE(Inked(picture, QRect(0, 200, picture.width(), picture.height() / 2)));

  // The second start opens the database made by the first one: its guest
  // and the closed session are there. The user cancels the login and
  // closes the program.
  ProgramRun second;
  int guests = -1;
  std::string sessions;
  second.steps = {
      [&] {
        TCustomForm* dialog = LoginDialog();
        if (dialog == nullptr) return false;
        hooksDuringRun = ApplicationHooks();
        auto* connection = As<TMeridDB_Connection>(MainForm()->DBC());
        Owned<TMeridDB_Table> table(connection->OpenDataSet("GUESTS", true));
        guests = table->RecordCount();
        sessions = SessionsSeen(connection);
        Press(dialog, "CancelButton");
        return true;
      },
      [&] {
        if (Screen()->ModalLevel() > 0) return false;
        MainForm()->Close();
        return true;
      },
  };
  hooksDuringRun.clear();
  EXPECT_EQ(second.Start({kst}), 0);
  EXPECT_EQ(hooksDuringRun, "viewer, russian") << "made again for the second application";
  EXPECT_EQ(guests, 1);
  EXPECT_EQ(sessions, "closed") << "the clerk's session; boxes of the first run: "
                                << ::testing::PrintToString(run.boxes);
  EXPECT_EQ(second.logIns, 0);
  EXPECT_EQ(second.closeQuestions, 1);
}

// After the clerk's login the check of waiting registrations runs over the
// demo's own data: when the demo holds registrations not sent to the state
// system or not answered, the warning comes once and their desktop opens
// with both lists limited to them; otherwise nothing is shown. Either way
// no error reaches the idle loop.
TEST_F(KaloProgram, TheDemoLoginShowsTheWaitingRegistrationsWithoutAnError) {
  const std::string kst = MakeDemo();
  static std::vector<std::string> errors;
  errors.clear();
  auto record = [](void*, TComEvent& e) {
    errors.push_back(static_cast<TEvent_App_Exception*>(e.Data)->E->Message());
    e.Handled = true;
  };
  InstallAppEventHandler(kEvAppException, ProcToEventHandler(+record));
  // The login task itself, watched: it has run once this is set.
  const TSlotConnectionRoutine task = *FindConnectionSlot("OpenUnansweredRegistrationsDesktop");
  static bool ran = false;
  ran = false;
  RegisterConnectionSlot("OpenUnansweredRegistrationsDesktop", [task](TCustomConnection* c) {
    try {
      task(c);
    } catch (...) {
      ran = true;
      throw;
    }
    ran = true;
  });

  ProgramRun run;
  int waitingRegistry = -1, waitingRegRF = -1;
  int desktops = 0;
  std::vector<std::string> lists;  // table: records shown
  QImage picture;
  run.steps = {
      LogInAsClerkWhenAsked,
      [&] {
        if (!ran || Screen()->ModalLevel() > 0) return false;
        TCustomConnection* connection = MainForm()->DBC();
        waitingRegistry = CountRecords(connection, "REGISTRY", sendlimits::WaitingRegistry());
        waitingRegRF = CountRecords(connection, "REG_RF", sendlimits::WaitingRegRF());
        return true;
      },
      // The lists open at idle time after their desktop: once they show
      // their records, what they show and the picture of the window.
      [&] {
        lists.clear();
        desktops = 0;
        bool open = true;
        TDesktopsContainer* container = GetDesktopsContainer();
        for (int i = 0; i < container->GetDesktopCount(); ++i) {
          TDesktop* desktop = container->GetDesktops(i);
          if (ExtractFileName(desktop->FileName()) != kUnansweredDesktopFile) continue;
          ++desktops;
          for (TCustomForm* window : desktop->GetWindows()) {
            auto* form = As<TTableBrowserForm>(window);
            if (form == nullptr) continue;
            TDataSet* data = form->Browser()->GetDataSet();
            open = open && data != nullptr && data->Active();
            if (open)
              lists.push_back(form->Browser()->TableName() + ": " +
                              std::to_string(data->RecordCount()));
          }
        }
        if (!open) return false;
        MainForm()->SetBounds(0, 0, 1280, 720);
        Application()->ProcessMessages();
        picture = MainForm()->Widget()->grab().toImage();
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  RegisterConnectionSlot("OpenUnansweredRegistrationsDesktop", task);
  RemoveAppEventHandler(kEvAppException, ProcToEventHandler(+record));

  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(errors, std::vector<std::string>{});
  EXPECT_TRUE(ran);
  const auto warnings =
      std::count(run.boxes.begin(), run.boxes.end(), std::string(kUnansweredRegistrationsMessage));
  if (waitingRegistry + waitingRegRF > 0) {
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(desktops, 1);
    std::sort(lists.begin(), lists.end());
    EXPECT_EQ(lists, (std::vector<std::string>{"REGISTRY: " + std::to_string(waitingRegistry),
                                               "REG_RF: " + std::to_string(waitingRegRF)}));
  } else {
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(desktops, 0);
  }
  ASSERT_FALSE(picture.isNull());
  TempDir out;
  EXPECT_TRUE(picture.save(QString::fromStdString(out / "waiting_registrations.png")));
  if (const char* keep = getenv("KALO_KEEP_PNG"))
    picture.save(QString::fromStdString(std::string(keep) + "/waiting_registrations.png"));
  EXPECT_TRUE(Inked(picture, QRect(0, 200, picture.width(), picture.height() / 2)));
}

// The clock check at log-in comes with the program's start. A copy of the
// demo database is not the demo, so the check is on there: a session dated
// tomorrow refuses the clerk with the administrator's advice.
TEST_F(KaloProgram, OutsideTheDemoASessionDatedTomorrowRefusesTheClerk) {
  const std::string hotel = home_.path() + "/hotel";
  std::filesystem::copy(std::filesystem::path(MakeDemo()).parent_path(), hotel,
                        std::filesystem::copy_options::recursive);
  ProgramRun run;
  run.steps = {
      [&] {
        TCustomForm* dialog = LoginDialog();
        if (dialog == nullptr) return false;
        auto* connection = As<TMeridDB_Connection>(MainForm()->DBC());
        Owned<TMeridDB_Table> sessions(connection->OpenDataSet("SEANS", true));
        sessions->Append();
        sessions->FieldByName("КодСтанции")->SetAsInteger(1);
        const TDateTime now = Now(), today = std::floor(now);
        sessions->FieldByName("ДатаВхода")->SetAsDateTime(today + 1);
        sessions->FieldByName("ВремяВхода")->SetAsDateTime(now - today);
        sessions->Post();
        LogInAsClerk(dialog);
        return true;
      },
      [&] {
        if (TCustomForm* dialog = LoginDialog()) Press(dialog, "CancelButton");
        if (Screen()->ModalLevel() > 0) return false;
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({hotel + "/" + kDemoKstName}), 0);
  EXPECT_EQ(run.logIns, 0);
  const std::string refusal =
      "У Вас проблемы с системными датой и временем и, возможно, они возникли не "
      "сегодня.\r\nОбратитесь к администратору!";
  const auto shown = std::find(run.boxes.begin(), run.boxes.end(), refusal);
  ASSERT_NE(shown, run.boxes.end()) << ::testing::PrintToString(run.boxes);
  ASSERT_NE(shown + 1, run.boxes.end());
  EXPECT_EQ(shown[1], "Вход в систему не выполнен!");
}

// A driven run whose step never holds ends within its budget as a failure
// that names the step and what was shown, with its windows closed.
TEST_F(KaloProgram, AStepThatNeverHoldsEndsTheRunNamingTheStep) {
  ProgramRun run;
  run.stepBudget = 400;
  run.steps = {[] { return MainForm() != nullptr; }, [] { return false; }};
  run.Start({});
  ASSERT_EQ(run.failures.size(), 1u);
  EXPECT_EQ(run.failures[0].rfind("step 2 of 2 did not hold within 400 ticks; modal level ", 0), 0u)
      << run.failures[0];
  EXPECT_EQ(run.next, run.steps.size());
}

// Without a database (none named, or one that is not there) the window
// stays without desk menus and without the hotel's name, and a login is
// refused with the administrator's advice until the
// user closes the program; a database that is not there is reported once.
// A demo made by an earlier version (another description) is kept whole
// beside the new one, and a second older one goes beside it under the next
// free name; the current demo is opened as it is.
// A message box runs a modal loop of its own, whose idle passes must not
// start the login while the database is still being opened: a help file
// beside the program without its companion fails to be copied and is
// shown while the database opens, and the clerk then logs in on the open
// database without a refusal.
namespace modalbox {
TMessageBoxWindowProc answer = nullptr;
int Modal(const std::string& Text, int Kind, int Buttons) {
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  return answer(Text, Kind, Buttons);
}
// After the script's own answer is set: its boxes become modal.
void MakeBoxesModal(void*, TComEvent&) {
  answer = MessageBoxWindowProc;
  MessageBoxWindowProc = &Modal;
}
}  // namespace modalbox

TEST_F(KaloProgram, ABoxWhileTheDatabaseOpensHoldsTheLoginBackUntilItIsOpen) {
  const std::string kst = MakeDemo();
  TempDir program;
  std::ofstream(program / kHelpFileName) << "help";
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(program.path());
  const TMessageBoxWindowProc savedBox = MessageBoxWindowProc;
  InstallAppEventHandler(kEvAppRunning, ProcToEventHandler(&modalbox::MakeBoxesModal));
  ProgramRun run;
  run.steps = {
      LogInAsClerkWhenAsked,
      [&] {
        if (run.logIns == 0 || Screen()->ModalLevel() > 0) return false;
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  RemoveAppEventHandler(kEvAppRunning, ProcToEventHandler(&modalbox::MakeBoxesModal));
  MessageBoxWindowProc = savedBox;
  std::filesystem::current_path(cwd);

  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(run.logIns, 1);
  ASSERT_GE(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].rfind("Не удалось скопировать файл", 0), 0u) << run.boxes[0];
  for (const std::string& box : run.boxes)
    EXPECT_EQ(box.find("Вход в систему невозможен"), std::string::npos) << box;
}

TEST_F(KaloProgram, AnOutdatedDemoIsSetAsideWholeAndMadeAnew) {
  const std::string kst = MakeDemo();
  std::ofstream(DemoFolder() + "/NOTES.TXT") << "kept";
  for (const char* aside : {".old", ".old2"}) {
    std::ofstream(kst, std::ios::binary | std::ios::trunc) << "an older description";
    EXPECT_EQ(MakeDemo(), kst);
    EXPECT_TRUE(std::filesystem::exists(DemoFolder() + aside + "/NOTES.TXT")) << aside;
    EXPECT_FALSE(std::filesystem::exists(DemoFolder() + "/NOTES.TXT"));
    EXPECT_GT(std::filesystem::file_size(kst), 1000u) << "the program's own description";
    std::ofstream(DemoFolder() + "/NOTES.TXT") << "kept";
  }
  EXPECT_EQ(MakeDemo(), kst);
  EXPECT_TRUE(std::filesystem::exists(DemoFolder() + "/NOTES.TXT")) << "the current demo stays";
}

TEST_F(KaloProgram, WithoutADatabaseTheLoginIsRefusedAndAMissingOneIsReportedOnce) {
  static std::vector<std::string> shown;
  auto record = [](void*, TComEvent& e) {
    shown.push_back(static_cast<TEvent_App_Exception*>(e.Data)->E->Message());
    e.Handled = true;
  };
  const std::string missing = home_.path() + "/none/HOTEL.KST";
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {missing}}) {
    shown.clear();
    InstallAppEventHandler(kEvAppException, ProcToEventHandler(record));
    ProgramRun run;
    std::string refusal, caption, optionsPath, optionsDialog;
    std::vector<std::string> menuBar;
    run.steps = {[&] {
                   caption = MainForm()->Caption();
                   TMenuItem* bar = MainForm()->MainMenu()->Items();
                   for (int i = 0; i < bar->Count(); ++i)
                     menuBar.push_back(bar->Items(i)->Caption());
                   try {
                     CheckUserPassword(MainForm()->DBC(), "", "");
                   } catch (const Exception& e) {
                     refusal = e.Message();
                   }
                   // Where the refusal sends the user: the database options.
                   TMenuItem* options = nullptr;
                   if (!FindTbxItemByName(bar, "Item_DataBaseOptions", options)) {
                     MainForm()->Close();
                     return true;
                   }
                   for (TMenuItem* item = options; item != nullptr && item != bar;
                        item = item->Parent()) {
                     std::string plain = item->Caption();
                     std::erase(plain, '&');
                     optionsPath = plain + (optionsPath.empty() ? "" : " > ") + optionsPath;
                   }
                   if (!options->Visible() || !options->Enabled()) optionsPath += " (off)";
                   // Clicked outside this step: the dialog is modal.
                   QTimer::singleShot(0, [options] { options->Click(); });
                   return true;
                 },
                 [&] {
                   if (Screen()->ModalLevel() == 0) return false;
                   TCustomForm* dialog = Screen()->FocusedForm();
                   optionsDialog = dialog->Caption();
                   dialog->SetModalResult(mrCancel);
                   return true;
                 },
                 [&] {
                   if (Screen()->ModalLevel() > 0) return false;
                   MainForm()->Close();
                   return true;
                 }};
    EXPECT_EQ(run.Start(args), 0);
    RemoveAppEventHandler(kEvAppException, ProcToEventHandler(record));
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [&](const std::string& m) { return m.find(missing) != m.npos; }),
              args.empty() ? 0 : 1);
    EXPECT_EQ(refusal,
              "Вход в систему невозможен: не установлено соединение с базой данных.\r\n\r\nДля "
              "настройки соединения с базой данных обратитесь к администратору. Диалог настроек "
              "можно открыть, выбрав пункт главного меню Сервис > Конфигурация > Параметры "
              "работы с БД...");
    EXPECT_EQ(run.loginDialogs, 0);
    EXPECT_EQ(run.closeQuestions, 1);
    // No desk menu, no hotel in the caption.
    EXPECT_EQ(caption, std::string(KALO_PROJECT_NAME) + " " + KALO_VERSION);
    EXPECT_EQ(std::count(menuBar.begin(), menuBar.end(), "&Регистрационный учёт ИГ"), 0);
    EXPECT_EQ(menuBar.back(), "Справка");
    EXPECT_EQ(optionsPath, "Сервис > Конфигурация > Параметры работы с БД...");
    EXPECT_EQ(optionsDialog, "Параметры работы с БД") << "the command opens the dialog";
  }
  EXPECT_FALSE(std::filesystem::exists(DemoFolder())) << "no demo database without asking";
}

}  // namespace
