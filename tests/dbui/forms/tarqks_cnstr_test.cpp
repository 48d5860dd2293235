// The library's start and end: installed once however often it starts,
// kept until the last end, and the application's handlers back as they
// were afterwards; the About box asked of a station not registered.
#include "dbui/forms/tarqks_cnstr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "core/bus/bus.h"
#include "dbui/periodic/check_version.h"
#include "tests/support/handler_counts.h"
#include "uiframework/forms/shell/about_box.h"

namespace {

TEST(TarqKsCnstr, StartsOnceAndEndsWithTheLastStop) {
  const std::map<std::string, int> before = AppHandlerCounts();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TarqKsCnstr(true);
    const std::map<std::string, int> started = AppHandlerCounts();
    // The desk menu's own handlers of a browser and of a card come first.
    const std::pair<const char*, int> added[] = {
        {"KQ57V87TC", 1}, {"GFQK08AMF", 5}, {"DYAKC87Y2", 1}, {"E7LVXK664", 1}, {"8JAW0L2WS", 1}, {"7J6USHV3C", 1}, {"27IRGAU94", 1}, {"HWP69JRK9", 1}, {"2MPG2R0MO", 1}, {"CW9C9O7R1", 1}, {"KBLJZL3XK", 2}, {"BTPYXVESC", 1}, {"FZSMWG10P", 1}, {"IZ3Q22B1L", 1}};
    for (const auto& [id, n] : added)
      EXPECT_EQ(started.at(id), (before.count(id) ? before.at(id) : 0) + n) << id;
    TarqKsCnstr(true);
    EXPECT_EQ(AppHandlerCounts(), started) << "a second start only counts";
    TarqKsCnstr(false);
    EXPECT_EQ(AppHandlerCounts(), started);
    TarqKsCnstr(false);
    EXPECT_EQ(AppHandlerCounts(), before);
  }
  TarqKsCnstr(false);
  EXPECT_EQ(AppHandlerCounts(), before) << "a stop without a start does nothing";
}

TEST(TarqKsCnstr, TheEndForgetsTheVersionCheck) {
  const std::map<std::string, int> before = AppHandlerCounts();
  TarqKsCnstr(true);
  InstallCheckVersion("REGS");
  EXPECT_EQ(AppHandlerCounts()["7ALHGNDW"], (before.count("7ALHGNDW") ? before.at("7ALHGNDW") : 0) + 1);
  TarqKsCnstr(false);
  EXPECT_EQ(AppHandlerCounts(), before);
}

TEST(TarqKsCnstr, TheAboutBoxWaitsForTheStationsRegistration) {
  TarqKsCnstr(true);
  bool may = true;
  SendEvent(GetAppEventList(), kEvMayShowAbout, &may);
  EXPECT_FALSE(may) << "this process registered no station";
  TarqKsCnstr(false);
}

}  // namespace
