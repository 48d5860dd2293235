#include "dbui/progress/ks_progress.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/startup/wait_procs.h"
#include "lib/progress/progress.h"
#include "lib/progress/progress_events.h"
#include "tests/support/log_capture.h"

namespace {

int gAnswer = kMbResultYes;
std::string gAsked;

int Answer(const std::string& text, int, int) {
  gAsked = text;
  return gAnswer;
}

// The window layer's part: a progress object for every request.
void MakeProgress(void*, TComEvent& event) {
  static_cast<tEvent_CreateProgress*>(event.Data)->Result = new tProgress;
}

TEST(KSProgress, WaitConfirmationLogsOnlyAStop) {
  InstallAppEventHandler(kEvCreateProgress, ProcToEventHandler(MakeProgress));
  InstallKSProgress(true);
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  MessageBoxWindowProc = &Answer;
  const std::string question = "Прерывание ожидания нежелательно. Продолжить ожидание?";
  struct Case {
    int answer;
    bool wait;
    bool stopped;
    int logged;
  } cases[] = {
      {kMbResultYes, true, false, 0}, {kMbResultNo, true, true, 1}, {kMbResultNo, false, true, 0}};
  for (const Case& c : cases) {
    tStandardProgressParams params;
    StandardProgressParams(params);
    Owned<tProgress> progress = CreateProgressWindow(params);
    ASSERT_TRUE(progress);
    if (c.wait) progress->AddAttr(kWaitPIAttr, Variant(true));
    gAnswer = c.answer;
    gAsked.clear();
    LogCapture log;
    EXPECT_EQ(progress->ConfirmCancel(question), c.stopped);
    EXPECT_EQ(log.Count("Ожидание отменено пользователем. Текст сообщения: \"" + question + "\"."),
              c.logged);
    EXPECT_EQ(gAsked.empty(), !c.wait);  // other progress windows are not asked here
  }
  MessageBoxWindowProc = saved;
  InstallKSProgress(false);
  RemoveAppEventHandler(kEvCreateProgress, ProcToEventHandler(MakeProgress));
}

}  // namespace
