// The message service of the main form: the alert of a notice, the flashing
// indicator on a test clock, the list and the clicks that report a notice.
#include "uiframework/forms/shell/message_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "core/sys/paths.h"
#include "platform/os/ticks.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/sqlite_query_dataset.h"
#include "uiframework/shell/notice_store.h"

namespace {

struct Clicks {
  std::vector<Variant> ids;
  void Clicked(TComEvent& e) {
    ids.push_back(static_cast<TEvent_MessageService_OnMessageClick*>(e.Data)->Id);
  }
};

class MessageServiceTest : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(this, &AnswerLocal));
    InstallAppEventHandler(kEvMessageServiceOnMessageClick, clicked_);
    bar_ = new TStatusBar(form_.get());
    bar_->SetName("MessageServiceStatusBar");
    bar_->SetParent(form_.get());
    bar_->SetAlign(alBottom);
    Application()->SetMainForm(form_.get());
    TRect work{0, 0, 1024, 768};
    Screen()->SetWorkAreaRect(&work);
  }
  void TearDown() override {
    Screen()->SetWorkAreaRect(nullptr);
    Application()->SetMainForm(nullptr);
    form_.reset();
    RemoveAppEventHandler(kEvMessageServiceOnMessageClick, clicked_);
    RemoveAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(this, &AnswerLocal));
  }
  static void AnswerLocal(void* self, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = static_cast<MessageServiceTest*>(self)->dir_ / data->DirName;
    event.Handled = true;
  }
  TMessageService* Service() {
    CreateMessageService(form_.get());
    return GetMessageService();
  }

  TempDir dir_;
  Owned<TForm> form_{new TForm};
  TStatusBar* bar_;
  Clicks clicks_;
  TComEventHandler clicked_ = TComEventHandler::Bind<&Clicks::Clicked>(&clicks_);
};

TEST_F(MessageServiceTest, WithoutItsBarOrServiceTheCallsFailByContract) {
  Variant id;
  try {
    ShowPopupMessage("Тема", "Текст", "", pmt_Information, 1000, id);
    ADD_FAILURE();
  } catch (const ESContractViolated& e) {
    EXPECT_NE(e.Message().find(_SNoMessageService), std::string::npos) << e.Message();
  }
  bar_->SetName("OtherBar");
  EXPECT_THROW(CreateMessageService(form_.get()), ESContractViolated);
}

// The alert sits in the work area's bottom-right corner, 300 wide, as high
// as its wrapped body needs within 120 .. 350; clicking one reports its
// notice, clicking one without an identifier reports nothing.
TEST_F(MessageServiceTest, AlertShowsTheNoticeAndReportsAClick) {
  TMessageService* service = Service();
  Variant id;
  ShowPopupMessage("Получен ответ", "Полный текст ответа", "Квитанция по уведомлению 12",
                   pmt_Information, 5000, id);
  EXPECT_EQ(id.ToInt64(), 1);
  TMessageAlert* alert = service->LatestAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->Body(), "Квитанция по уведомлению 12");
  const QRect r = alert->Widget()->geometry();
  EXPECT_EQ(r.width(), kAlertWidth);
  EXPECT_EQ(r.height(), kAlertMinHeight);
  EXPECT_EQ(r.right() + 1, 1024);
  EXPECT_EQ(r.bottom() + 1, 768);
  const QImage shot = alert->Widget()->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(dir_ / "alert.png")));
  EXPECT_TRUE(Inked(shot, QRect(80, 30, 200, 20))) << "the body is drawn";

  Variant error;
  std::string words;
  for (int i = 0; i < 300; ++i) words += "слово ";
  ShowPopupMessage("Ошибка", words, "", pmt_Error, 5000, error);
  EXPECT_EQ(service->LatestAlert()->Widget()->height(), kAlertMaxHeight);
  QImage red = service->LatestAlert()->Widget()->grab().toImage();
  EXPECT_TRUE(red.save(QString::fromStdString(dir_ / "alert_error.png")));

  alert->Click();
  ASSERT_EQ(clicks_.ids.size(), 1u);
  EXPECT_EQ(clicks_.ids[0].ToInt64(), 1);
  EXPECT_FALSE(alert->Widget()->isVisible());
  TMessageAlert nameless(form_.get(), "Без номера", "", pmt_Information, 1000, Variant::MakeNull());
  nameless.Click();
  EXPECT_EQ(clicks_.ids.size(), 1u) << "a Null identifier sends nothing";
}

// A message other parts hand over instead of logging it is stored and shown
// as information.
TEST_F(MessageServiceTest, AMessageForTheLogIsStoredAndShown) {
  TMessageService* service = Service();
  InstallLogMessageDefault(true);
  TEvent_LogMessage message{"Архив журнала", "Журнал перенесён в архив"};
  SendEvent(GetAppEventList(), kEvLogMessage, &message);
  InstallLogMessageDefault(false);
  EXPECT_EQ(service->Store()->Count(), 1);
  TMessageAlert* alert = service->LatestAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->Header(), "Архив журнала");
  EXPECT_EQ(alert->Body(), "Журнал перенесён в архив");
  EXPECT_EQ(alert->MessageType(), pmt_Information);
}

TEST_F(MessageServiceTest, AlertGoesAfterItsDisplayTime) {
  os::ManualClock clock;
  os::ScopedClock scoped(&clock);
  TMessageService* service = Service();
  Variant id;
  ShowPopupMessage("Т", "Т", "", pmt_Information, 3000, id);
  ASSERT_NE(service->LatestAlert(), nullptr);
  clock.Advance(2999);
  for (int i = 0; i < 4; ++i) Application()->IdleManager()->Perform();
  ASSERT_NE(service->LatestAlert(), nullptr);
  clock.Advance(1);
  for (int i = 0; i < 4; ++i) Application()->IdleManager()->Perform();
  EXPECT_EQ(service->LatestAlert(), nullptr);
}

// The indicator on a test clock: dark without notices, flashing while one
// is unread, steady once the list was opened, dark again within one flash
// period of the pass after the last delete.
TEST_F(MessageServiceTest, IndicatorFlashesWhileANoticeIsUnread) {
  os::ManualClock clock;
  os::ScopedClock scoped(&clock);
  TMessageService* service = Service();
  auto step = [&](uint64_t ms) {
    clock.Advance(ms);
    service->IdleStep();
    return service->IndicatorState();
  };
  EXPECT_EQ(step(500), 0);
  Variant id;
  ShowPopupMessage("Т", "Т", "", pmt_Information, 100000, id);
  EXPECT_EQ(step(100), 0) << "no flash before 500 ms passed";
  EXPECT_EQ(step(400), 1);
  EXPECT_EQ(step(500), 0);
  EXPECT_EQ(step(500), 1);

  // A double click on the indicator opens the list.
  QTimer::singleShot(0, [] { Screen()->FocusedForm()->SetModalResult(mrOk); });
  QWidget* panel = bar_->PanelWidget(service->IndicatorPanel());
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), panel->mapToGlobal(QPointF(2, 2)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(panel, &dbl);
  EXPECT_EQ(service->Store()->UnreadCount(), 0);
  EXPECT_EQ(step(500), 2);
  EXPECT_EQ(step(500), 2);

  DeleteMessageFromService(id);
  EXPECT_EQ(step(499), 2);
  EXPECT_EQ(step(1), 0);

  bar_->SetPanelImageIndex(service->IndicatorPanel(), 7);
  EXPECT_THROW(step(500), EError);
}

// The list: newest first; the text of the current one
// in the memo; a double click closes the list and reports the notice.
TEST_F(MessageServiceTest, ListShowsTheNoticesAndADoubleClickReportsOne) {
  TMessageService* service = Service();
  Variant first, second;
  ShowPopupMessage("Первое", "Текст первого", "", pmt_Information, 1000, first);
  ExecSQLite(*service->Store()->Connection(), "UPDATE MESSAGES SET DT='2026-01-01 00:00:00'");
  ShowPopupMessage("Второе", "Текст второго", "", pmt_Information, 1000, second);
  std::vector<std::string> titles;
  std::string memo;
  QTimer::singleShot(0, [&] {
    TCustomForm* list = Screen()->FocusedForm();
    EXPECT_EQ(list->Caption(), "Служба сообщений");
    auto* grid = Find<TDBGrid>(list, "grid_Messages");
    EXPECT_EQ(grid->Columns()->Items(0)->Title()->Caption(), "Время");
    EXPECT_EQ(grid->Columns()->Items(1)->Title()->Caption(), "Тема");
    TDataSet* data = service->ListDataSet();
    for (data->First(); !data->Eof(); data->Next())
      titles.push_back(data->FieldByName("TITLE")->AsString());
    data->First();
    memo = Find<TMemo>(list, "memo_Message")->Lines()->Text();
    const QImage shot = list->Widget()->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(dir_ / "message_list.png")));
    grid->DblClick();
  });
  service->ShowMessageList();
  EXPECT_EQ(titles, (std::vector<std::string>{"Второе", "Первое"}));
  EXPECT_EQ(memo, "Текст второго\r\n");
  ASSERT_EQ(clicks_.ids.size(), 1u);
  EXPECT_EQ(clicks_.ids[0].ToInt64(), second.ToInt64());
  EXPECT_EQ(service->ListDataSet(), nullptr);
}

}  // namespace
