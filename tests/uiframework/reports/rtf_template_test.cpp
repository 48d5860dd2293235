// Filling RTF and plain text templates from template data streams: one
// table of small templates and streams, the codes of broken ones, pictures
// of the run's own contents only, and the errors of CreateRTFByTemplate.
#include "uiframework/reports/rtf_template.h"

#include <gtest/gtest.h>

#include "core/dates/sdate.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "uiframework/reports/template_data_writer.h"

namespace {

struct Filled {
  int code;
  std::string text;
};

Filled Fill(const std::string& templ, const std::string& data) {
  TempDir dir;
  testsupport::WriteFile(dir.path() + "/t", templ);
  testsupport::WriteFile(dir.path() + "/d", data);
  int lines = 0;
  const int code =
      rtf_CreateReport(dir.path() + "/d", dir.path() + "/t", dir.path() + "/r", nullptr, lines);
  return {code, testsupport::ReadFile(dir.path() + "/r")};
}

TEST(RtfTemplate, TemplatesFilledFromDataStreams) {
  struct Case {
    const char* name;
    std::string templ, data, result;
  };
  for (const Case& c : std::vector<Case>{
           {"no markers: the charset made Cyrillic", "{\\rtf1{\\f0\\fcharset0 Arial;}Hi}", "",
            "{\\rtf1{\\f0\\fcharset204 Arial;}Hi}"},
           {"unfilled parameter and empty band go", "A#X#B#D1#row#N##1D#C", "", "ABC"},
           {"two delimiters in plain text", "a##b", "", "a\\'23b"},
           {"a new delimiter", "#@$$#x$$N$$y#z", "|0:N:1\n", "x1y#z"},
           {"a line break in RTF", "{\\rtf1 #V#}", "|0:V:a|EOL:b\n", "{\\rtf1 a{\\par}b}"},
           {"a line break in plain text", "#V#", "|0:V:a|EOL:b\n", "a\r\nb"},
           {"a level-0 line fills only its first field", "#A#-#B#", "|0:A:1|0:B:2\n", "1-"},
           {"a page break in plain text", "a#EOP#b", "",
            "a\x0E"
            "b"},
           {"band records", "H#D1#[#N#,#M#]#1D#T", "|0:Z:0\n|1:N:a|1:M:1\n|1:N:b|1:M:2\n",
            "H[a,1][b,2]T"},
           {"a band marker's paragraph leaves no line", "{\\rtf1 H{#D1#\\par}[#N#]{#1D#\\par}T}",
            "|1:N:a\n", "{\\rtf1 H{}[a]{}T}"},
           {"stray RTF inside a marker", "{\\rtf1 #{\\b N}#}", "|0:N:v\n", "{\\rtf1 v}"},
           {"RTF escapes of values", "{\\rtf1 #V#}", "|0:V:a\\b{c}\n",
            "{\\rtf1 a\\'5Cb\\'7Bc\\'7D}"},
           {"symbols", "{\\rtf1 #_SYMX#}", "|0:_SYMX:AB\n",
            "{\\rtf1 {\\f3\\lang1033\\langfe1049\\langnp1033 \\'41\\'42 }}"},
           {"OEM lines", "#N#", "|DOS:\n|0:N:" + os::AnsiToOem("Гость") + "\n", "Гость"},
           {"comments are skipped", "#N#", "# note\n\n|0:N:1\n", "1"},
           {"a picture outside the run's contents is text", "{\\rtf1 #P#}",
            "|0:P:#IMG0,0,/etc/hostname#\n", "{\\rtf1 #IMG0,0,/etc/hostname#}"},
       }) {
    const Filled f = Fill(c.templ, c.data);
    EXPECT_EQ(f.code, 0) << c.name;
    EXPECT_EQ(f.text, c.result) << c.name;
  }
}

TEST(RtfTemplate, BrokenTemplatesAndStreamsStopWithTheirCodes) {
  struct Case {
    const char* name;
    std::string templ, data;
    int code;
  };
  for (const Case& c : std::vector<Case>{
           {"level 1000", "#N#", "|1000:N:1\n", rtfBadData},
           {"a marker without its closing delimiter", "a#N", "", rtfBadStructure},
           {"a parameter without its closing mark",
            "a\x03"
            "b",
            "", rtfNoParamClose},
           {"a band without its partner",
            "a\x02"
            "001b",
            "", rtfNoBandClose},
       }) {
    EXPECT_EQ(Fill(c.templ, c.data).code, c.code) << c.name;
  }
  EXPECT_EQ(RtfErrorText(rtfBadData), "Формат файла данных ошибочен");
  EXPECT_EQ(RtfErrorText(rtfNoParamClose),
            "В шаблоне отчёта отсутствует закрывающий маркер для параметра шаблона");
  EXPECT_EQ(RtfErrorText(rtfNoBandClose),
            "В шаблоне отчёта отсутствует закрывающий маркер для параметра уровня");
  EXPECT_EQ(RtfErrorText(42), "Неизвестная ошибка, код: 42");
  // The callback's code stops the run.
  TempDir dir;
  testsupport::WriteFile(dir.path() + "/t", "#N#");
  testsupport::WriteFile(dir.path() + "/d", "|0:N:1\n|0:N:2\n");
  int lines = 0;
  EXPECT_EQ(rtf_CreateReport(
                dir.path() + "/d", dir.path() + "/t", dir.path() + "/r",
                [](int line) { return line == 2 ? rtfInterrupted : 0; }, lines),
            rtfInterrupted);
  EXPECT_EQ(lines, 2);
}

TEST(RtfTemplate, PicturesComeOnlyFromTheRunsContents) {
  struct Drawn {
    std::string bytes;
    int32_t width, height;
  };
  static std::vector<Drawn> drawn;
  drawn.clear();
  RtfPictureProc = [](const std::string& bytes, int32_t w, int32_t h, int32_t& id, int32_t&) {
    drawn.push_back({bytes, w, h});
    return Format("{\\pict%d}", id++);
  };
  const Filled f = Fill("{\\rtf1 #P#;#Q#}",
                        "#CNTp1#\n#BINQUJD#\n#bin"
                        "REVG#\n#END#\n"
                        "|0:P:#IMG25.4,0,%EMBEDED%\\p1#\n"
                        "|0:Q:#IMG10,10,/etc/hostname#\n");
  RtfPictureProc = nullptr;
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.text, "{\\rtf1 {\\pict0};#IMG10,10,/etc/hostname#}");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].bytes, "ABCDEF");  // the lines' data joined
  EXPECT_EQ(drawn[0].width, 300);       // 25.4 mm at 300 dots per inch
  EXPECT_EQ(drawn[0].height, 0);
}

TEST(RtfTemplate, CreateRTFByTemplateNamesMissingFilesAndFailedRuns) {
  TempDir dir;
  const std::string t = dir.path() + "/t", d = dir.path() + "/d", r = dir.path() + "/r";
  EXPECT_EQ(ErrorText([&] { CreateRTFByTemplate(d, t, r); }),
            "Файл данных \"" + d + "\" не найден.");
  testsupport::WriteFile(d, "|5000:N:1\n");
  EXPECT_EQ(ErrorText([&] { CreateRTFByTemplate(d, t, r); }),
            "Файл шаблона \"" + t + "\" не найден.");
  testsupport::WriteFile(t, "#N#");
  EXPECT_EQ(ErrorText([&] { CreateRTFByTemplate(d, t, r); }),
            "Ошибка при создании отчёта по шаблону: Формат файла данных ошибочен.");
  testsupport::WriteFile(d, "|0:N:1\n");
  CreateRTFByTemplate(d, t, r);
  EXPECT_EQ(testsupport::ReadFile(r), "1");
}

TEST(RtfTemplate, TheWritersStreamFillsATemplate) {
  TempDir dir;
  ASSERT_TRUE(rtf_Open(dir.path() + "/d"));
  EXPECT_TRUE(rtf_Out("Гость", "Иванов", 0));
  EXPECT_TRUE(rtf_OutI("N", 1, 1));
  EXPECT_TRUE(rtf_OutR("S", 2500.5, 10, 2, 1));
  EXPECT_TRUE(rtf_LineFeed());
  EXPECT_TRUE(rtf_OutDT("D", "dd-mm-yyyy", SDateToDateTime(DMYtoDate(5, 3, 2026)), 1));
  EXPECT_TRUE(rtf_LineFeed());
  EXPECT_TRUE(rtf_Close());
  EXPECT_FALSE(rtf_Out("x", "y", 0));  // no file open
  EXPECT_EQ(testsupport::ReadFile(dir.path() + "/d"),
            "|0:Гость:Иванов\r\n|1:N:1|1:S:2500.50\r\n|1:D:05-03-2026\r\n");
  testsupport::WriteFile(dir.path() + "/t", "#Гость#:#D1#[#N# #S#]#1D#");
  int lines = 0;
  EXPECT_EQ(
      rtf_CreateReport(dir.path() + "/d", dir.path() + "/t", dir.path() + "/r", nullptr, lines), 0);
  EXPECT_EQ(testsupport::ReadFile(dir.path() + "/r"), ":[1 2500.50][ ]");
}

}  // namespace
