// Pictures of a template run drawn as RTF: an embedded picture 25.4 mm wide
// is 300 pixels (one inch, 1440 twips), its height following the picture's
// proportions.
#include "uiframework/forms/reports/rtf_template_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "lib/checksum/base64.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "uiframework/reports/rtf_template.h"

namespace {

// A 24-bit Windows bitmap of 8 x 4 pixels.
std::string SmallBitmap() {
  const int w = 8, h = 4, row = w * 3;
  std::string bmp = "BM";
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(54 + row * h, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(w, 4);
  put(h, 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(row * h, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  bmp += std::string(row * h, '\x7F');
  return bmp;
}

class RtfTemplateDrawing : public WidgetsTest {};

TEST_F(RtfTemplateDrawing, AnEmbeddedPictureIsDrawnAtThreeHundredDotsPerInch) {
  InstallRtfTemplateDrawing(true);
  TempDir dir;
  std::string encoded;
  Base64Encode(SmallBitmap(), encoded);
  // One "#BIN" line of each encoded line.
  std::string data = "#CNTp#\n";
  for (size_t at = 0; at < encoded.size();) {
    const size_t end = std::min(encoded.find("\r\n", at), encoded.size());
    data += "#BIN" + encoded.substr(at, end - at) + "#\n";
    at = end + 2;
  }
  data += "#END#\n|0:P:#IMG25.4,0,%EMBEDED%\\p#\n";
  testsupport::WriteFile(dir.path() + "/d", data);
  testsupport::WriteFile(dir.path() + "/t", "{\\rtf1 #P#}");
  CreateRTFByTemplate(dir.path() + "/d", dir.path() + "/t", dir.path() + "/r");
  InstallRtfTemplateDrawing(false);
  const std::string rtf = testsupport::ReadFile(dir.path() + "/r");
  EXPECT_NE(rtf.find("\\picw8\\pich4\\picwgoal1440\\pichgoal720"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("#IMG"), std::string::npos);
}

}  // namespace
