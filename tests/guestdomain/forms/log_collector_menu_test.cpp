// The menu command that gathers the logs: its stored layout, its caption
// with the project's name, and the program's collector run on execute.
#include "guestdomain/forms/log_collector_menu.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/sys/identity.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/tools/qrn_log_collector.h"
#include "platform/classes/actions.h"
#include "platform/rtl/format.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/library_start.h"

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

class LogCollectorMenu : public WidgetsTest {};

}  // namespace

TEST_F(LogCollectorMenu, TheCommandRunsTheProgramsCollector) {
  // The module's layout holds the framework's actions.
  StartComponentLoader();
  StartTarqCommon();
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
  StopTarqCommon();
  StopComponentLoader();
}
