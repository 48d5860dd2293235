// The console window's settings file.
#include "lib/console/console_form_param.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// The window's settings: defaults for what a file lacks or holds wrong,
// written back into their section with the rest of the file kept.
TEST(ConsoleFormParam, ReadAndWriteTheirSection) {
  TempDir dir;
  const std::string ini = dir / "kalo.ini";
  tConsoleFormParam defaults;
  SetSafeFormParam(defaults);
  EXPECT_EQ(ReadFormParam(ini).FontName, "Courier New");
  testsupport::WriteFile(ini,
                         "[Other]\r\nScreenWidth=5\r\n[system]\r\n screenwidth = 100 \r\n"
                         "FontHeight=99\r\nScreenTop=-7\r\nFontName=Liberation Mono\r\n"
                         "FontWidth=x\r\n[Last]\r\nA=1\r\n");
  tConsoleFormParam read = ReadFormParam(ini);
  EXPECT_EQ(read.ScreenWidth, 100);
  EXPECT_EQ(read.FontHeight, defaults.FontHeight);  // out of range
  EXPECT_EQ(read.FontWidth, defaults.FontWidth);    // no number
  EXPECT_EQ(read.ScreenTop, -7);
  EXPECT_EQ(read.FontName, "Liberation Mono");
  EXPECT_EQ(read.ScreenHeight, 25);

  read.ScreenHeight = 30;
  ASSERT_EQ(WriteFormParam(ini, read), 0);
  const std::string text = testsupport::ReadFile(ini);
  EXPECT_EQ(text.rfind("[Other]\r\nScreenWidth=5\r\n[System]\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\r\n[Last]\r\nA=1\r\n"), std::string::npos);
  const tConsoleFormParam again = ReadFormParam(ini);
  EXPECT_EQ(again.ScreenHeight, 30);
  EXPECT_EQ(again.ScreenTop, -7);
}

}  // namespace
