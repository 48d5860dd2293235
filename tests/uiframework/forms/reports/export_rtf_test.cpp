// A report's print stream exported to RTF: the demo guest list (two pages,
// a picture embedded twice, bold and plain text) equals its golden RTF once
// the pictures' random identifiers are set aside.
#include "uiframework/forms/reports/export_rtf.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "kalo_test_paths.h"

namespace {

// Every run of Allowed characters after Key becomes "N".
void Mask(std::string& Text, const std::string& Key, const char* Allowed) {
  for (size_t at = 0; (at = Text.find(Key, at)) != std::string::npos;) {
    at += Key.size();
    const size_t end = Text.find_first_not_of(Allowed, at);
    Text.replace(at, end - at, "N");
  }
}

class ExportRtf : public WidgetsTest {};

TEST_F(ExportRtf, TheDemoGuestListEqualsItsGoldenRtf) {
  TempDir dir;
  // The golden print stream names its two embedded pictures alike; a run
  // names each anew, as the second gets here.
  std::string rpt = testsupport::ReadFile(std::string(KALO_FIXTURES_DIR) + "/demo_guest_list.rpt");
  for (const std::string name : {"#CNTPHOTO#", "%EMBEDED%\\PHOTO#"}) {
    const size_t second = rpt.find(name, rpt.find(name) + 1);
    rpt.replace(second, name.size(), name.substr(0, name.size() - 1) + "2#");
  }
  testsupport::WriteFile(dir.path() + "/list.rpt", rpt);
  ExportToRTF(dir.path() + "/list.rpt", dir.path() + "/list.rtf");
  std::string rtf = testsupport::ReadFile(dir.path() + "/list.rtf");
  Mask(rtf, "\\bliptag", "-0123456789");
  Mask(rtf, "\\blipuid ", "0123456789abcdefABCDEF");
  const std::string golden = std::string(KALO_FIXTURES_DIR) + "/demo_guest_list.rtf";
  if (std::getenv("KALO_WRITE_FIXTURES") != nullptr) testsupport::WriteFile(golden, rtf);
  EXPECT_EQ(rtf, testsupport::ReadFile(golden));
  EXPECT_NE(rtf.find("\\sect"), std::string::npos);  // the report's second page
}

}  // namespace
