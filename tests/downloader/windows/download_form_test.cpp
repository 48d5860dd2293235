// The download window during interactive checks against a local HTTP source
// that sends its packages slowly (tests/downloader/transfer_servers.py), with
// a test database whose settings hold the update date: the bar, the list of
// downloaded files, and a stop asked for through the window.
#include "downloader/windows/download_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/update/update_analysis.h"
#include "core/bus/bus.h"
#include "core/sys/identity.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/file_hash.h"
#include "downloader/check/update_checker.h"
#include "downloader/check/update_db_utils.h"
#include "downloader/check/update_texts.h"
#include "lib/progress/progress_events.h"
#include "platform/classes/memory_dataset.h"
#include "platform/os/codepage.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/downloader/transfer_server.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/publisher_key.h"
#include "tests/support/settings_schema.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr char kDatabaseDate[] = "01.02.2019 10:00:00";
constexpr char kNewerDate[] = "01.03.2019 10:00:00";
// 1 MiB at 64 KiB every 50 ms after 1.5 s: libcurl reports a wait at least
// once a second.
constexpr size_t kPackageSize = 1 << 20;

// What the window showed at each event of its progress, read after the
// window handled it; Act runs then too.
struct Seen {
  bool marquee;
  int position;
  int rows;
  std::string text;
};
struct Watch {
  static inline TDownloadForm* form = nullptr;
  static inline std::vector<Seen> seen;
  static inline std::function<void()> act;
  explicit Watch(TDownloadForm* Form) {
    form = Form;
    seen.clear();
    act = nullptr;
    for (std::string_view id : {kEvProgressUpdate, kEvProgressRatio})
      InstallEventHandler(Form->Progress(), id, ProcToEventHandler(&Record));
  }
  static void Record(void*, TComEvent& Event) {
    PassEvent(Event);
    seen.push_back({form->ProgressBar->Marquee(), form->ProgressBar->Position(),
                    form->InfoMemoryDataSet->RecordCount(), form->StaticText->Caption()});
    if (act) act();
  }
};

class DownloadForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  DownloadForm() {
    savedStart_ = StartDirectory;
    for (const char* folder : {"start", "source", "downloads"})
      fs::create_directories(root_ / folder);
    StartDirectory = root_ / "start";
    fs::create_hard_link(db_.Kst(), db_.Folder() + "/" + kUpdateSchemaFile);
    WriteStringSettingToDB(db_.Connection(), kDatabaseUpdateDateSetting, kDatabaseDate);
    settings_.Write("");
    form_ = MakeOwned<TDownloadForm>(nullptr);
    form_->NoInstallOffer = true;
  }
  ~DownloadForm() override {
    form_.reset();
    StartDirectory = savedStart_;
  }

  // A package of the given name, sent slowly.
  void Publish(const std::string& dataFile, char seed, size_t size = kPackageSize) {
    const std::string data = root_ / ("source/" + dataFile);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(seed + i % 23);
    WriteFile(data, bytes);
    WriteFile(data + ".slow", "");
    const std::string name = fs::path(dataFile).stem();
    WriteFile(root_ / ("source/" + name + ".ini"),
              "[PARAMETERS]\r\nupdate.date_time=" + std::string(kNewerDate) +
                  "\r\nmd5=" + GetFileHash_Hex(data) + "\r\n");
    listing_ += name + ".ini\n" + dataFile + "\n";
    WriteFile(root_ / "source/.listing", listing_);
  }
  bool Check() {
    if (!server_)
      server_ = std::make_unique<TransferServer>(
          std::vector<std::string>{"http", root_ / "source", root_ / "requests.log"});
    return RunUpdateCheck(form_.get(), true, Format("http://127.0.0.1:%d", server_->port()),
                          db_.Folder(), Local(""), ProxyParams{}, false);
  }
  std::string Local(const std::string& name) const { return root_ / ("downloads/" + name); }
  std::string Log() const { return os::Utf8ToCp1251(ReadFile(root_ / "start/download.log")); }

  TempDir root_;
  EngineConnection db_{DescribeSettingsTable};
  testsupport::ScopedInstallationSettings settings_{root_.path()};
  std::unique_ptr<TransferServer> server_;
  std::string listing_;
  Owned<TDownloadForm> form_;

 private:
  std::string savedStart_;
};

TEST_F(DownloadForm, TheWindowHasItsLayout) {
  EXPECT_EQ(form_->Caption(), "Загрузка обновлений");
  EXPECT_EQ(form_->ClientWidth(), 601);
  EXPECT_EQ(form_->ClientHeight(), 244);
  EXPECT_EQ(form_->StaticText->Caption(), "Ожидаем подключения");
  EXPECT_EQ(form_->StopButton->Caption(), "Отменить");
  EXPECT_TRUE(form_->Progress()->GetSwitch(2)) << "cancelling is allowed";
}

// The bar runs without a position until the server has named the size, then
// shows the share downloaded; each finished package gets a line in the list.
TEST_F(DownloadForm, ACheckShowsItsProgressAndListsTheDownloadedFiles) {
  os::ManualWallClock clock(1553939445LL * 1000000000LL);  // 30.03.2019 09:50:45 UTC
  os::ScopedWallClock scoped(&clock);
  Publish("02kal.upd", 'a');
  Publish("03kal.upd", 'A');
  Watch watch(form_.get());
  bool shot = false;
  watch.act = [&] {
    const Seen& s = Watch::seen.back();
    if (!shot && s.rows == 1 && s.position > 30 && s.text.find(",") != std::string::npos) {
      shot = true;
      WindowShot(form_.get(), "download_form.png");
    }
  };
  ShownMessages shown(kMbResultYes);

  EXPECT_FALSE(Check()) << Log();

  EXPECT_EQ(shown.texts, std::vector<std::string>{_SDownloadQuestion}) << "no installation offer";
  EXPECT_TRUE(shot) << "no position while a package was listed";
  ASSERT_FALSE(Watch::seen.empty());
  // Per package: a running bar until the server answers, then rising
  // positions up to the whole.
  for (const std::string file : {"02kal.upd", "03kal.upd"}) {
    SCOPED_TRACE(file);
    std::vector<Seen> package;
    for (const Seen& s : Watch::seen)
      if (s.text.rfind(_SDownloadingFile + file, 0) == 0) package.push_back(s);
    const auto positioned = std::find_if(
        package.begin(), package.end(), [](const Seen& s) { return !s.marquee && s.position > 0; });
    ASSERT_NE(positioned, package.end());
    EXPECT_TRUE(std::any_of(package.begin(), positioned, [](const Seen& s) { return s.marquee; }));
    int last = 0;
    for (auto s = positioned; s != package.end(); ++s) {
      EXPECT_FALSE(s->marquee) << s->text;
      EXPECT_GE(s->position, last) << s->text;
      last = s->position;
    }
    EXPECT_EQ(last, form_->ProgressBar->Max());
    EXPECT_GT(package.end() - positioned, 4);
  }
  EXPECT_EQ(form_->StaticText->Caption(), _SAllFilesDownloaded);
  EXPECT_EQ(form_->ProgressBar->Position(), 0);
  EXPECT_FALSE(form_->Downloading);

  TInMemoryDataSet* list = form_->InfoMemoryDataSet;
  ASSERT_EQ(list->RecordCount(), 2);
  list->First();
  for (const char* file : {"02kal.upd", "03kal.upd"}) {
    EXPECT_EQ(list->FieldByName(kInfoMessageField)->AsString(),
              _SFileDownloaded + std::string(file));
    EXPECT_EQ(DateToStr(list->FieldByName(kInfoDateField)->AsDateTime()),
              DateToStr(std::floor(Now())));
    EXPECT_EQ(list->FieldByName(kInfoTimeField)->AsString(), TimeToStr(Now() - std::floor(Now())));
    list->Next();
  }
  EXPECT_NE(ReadFile(Local("03kal.dpf")).find("downloaded=True"), std::string::npos);
}

// A stop is asked for; answered yes, the transfer ends at its next update and
// nothing is marked downloaded. Closing the window asks the same; answered
// no, the download goes on.
TEST_F(DownloadForm, AStopIsAskedAndOnYesTheDownloadEndsUnmarked) {
  // Two seconds of body: the stop at a quarter is seen well before the end.
  Publish("02kal.upd", 'a', 2 * kPackageSize);
  Watch watch(form_.get());
  bool closeAsked = false, stopAsked = false;
  watch.act = [&] {
    if (Watch::seen.back().position <= 0 || !form_->Downloading) return;
    if (!closeAsked) {
      closeAsked = true;
      ShownMessages::answer = kMbResultNo;
      form_->Close();
      EXPECT_TRUE(form_->Visible()) << "the close was refused";
      EXPECT_FALSE(form_->Stopped);
      ShownMessages::answer = kMbResultYes;
    } else if (!stopAsked && Watch::seen.back().position > form_->ProgressBar->Max() / 4) {
      stopAsked = true;
      form_->StopButton->Click();
    }
  };
  ShownMessages shown(kMbResultYes);

  EXPECT_FALSE(Check()) << Log();

  EXPECT_EQ(shown.texts,
            (std::vector<std::string>{_SDownloadQuestion, _SStopQuestion, _SStopQuestion}));
  ASSERT_TRUE(stopAsked) << "the download ended before half of it";
  EXPECT_TRUE(form_->Stopped);
  EXPECT_FALSE(form_->StopButton->Enabled());
  EXPECT_EQ(form_->InfoMemoryDataSet->RecordCount(), 0);
  EXPECT_FALSE(fs::exists(Local("02kal.upd")));
  const std::string state = ReadFile(Local("02kal.dpf"));
  EXPECT_NE(state.find("download_started=True"), std::string::npos) << state;
  EXPECT_EQ(state.find("downloaded"), std::string::npos) << state;
  EXPECT_LT(fs::file_size(Local("02kal.upd.tmp")), 2 * kPackageSize) << "the transfer went on";
  EXPECT_NE(Log().find(_SDeclined), std::string::npos) << Log();
  EXPECT_EQ(Log().find(_SCheckFinished), std::string::npos) << Log();
}

}  // namespace
