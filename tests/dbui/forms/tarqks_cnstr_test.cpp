// The library's start and end: the units and steps run in their fixed
// order and end in the reverse order; installed once however often it
// starts, kept until the last end, and the application's handlers back as
// they were afterwards; the registered classes found by name; the About box
// asked of a station not registered.
#include "dbui/forms/tarqks_cnstr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "dbui/periodic/check_version.h"
#include "platform/classes/persistent.h"
#include "tests/support/handler_counts.h"
#include "uiframework/forms/shell/about_box.h"

namespace {

std::vector<std::string>& Recorded() {
  static std::vector<std::string> recorded;
  return recorded;
}

void Record(std::string_view Unit, std::string_view Step, bool Install) {
  Recorded().push_back((Install ? "+" : "-") + std::string(Unit) + " " + std::string(Step));
}

int Count(const std::map<std::string, int>& Counts, const std::string& Id) {
  const auto it = Counts.find(Id);
  return it == Counts.end() ? 0 : it->second;
}

TEST(TarqKsCnstr, TheUnitsRunTheirStepsInTheirOrderAndEndInTheReverseOrder) {
  const std::vector<std::string> expected = {
      "+TarqKS_cnstr0 InstallNetCnfHandlers",
      "+TarqKS_cnstr0 SetupPassword",
      "+TarqKS_cnstr0 InstallAuthorizationKestarHhandlers",
      "+TarqKS_cnstr0 RGAQGC66",
      "+TarqKS_cnstr0 HJ67PX03V",
      "+TarqKS_cnstr0 KYP01N1Y6",
      "+TarqKS_cnstr InstallCheckVersion",
      "+TarqKS_cnstr InstallKsCodeView",
      "+TarqKS_cnstr InstallDeskMenuServices",
      "+TarqKS_cnstr KQ57V87TC",
      "+TarqKS_cnstr InstallRWFHandlers",
      "+TarqKS_cnstr InstallKsLayoutsSupport",
      "+TarqKS_cnstr GFQK08AMF",
      "+TarqKS_cnstr InstallKSCalculateSumFields",
      "+TarqKS_cnstr InstallKSIncrSearchSupport",
      "+TarqKS_cnstr DYAKC87Y2",
      "+TarqKS_cnstr E7LVXK664",
      "+TarqKS_cnstr InstallKSEditFormLayoutPath",
      "+TarqKS_cnstr KBLJZL3XK",
      "+TarqKS_cnstr BTPYXVESC",
      "+TarqKS_cnstr InstallKSProgress",
      "+TarqKS_cnstr InstallProcRecordEntry",
      "+TarqKS_cnstr InstallProcApp",
      "+TarqKS_cnstr tFullInfoBrowserFormFactory",
      "+TarqKS_cnstr DesignReport",
      "+TarqKS_mini_cnstr RegisterClasses",
      "+TarqKS_mini_cnstr HJ67PX03V",
      "+TarqKS_Registration RegisterClasses",
  };
  Recorded().clear();
  TarqKsStepObserver = &Record;
  TarqKsStart(true);
  TarqKsStart(true);
  EXPECT_EQ(Recorded(), expected) << "a second start runs no step";
  Recorded().clear();
  TarqKsStart(false);
  EXPECT_TRUE(Recorded().empty()) << "the first stop only counts";
  TarqKsStart(false);
  TarqKsStepObserver = nullptr;
  std::vector<std::string> reversed;
  for (auto it = expected.rbegin(); it != expected.rend(); ++it)
    reversed.push_back("-" + it->substr(1));
  EXPECT_EQ(Recorded(), reversed);
}

TEST(TarqKsCnstr, StartsOnceAndEndsWithTheLastStop) {
  const std::map<std::string, int> before = AppHandlerCounts();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TarqKsStart(true);
    const std::map<std::string, int> started = AppHandlerCounts();
    // The desk menu's own handlers of a browser and of a card come first.
    const std::pair<const char*, int> added[] = {
        {"KQ57V87TC", 1}, {"GFQK08AMF", 5}, {"DYAKC87Y2", 1}, {"E7LVXK664", 1},
        {"8JAW0L2WS", 1}, {"7J6USHV3C", 1}, {"27IRGAU94", 1}, {"HWP69JRK9", 1},
        {"2MPG2R0MO", 1}, {"CW9C9O7R1", 1}, {"KBLJZL3XK", 2}, {"BTPYXVESC", 1},
        {"FZSMWG10P", 1}, {"IZ3Q22B1L", 1}, {"RGAQGC66", 1}, {"HJ67PX03V", 1},
        {"KYP01N1Y6", 1}};
    for (const auto& [id, n] : added) EXPECT_EQ(Count(started, id), Count(before, id) + n) << id;
    TarqKsStart(true);
    EXPECT_EQ(AppHandlerCounts(), started) << "a second start only counts";
    TarqKsStart(false);
    EXPECT_EQ(AppHandlerCounts(), started);
    TarqKsStart(false);
    EXPECT_EQ(AppHandlerCounts(), before);
  }
  TarqKsStart(false);
  EXPECT_EQ(AppHandlerCounts(), before) << "a stop without a start does nothing";
}

TEST(TarqKsCnstr, TheRegisteredClassesAreFoundByName) {
  TarqKsStart(true);
  for (std::string_view name : TarqKsRegisteredClassNames())
    EXPECT_NE(GetClass(std::string(name)), nullptr) << name;
  for (const char* name : {"tLimitFactory_1v", "tLimitReqFactory", "tRootReqFactory"})
    EXPECT_NE(GetClass(name), nullptr) << name;
  // All fifteen, in their order.
  const std::vector<std::string_view> names(TarqKsRegisteredClassNames().begin(),
                                            TarqKsRegisteredClassNames().end());
  EXPECT_EQ(names, (std::vector<std::string_view>{
                       "tMergesTreeVisualiser", "tfrObjInspectorFrame", "TMeridDB_Table",
                       "TMeridDB_Connection", "TfrxBand", "TfrxDataPage", "TfrxMasterData",
                       "TfrxMemoView", "TfrxReport", "TfrxDBDataset", "TfrxPreview",
                       "tFullInfoBrowserFormFactory", "tDataSetFactory", "tReportFactory",
                       "tDBRecordBrowser"}));
  TarqKsStart(false);
}

TEST(TarqKsCnstr, TheEndForgetsTheVersionCheck) {
  const std::map<std::string, int> before = AppHandlerCounts();
  TarqKsStart(true);
  InstallCheckVersion("REGS");
  EXPECT_EQ(Count(AppHandlerCounts(), "7ALHGNDW"), Count(before, "7ALHGNDW") + 1);
  TarqKsStart(false);
  EXPECT_EQ(AppHandlerCounts(), before);
}

TEST(TarqKsCnstr, TheAboutBoxWaitsForTheStationsRegistration) {
  TarqKsStart(true);
  bool may = true;
  SendEvent(GetAppEventList(), kEvMayShowAbout, &may);
  EXPECT_FALSE(may) << "this process registered no station";
  TarqKsStart(false);
}

}  // namespace
