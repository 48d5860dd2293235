// Byte-exact texts of the program log and the masking of secrets.
#include "lib/log/log_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A u8 literal stays UTF-8 whatever the encoding of ordinary literals; the cast only lets its
// bytes be read as char.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(LogFormatTest, StartHeaderIsByteExact) {
  LogRunInfo info;
  info.programPath = "/opt/kalo/bin/kalo";
  info.versionLine = FormatLogVersionLine(2, 1, 0, 37, "b", "01.02.2024");
  info.commandLine = "kalo -u admin --password=***";
  info.date = "05/03/2020";
  info.time = "09:07:05";
  // Process and thread numbers appear as eight upper-case hex digits, padded with zeros: 0x1a2b
  // becomes $00001A2B.
  info.processId = 0x1a2b;
  info.threadId = 0xff;
  EXPECT_EQ(
      FormatLogStartHeader(info),
      U8(u8"-- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- Старт программы -- --\r\n"
         u8"\r\n"
         u8"Протокол выполнения /opt/kalo/bin/kalo\r\n"
         u8"Версия программы: 2.1.0.37b от 01.02.2024\r\n"
         u8"Командная строка: kalo -u admin --password=***\r\n"
         u8"Запуск произведен 05/03/2020 в 09:07:05\r\n"
         u8"Служебная информация: процесс $00001A2B нить $000000FF\r\n"
         u8"\r\n"));
  // Four zero version numbers here give an empty text, not a line reading 0.0.0.0.
  EXPECT_EQ(FormatLogVersionLine(0, 0, 0, 0, "x", ""), "");
}

TEST(LogFormatTest, FinishFooterIsByteExact) {
  EXPECT_EQ(
      FormatLogFinishFooter("06/03/2020", "18:00:01", 7, 8),
      U8(u8"\r\n"
         u8"Финиш 06/03/2020 в 18:00:01\r\n"
         u8"Служебная информация: процесс $00000007 нить $00000008\r\n"
         u8"\r\n"
         u8"-- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- Финиш программы -- --\r\n"));
}

TEST(LogFormatTest, MarkersHaveTheirFixedShape) {
  // 80 characters each; 14 Cyrillic letters take two bytes in UTF-8.
  EXPECT_EQ(LogStartMarker().size(), 80u + 14u);
  // The 80 characters include CR LF: 19 groups of "-- " make 57, the title 15, the closing dashes
  // 6 and the line end 2.
  EXPECT_EQ(LogFinishMarker().size(), 80u + 14u);
  EXPECT_EQ(LogEllipsisLine().size(), 78u);
}

TEST(LogFormatTest, MaskCommandLineHidesSecretValues) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"kalo", "-p", "open"}, "kalo -p open"},
      {{"kalo", "--password=abc"}, "kalo --password=***"},
      {{"kalo", "-PWD", "abc", "-x"}, "kalo -PWD *** -x"},
      {{"kalo", "/KEY:abc"}, "kalo /KEY:***"},
      {{"kalo", "db_secret=xyz", "user=bob"}, "kalo db_secret=*** user=bob"},
      {{"kalo", "--apikey", "--verbose"}, "kalo --apikey --verbose"},
      {{"kalo", "--psw=", "my file"}, "kalo --psw=*** \"my file\""},
  };
  // Names match in either case, and a value may follow "=", ":" or a blank. After a blank, a next
  // argument that is itself an option is left alone, as --verbose shows; "--psw=" already has its
  // value, so "my file" is kept and only quoted for its blank. A plain -p is not taken for a
  // password.
  for (const Case& c : cases) EXPECT_EQ(MaskCommandLine(c.args), c.want);
}

}  // namespace
