// The exchange logs: the start of the last session found in the log's text,
// the viewer opened there, and a missing log reported.
#include "app/menus/show_log_menu.h"

#include <gtest/gtest.h>

#include "core/sys/identity.h"
#include "guestdomain/export/export_run.h"
#include "guestdomain/import/answer_importer.h"
#include "tests/app/menus/menus_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/shown_messages.h"

namespace {

constexpr char kFirst[] = "   Дата: 01/03/2026, Время: 10:00:00\r\n";
// The two spaces before the line end are deliberate: a header followed by trailing blanks must
// still count as one.
constexpr char kSecond[] = "   Дата: 02/03/2026, Время: 11:30:00  \r\n";

TEST(SessionStartPosition, TheLastHeaderThatDiffersFromTheOneBefore) {
  // "lines" with its line end takes 7 bytes and the header's indent 3 more, hence position 10
  // below: the result points at the first letter of the header, past the indent. In the longer
  // text the second header starts at a.size(), so its position is that plus 3.
  const std::string a = std::string("lines\r\n") + kFirst + "work\r\n";
  const std::string b = a + kSecond + "more\r\n";
  // Position 0 doubles as the answer for text without a header, so a viewer given 0 simply starts
  // at the top. The last case shows that a one-digit day does not make a header.
  const struct {
    std::string text;
    int64_t position;
  } cases[] = {
      {"", 0},
      {"no header at all\r\n", 0},
      {"Дата: 01/03/2026, Время: 10:00:00\r\n", 0},  // not indented: no header
      {a, 10},
      {b, static_cast<int64_t>(a.size()) + 3},
      // The same header repeated is one session.
      {b + kSecond, static_cast<int64_t>(a.size()) + 3},
      {"   Дата: 1/03/2026, Время: 10:00:00\r\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SessionStartPosition(c.text), c.position) << c.text;
}

// What the replaced viewer hooks were last called with. They stand outside the fixture because the
// recording lambda captures nothing; -1 means no call, as 0 is a valid position.
std::string gOpened;
int64_t gAt = -1;

class ShowLogMenu : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    saved_ = StartDirectory;
    // The logs are looked for in the start directory, so an empty temporary one makes both missing
    // until a test writes them.
    StartDirectory = start_.path();
    savedImport_ = global_OpenImportLogOnPosition;
    savedExport_ = global_OpenExportLogOnPosition;
    global_OpenImportLogOnPosition = [](const std::string& File, int64_t At) {
      gOpened = File;
      gAt = At;
    };
    // Both hooks share one recorder, so a test tells the logs apart by the file name in gOpened.
    global_OpenExportLogOnPosition = global_OpenImportLogOnPosition;
    gOpened.clear();
    gAt = -1;
  }
  void TearDown() override {
    global_OpenImportLogOnPosition = savedImport_;
    global_OpenExportLogOnPosition = savedExport_;
    StartDirectory = saved_;
    MenusTest::TearDown();
  }
  TempDir start_;
  std::string saved_;
  TOpenLogOnPositionHook savedImport_ = nullptr;
  TOpenLogOnPosition savedExport_;
};

TEST_F(ShowLogMenu, EachLogOpensAtItsLastSessionOrIsReportedMissing) {
  auto* menu = new TShowLogMenu(form_.get());
  menu->Setup("SubmenuItem_Help", bar_);
  {
    ShownMessages boxes;
    // A missing log still counts as a handled action: the call returns true and the failure shows
    // only as a message. False is kept for an unknown action name, as checked further down.
    EXPECT_TRUE(menu->DoActionExecute("ShowImportFromTerritoryLog"));
    EXPECT_TRUE(menu->DoActionExecute("ShowExportToTerritoryLog"));
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{_SImportLogNotFound, _SExportLogNotFound}));
    EXPECT_TRUE(gOpened.empty());
  }
  testsupport::WriteFile(start_ / "EXP_TER.TXT", std::string("x\r\n") + kFirst);
  EXPECT_TRUE(menu->DoActionExecute("ShowExportToTerritoryLog"));
  EXPECT_EQ(gOpened, start_ / "EXP_TER.TXT");
  // Three bytes of "x" and its line end, then the three spaces of the indent.
  EXPECT_EQ(gAt, 6);
  EXPECT_FALSE(menu->DoActionExecute("ShowOther"));
  SavePicture(menu->Joiner->JoinedItems().front(), "show_log_menu.png");
}

}  // namespace
