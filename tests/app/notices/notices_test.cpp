// The notification bars above the desktops with their contents (the backup
// notices by their settings and the moment, the unregistration reminder on
// a test clock) and the buttons panel of a card. The bars are drawn to a
// PNG.
#include <gtest/gtest.h>

#include <QCursor>

#include "app/notices/archive_notices.h"
#include "app/notices/buttons_panel.h"
#include "app/notices/notification_bar.h"
#include "app/notices/unreg_reminder.h"
#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "core/refs/safe_ref.h"
#include "dbui/backup/archive_options.h"
#include "dbui/forms/backup/archive_utils.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/denying_authorization.h"
#include "tests/support/engine_connection.h"
#include "tests/support/log_capture.h"
#include "tests/support/mouse_input.h"
#include "tests/support/settings_schema.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/authorization.h"

using testsupport::AddRow;

namespace {

void DescribeNotices(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddExportDemoTables(d);
  DescribeSettingsTable(d);
}

// The time of day is added as a fraction of a day: 12:00 is 720 / 1440, or 0.5.
TDateTime At(int Year, int Month, int Day, int Hour, int Minute) {
  TDateTime date = 0;
  TryEncodeDate(Year, Month, Day, date);
  return date + (Hour * 60 + Minute) / 1440.0;
}

// Gives the notices a main form holding an empty panel under the name they look for. No test
// passes that panel in, yet the bars land in it, so the name and the main form set in SetUp are
// both needed.
class Notices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    savedMain_ = Application()->MainForm();
    form_.reset(new TForm(nullptr));
    work_ = new TPanel(form_.get());
    work_->SetName(kNotificationBarsPanel);
    work_->SetParent(form_.get());
    work_->SetAlign(alClient);
    Application()->SetMainForm(form_.get());
    form_->SetBounds(0, 0, 700, 200);
  }
  void TearDown() override {
    // The earlier main form goes back first, so the application never points at a form already
    // destroyed.
    Application()->SetMainForm(savedMain_);
    form_.reset();
  }
  // The bars shown, top first.
  std::vector<TNotificationBar*> Bars() {
    std::vector<TNotificationBar*> bars;
    for (int i = 0; i < work_->ControlCount(); ++i)
      if (auto* bar = As<TNotificationBar>(work_->Controls(i))) bars.push_back(bar);
    return bars;
  }
  // Finds the first component of type T that the bar owns, or nullptr. Asking for the base
  // TNotificationContent matches either kind of archive notice.
  template <class T>
  T* Content(TNotificationBar* Bar) {
    for (int i = 0; i < Bar->ComponentCount(); ++i)
      if (auto* content = As<T>(Bar->Components(i))) return content;
    return nullptr;
  }
  // Runs the idle work by hand. Bars closed by a click, by CloseDeferred or by a started backup
  // disappear only here, so tests call it before counting again.
  void Idle() { GetIdleManager(nullptr)->Perform(); }
  // Unlike a close, a logout removes the bars within the event itself: the tests find none right
  // after it, with no idle pass.
  void Logout(TCustomConnection* Connection) {
    TEvent_AuthConnection data{Connection};
    SendEvent(GetAppEventList(), kEvUserLoggedOut, &data);
  }

  EngineConnection db{DescribeNotices};
  // Initialized from db, so it must stay declared after it.
  TMeridDB_Connection* c = db.Connection();
  TCustomForm* savedMain_ = nullptr;
  Owned<TForm> form_;
  TPanel* work_ = nullptr;
  TempDir dir_;
};

// A successful backup made Hours before Now.
void BackedUp(TMeridDB_Connection* c, TDateTime Now, double Hours) {
  // Start and finish get the same moment, Hours / 24 days back: 30 hours are 1.25 days. Both calls
  // are needed to leave a complete record, the second one marking success.
  SaveSettingsBeforeStart(c, Now - Hours / 24);
  SaveSettingsAfterFinish(c, Now - Hours / 24, true, "x.mdba");
}

}  // namespace

TEST_F(Notices, BackupNoticesBySettingsAndMoment) {
  const TDateTime now = At(2026, 5, 1, 12, 0);
  // A path inside the temporary folder that is never created, so the folder setting is filled in
  // but leads nowhere.
  const std::string missing = dir_ / "нет";
  // The backup's age and the folder's state are judged separately: 2 hours give no backup notice
  // and 30 hours do, whatever the problem text is. An empty problem means no settings notice.
  struct Case {
    double backupHoursAgo;
    std::string folder;
    int64_t minFreeGb;
    bool backupNotice;
    std::string problem;
  } cases[] = {
      {2, dir_.path(), 0, false, ""},
      {30, dir_.path(), 0, true, ""},
      {2, "", 0, false, "Не указан каталог резервных копий"},
      {2, missing, 0, false, "Каталог \"" + missing + "\" не существует или недоступен"},
      {30, dir_.path(), 1 << 20, true,
       "На диске с каталогом резервных копий \"" + dir_.path() + "\" мало свободного места"},
  };
  // The cases share one database and one panel. Each overwrites all the settings it depends on and
  // ends with a logout, so no bar is left to spoil the next count.
  for (const Case& k : cases) {
    BackedUp(c, now, k.backupHoursAgo);
    SetDefaultArchivePath(c, k.folder);
    // 0 asks for no free space, while 1 << 20, or 1048576, is set so high that the disk is
    // expected to fall short of it.
    WriteIntegerSettingToDB(c, "archiver.free_space.minimum_recommended", k.minFreeGb);
    EXPECT_EQ(GetArchiveSettingsProblem(c), k.problem) << k.folder;
    ShowArchiveNotices(c, now);
    const auto bars = Bars();
    // One bar for each expected notice, so the last case gives 1 + 1 = 2. This has to be an
    // ASSERT, since front() and back() below may not be called on an empty vector.
    ASSERT_EQ(bars.size(), size_t(k.backupNotice) + size_t(!k.problem.empty())) << k.folder;
    if (k.backupNotice) {
      EXPECT_NE(Content<TArchiveNotification>(bars.front()), nullptr);
    }
    if (!k.problem.empty()) {
      // The settings notice comes below the backup notice, so it is the last bar; when it stands
      // alone, front() and back() are the same bar.
      auto* notice = Content<TArchiveSettingsNotification>(bars.back());
      ASSERT_NE(notice, nullptr);
      EXPECT_EQ(notice->Part<TControl>("PanelMessage")->Caption(), k.problem);
      EXPECT_EQ(bars.back()->PanelContent()->ClientHeight(), 20) << "the content's height";
      EXPECT_EQ(bars.back()->Color(), 8454143);
    }
    Logout(c);
    EXPECT_TRUE(Bars().empty()) << "a logout takes every notice down";
  }
}

TEST_F(Notices, TwoBarsTheirLinksAndClose) {
  const TDateTime now = At(2026, 5, 1, 12, 0);
  // No backup was ever recorded in this database, which calls for the backup notice just as an old
  // backup does; the empty folder adds the second bar.
  SetDefaultArchivePath(c, "");
  {
    UserLevelGuard guard;
    // The level matters while the contents are being made, as that is when each one chooses
    // between its link and the text about the administrator.
    UserAccessLevel = 1;
    ShowArchiveNotices(c, now);
  }
  auto bars = Bars();
  ASSERT_EQ(bars.size(), 2u);
  auto* backup = Content<TArchiveNotification>(bars.front());
  auto* settings = Content<TArchiveSettingsNotification>(bars.back());
  ASSERT_NE(backup, nullptr);
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(backup->Part<TControl>("LabelStartArchivation")->Visible());
  EXPECT_FALSE(backup->Part<TControl>("LabelCallToAdm")->Visible());
  // The links show the hand over them; the plain texts do not.
  for (TControl* link : {backup->Part<TControl>("LabelStartArchivation"),
                         settings->Part<TControl>("LabelEditSettings")})
    EXPECT_EQ(link->Widget()->cursor().shape(), Qt::PointingHandCursor) << link->Name();
  EXPECT_FALSE(backup->Part<TControl>("LabelCallToAdm")->Widget()->testAttribute(Qt::WA_SetCursor));
  form_->Show();
  Application()->ProcessMessages();
  WindowShot(form_.get(), "notification_bars.png");

  // A backup that starts anywhere settles the backup notice, at idle time.
  TEvent_ArchivationStarted started{c, true};
  SendEvent(GetAppEventList(), kEvArchivationStarted, &started);
  EXPECT_EQ(Bars().size(), 2u) << "never freed inside the event";
  // The event only marks the backup bar for closing; the idle pass frees it, and the settings bar
  // stays because a backup does not cure a wrong folder.
  Idle();
  ASSERT_EQ(Bars().size(), 1u);

  // The close button through the mouse.
  TControl* close = Bars().front()->ButtonClose();
  ClickAt(close->Widget(), Middle(close->Widget()));
  // A click is also deferred: the bar owns the button being clicked, and freeing it at once would
  // destroy the button inside its own handler.
  EXPECT_EQ(Bars().size(), 1u);
  Idle();
  EXPECT_TRUE(Bars().empty());
}

// A bar is its content's height plus its border: a one-pixel line and a
// one-pixel gap inside it, above and below.
TEST_F(Notices, ABarIsItsContentsHeightInsideItsBorder) {
  // Two heights show that the bar follows its content and has no fixed size: 20 gives 24 and 40
  // gives 44, with 2 pixels added above and 2 below.
  for (int height : {20, 40}) {
    auto* content = new TArchiveNotification(c);
    content->SetHeight(height);
    TNotificationBar* bar = ShowNotificationContent(content);
    auto* border = static_cast<TPanel*>(FindComponentByName(bar, "PanelBorder", false));
    EXPECT_EQ(border->BorderStyle(), bsSingle);
    EXPECT_EQ(border->BorderWidth(), 1);
    EXPECT_EQ(bar->Height(), height + 4) << height;
    EXPECT_EQ(bar->PanelContent()->ClientHeight(), height);
    EXPECT_EQ(bar->PanelContent()->Widget()->geometry().topLeft(), QPoint(2, 2));
    EXPECT_EQ(content->Widget()->geometry(), bar->PanelContent()->Widget()->rect());
    EXPECT_EQ(bar->Width(), work_->ClientWidth()) << "the bar spans the work space";
    // Frees the bar together with the content it owns, so the next height starts on an empty
    // panel.
    FreeObject(bar);
  }
}

TEST_F(Notices, AccessLevelTwoIsSentToTheAdministrator) {
  UserLevelGuard guard;
  UserAccessLevel = 2;
  SetDefaultArchivePath(c, "");
  ShowArchiveNotices(c, At(2026, 5, 1, 12, 0));
  for (TNotificationBar* bar : Bars()) {
    auto* content = Content<TNotificationContent>(bar);
    EXPECT_TRUE(content->Part<TControl>("LabelCallToAdm")->Visible());
    // The two contents name their links differently, so the cast picks the name to look up; Part
    // must not be asked for the other one's link.
    const char* link =
        As<TArchiveNotification>(content) ? "LabelStartArchivation" : "LabelEditSettings";
    EXPECT_FALSE(content->Part<TControl>(link)->Visible()) << link;
  }
  // Without this count the test would pass with no bars at all, as the loop would check nothing.
  EXPECT_EQ(Bars().size(), 2u);
}

TEST_F(Notices, ButtonsStandRightToLeftInTheOrderOfAdding) {
  Owned<TForm> card(new TForm(nullptr));
  auto* area = new TPanel(card.get());
  // GetButtonsPanel receives only the card, so the area has to be named and in place before the
  // call.
  area->SetName(kCardButtonArea);
  area->SetParent(card.get());
  area->SetHeight(40);
  area->SetAlign(alBottom);
  card->SetBounds(0, 0, 500, 120);
  TButtonsPanel* panel = GetButtonsPanel(card.get());
  EXPECT_EQ(GetButtonsPanel(card.get()), panel) << "one panel per card";
  TButton* first = panel->AddButton("Коррекция");
  TButton* second = panel->AddButton("Сохранить выгруженный файл...");
  card->Show();
  Application()->ProcessMessages();
  const auto right = [](TControl* b) {
    return b->Widget()->mapTo(b->Widget()->window(), QPoint(b->Width(), 0)).x();
  };
  EXPECT_GT(second->Width(), first->Width());
  // In the area's own coordinates: the area keeps 3 pixels from the card's
  // left edge; the first button stands at its right edge, the second 3
  // pixels to its left, both 3 above the area's bottom.
  EXPECT_EQ(area->Left(), 3);
  EXPECT_EQ(area->Width(), card->ClientWidth() - 3);
  // The buttons may sit in nested panels, so their corners are mapped into the area to make the
  // edges comparable.
  const auto inArea = [&](TControl* b) {
    return QRect(b->Widget()->mapTo(area->Widget(), QPoint(0, 0)), b->Widget()->size());
  };
  // QRect::right() is the last pixel inside, left + width - 1, so 1 is added to get the edge. The
  // same holds for bottom() below: with an area 40 high, the buttons end at 37.
  EXPECT_EQ(inArea(first).right() + 1, area->Width());
  EXPECT_EQ(inArea(second).right() + 1, inArea(first).left() - 3);
  for (TButton* b : {first, second}) {
    EXPECT_EQ(inArea(b).top(), 0) << b->Caption();
    EXPECT_EQ(inArea(b).bottom() + 1, area->Height() - 3) << b->Caption();
  }
  WindowShot(card.get(), "buttons_panel.png");
}

TEST_F(Notices, TheUnregistrationNoticeWritesItsMomentTextAndHintToTheLog) {
  // Must exist before the notice, which writes to the log while it is being constructed.
  LogCapture log;
  // 5 / 86400 of a day is 5 seconds, which At cannot express; it yields the 09:07:05 in the
  // expected text.
  Owned<TUnregNotification> notice(new TUnregNotification(c, At(2019, 5, 2, 9, 7) + 5 / 86400.0));
  const std::vector<std::string> logged = log.lines();
  // The text spans several lines but is logged in one call, so it counts as a single entry.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0],
            "\r\n02/05/2019 09:07:05: Внимание! Обнаружены регистрации, не снятые с учёта в УВМ"
            "\r\nПроставьте данные об убытии ИГ, если требуется, и отправьте эти сведения в УВМ, "
            "для того, чтобы снять ИГ с учёта.");
  EXPECT_EQ(notice->Part<TControl>("LabelOpenDesktop")->Cursor(), crHandPoint);
}

TEST_F(Notices, UnregReminderOncePerMorning) {
  // The planned departure was the day before the test clock's date and no actual one is entered,
  // so this row keeps a reminder due throughout the test.
  AddRow(c, "REGISTRY", {{"КодРегистр", 1}, {"КодБлок", 0}, {"ДатаУбытПл", At(2026, 5, 1, 0, 0)}});
  TDateTime now = At(2026, 5, 2, 10, 0);
  auto* reminder = new TUnregReminder(c);
  // The lambda holds now by reference, so assigning to now moves the reminder's time. It must be
  // set before the first Remind, or the real clock would decide.
  reminder->Clock = [&now] { return now; };
  reminder->Remind();
  ASSERT_EQ(Bars().size(), 1u) << "shown at the login";
  EXPECT_NE(Content<TUnregNotification>(Bars().front()), nullptr);
  reminder->Remind();
  EXPECT_EQ(Bars().size(), 1u) << "never while the notice is open";
  Bars().front()->CloseDeferred();
  Idle();
  ASSERT_TRUE(Bars().empty());
  // The reminder's reference to its notice empties itself when the bar is freed; a later Remind
  // can therefore tell that no notice is open.
  EXPECT_FALSE(reminder->Notification->Assigned());
  now = At(2026, 5, 2, 10, 30);
  reminder->Remind();
  EXPECT_TRUE(Bars().empty()) << "not again the same day";
  // A new day alone is not enough: at 11:30 the hour is too late for a repeat. The attempt does
  // not use up the reminder, which appears at 9:00 on the following day.
  now = At(2026, 5, 3, 11, 30);
  reminder->Remind();
  EXPECT_TRUE(Bars().empty()) << "not at or after the mark";
  now = At(2026, 5, 4, 9, 0);
  reminder->Remind();
  EXPECT_EQ(Bars().size(), 1u) << "the next morning";
  Logout(c);
  EXPECT_TRUE(Bars().empty());
}

TEST_F(Notices, UnregReminderAfterTheMarkComesBackNextMorning) {
  AddRow(c, "REGISTRY", {{"КодРегистр", 1}, {"КодБлок", 0}, {"ДатаУбытПл", At(2026, 5, 1, 0, 0)}});
  // At 14:00 the first call still shows the notice, though a repeat at 11:30 is refused in the
  // test above: the time limit applies to repeats and not to the first showing.
  TDateTime now = At(2026, 5, 2, 14, 0);
  auto* reminder = new TUnregReminder(c);
  reminder->Clock = [&now] { return now; };
  reminder->Remind();
  ASSERT_EQ(Bars().size(), 1u);
  Bars().front()->CloseDeferred();
  Idle();
  now = At(2026, 5, 3, 9, 0);
  reminder->Remind();
  EXPECT_EQ(Bars().size(), 1u);
  Logout(c);
}

// Rows pile up through the test and one unsettled registration is enough for true. The settled
// kinds therefore go in first and must leave the answer false, so that only registration 4 can
// turn it.
TEST_F(Notices, WhichRegistrationsStillNeedUnregistering) {
  const TDateTime now = At(2026, 5, 2, 10, 0);
  EXPECT_FALSE(HasRegistrationsToUnregister(c, now));
  // Departure entered and sent as a departure notice: settled.
  AddRow(c, "REGISTRY", {{"КодРегистр", 1}, {"КодБлок", 0}, {"ДатаУбытия", At(2026, 5, 1, 0, 0)}});
  AddRow(c, "PROTOCOL", {{"КодПроток", 7}, {"ТипВыгруз", 3}});
  // REG_PROT ties the registration to the sending; without this row the departure notice would not
  // count for registration 1.
  AddRow(c, "REG_PROT", {{"КодЗаписи", 1}, {"КодРегистр", 1}, {"КодПроток", 7}});
  // Planned departure still ahead, and a user-locked one past it.
  AddRow(c, "REGISTRY", {{"КодРегистр", 2}, {"КодБлок", 0}, {"ДатаУбытПл", At(2026, 5, 3, 0, 0)}});
  // This row is overdue like the one in the reminder tests; only its 1 in "КодБлок" keeps it out.
  AddRow(c, "REGISTRY", {{"КодРегистр", 3}, {"КодБлок", 1}, {"ДатаУбытПл", At(2026, 5, 1, 0, 0)}});
  EXPECT_FALSE(HasRegistrationsToUnregister(c, now));
  // Departure entered, only a registration notice sent.
  AddRow(c, "REGISTRY", {{"КодРегистр", 4}, {"КодБлок", 0}, {"ДатаУбытия", At(2026, 5, 1, 0, 0)}});
  // Differs from the settled registration 1 only in the type of sending, 2 in place of 3, so
  // having been sent is not enough in itself.
  AddRow(c, "PROTOCOL", {{"КодПроток", 8}, {"ТипВыгруз", 2}});
  AddRow(c, "REG_PROT", {{"КодЗаписи", 2}, {"КодРегистр", 4}, {"КодПроток", 8}});
  EXPECT_TRUE(HasRegistrationsToUnregister(c, now));
}
