// The front desk's export as a user runs it: the program started through
// its own entry on a fresh copy of the demo database with the stand-in
// export package beside it, the clerk logs in through the login dialog and
// runs the tool bar's export, which the program's start made available;
// then the signer signs and the built packager packs what was exported.

// clang-format off
// Python's headers before Qt's, whose "slots" they would clash with.
#include "tests/app/exchange/kalo_export_standin.h"
// clang-format on

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/cards/reg_edit_warning.h"
#include "app/demo_database.h"
#include "app/update/global_install_parameters.h"
#include "app/workspace/kalo_config.h"
#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/refresh_socket.h"
#include "dblayer/startup/ks_init.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_handlers.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/components/component_utils.h"
#include "engine/ks.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/export/export_territory.h"
#include "guestdomain/forms/export_dates_dialog.h"
#include "kalo_test_paths.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/os/local_socket.h"
#include "platform/os/process.h"
#include "platform/rtl/date_time.h"
#include "platform/widgets/extctrls.h"
#include "tests/app/demo_program.h"
#include "tests/app/exchange/export_road.h"
#include "tests/app/kalo_program_run.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typed_keys.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/forms/row_command_forms.h"

namespace {

namespace fs = std::filesystem;
using kalotest::MainForm;
using kalotest::ProgramRun;

// The program's texts are in its code page; Python reads its sources as UTF-8.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << os::Cp1251ToUtf8(text);
}

// The stand-in package's archive in Folder, zipped by the system's Python,
// with the packing module the packager runs.
void WriteStandinPackage(const std::string& Folder) {
  fs::create_directories(Folder);
  WriteFile(Folder + "/init.py", exporttest::PackageInit("1.60.0"));
  WriteFile(Folder + "/packager.py", packagertest::kPackagerModule);
  // The hotel's own registration reports one object, so its archive is made.
  WriteFile(Folder + "/main.py", kalotest::kKaloPackageMain + R"(
_Unregistered = TMainExporter

class TMainExporter(_Unregistered):
    def __init__(self, params):
        params.setdefault('Hotel', 1)
        _Unregistered.__init__(self, params)
)");
  ASSERT_EQ(exportroad::RunTool(
                {"python3", "-c",
                 "import sys, zipfile\n"
                 "with zipfile.ZipFile(sys.argv[1] + '/ExportTerritory.zip', 'w') as z:\n"
                 "    z.write(sys.argv[1] + '/init.py', 'ExportTerritory/__init__.py')\n"
                 "    z.write(sys.argv[1] + '/main.py', 'ExportTerritory/main.py')\n"
                 "    z.write(sys.argv[1] + '/packager.py', 'ExportTerritory/XMLPackager.py')\n",
                 Folder}),
            0);
}

// The tool bar's counts of registrations to export, and awaiting an
// answer, of foreign guests and of citizens.
const std::vector<const char*> kExportCounts = {"Label_Export_ShowData_Registry",
                                                "Label_Export_ShowData_RegRF",
                                                "Label_NoAnswer_Registry", "Label_NoAnswer_RegRF"};

// The captions of the tool bar's labels, in the order asked.
std::vector<std::string> Captions(const std::vector<const char*>& Labels) {
  std::vector<std::string> captions;
  for (const char* label : Labels)
    captions.push_back(MainForm()->ToolBar()->LabelOf(label)->Caption());
  return captions;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    // The program's refresh socket and the signer's meet there.
    packagertest::SetRunTimeFolder(home_.path());
    global_PythonExportTerritoryProgramDir = home_ / "prog";
  }
  void TearDown() override {
    if (signer_.joinable()) signer_.join();
    global_PythonExportTerritoryProgramDir.clear();
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_DATA_HOME");
  }
  // Where the program and the signer meet: beside the demo database.
  std::string ExchangeFolder() const { return home_.path() + "/kalo/demo"; }

  // The stand-in signer's part of a run. Before the run: the packager beside
  // the program, and the signer's settings naming the export lock, which the
  // export takes and the signer hands over to the packager.
  void PrepareTheSigner() {
    fs::copy_file(KALO_PACKAGER_PROGRAM, home_ / "prog/kalo-packager");
    packagertest::WriteText(ExchangeFolder() + "/signer.ini",
                            "[general]\r\nlock_file=" + LockFile() + "\r\n");
  }
  // Once the export has ended: the tool bar's counts noted, the
  // notifications signed as they are and the packager started by the signer
  // on a thread of its own.
  void SignAndPack(TCustomConnection* C, const std::string& Kst) {
    countsAfterExport_ = Captions(kExportCounts);
    const std::string signedDir = ExchangeFolder() + "/SIGNED";
    exportroad::SignNotifications(ExchangeFolder() + "/EXPORT", signedDir,
                                  exportroad::SendsPlan(C));
    signer_ = std::thread([this, Kst, signedDir] {
      packagerCode_ =
          packagertest::RunSignerIn({ExchangeFolder(), LockFile(), home_ / "prog/kalo-packager"},
                                    {Kst, signedDir, "<wnd>", "DEBUG"}, true);
      packed_ = true;
    });
  }
  // A step: once packed, the signer asks the program to refresh its tool bar.
  bool AskForTheRefreshOncePacked() {
    if (!packed_) return false;
    EXPECT_EQ(os::SendToLocalSocket(RefreshSocketPath(), "refresh\n"), 0);
    return true;
  }
  // A step: the tool bar's counts once the refresh has changed them (the
  // waits guard a hang, not a speed).
  bool CountsRefreshed() {
    if (Captions(kExportCounts) == countsAfterExport_ && ++refreshWaits_ < 4000) return false;
    countsAfterPacking_ = Captions(kExportCounts);
    return true;
  }
  // The packager's exit code, once it has ended (-1: never started).
  int PackagerCode() {
    if (signer_.joinable()) signer_.join();
    return packagerCode_;
  }

  TempDir home_;
  std::vector<std::string> countsAfterExport_, countsAfterPacking_;

 private:
  std::string LockFile() const { return ExchangeFolder() + "/export.lck"; }

  std::thread signer_;
  std::atomic<bool> packed_ = false;
  int packagerCode_ = -1;
  int refreshWaits_ = 0;
};

// The texts one a line, for a failure's message.
std::string Lines(const std::vector<std::string>& Texts) {
  std::string lines;
  for (const std::string& t : Texts) lines += t + "\n";
  return lines;
}

std::string MakeDemoDatabase() { return kalotest::MakeProgramDemoDatabase(); }

// The login dialog filled with the demo clerk's name and password and
// accepted; false while it is not shown.
bool LogInAsTheClerk() {
  TCustomForm* dialog = kalotest::LoginDialog();
  if (dialog == nullptr) return false;
  As<TEdit>(FindComponentByName(dialog, "Edit_Login", true))->SetText(kDefaultDemoClerkLogin);
  As<TEdit>(FindComponentByName(dialog, "Edit_Password", true))->SetText(kDefaultDemoClerkPassword);
  kalotest::Press(dialog, "AcceptButton");
  return true;
}

// The tool bar's "1. Экспорт" once the clerk is logged in and the tool bar
// refreshed; nil until then. Waits counts the refreshes awaited: it guards
// a hang, not a speed (a disabled action is handed back at the end).
TAction* ExportActionOnceReady(const ProgramRun& Run, int& Waits) {
  if (Run.logIns == 0 || Screen()->ModalLevel() > 0 || !MainForm()->ToolBar()->Visible())
    return nullptr;
  TAction* action = MainForm()->ToolBar()->ActionOf("Export");
  return action->Enabled() || ++Waits >= 2000 ? action : nullptr;
}

// The main window at 1280x720 as it shows now.
QImage GrabMainWindow() {
  MainForm()->SetBounds(0, 0, 1280, 720);
  Application()->ProcessMessages();
  return MainForm()->Widget()->grab().toImage();
}

// The last step of a run: once the export's windows are closed, Read looks
// at the database through the program's connection, the main window is
// kept in Window and the program is closed.
std::function<bool()> ReadAndClose(std::function<void(TMeridDB_Connection*)> Read, QImage& Window) {
  return [Read, &Window] {
    if (Screen()->ModalLevel() > 0) return false;
    Read(As<TMeridDB_Connection>(MainForm()->DBC()));
    Window = GrabMainWindow();
    MainForm()->Close();
    return true;
  };
}

void SavePicture(const QImage& Picture, const TempDir& Folder, const std::string& Name) {
  ASSERT_FALSE(Picture.isNull()) << Name;
  std::cout << Name << ": " << Folder / Name << "\n";
  EXPECT_TRUE(Picture.save(QString::fromStdString(Folder / Name)));
}

// A new row of the table through the program's connection; its key.
int32_t AddRow(TMeridDB_Connection* C, const char* Table,
               const std::vector<std::pair<const char*, Variant>>& Values, const char* KeyField) {
  Owned<TMeridDB_Table> rows(C->OpenDataSet(Table, true));
  rows->Append();
  for (const auto& [field, value] : Values) rows->FieldByName(field)->SetValue(value);
  rows->Post();
  return rows->FieldByName(KeyField)->AsInteger();
}

// Presses the action after the step that asks for it has returned (a
// timer's slot never sees its timer again, so the modal windows the
// command opens inside it would stay unanswered); Done is set once the
// command has returned.
void PressLater(TAction* Action, ProgramRun& Run, bool* Done = nullptr) {
  QTimer::singleShot(0, [Action, &Run, Done] {
    try {
      Action->Execute();
    } catch (const std::exception& e) {
      Run.failures.push_back(e.what());
    }
    if (Done != nullptr) *Done = true;
  });
}

// What the hotel's administrator enters once in the configuration: the
// ministry's body, the organization, the responsible person with an
// identity document, and the package and export modes, chosen from their
// dictionaries.
void CompleteTheHotelsConfiguration(TMeridDB_Connection* C) {
  int32_t fms =
      AddRow(C, "S_FMS", {{"НазвОргФМС", "ОВМ УМВД"}, {"НеВыбВКонф", false}}, "КодОргФМС");
  int32_t company =
      AddRow(C, "COMPANY", {{"НазвОрганз", "Гостиница"}, {"КодАктЗап", 1}}, "КодОрганиз");
  // The dictionaries number their modes themselves.
  const uint8_t packageMode = AddRow(C, "S_EXPSPL", {}, "КодРежПос");
  const uint8_t exportMode = AddRow(C, "S_EXPMOD", {}, "КодРежВыгр");
  Owned<TDataSet> host(SelectByReqStr(C, "HOSTSIDE", GetSelectStr("КодПрСтор", slEqual, 1)));
  host->Edit();
  host->FieldByName("КодДокум")->SetAsInteger(1);
  host->Post();
  int32_t hostSide = 1;
  SetDefaults(kCfgFmsOrgan, &fms);
  SetDefaults(kCfgCompany, &company);
  SetDefaults(kCfgHostSide, &hostSide);
  SetDefaults(kCfgPackageMode, &packageMode);
  SetDefaults(kCfgExportMode, &exportMode);
}

// The configuration completed, and the ids the export names the hotel by.
void PrepareTheHotelsExport(TMeridDB_Connection* C) {
  CompleteTheHotelsConfiguration(C);
  WriteStringSettingToDB(C, kOwnerIdKey, "OWN");
  WriteStringSettingToDB(C, "ppo_t.company_id", "1234567");
}

TEST_F(EndToEnd, TheClerksExportFromTheToolBarFindsTheDemosConfigurationComplete) {
  WriteStandinPackage(home_ / "prog");
  const std::string kst = MakeDemoDatabase();

  ProgramRun run;
  bool exportEnabled = false;
  int waits = 0;
  QImage window;
  run.steps = {
      LogInAsTheClerk,
      // Logged in, the tool bar refreshed: the clerk presses "1. Экспорт".
      [&] {
        TAction* action = ExportActionOnceReady(run, waits);
        if (action == nullptr) return false;
        exportEnabled = action->Enabled();
        WriteStringSettingToDB(MainForm()->DBC(), kOwnerIdKey, "OWN");
        if (exportEnabled) action->Execute();
        return true;
      },
      ReadAndClose([](TMeridDB_Connection*) {}, window),
  };
  EXPECT_EQ(run.Start({kst}), 0);

  const std::string boxes = Lines(run.boxes), dialogs = Lines(run.dialogs);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(run.logIns, 1);
  EXPECT_TRUE(exportEnabled) << boxes;
  // Without a company id the hotel registers itself: no period is asked.
  EXPECT_EQ(dialogs.find(kExportDatesCaption), std::string::npos) << dialogs;
  // The demo holds the organisation, the ministry's unit, the host side and
  // the modes the state system needs: nothing is left for the clerk to be
  // told about.
  for (const std::string& box : run.boxes)
    EXPECT_EQ(box.find("Необходимо заполнить поля проектной конфигурации"), std::string::npos)
        << box;

  TempDir out;
  SavePicture(window, out, "main_window_after_export.png");
}

// The signer works beside the running program, as at the front desk: it
// signs the notifications of the export, starts the packager, whose sends
// the state system then awaits, and asks the program to refresh its tool
// bar, whose counts follow.
TEST_F(EndToEnd, TheClerksExportIsSignedAndPackedAndTheToolBarCountsFollow) {
  WriteStandinPackage(home_ / "prog");
  const std::string kst = MakeDemoDatabase();
  PrepareTheSigner();

  ProgramRun run;
  int waits = 0;
  bool exportEnded = false;
  std::vector<std::string> prepared;  // "<registration> <file>" of each send row
  int rfSends = 0;
  std::vector<std::string> exported;  // the notifications the export wrote
  QImage window;
  run.steps = {
      LogInAsTheClerk,
      [&] {
        TAction* action = ExportActionOnceReady(run, waits);
        if (action == nullptr) return false;
        PrepareTheHotelsExport(As<TMeridDB_Connection>(MainForm()->DBC()));
        PressLater(action, run, &exportEnded);
        return true;
      },
      // The export has ended: what it recorded, the counts its command
      // refreshed, and the signer sets to work.
      [&] {
        if (!exportEnded || Screen()->ModalLevel() > 0) return false;
        auto* c = As<TMeridDB_Connection>(MainForm()->DBC());
        Owned<TDataSet> rows(SelectByReqStr(c, "PRJ_RGIG", ""));
        for (rows->First(); !rows->Eof(); rows->Next())
          prepared.push_back(rows->FieldByName("КодРегистр")->AsString() + " " +
                             rows->FieldByName("ИмяФайла")->AsString());
        rfSends = Owned<TDataSet>(SelectByReqStr(c, "PRJ_RGRF", ""))->RecordCount();
        exported = exportroad::Names(ExchangeFolder() + "/EXPORT");
        SignAndPack(c, kst);
        return true;
      },
      [&] { return AskForTheRefreshOncePacked(); },
      [&] { return CountsRefreshed(); },
      ReadAndClose([](TMeridDB_Connection*) {}, window),
  };
  EXPECT_EQ(run.Start({kst}), 0);
  const int packagerCode = PackagerCode();

  const std::string boxes = Lines(run.boxes), dialogs = Lines(run.dialogs);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_NE(dialogs.find(kExportDatesCaption), std::string::npos) << dialogs;
  // The demo's three registrations of foreign guests and two of Russian
  // citizens, all of this year, are exported; each notification of a guest
  // is recorded with its send.
  ASSERT_EQ(exported.size(), 5u) << boxes << dialogs;
  ASSERT_EQ(prepared.size(), 3u) << boxes << dialogs;
  for (size_t i = 0; i < prepared.size(); ++i) {
    const std::string key = std::to_string(i + 1);
    EXPECT_EQ(prepared[i].rfind(key + " MigCs", 0), 0u) << prepared[i];
    const std::string file = prepared[i].substr(key.size() + 1);
    EXPECT_TRUE(std::count(exported.begin(), exported.end(), file)) << file;
  }
  EXPECT_EQ(rfSends, 2);
  // One package a send: the guests' registrations and the citizens'.
  EXPECT_EQ(packagerCode, 0);
  EXPECT_EQ(exportroad::CheckPackages(ExchangeFolder()).size(), 2u);
  // Prepared sends are not yet sent: the counts stay until the packages
  // are made, and then move from "to export" to "awaiting an answer".
  EXPECT_EQ(countsAfterExport_,
            (std::vector<std::string>{"ИГ (3)", "Гр. РФ (2)", "ИГ (0)", "Гр. РФ (0)"}));
  EXPECT_EQ(countsAfterPacking_,
            (std::vector<std::string>{"ИГ (0)", "Гр. РФ (0)", "ИГ (3)", "Гр. РФ (2)"}));

  TempDir out;
  SavePicture(window, out, "main_window_after_the_sends.png");
}

// The control of the card's edit frame Name.
TWinControl* ControlOf(TCustomForm* Card, const char* Name) {
  return As<TDBEditFrame>(FindComponentByName(Card, Name, true))->GetControl();
}

// Keys typed into the control, which gets the focus first.
void TypeInto(TWinControl* Control, const std::string& Keys) {
  Control->SetFocus();
  Application()->ProcessMessages();
  testsupport::TypeKeys(Keys);
}

// A date as the clerk types it into a date edit: "ddmmyyyy".
std::string Typed(TDateTime Day) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Day, year, month, day);
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%04d", day, month, year);
  return text;
}

// The chooser's ellipsis pressed after the step has returned: the list it
// opens is modal, and the run confirms it on its current record.
void ChooseLater(TCustomForm* Card, const char* Frame) {
  auto* choice = As<TDBObjectChoice>(ControlOf(Card, Frame));
  QTimer::singleShot(
      0, [choice] { static_cast<QPushButton*>(choice->Ellipsis()->Widget())->click(); });
}

// The text that the chooser of the card's edit frame Frame shows.
std::string ChosenText(TCustomForm* Card, const char* Frame) {
  TDBMeaningEdit* edit = As<TDBObjectChoice>(ControlOf(Card, Frame))->MeaningEdit();
  return edit != nullptr ? edit->Text() : std::string();
}

// The modal card of Caption when it is the focused form, else nil.
TCustomForm* CardShown(const std::string& Caption) {
  TCustomForm* form = Screen()->FocusedForm();
  return form != nullptr && form->Modal() && form->Caption() == Caption ? form : nullptr;
}

QImage GrabCard(TCustomForm* Card) {
  Application()->ProcessMessages();
  return Card->Widget()->grab().toImage();
}

// A foreign guest registered as the clerk does it at the front desk: the
// tool bar's "Регистрация ИГ" opens the card, which is filled through its
// controls (keys typed into the edits, the person and the document chosen
// from their lists); OK writes the registration, the export sends it, and
// its card, opened again, tells that it can no longer be edited.
TEST_F(EndToEnd, AGuestRegisteredThroughTheCardIsSentAndItsCardThenRefusesEditing) {
  WriteStandinPackage(home_ / "prog");
  const std::string kst = MakeDemoDatabase();
  PrepareTheSigner();
  const std::string added = "Регистрации ИГ: добавление";
  // The guest came yesterday and stays a week, whatever the day of the run.
  const TDateTime entryDay = std::floor(Now()) - 1, stayDay = entryDay + 7;
  ProgramRun run;
  run.ownsDialog = [&](TCustomForm* f) { return f->Caption().rfind("Регистрации ИГ:", 0) == 0; };
  int waits = 0;
  bool cardClosed = false, exportEnded = false, reopenedClosed = false;
  int32_t key = 0;
  int sendsOfTheGuest = 0, protocolsOfTheGuest = 0, nameWaits = 0;
  std::string fileOfTheGuest;
  std::string warning;
  // The surname and the document number of the chosen records, and what
  // the card's choosers show of them.
  std::vector<std::string> chosenNames, shownNames, reopenedNames;
  QImage filled, reopened, window;
  TCustomForm* card = nullptr;
  auto fieldOf = [&](const char* Field) {
    return As<tCommonViewEditForm>(card)->MainDataSet()->FieldByName(Field);
  };
  run.steps = {
      LogInAsTheClerk,
      [&] {
        TAction* action = ExportActionOnceReady(run, waits);
        if (action == nullptr) return false;
        PrepareTheHotelsExport(As<TMeridDB_Connection>(MainForm()->DBC()));
        PressLater(MainForm()->ToolBar()->ActionOf("AddRegistry"), run, &cardClosed);
        return true;
      },
      // The card: the room, the migration card and the dates typed, the
      // person chosen from the list of foreign guests.
      [&] {
        card = CardShown(added);
        if (card == nullptr) return false;
        TypeInto(ControlOf(card, "DBEditFrame_Room"), "12");
        TypeInto(ControlOf(card, "DBEditFrame_MCSerial"), "4617");
        TypeInto(ControlOf(card, "DBEditFrame_MCNumber"), "1234567");
        TypeInto(ControlOf(card, "DBEditFrame_EntryDate"), Typed(entryDay));
        TypeInto(ControlOf(card, "DBEditFrame_StayTo"), Typed(stayDay));
        ChooseLater(card, "TDBEditFrame_PersonCode");
        return true;
      },
      // Back on the card with the person: the identity document chosen.
      [&] {
        if (CardShown(added) != card || fieldOf("КодЛица")->IsNull()) return false;
        ChooseLater(card, "DBEditFrame_DocumentForeign");
        return true;
      },
      [&] {
        if (CardShown(added) != card || fieldOf("ДокумИГ")->IsNull()) return false;
        TypeInto(ControlOf(card, "DBEditFrame_Room"), "");  // leaves the date
        auto* c = As<TMeridDB_Connection>(MainForm()->DBC());
        chosenNames = {
            Owned<TDataSet>(
                SelectByReqStr(c, "PERSON",
                               GetSelectStr("КодЛица", slEqual, fieldOf("КодЛица")->AsInteger())))
                ->FieldByName("Фамилия")
                ->AsString(),
            Owned<TDataSet>(
                SelectByReqStr(c, "DOCUMENT",
                               GetSelectStr("КодДокум", slEqual, fieldOf("ДокумИГ")->AsInteger())))
                ->FieldByName("НомерДокум")
                ->AsString()};
        return true;
      },
      // The choosers show the names of their records once idle has
      // refreshed them (waits guards a hang, not a speed).
      [&] {
        shownNames = {ChosenText(card, "TDBEditFrame_PersonCode"),
                      ChosenText(card, "DBEditFrame_DocumentForeign")};
        if (shownNames != chosenNames && ++nameWaits < 4000) return false;
        filled = GrabCard(card);
        card->SetModalResult(mrOk);
        return true;
      },
      // Written: the export sends it.
      [&] {
        if (!cardClosed || Screen()->ModalLevel() > 0) return false;
        auto* c = As<TMeridDB_Connection>(MainForm()->DBC());
        Owned<TDataSet> rows(SelectByReqStr(c, "REGISTRY", GetSelectStr("Комната", slEqual, "12")));
        if (rows->RecordCount() == 1) key = rows->FieldByName("КодРегистр")->AsInteger();
        PressLater(MainForm()->ToolBar()->ActionOf("Export"), run, &exportEnded);
        return true;
      },
      // Sent: its send and the send's protocol row recorded; the stand-in
      // signer hands the notifications to the packager.
      [&] {
        if (!exportEnded || Screen()->ModalLevel() > 0) return false;
        auto* c = As<TMeridDB_Connection>(MainForm()->DBC());
        Owned<TDataSet> sends(
            SelectByReqStr(c, "PRJ_RGIG", GetSelectStr("КодРегистр", slEqual, key)));
        sendsOfTheGuest = sends->RecordCount();
        if (sendsOfTheGuest == 1) {
          fileOfTheGuest = sends->FieldByName("ИмяФайла")->AsString();
          protocolsOfTheGuest =
              Owned<TDataSet>(
                  SelectByReqStr(c, "PRJ_PROT",
                                 GetSelectStr("КодПрВыгр", slEqual,
                                              sends->FieldByName("КодПрВыгр")->AsInteger())))
                  ->RecordCount();
        }
        SignAndPack(c, kst);
        return true;
      },
      [&] { return AskForTheRefreshOncePacked(); },
      // Refreshed: the registration's card opened again from its row.
      [&] {
        if (!CountsRefreshed()) return false;
        auto* c = As<TMeridDB_Connection>(MainForm()->DBC());
        TDataSet* rows = SelectByReqStr(c, "REGISTRY", GetSelectStr("КодРегистр", slEqual, key));
        QTimer::singleShot(0, [rows, &run, &reopenedClosed] {
          try {
            PerformRowCommand(rows, ROW_MODIFY);
          } catch (const std::exception& e) {
            run.failures.push_back(e.what());
          }
          FreeObject(rows);
          reopenedClosed = true;
        });
        return true;
      },
      [&] {
        TCustomForm* f = Screen()->FocusedForm();
        if (f == nullptr || !f->Modal() || f->Caption().rfind("Регистрации ИГ:", 0) != 0)
          return false;
        reopenedNames = {ChosenText(f, "TDBEditFrame_PersonCode"),
                         ChosenText(f, "DBEditFrame_DocumentForeign")};
        if (reopenedNames != chosenNames && ++nameWaits < 8000) return false;
        warning = As<TPanel>(FindComponentByName(f, "Panel_Warning", true))->Caption();
        reopened = GrabCard(f);
        f->SetModalResult(mrCancel);
        return true;
      },
      [&] { return reopenedClosed; },
      ReadAndClose([](TMeridDB_Connection*) {}, window),
  };
  EXPECT_EQ(run.Start({kst}), 0);
  const int packagerCode = PackagerCode();

  const std::string boxes = Lines(run.boxes), dialogs = Lines(run.dialogs);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_NE(dialogs.find(kExportDatesCaption), std::string::npos) << dialogs;
  TempDir out;
  SavePicture(filled, out, "registration_card_filled.png");
  SavePicture(reopened, out, "registration_card_after_the_export.png");
  SavePicture(window, out, "main_window_after_the_registration_is_sent.png");
  ASSERT_GT(key, 0) << boxes << dialogs;
  EXPECT_EQ(protocolsOfTheGuest, 1);
  // The demo's three registrations of guests and the new one, and the
  // demo's two of citizens, move from "to export" to "awaiting an answer".
  EXPECT_EQ(countsAfterExport_,
            (std::vector<std::string>{"ИГ (4)", "Гр. РФ (2)", "ИГ (0)", "Гр. РФ (0)"}));
  EXPECT_EQ(countsAfterPacking_,
            (std::vector<std::string>{"ИГ (0)", "Гр. РФ (0)", "ИГ (4)", "Гр. РФ (2)"}));
  // Its notification is in a package that the outside tools and the digest
  // script accept; the packager puts the package's number for the '#' of
  // the name the send recorded.
  EXPECT_EQ(packagerCode, 0);
  const size_t mark = fileOfTheGuest.find('#');
  ASSERT_NE(mark, std::string::npos) << fileOfTheGuest;
  const std::string before = fileOfTheGuest.substr(0, mark),
                    after = fileOfTheGuest.substr(mark + 1);
  int packedTheGuest = 0;
  for (const std::string& archive : exportroad::CheckPackages(ExchangeFolder())) {
    for (const std::string& name : exportroad::Names(ExchangeFolder() + "/unpacked/" + archive)) {
      packedTheGuest += name.size() >= fileOfTheGuest.size() && name.rfind(before, 0) == 0 &&
                        name.compare(name.size() - after.size(), after.size(), after) == 0;
    }
  }
  EXPECT_EQ(packedTheGuest, 1) << fileOfTheGuest;
  EXPECT_EQ(chosenNames.size(), 2u);
  for (const std::string& name : chosenNames) EXPECT_FALSE(name.empty());
  EXPECT_EQ(shownNames, chosenNames);
  EXPECT_EQ(reopenedNames, chosenNames);
  EXPECT_EQ(sendsOfTheGuest, 1);
  EXPECT_EQ(warning, _SRegPassedToMinistry);

  // The registration as the program left it, read by a station of this test.
  TempDir station;
  dbtest::EngineStation here(station.path(), "ST1");
  SetupMDBVCLHandlers(true);
  {
    Owned<TMeridDB_Connection> connection = MakeOwned<TMeridDB_Connection>();
    connection->SetDBDName(kst);
    connection->Open();
    Owned<TDataSet> row(
        SelectByReqStr(connection.get(), "REGISTRY", GetSelectStr("КодРегистр", slEqual, key)));
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName("МК_Серия")->AsString(), "4617");
    EXPECT_EQ(row->FieldByName("МК_Номер")->AsString(), "1234567");
    EXPECT_EQ(row->FieldByName("ДатаВъезда")->AsDateTime(), entryDay);
    EXPECT_EQ(row->FieldByName("СрокПребыв")->AsDateTime(), stayDay);
    EXPECT_FALSE(row->FieldByName("КодЛица")->IsNull());
    EXPECT_FALSE(row->FieldByName("ДокумИГ")->IsNull());
    EXPECT_FALSE(row->FieldByName("N регистр")->IsNull());
  }
  if (IsKsInstalled()) ksUnInstall();
  SetupMDBVCLHandlers(false);
}

}  // namespace
