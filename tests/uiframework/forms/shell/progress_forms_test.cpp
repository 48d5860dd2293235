// The progress windows: a progress asked of the application shows the
// dialog bound to it, locks the other windows while it lives, takes the
// close box as Cancel, moves its bar by the range's length; the status-line
// window sits at the main form's bottom; the background-request window
// waits 2000 ms before it shows.
#include "uiframework/forms/shell/progress_forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "core/bus/bus.h"
#include "lib/progress/progress_events.h"
#include "platform/os/ticks.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/shell/async_execute.h"
#include "uiframework/forms/shell/progress_handler.h"
#include "uiframework/shell/long_running.h"

namespace {

class ProgressWindows : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallProgressWindows(true);
    main_ = new TForm(nullptr);
    main_->SetBounds(100, 100, 640, 300);
    main_->SetCaption("Главная");
    Application()->SetMainForm(main_);
    main_->Show();
  }
  void TearDown() override {
    Application()->SetMainForm(nullptr);
    FreeObject(main_);
    InstallProgressWindows(false);
  }
  Owned<tProgress> Make(bool showCancel = true, bool marquee = false) {
    tStandardProgressParams params;
    StandardProgressParams(params);
    params.Caption = "Экспорт гостей";
    params.ShowCancel = showCancel;
    params.Marquee = marquee;
    return CreateProgressWindow(params);
  }
  static TFormProgress* DialogOf(tProgress* progress) {
    tProgress* found = nullptr;
    TFormProgress* form = FindMeridProgressForm(found);
    EXPECT_EQ(found, progress);
    return form;
  }

  TForm* main_ = nullptr;
  TempDir dir_;
};

TEST_F(ProgressWindows, TheDialogLivesWithItsProgressAndLocksTheOtherWindows) {
  const bool runningBefore = IsLongRunningProccessActive();
  Owned<tProgress> progress = Make();
  ASSERT_NE(progress, nullptr);
  TFormProgress* form = DialogOf(progress.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Экспорт гостей");
  EXPECT_EQ(static_cast<TButton*>(form->Button_Cancel)->Caption(), "Отмена");
  EXPECT_FALSE(main_->Enabled()) << "locked from the start";
  EXPECT_TRUE(IsLongRunningProccessActive());

  progress->Show();
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(progress->GetSwitch(1));
  progress->UpdateText("Гость 15 из 40: Иванов И. И.");
  progress->UpdateRatio(0.375f);
  QApplication::processEvents();
  const QImage shot = form->Widget()->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(dir_ / "progress_dialog.png")));
  const QRect bar(form->ProgressBar->Left() + 2, form->ProgressBar->Parent()->Top() + 4,
                  form->ProgressBar->Width() / 4, form->ProgressBar->Height() - 8);
  EXPECT_TRUE(Inked(shot, QRect(0, 0, shot.width(), form->StaticText->Height()))) << "the text";
  EXPECT_TRUE(Inked(shot, bar)) << "the bar's filled part";

  progress->Hide();
  EXPECT_TRUE(main_->Enabled()) << "hiding gives the windows back";
  progress->Show();
  EXPECT_FALSE(main_->Enabled());
  progress.reset();
  EXPECT_TRUE(main_->Enabled());
  EXPECT_EQ(IsLongRunningProccessActive(), runningBefore);
  tProgress* none = nullptr;
  EXPECT_EQ(FindMeridProgressForm(none), nullptr) << "the window went with the progress";
}

TEST_F(ProgressWindows, TheCloseBoxActsAsCancelOnlyWhileCancelShows) {
  for (bool cancelShown : {true, false}) {
    Owned<tProgress> progress = Make(cancelShown);
    progress->SetAskBeforeCancel(false);
    TFormProgress* form = DialogOf(progress.get());
    progress->Show();
    form->Close();
    EXPECT_TRUE(form->Visible()) << "closing is refused";
    EXPECT_EQ(progress->DoUpdate(false), !cancelShown) << cancelShown;
    EXPECT_TRUE(progress->DoUpdate(false)) << "the press is reported once";
    form->Button_Cancel->Click();
    EXPECT_EQ(progress->DoUpdate(false), !cancelShown);
  }
}

TEST_F(ProgressWindows, RatioTextAndSwitches) {
  Owned<tProgress> progress = Make();
  TFormProgress* form = DialogOf(progress.get());
  const struct {
    int min, max;
    float ratio;
    int position;
  } ratios[] = {{0, 100, 0.5f, 50}, {10, 110, 0.5f, 50}, {0, 1000, 0.3333f, 333}};
  for (const auto& r : ratios) {
    form->ProgressBar->SetMin(r.min);
    form->ProgressBar->SetMax(r.max);
    form->ProgressBar->SetVisible(false);
    tEvent_ProgressRatio data{r.ratio};
    SendEvent(progress.get(), kEvProgressRatio, &data);
    EXPECT_EQ(form->ProgressBar->Position(), r.position) << r.min << ".." << r.max;
    EXPECT_TRUE(form->ProgressBar->Visible()) << "a position shows the bar";
  }
  const struct {
    const char* text;
    const char* shown;
  } texts[] = {{"   ", "Обработка..."}, {"", "Обработка..."}, {" Запись 3 ", " Запись 3 "}};
  for (const auto& t : texts) {
    progress->UpdateText(t.text);
    EXPECT_EQ(form->StaticText->Caption(), t.shown) << '"' << t.text << '"';
  }
  progress->SetSwitch(2, false);
  EXPECT_FALSE(form->Button_Cancel->Visible());
  EXPECT_FALSE(progress->GetSwitch(2));
  progress->SetSwitch(3, false);
  EXPECT_FALSE(progress->GetSwitch(3));
  EXPECT_FALSE(form->ProgressBar->Visible());
}

TEST_F(ProgressWindows, TheStatusLineWindowSitsOverTheMainFormsBottomPanel) {
  auto* bottom = new TPanel(main_);
  bottom->SetName("PanelBottom");
  bottom->SetParent(main_);
  bottom->SetHeight(26);
  bottom->SetAlign(alBottom);
  bottom->SetCaption("Пользователь: АДМИНИСТРАТОР");
  QApplication::processEvents();
  tStandardProgressParams params;
  StandardProgressParams(params);
  params.Marquee = true;
  Owned<tProgress> progress;
  TFormProgressToStatusBar* window = CreateProgressFormToStatusBar(params, progress);
  EXPECT_TRUE(window->ProgressBar->Marquee());
  progress->UpdateText("Выполнение запроса к БД...");
  progress->Show();
  QApplication::processEvents();
  EXPECT_EQ(window->Height(), 26);
  EXPECT_EQ(window->Button_Cancel->Width(), 26) << "square";
  const QPoint panelAt = bottom->Widget()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(window->Top(), panelAt.y());
  EXPECT_EQ(window->Left(), panelAt.x() + bottom->Width() - window->Width() - 3);

  // The main form with the window drawn where it stands.
  QImage shot = main_->Widget()->grab().toImage();
  {
    QPainter painter(&shot);
    const QPoint mainAt = main_->Widget()->mapToGlobal(QPoint(0, 0));
    painter.drawImage(window->Left() - mainAt.x(), window->Top() - mainAt.y(),
                      window->Widget()->grab().toImage());
  }
  EXPECT_TRUE(shot.save(QString::fromStdString(dir_ / "status_line_progress.png")));
  progress.reset();
}

struct Operation : IAsyncOperation {
  bool abortable = true;
  int aborted = 0;
  bool CanAbort() override { return abortable; }
  void AbortExecution() override { ++aborted; }
};

TEST_F(ProgressWindows, ABackgroundRequestShowsItsWindowOnlyAfterTwoSeconds) {
  os::ManualClock clock;
  os::ScopedClock scope(&clock);
  Operation operation;
  TMeridAsyncExecuteImpl dialog;

  dialog.Show(&operation);
  ASSERT_NE(dialog.Window(), nullptr);
  EXPECT_EQ(dialog.Prompt(), "Выполнение запроса к БД...");
  for (int step = 0; step < 19; ++step) {
    clock.Advance(100);
    dialog.Tick();
  }
  EXPECT_FALSE(dialog.Window()->Visible()) << "1900 ms";
  dialog.Hide();
  EXPECT_EQ(dialog.Window(), nullptr);

  dialog.Show(&operation);
  clock.Advance(2000);
  dialog.Tick();
  ASSERT_TRUE(dialog.Window()->Visible());
  auto* window = static_cast<TFormProgressToStatusBar*>(dialog.Window());
  EXPECT_TRUE(window->Button_Cancel->Visible());
  window->Button_Cancel->Click();
  dialog.Tick();
  EXPECT_EQ(operation.aborted, 1);
  dialog.Hide();

  // A request that cannot be aborted offers no cancel; a showing dialog is
  // reused and stays with its owner.
  Owned<tProgress> outer = Make();
  outer->Show();
  operation.abortable = false;
  tProgress* found = nullptr;
  dialog.Show(&operation);
  EXPECT_EQ(dialog.Window(), FindMeridProgressForm(found));
  EXPECT_FALSE(outer->GetSwitch(2));
  dialog.Hide();
  EXPECT_NE(FindMeridProgressForm(found), nullptr);
}

}  // namespace
