// The station's dialog of database options: its values, the automatic
// cache, the integer checks, Define and the answer to the data layer.
#include "dbui/forms/shell/db_options_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <cstdlib>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/tables/database_base.h"
#include "dbui/forms/shell/ks_std_main_form.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/ks_descr.h"
#include "engine/ks.h"
#include "platform/os/codepage.h"
#include "platform/os/process_info.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> gShown;

class DbOptionsDialog : public WidgetsTest {
 protected:
  DbOptionsDialog() {
    saved_ = DbParameters;
    savedStation_ = DBStationName;
    savedBox_ = MessageBoxWindowProc;
    gShown.clear();
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      gShown.push_back(text);
      return kMbResultOk;
    };
    DbParameters = DefaultDbParameters();
    DbParameters.AutoCache = false;
    DbParameters.MaxCRSize = 64;
    DbParameters.CRPoolSize = 128;
    DbParameters.PPoolSize = 256;
    DbParameters.TimeServer = "SERVER";
    DBStationName = "ST1";
    SetMainFormCommandLine({"kalo"});
  }
  ~DbOptionsDialog() override {
    SetMainFormCommandLine(os::CommandLineArgs());
    MessageBoxWindowProc = savedBox_;
    DBStationName = savedStation_;
    DbParameters = saved_;
  }
  template <class T>
  static T* Part(TComponent* dialog, const char* name) {
    return As<T>(FindComponentByName(dialog, name, true));
  }

  EngineConnection db_{&dbuitest::DescribeGuests};
  tDbParameters saved_;
  std::string savedStation_;
  TMessageBoxWindowProc savedBox_ = nullptr;
};

TEST_F(DbOptionsDialog, ShowsTheValuesAndTakesThemBack) {
  Owned<TCustomForm> dialog(CreateDbOptionsDialog());
  EXPECT_EQ(dialog->Caption(), "Параметры работы с БД");
  EXPECT_EQ(Part<TEdit>(dialog.get(), "StationName")->Text(), "ST1");
  EXPECT_EQ(Part<TEdit>(dialog.get(), "FilesCount")->Text(), "900");
  EXPECT_EQ(Part<TEdit>(dialog.get(), "PPoolSize")->Text(), "256");
  EXPECT_TRUE(Part<TEdit>(dialog.get(), "PPoolSize")->Enabled());
  dialog->Show();
  QCoreApplication::processEvents();
  const QImage image = dialog->Widget()->grab().toImage();
  if (const char* keep = getenv("KALO_KEEP_PNG_DIR"))
    image.save(QString::fromStdString(std::string(keep) + "/db_options_dialog.png"));
  EXPECT_GT(image.width(), 400);

  Part<TEdit>(dialog.get(), "RepeatCount")->SetText("7");
  Part<TEdit>(dialog.get(), "SyncInterval")->SetText("");  // no number: the default
  Part<TEdit>(dialog.get(), "TimeServer")->SetText("NTP1");
  Part<TCheckBox>(dialog.get(), "ReadonlyMode")->SetChecked(true);
  Part<TEdit>(dialog.get(), "StationName")->SetText("DESK2");
  AcceptDbOptionsDialog(dialog.get());
  EXPECT_EQ(DBStationName, "DESK2");
  EXPECT_EQ(DbParameters.RepeatCount, 7);
  EXPECT_EQ(DbParameters.SyncInterval, 120);
  EXPECT_EQ(DbParameters.TimeServer, "NTP1");
  EXPECT_TRUE(DbParameters.ReadOnlyMode);
  EXPECT_EQ(DbParameters.MaxCRSize, 64);
}

TEST_F(DbOptionsDialog, TheAutomaticCacheGreysTheSizesAndStoresZeros) {
  Owned<TCustomForm> dialog(CreateDbOptionsDialog());
  Part<TCheckBox>(dialog.get(), "CacheAutomatic")->SetChecked(true);
  int32_t limits[3] = {0, 0, 0};
  ksGetCacheLimits(KestarService, limits[0], limits[1], limits[2]);
  const char* edits[] = {"MaxCrSize", "CrPoolSize", "PPoolSize"};
  for (int i = 0; i < 3; ++i) {
    TEdit* edit = Part<TEdit>(dialog.get(), edits[i]);
    EXPECT_FALSE(edit->Enabled()) << edits[i];
    EXPECT_EQ(edit->Text(), std::to_string(limits[i])) << "the engine's limit";
  }
  AcceptDbOptionsDialog(dialog.get());
  EXPECT_TRUE(DbParameters.AutoCache);
  EXPECT_EQ(DbParameters.MaxCRSize, 0);
  EXPECT_EQ(DbParameters.CRPoolSize, 0);
  EXPECT_EQ(DbParameters.PPoolSize, 0);
  Part<TCheckBox>(dialog.get(), "CacheAutomatic")->SetChecked(false);
  EXPECT_TRUE(Part<TEdit>(dialog.get(), "PPoolSize")->Enabled());
}

TEST_F(DbOptionsDialog, NumbersAreCheckedAndTheStationNameIsShort) {
  Owned<TCustomForm> dialog(CreateDbOptionsDialog());
  TEdit* files = Part<TEdit>(dialog.get(), "FilesCount");
  struct TCase {
    const char* Text;
    bool Refused;
  } cases[] = {{"10", true}, {"20", false}, {"32768", true}, {"abc", true}, {"900", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    gShown.clear();
    files->SetText(c.Text);
    files->DoExit();
    ASSERT_EQ(gShown.size(), c.Refused ? 1u : 0u);
    if (c.Refused)
      EXPECT_EQ(gShown[0],
                "Значение \"Число файлов для СУБД\" должно быть целым числом от 20 "
                "до 32767.");
  }
  EXPECT_EQ(files->KeyPress('x'), 0) << "only digits are typed";
  // OK is refused while a number is out of its range, also when the box
  // was never left.
  ModalScript script({[](TCustomForm* form) {
    As<TEdit>(FindComponentByName(form, "FilesCount", true))->SetText("10");
    form->SetModalResult(mrOk);
    QTimer::singleShot(0, [form] {
      EXPECT_TRUE(form->Visible()) << "still open";
      As<TEdit>(FindComponentByName(form, "FilesCount", true))->SetText("21");
      form->SetModalResult(mrOk);
    });
  }});
  gShown.clear();
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(gShown.size(), 1u);
  EXPECT_EQ(files->KeyPress('5'), '5');
  TEdit* station = Part<TEdit>(dialog.get(), "StationName");
  station->SetText("STATION12");
  EXPECT_EQ(station->Text(), "STATION1") << "at most 8 characters";
}

TEST_F(DbOptionsDialog, DefineNeedsTheDatabaseOnTheCommandLine) {
  Owned<TCustomForm> dialog(CreateDbOptionsDialog());
  TEdit* server = Part<TEdit>(dialog.get(), "TimeServer");
  server->SetText("TYPED");
  Part<TButton>(dialog.get(), "Button_Define")->Click();
  EXPECT_EQ(server->Text(), "TYPED") << "no command-line parameter";
  // A database on a local disk has no time server.
  SetMainFormCommandLine({"kalo", db_.Kst()});
  Part<TButton>(dialog.get(), "Button_Define")->Click();
  EXPECT_EQ(server->Text(), "");
}

TEST_F(DbOptionsDialog, TheDataLayersRequestIsAnswered) {
  InstallNetCnfHandlers();
  for (const int answer : {mrCancel, mrOk}) {
    SCOPED_TRACE(answer);
    ModalScript script({[answer](TCustomForm* form) {
      As<TEdit>(FindComponentByName(form, "RepeatCount", true))->SetText("5");
      form->SetModalResult(answer);
    }});
    uint8_t accepted = 9;
    SendEvent(GetAppEventList(), kEvNetConfigureDialog, &accepted);
    EXPECT_EQ(script.Done(), 1u);
    EXPECT_EQ(accepted, answer == mrOk ? 1 : 0);
    EXPECT_EQ(DbParameters.RepeatCount, answer == mrOk ? 5 : 100);
  }
  RemoveNetCnfHandlers();
}

// The menu's road: the station name typed into the dialog is what the
// settings file then holds, with the other values; a name the file would
// refuse takes nothing and writes nothing.
TEST_F(DbOptionsDialog, TheTypedStationNameIsWrittenToTheSettingsFile) {
  TempDir dir;
  const std::string file = dir / "kalo.cnf";
  auto answer = [](void* path, TComEvent& event) {
    static_cast<tEvent_GetNetCnfFilename*>(event.Data)->FileName = *static_cast<std::string*>(path);
    event.Handled = true;
  };
  std::string path = file;
  InstallAppEventHandler(kEvGetNetCnfFilename, ProcToEventHandler(&path, +answer));
  InstallNetCnfHandlers();
  WriteDbParameters(file, "ST1");
  for (const char* typed : {"DESK2", ""}) {
    SCOPED_TRACE(typed);
    ModalScript script({[typed](TCustomForm* form) {
      As<TEdit>(FindComponentByName(form, "StationName", true))->SetText(typed);
      As<TEdit>(FindComponentByName(form, "RepeatCount", true))->SetText("6");
      form->SetModalResult(mrOk);
    }});
    const bool valid = *typed != '\0';
    if (valid)
      EXPECT_EQ(NetConfigureDialog(false, DBStationName), 1);
    else
      EXPECT_THROW(NetConfigureDialog(false, DBStationName), Exception);
    std::string stored;
    DbParameters = DefaultDbParameters();
    ReadDbParameters(file, stored);
    EXPECT_EQ(stored, "DESK2");
    EXPECT_EQ(DBStationName, "DESK2");
    EXPECT_EQ(DbParameters.RepeatCount, 6);
  }
  RemoveNetCnfHandlers();
  RemoveAppEventHandler(kEvGetNetCnfFilename, ProcToEventHandler(&path, +answer));
}

}  // namespace
