// Saving again the notification of a protocol row from the packages kept in
// "EXP_SAVE": from the Base64 form before the package, from the package
// before the bare file, letter case of the entry's name aside, and the
// warning when no kept file holds it; a row deleted meanwhile is an error.
#include "app/cards/exported_file_saver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <filesystem>

#include "app/workspace/workspace_attach.h"
#include "app/workspace/workspace_slots.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "dbui/settings/ks_settings.h"
#include "guestdomain/common/program_settings.h"
#include "lib/checksum/base64.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/cards/protocol_cards_fixture.h"
#include "tests/guestdomain/import/mail_fixture.h"
#include "tests/support/dialog_answer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"

using namespace cardtest;

namespace {

// The send below: kind 2, 15 March 2026 09:30:00, number 7, registration 12.
constexpr char kNotification[] = "MigCs20260315093000W12W7WOWNW.xml";
constexpr char kPackage[] = "MigCs20260315093000W7.zip";

struct Shown {
  static inline std::vector<std::string> texts;
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  Shown() {
    texts.clear();
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      texts.push_back(text);
      return kMbResultOk;
    };
  }
  ~Shown() { MessageBoxWindowProc = saved; }
};

class ExportedFileSaverTest : public ProtocolCardTest {
 protected:
  void SetUp() override {
    ProtocolCardTest::SetUp();
    savedStart_ = StartDirectory;
    StartDirectory = root_.path();
    std::filesystem::create_directories(root_ / "EXP_SAVE");
    WriteStringSettingToDB(Connection(), kOwnerIdKey, "OWN");
    const int32_t send = AddRow("PROTOCOL", "КодПроток",
                                {{"ТипВыгруз", 2},
                                 {"N посылки", 7},
                                 {"ДатаВыгруз", Day(2026, 3, 15)},
                                 {"ВремяВыгр", (9 * 3600 + 30 * 60) / 86400.0}});
    AddRow("REG_PROT", "КодЗаписи", {{"КодПроток", send}, {"КодРегистр", 12}});
    rows_.reset(Connection()->OpenDataSet("REG_PROT", true));
  }
  void TearDown() override {
    rows_.reset();
    StartDirectory = savedStart_;
    ProtocolCardTest::TearDown();
  }
  void Keep(const std::string& Name, const std::string& Bytes) {
    testsupport::WriteFile(root_ / ("EXP_SAVE/" + Name), Bytes);
  }
  static std::string Base64(const std::string& Bytes) {
    std::string text;
    Base64Encode(Bytes, text);
    return text;
  }
  // Runs Command (the saving command by default), choosing Target in the
  // dialog that comes.
  void Save(const std::string& Target, std::function<void()> Command = {}) {
    Answer<QFileDialog>([Target](QFileDialog* d) {
      d->selectFile(QString::fromStdString(Target));
      static_cast<QDialog*>(d)->accept();
    });
    if (Command) {
      Command();
    } else {
      SaveExportedFile(Connection(), rows_.get());
    }
  }
  TempDir root_;
  std::string savedStart_;
  Owned<TDataSet> rows_;
};

TEST_F(ExportedFileSaverTest, TheKeptNotificationIsSavedByteForByte) {
  const std::string sent = "<?xml version=\"1.0\"?>\r\n<case>\x01\xff</case>";
  struct Case {
    const char* name;
    std::function<void()> keep;
  } cases[] = {
      // Base64 first, though the package is there too (with other bytes).
      {"base64",
       [&] {
         Keep(std::string(kPackage) + ".b64",
              Base64(mailfixture::Zip({{"migcs20260315093000w12w7wownw.XML", sent}})));
         Keep(kPackage, mailfixture::Zip({{kNotification, "stale"}}));
       }},
      {"package",
       [&] {
         Keep(kPackage, mailfixture::Zip({{"other.xml", "x"}, {kNotification, sent}}));
       }},
      // A package without the notification leads to the bare file.
      {"bare",
       [&] {
         Keep(kPackage, mailfixture::Zip({{"other.xml", "x"}}));
         Keep(kNotification, sent);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_ / "EXP_SAVE");
    std::filesystem::create_directories(root_ / "EXP_SAVE");
    c.keep();
    const std::string target = root_ / (std::string(c.name) + ".xml");
    Save(target);
    EXPECT_EQ(testsupport::ReadFile(target), sent);
    // Nothing is left of the work below TEMP.
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "TEMP"));
  }
}

TEST_F(ExportedFileSaverTest, NamesFollowTheSend) {
  TExportedFileSaver saver(Connection(), rows_.get());
  EXPECT_EQ(saver.FileName(), kNotification);
  EXPECT_EQ(saver.PackageName(), kPackage);
  EXPECT_EQ(saver.Base64Name(), std::string(kPackage) + ".b64");
  EXPECT_TRUE(std::filesystem::is_directory(saver.TempFolder()));
}

TEST_F(ExportedFileSaverTest, AMissingFileIsAWarningAndAGoneRowAnError) {
  {
    Shown shown;
    Keep(kPackage, mailfixture::Zip({{"other.xml", "x"}}));
    SaveExportedFile(Connection(), rows_.get());
    EXPECT_EQ(Shown::texts, std::vector<std::string>{_SExportedFileNotFound});
  }
  // A damaged package is the archive's error; the work folder still goes.
  Keep(kPackage, "PK\x03\x04 broken");
  EXPECT_THROW(SaveExportedFile(Connection(), rows_.get()), ESevenZipArchivatorError);
  EXPECT_TRUE(std::filesystem::is_empty(root_ / "TEMP"));

  // The row deleted meanwhile by another list.
  Owned<TDataSet> other(Connection()->OpenDataSet("REG_PROT", true));
  other->First();
  other->Delete();
  try {
    SaveExportedFile(Connection(), rows_.get());
    ADD_FAILURE() << "no error";
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), _SWrongProtocolDetail);
  }
  // An empty list does nothing.
  rows_.reset(Connection()->OpenDataSet("REG_PROT", true));
  EXPECT_NO_THROW(SaveExportedFile(Connection(), rows_.get()));
}

TEST_F(ExportedFileSaverTest, TheCardButtonAndTheListActionSave) {
  const std::string sent = "<notification/>";
  Keep(kNotification, sent);
  AddFrame("{TEST-EMPTY-PROTOCOL-CARD}", "object Card: TFrame\r\n  Width = 300\r\nend\r\n");
  GuestCard card = OpenCard("REG_PROT", "{TEST-EMPTY-PROTOCOL-CARD}", ROW_MODIFY);
  TEvent_RowCommandForm data;
  data.Form = card.form.get();
  data.NewDataSet = card.record.get();
  TComEvent event;
  event.Data = &data;
  ASSERT_TRUE(CallEventSlot("TFHExportedFileSave", event));
  auto* button =
      As<TButton>(TryFindComponentByName(card.form.get(), "Button_SaveExportedFile", true));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Caption(), _SSaveExportedFile);
  card.form->Show();
  QCoreApplication::processEvents();
  WindowShot(card.form.get(), "save_button_on_protocol_card.png");
  Save(root_ / "by_button.xml", [&] { button->Click(); });
  EXPECT_EQ(testsupport::ReadFile(root_ / "by_button.xml"), sent);

  TTableBrowser* browser = nullptr;
  Owned<TForm> list = BrowserForm("REG_PROT", 400, 300, browser);
  TEvent_TableBrowser_Prepare prepare{GetConnector(browser)};
  TComEvent prepared;
  prepared.Data = &prepare;
  // The wiring offers the action on the lists of protocol rows.
  EXPECT_EQ(BrowserSlots("REG_PROT", 1, false, false),
            std::vector<std::string>{"TExportedFileSavePlugIn"});
  ASSERT_TRUE(CallEventSlot("TExportedFileSavePlugIn", prepared));
  auto* action = As<TAction>(browser->FindComponent("Action_SaveExportedFile"));
  ASSERT_NE(action, nullptr);
  action->Update();
  EXPECT_TRUE(action->Enabled());
  Save(root_ / "by_menu.xml", [&] { action->Execute(); });
  EXPECT_EQ(testsupport::ReadFile(root_ / "by_menu.xml"), sent);
  browser->GetDataSet()->First();
  browser->GetDataSet()->Delete();
  action->Update();
  EXPECT_FALSE(action->Enabled());
}

}  // namespace
