// The menu command that gathers the logs: its stored layout, its caption
// with the project's name, and the program's collector run on execute.
#include "guestdomain/forms/log_collector_menu.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/sys/identity.h"
#include "guestdomain/tools/qrn_log_collector.h"
#include "platform/classes/actions.h"
#include "platform/rtl/format.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"

namespace {

class TCountingCollector : public TQRNLogCollector {
  KALO_CLASS(TCountingCollector, TQRNLogCollector)
 public:
  std::vector<std::string> GetFileMasks() override {
    ++Runs;
    return {};
  }
  static inline int Runs = 0;
};

void AnswerCollector(void*, TComEvent& Event) {
  static_cast<TEvent_GetLogCollectorClass*>(Event.Data)->Class =
      &NewLogCollector<TCountingCollector>;
  Event.Handled = true;
}

}  // namespace

TEST(LogCollectorMenu, TheCommandRunsTheProgramsCollector) {
  TempDir start;
  const std::string savedStart = StartDirectory;
  StartDirectory = start.path();
  ShownMessages shown;
  InstallAppEventHandler(kEvGetLogCollectorClass, ProcToEventHandler(&AnswerCollector));
  {
    TLogCollectorMenu menu;
    EXPECT_EQ(menu.GetClassId(), "{B92F3C3F-A763-4E1C-8E17-E0375A6FD542}");
    EXPECT_EQ(menu.GetKnownActions(), "\rCollectLogs\r");
    ASSERT_NE(menu.Joiner, nullptr);
    TAction* action = menu.ActionOf("CollectLogs");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Caption(),
              Format("Архивировать все протоколы %s", ProjectVersionInfo().ProjectTitle.c_str()));
    EXPECT_FALSE(menu.DoActionExecute("Other"));
    EXPECT_EQ(TCountingCollector::Runs, 0);
    EXPECT_TRUE(menu.DoActionExecute("CollectLogs"));
    EXPECT_EQ(TCountingCollector::Runs, 1);
    EXPECT_EQ(shown.texts.size(), 1u) << "the final question";
  }
  RemoveAppEventHandler(kEvGetLogCollectorClass, ProcToEventHandler(&AnswerCollector));
  StartDirectory = savedStart;
}
