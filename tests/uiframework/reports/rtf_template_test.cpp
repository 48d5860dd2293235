// Filling RTF and plain text templates from template data streams: one
// table of small templates and streams, the codes of broken ones, pictures
// of the run's own contents only, and the errors of CreateRTFByTemplate.
#include "uiframework/reports/rtf_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/dates/sdate.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/office_files.h"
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
           {"a marker before a table row keeps the row",
            "{\\rtf1 {#D1#}\n\\par \\trowd\\cellx100 {[#N#]}\\cell\\row {#1D#}\n\\par {Tail}}",
            "|1:N:a\n|1:N:b\n",
            "{\\rtf1 {}\n\\trowd\\cellx100 {[a]}\\cell\\row {}\n\\trowd\\cellx100 {[b]}\\cell\\row "
            "{}\n{Tail}}"},
           {"a marker ending a cell keeps the cell end and what follows",
            "{\\rtf1 \\trowd\\cellx100 {#D1#[#N#]#1D#}\\cell\\row \\pard {Tail\\par}}", "|1:N:a\n",
            "{\\rtf1 \\trowd\\cellx100 {[a]}\\cell\\row \\pard {Tail\\par}}"},
           {"text after a marker keeps its paragraph end", "{\\rtf1 {#D1#}{x\\par}[#N#]#1D#}",
            "|1:N:a\n", "{\\rtf1 {}{x\\par}[a]}"},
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

// A notice as a hotel edits it in LibreOffice Writer: the band markers
// stand in paragraphs of their own around a table row, a paragraph of text
// follows, and a marker ends a table cell.
constexpr char kNoticeDocument[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:p>Уведомление о прибытии</text:p>
<text:p>#D1#</text:p>
<table:table table:name="Stays"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>Гость #GUEST#</text:p></table:table-cell>
<table:table-cell><text:p>Номер #ROOM#</text:p></table:table-cell></table:table-row>
</table:table>
<text:p>#1D#</text:p>
<text:p>3. Принимающая сторона: #HOST#</text:p>
<table:table table:name="Sign"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>Подпись</text:p></table:table-cell>
<table:table-cell><text:p>#D2#Дата #DAY##2D#</text:p></table:table-cell></table:table-row>
</table:table>
<text:p>Конец уведомления</text:p>
</office:text></office:body></office:document>
)";

// Saved as RTF by LibreOffice, filled, and read back by LibreOffice as text:
// every label, every stay in a row of its own, the text after the band.
TEST(RtfTemplate, ATemplateSavedByLibreOfficeKeepsItsRowsAndText) {
  TempDir dir;
  testsupport::WriteFile(dir.path() + "/notice.fodt", os::Cp1251ToUtf8(kNoticeDocument));
  const std::string templ =
      testsupport::ConvertWithOffice(dir.path() + "/notice.fodt", "rtf", dir.path());
  ASSERT_TRUE(std::filesystem::exists(templ)) << "LibreOffice made no RTF";
  testsupport::WriteFile(dir.path() + "/d",
                         "|1:GUEST:Ivanov|1:ROOM:0101\n|1:GUEST:Petrov|1:ROOM:0102\n"
                         "|0:HOST:Berezka\n|2:DAY:03.03.2026\n");
  CreateRTFByTemplate(dir.path() + "/d", templ, dir.path() + "/filled.rtf");
  const std::string filled = testsupport::ReadFile(dir.path() + "/filled.rtf");
  EXPECT_EQ(std::count(filled.begin(), filled.end(), '{'),
            std::count(filled.begin(), filled.end(), '}'));
  std::string utf8 = testsupport::ReadFile(testsupport::ConvertWithOffice(
      dir.path() + "/filled.rtf", "txt:Text (encoded):UTF8", dir.path()));
  if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) utf8.erase(0, 3);  // the byte-order mark
  EXPECT_EQ(os::Utf8ToCp1251(utf8),
            "Уведомление о прибытии\n"
            "Гость Ivanov\nНомер 0101\n"
            "Гость Petrov\nНомер 0102\n"
            "3. Принимающая сторона: Berezka\n"
            "Подпись\nДата 03.03.2026\n"
            "Конец уведомления\n")
      << utf8;
  // Each stay keeps its own row definition.
  size_t rows = 0;
  for (size_t at = 0; (at = filled.find("\\trowd", at)) != std::string::npos; ++at) ++rows;
  EXPECT_EQ(rows, 3u);
}

}  // namespace
