// The framework library's start and end: the classes stored forms name are
// found, a second start only counts, and the end takes away every handler
// the start put on the application list.
#include "uiframework/forms/library_start.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/bus/bus.h"
#include "platform/rtl/object.h"
#include "tests/support/handler_counts.h"

namespace {

TEST(LibraryStart, ClassesByNameCountedStartsAndAWholeEnd) {
  // The settings kept for the whole run are made by the first start ever.
  StartTarqCommon();
  StopTarqCommon();
  const std::map<std::string, int> before = AppHandlerCounts();

  StartTarqCommon();
  const std::map<std::string, int> started = AppHandlerCounts();
  EXPECT_NE(started, before);
  for (const char* name :
       {"TRequestFactory", "tRootReqFactory", "TDataSetLayout", "TTableBrowser", "TDBEditFrame",
        "TSAction", "TMeridDB_Record", "TTableSpecFactory", "TVirtualFieldsLink", "TTBXToolbar",
        "tDOWReqFactory", "tRFReportFactory"})
    EXPECT_NE(GetClass(name), nullptr) << name;

  // A second start only counts: nothing is installed twice, and its stop
  // leaves the first start in place.
  StartTarqCommon();
  EXPECT_EQ(AppHandlerCounts(), started);
  StopTarqCommon();
  EXPECT_EQ(AppHandlerCounts(), started);

  StopTarqCommon();
  EXPECT_EQ(AppHandlerCounts(), before);
  // A stop without a start changes nothing.
  StopTarqCommon();
  EXPECT_EQ(AppHandlerCounts(), before);
}

}  // namespace
