// A report's print stream exported to RTF: the demo guest list (two pages,
// a picture embedded twice, bold and plain text) on A4 pages equals its
// golden RTF once the pictures' random identifiers are set aside.
#include "uiframework/forms/reports/export_rtf.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "kalo_test_paths.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/reports/demo_guest_list_stream.h"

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
  testsupport::WriteFile(dir.path() + "/list.rpt", DemoGuestListStream());
  ExportToRTF(dir.path() + "/list.rpt", dir.path() + "/list.rtf");
  std::string rtf = testsupport::ReadFile(dir.path() + "/list.rtf");
  Mask(rtf, "\\bliptag", "-0123456789");
  Mask(rtf, "\\blipuid ", "0123456789abcdefABCDEF");
  const std::string golden = std::string(KALO_FIXTURES_DIR) + "/demo_guest_list.rtf";
  if (std::getenv("KALO_WRITE_FIXTURES") != nullptr) testsupport::WriteFile(golden, rtf);
  EXPECT_EQ(rtf, testsupport::ReadFile(golden));
  // An A4 page: 210 x 297 mm, in whole twips.
  EXPECT_NE(rtf.find("\\paperw11905\\paperh16837"), std::string::npos);
  // Two pages: the form feed that ends the stream opens no third.
  size_t sections = 0;
  for (size_t at = 0; (at = rtf.find("\\sect", at)) != std::string::npos; ++at)
    if (rtf.compare(at, 6, "\\sectd") != 0) ++sections;
  EXPECT_EQ(sections, 1u);
}

}  // namespace
