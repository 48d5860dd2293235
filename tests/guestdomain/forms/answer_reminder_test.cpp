// The answer reminder on a test clock: one notice for waiting answers, none
// for files that are held or not importable, taken down by any start of the
// import, started from its own notice only, and gone at log-out.
#include "guestdomain/forms/answer_reminder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <filesystem>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "guestdomain/import/answer_importer.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/handle.h"
#include "platform/os/ticks.h"
#include "platform/widgets/comctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/shell/message_service.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/notice_store.h"

namespace {

namespace fs = std::filesystem;
using testsupport::WriteFile;

// Hooks the object's before-free event with itself as the handler's context, so `freed` can be
// read after the object is gone without touching it. The handler writes through that raw pointer,
// so a watch has to outlive the object it watches.
struct FreedWatch {
  explicit FreedWatch(TObject* Object) {
    InstallEventHandler(Object, kEvBeforeFree, TComEventHandler::FromFunction<&Note>(this));
  }
  static void Note(void* self, TComEvent&) { static_cast<FreedWatch*>(self)->freed = true; }
  bool freed = false;
};

// Stands in for the import run: counts the starts and ends the chain.
struct ImportStarts {
  int count = 0;
  void Started(TComEvent& e) {
    ++count;
    e.Handled = true;
  }
};

class AnswerReminderTest : public WidgetsTest {
 protected:
  void SetUp() override {
    savedStart_ = StartDirectory;
    StartDirectory = dir_.path();
    fs::create_directories(dir_ / "MAIL");
    InstallAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(this, &AnswerLocal));
    InstallAppEventHandler(kEvImportAnswers, started_);
    bar_ = new TStatusBar(form_.get());
    bar_->SetName("MessageServiceStatusBar");
    bar_->SetParent(form_.get());
    Application()->SetMainForm(form_.get());
    // Fixes the work area at 1024 by 768, so it doesn't depend on the screen of the machine
    // running the test.
    TRect work{0, 0, 1024, 768};
    Screen()->SetWorkAreaRect(&work);
    CreateMessageService(form_.get());
  }
  void TearDown() override {
    // `Start` sets `reminder_` and `watch_` together, so a non-null reminder implies a watch. A
    // test may already have seen the reminder go, and then `reminder_` dangles; the flag prevents
    // a second free.
    if (reminder_ != nullptr && !watch_->freed) FreeObject(reminder_);
    Screen()->SetWorkAreaRect(nullptr);
    // The application drops its main form before `form_` is destroyed, so it's never left pointing
    // at a dead form.
    Application()->SetMainForm(nullptr);
    form_.reset();
    RemoveAppEventHandler(kEvImportAnswers, started_);
    RemoveAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(this, &AnswerLocal));
    StartDirectory = savedStart_;
  }
  // Maps a requested folder name to the same name under the temporary folder: "MAIL" becomes
  // `dir_`/MAIL, which is where `Mail` writes.
  static void AnswerLocal(void* self, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = static_cast<AnswerReminderTest*>(self)->dir_ / data->DirName;
    event.Handled = true;
  }
  void Start() {
    reminder_ = new TAnswerReminder(connection_.get());
    // The watch is attached before `Remind`, so a reminder that went away during its first check
    // would be noticed too. That first check is immediate: files already in the folder give a
    // notice with no clock advance.
    watch_ = std::make_unique<FreedWatch>(reminder_);
    reminder_->Remind();
  }
  // Five minutes later, one idle pass.
  void NextPeriod() {
    // Moving the manual clock runs nothing by itself; the check happens in the idle pass that
    // follows. Both steps are needed, and no real time is waited.
    clock_.Advance(kAnswerReminderPeriodMs);
    GetIdleManager(nullptr)->Perform();
  }
  int64_t Notices() { return GetMessageService()->Store()->Count(); }
  // The content is the same whatever the name, so "b.zip" is no real archive. The tests therefore
  // tell files apart by name and by whether they're open.
  void Mail(const std::string& name) { WriteFile(dir_ / ("MAIL/" + name), "<response/>"); }

  TempDir dir_;
  std::string savedStart_;
  os::ManualClock clock_;
  // Holds the address of `clock_`, so it's declared after it. It also stands before the connection
  // and the form, which are destroyed first, while the manual clock is still in place.
  os::ScopedClock scoped_{&clock_};
  Owned<TCustomConnection> connection_ = MakeOwned<TCustomConnection>();
  Owned<TForm> form_{new TForm};
  TStatusBar* bar_ = nullptr;
  ImportStarts starts_;
  TComEventHandler started_ = TComEventHandler::Bind<&ImportStarts::Started>(&starts_);
  TAnswerReminder* reminder_ = nullptr;
  std::unique_ptr<FreedWatch> watch_;
};

TEST_F(AnswerReminderTest, OneNoticeHoweverManyAnswersArrive) {
  Start();
  EXPECT_EQ(Notices(), 0);
  Mail("a.xml");
  NextPeriod();
  ASSERT_EQ(Notices(), 1);
  EXPECT_FALSE(reminder_->MessageId.IsNull());
  TMessageAlert* alert = GetMessageService()->LatestAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->Header(), "Получен ответ от МВД");
  EXPECT_EQ(alert->Body(), "\r\nПринять ответ");
  const QImage shot = alert->Widget()->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(dir_ / "answer_reminder.png")));
  // The rectangle is x, y, width, height: it covers x 80 to 279 and y 30 to 69 of the popup, so a
  // notice drawn blank there fails even when its strings are right.
  EXPECT_TRUE(Inked(shot, QRect(80, 30, 200, 40)));

  Mail("b.zip");
  Mail("c.b64");
  // Two more files and two more checks while the first notice stands: the count stays at 1 instead
  // of growing per file or per period.
  NextPeriod();
  NextPeriod();
  EXPECT_EQ(Notices(), 1);

  // Any start of the import takes the notice down; waiting files bring a
  // new one at the next check.
  RunImportAnswers(connection_.get(), nullptr);
  EXPECT_EQ(starts_.count, 1);
  EXPECT_EQ(Notices(), 0);
  EXPECT_TRUE(reminder_->MessageId.IsNull());
  // `ImportStarts` takes no files, so a.xml, b.zip and c.b64 are still waiting. That is why one
  // more period is enough for a fresh notice.
  NextPeriod();
  EXPECT_EQ(Notices(), 1);
}

TEST_F(AnswerReminderTest, HeldOrUnimportableFilesBringNoNotice) {
  // These two names contain ".xml" and ".zip" but end in a signature extension, and so must not
  // count as importable answers.
  Mail("a.xml.p7s");
  Mail("d.zip.sig");
  Mail("held.xml");
  os::FileHandle held = os::kInvalidHandle;
  // Keeps held.xml open through two checks, the one in `Start` and the one in `NextPeriod`.
  // Nothing else changes before the handle is closed, so the notice that follows can come from
  // this file alone.
  ASSERT_EQ(os::OpenWithMode(dir_ / "MAIL/held.xml", 0x2 | 0x20, &held), 0);
  Start();
  NextPeriod();
  EXPECT_EQ(Notices(), 0);
  os::CloseFileHandle(held);
  NextPeriod();
  EXPECT_EQ(Notices(), 1);
}

TEST_F(AnswerReminderTest, OnlyItsOwnNoticeStartsTheImport) {
  Mail("a.xml");
  Start();
  ASSERT_EQ(Notices(), 1);
  Variant other;
  ShowPopupMessage("Другое", "Другое сообщение", "", pmt_Information, 1000, other);
  // `other` was filled by `ShowPopupMessage` with the id of an unrelated message. Clicking it goes
  // through the same click path as the reminder's own notice, so the reminder has to compare ids.
  SendMessageClick(other);
  EXPECT_EQ(starts_.count, 0);
  SendMessageClick(reminder_->MessageId);
  EXPECT_EQ(starts_.count, 1);
  EXPECT_EQ(Notices(), 1) << "only the other message is left";
}

TEST_F(AnswerReminderTest, GoneAtLogOutOrWithItsConnection) {
  Start();
  TCustomConnection other;
  TEvent_AuthConnection otherData{&other};
  // The log-out event names another connection, so the reminder must compare it with its own
  // before going.
  SendEvent(GetAppEventList(), kEvUserLoggedOut, &otherData);
  EXPECT_FALSE(watch_->freed);
  LogOutNotify(connection_.get());
  EXPECT_TRUE(watch_->freed);

  // `Start` overwrites `reminder_` and `watch_`, which is allowed here because the first reminder
  // has just been freed. The second one goes with its connection, without any log-out.
  Start();
  connection_.reset();
  EXPECT_TRUE(watch_->freed);
}

}  // namespace
