// XLS by template over a workbook in memory: templates and data streams in
// small tables, the filled cells read back.
#include "uiframework/reports/xls_template.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "platform/os/codepage.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/memory_workbook.h"
#include "uiframework/reports/run_files.h"
#include "uiframework/reports/xls_report_data.h"

namespace {

using namespace xlstest;
using Rows = std::vector<std::vector<std::string>>;

// Runs the filling against an application held in memory: app_ supplies the template's sheets and
// receives the saved ones, while dir_ holds the files on disk. The hooks set in SetUp lead back
// into the fixture, so they must be gone before it is destroyed.
class XlsTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallAppEventHandler(kEvGetLocalDirName, local_);
    XLSApplicationHandlerProc = [this] { return &app_; };
    testsupport::WriteFile(dir_ / "template.xls", "template");
  }
  void TearDown() override {
    // Both hooks outlast the fixture, the first leading to it through a captured this and the
    // second through &dir_. Left in place, they would dangle once gtest destroys the fixture after
    // the test.
    XLSApplicationHandlerProc = nullptr;
    RemoveAppEventHandler(kEvGetLocalDirName, local_);
  }
  // Fills the sheets from Data (1251 lines); the saved sheets.
  std::vector<Sheet> Fill(std::vector<Sheet> Template, const std::string& Data) {
    app_.Template = std::move(Template);
    testsupport::WriteFile(dir_ / "data.txt", Data);
    CreateXLSByTemplate(dir_ / "data.txt", dir_ / "template.xls", dir_ / "result.xls", false);
    return app_.Saved;
  }
  Rows FillOne(const Rows& Template, const std::string& Data) {
    return Fill({MakeSheet("Гости", Template)}, "|SHEET:Гости\n" + Data)[0].Texts();
  }
  std::string ErrorOf(const Rows& Template, const std::string& Data) {
    try {
      Fill({MakeSheet("Гости", Template)}, Data);
    } catch (const Exception& e) {
      return e.Message();
    }
    return "no error";
  }

  TempDir dir_;
  MemoryApp app_;
  // The lambda captures nothing and reaches the directory through d, the &dir_ given beside it.
  // The answer lies under the temporary directory and is created on the spot; an existing one is
  // no error for create_directories.
  TComEventHandler local_ = ProcToEventHandler(&dir_, [](void* d, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = static_cast<TempDir*>(d)->path() + "/" + data->DirName;
    std::filesystem::create_directories(data->Result);
    event.Handled = true;
  });
};

// In the template the record row is row 3, between the markers in rows 2 and 4. Once the marker
// rows are gone, two records stand in rows 2 and 3, which is what SUM(B2:B3) covers.
const Rows kGuestList = {
    {"Список гостей: #TITLE#"}, {"#D1#"}, {"#NAME#", "#N#"}, {"#1D#"}, {"Итого", "#EQ#SUM(B2:B3)"},
};

TEST_F(XlsTemplate, CommentsOnlyLeaveTheTemplateUnchanged) {
  const std::vector<Sheet> saved =
      Fill({MakeSheet("Гости", kGuestList)}, "# comment\n\n#another\n");
  EXPECT_EQ(saved[0].Texts(), MakeSheet("Гости", kGuestList).Texts());
  // The filled copy took the result's place.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "result.xls"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "TEMP/template.xls.tmp"));
}

TEST_F(XlsTemplate, BandRecordsFollowEachOtherAndTheSumBecomesAFormula) {
  const std::vector<Sheet> saved = Fill({MakeSheet("Гости", kGuestList)},
                                        "|SHEET:Гости\n|PAGES:2\n"
                                        "|0:TITLE:март\n"
                                        "|1:NAME:Иванов|1:N:3\n"
                                        "|1:NAME:Петрова|1:N:2\n");
  EXPECT_EQ(
      saved[0].Texts(),
      (Rows{{"Список гостей: март"}, {"Иванов", "3"}, {"Петрова", "2"}, {"Итого", "=SUM(B2:B3)"}}));
  EXPECT_EQ(saved[0].Rows[3][1].Kind, TCellKind::Formula);
  EXPECT_EQ(saved[0].Rows[1][1].Kind, TCellKind::Number);
  // A single number in |PAGES: is the count of pages down, with one across. With two numbers the
  // first is the count across, as PagesAndDosText shows.
  EXPECT_EQ(saved[0].Horz, 1);
  EXPECT_EQ(saved[0].Vert, 2);
}

// Values of the data are what they read: a document number and a room with
// their leading zeros are texts, a surname beginning "=" is no formula;
// only the template's "EQ" makes one.
TEST_F(XlsTemplate, DataValuesStayTheTextsTheyAre) {
  const Rows tmpl = {{"#D1#"},
                     {"#SURNAME#", "#DOC#", "#ROOM#", "#N#"},
                     {"#1D#"},
                     {"Итого", "", "", "#EQ#SUM(D1:D2)"}};
  const std::vector<Sheet> saved = Fill({MakeSheet("Гости", tmpl)},
                                        "|SHEET:Гости\n"
                                        "|1:SURNAME:=СУММ(A1)|1:DOC:0123456|1:ROOM:0101|1:N:3\n"
                                        "|1:SURNAME:Иванов|1:DOC:-7|1:ROOM:0|1:N:0,5\n");
  EXPECT_EQ(saved[0].Texts(), (Rows{{"=СУММ(A1)", "0123456", "0101", "3"},
                                    {"Иванов", "-7", "0", "0.5"},
                                    {"Итого", "", "", "=SUM(D1:D2)"}}));
  // Texts() gives a number and a string of the same digits alike, so the kinds have to be checked
  // apart from the texts.
  const std::vector<Cell>& first = saved[0].Rows[0];
  EXPECT_EQ(first[0].Kind, TCellKind::String);
  EXPECT_EQ(first[1].Kind, TCellKind::String);
  EXPECT_EQ(first[2].Kind, TCellKind::String);
  EXPECT_EQ(first[3].Kind, TCellKind::Number);
  for (size_t col = 1; col < 4; ++col)  // numbers without a leading zero stay numbers
    EXPECT_EQ(saved[0].Rows[1][col].Kind, TCellKind::Number) << col;
  EXPECT_EQ(saved[0].Rows[2][3].Kind, TCellKind::Formula);
}

TEST_F(XlsTemplate, FillsBandsAndMarkers) {
  // Band 2 lies inside band 1. A "|2:" line belongs to the last "|1:" line before it, so days 1 to
  // 3 go to the first guest and 4 to 6 to the second.
  const Rows nested = {{"#D1#"}, {"Гость #NAME#"}, {"#D2#"}, {"", "#DAY#"},
                       {"#2D#"}, {"#1D#"},         {"Конец"}};
  // Values of one name at the root are used up in reading order: the two #X# of row 1 take the
  // first two, row 2 takes the third, and #Y# without a value prints nothing. #EOC# leaves the
  // rest of its row alone, yet #C# in the next row is filled; #EOR# leaves the rows below alone
  // too, so the last #A# stays though a value 5 is there.
  struct Case {
    const char* name;
    Rows tmpl;
    std::string data;
    Rows expected;
  } cases[] = {
      {"a band without records disappears with its markers",
       kGuestList,
       "|0:TITLE:пусто\n",
       {{"Список гостей: пусто"}, {"Итого", "=SUM(B2:B3)"}}},
      {"inner records follow each outer record without gaps",
       nested,
       "|1:NAME:А\n|2:DAY:1\n|2:DAY:2\n|2:DAY:3\n|1:NAME:Б\n|2:DAY:4\n|2:DAY:5\n|2:DAY:6\n",
       {{"Гость А"},
        {"", "1"},
        {"", "2"},
        {"", "3"},
        {"Гость Б"},
        {"", "4"},
        {"", "5"},
        {"", "6"},
        {"Конец"}}},
      {"one name twice at the root takes both values in order",
       {{"#X#", "#X#"}, {"#X# и #Y#"}},
       "|0:X:первое\n|0:X:второе\n|0:X:третье\n",
       {{"первое", "второе"}, {"третье и "}}},
      {"two signs make one, names of other letters go", {{"№##1 #НЕТ#"}}, "", {{"№#1 "}}},
      {"EOC and EOR end the search",
       {{"#A#", "#EOC#", "#B#"}, {"#C##EOR#", "#D#"}, {"#A#"}},
       "|0:A:1\n|0:B:2\n|0:C:3\n|0:D:4\n|0:A:5\n",
       {{"1", "", "#B#"}, {"3", "#D#"}, {"#A#"}}},
      {"a record field that is missing prints nothing",
       {{"#D1#"}, {"#A#-#B#"}, {"#1D#"}},
       "|1:A:x\n",
       {{"x-"}}},
      {"values keep line feeds", {{"#A#"}}, "|0:A:раз|EOL:два\n", {{"раз\nдва"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(FillOne(c.tmpl, c.data), c.expected) << c.name;
}

TEST_F(XlsTemplate, PageBreakAfterTheMarkersRow) {
  // The copies are made below the three template rows, in rows 4 and 5, and a break is recorded by
  // the row that follows it: 5 and 6. Removing the template rows later moves the texts to rows 1
  // and 2 but not the recorded numbers.
  const std::vector<Sheet> saved = Fill({MakeSheet("Гости", {{"#D1#"}, {"#A##EOP#"}, {"#1D#"}})},
                                        "|SHEET:Гости\n|1:A:1\n|1:A:2\n");
  EXPECT_EQ(saved[0].Texts(), (Rows{{"1"}, {"2"}}));
  // Breaks are asked for as the copies are filled (rows 4 and 5 then).
  EXPECT_EQ(saved[0].Breaks, (std::vector<int32_t>{5, 6}));
}

TEST_F(XlsTemplate, SheetsNotInTheStreamKeepTheirMarkers) {
  const std::vector<Sheet> saved = Fill(
      {MakeSheet("Гости", {{"#A#"}}), MakeSheet("Итоги", {{"#A#"}})}, "|SHEET:Гости\n|0:A:1\n");
  EXPECT_EQ(saved[0].Texts(), (Rows{{"1"}}));
  EXPECT_EQ(saved[1].Texts(), (Rows{{"#A#"}}));
}

TEST_F(XlsTemplate, ErrorsNameTheirPlace) {
  struct Case {
    Rows tmpl;
    std::string data;
    std::string message;
  } cases[] = {
      {{{"#A#"}}, "|SHEET:Нет\n", "Не найден лист с именем \"НЕТ\""},
      {{{"#A#"}}, "|0:A:1\n", _SXlsNoSheet},
      {{{"#A#"}},
       "|SHEET:Гости\n\n|x1:A:1\n",
       "Указанный в строке 3 уровень \"x1\" не является числом."},
      {{{"#A#"}},
       "|SHEET:Гости\n|0:A-B:1\n",
       "Указанное в строке 2 имя A-B содержит недопустимые символы."},
      {{{"#A#"}},
       "|SHEET:\n",
       "При указании разделителя листов |SHEET: указано пустое имя листа.\r\nСтрока № 1"},
      {{{"#A#"}}, "|SHEET:Гости\n|SHEET:гости\n", _SXlsSheetTwice},
      {{{"#1D#"}},
       "|SHEET:Гости\n",
       "Некорректная структура шаблона. Найдена метка конца уровня: 1D, без метки начала уровня."},
      {{{"#D1#"}, {"#A#"}},
       "|SHEET:Гости\n",
       "Некорректная структура шаблона. Для метки начала уровня D1 не найдена метка конца уровня."},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.tmpl, c.data), c.message) << c.data;
  // A failed filling still saved the workbook and put the result in place.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "result.xls"));
}

TEST_F(XlsTemplate, PicturesOnlyFromFilesTheRunMade) {
  const std::string foreign = dir_ / "foreign.png";
  const std::string made = dir_ / "made.png";
  testsupport::WriteFile(foreign, "png");
  testsupport::WriteFile(made, "png");
  NoteRunMadeFile(made);
  const std::vector<Sheet> saved =
      Fill({MakeSheet("Гости", {{"#PHOTO?OBJECT#", "#A?OBJECT#"}})},
           "|SHEET:Гости\n|0:PHOTO?OBJECT:" + foreign + "\n|0:A?OBJECT:" + made + "\n");
  EXPECT_EQ(saved[0].Texts(), (Rows{}));
  // The entry reads row, column and path: #A?OBJECT# stands in row 1, column 2. The marker of the
  // refused picture leaves neither text nor picture in column 1.
  EXPECT_EQ(saved[0].Pictures, (std::vector<std::string>{"1,2:" + made}));
  EXPECT_TRUE(std::filesystem::exists(foreign));
  // A picture made by the run is used up: after the filling its file is deleted and its note
  // dropped.
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_FALSE(IsRunMadeFile(made));
}

TEST(XlsCellText, TheSettingRulesPickTheKind) {
  // For String and Formula the value stays 0. A date is a count of days, 43527 for 3 March 2019,
  // the same whether day or month is read first. A time is a fraction of a day: 14:05:30 is 50730
  // seconds of 86400, about 0.587.
  struct Case {
    const char* format;
    const char* text;
    TCellKind kind;
    double value;
  } cases[] = {
      {"General", " =A1+1", TCellKind::Formula, 0},
      {"General", "1,5", TCellKind::Number, 1.5},
      {"General", "-1.5e3", TCellKind::Number, -1500},
      {"General", "1-2-3", TCellKind::String, 0},    // a number by its look, not by value
      {"General", "1-2-3-4", TCellKind::String, 0},  // three signs: text
      {"General", "Иванов", TCellKind::String, 0},
      {"General", "0123456", TCellKind::String, 0},  // a leading zero keeps its text
      {"General", " -0101", TCellKind::String, 0},
      {"General", "0,5", TCellKind::Number, 0.5},
      {"General", "0", TCellKind::Number, 0},
      {"DD.MM.YYYY", "03/03/2019", TCellKind::Date, 43527},
      {"ДД.ММ.ГГГГ", "5", TCellKind::Number, 5},  // not a date: the converting setter
      {"hh:mm", "14:05:30", TCellKind::Time, (14 * 3600 + 5 * 60 + 30) / 86400.0},
      {"MMMM", "03/03/2019", TCellKind::Date, 43527},
  };
  for (const Case& c : cases) {
    const TCellSetting s = ClassifyCellText(c.format, c.text);
    EXPECT_EQ(s.Kind, c.kind) << c.text;
    EXPECT_DOUBLE_EQ(s.Value, c.value) << c.text;
  }
  EXPECT_EQ(ClassifyCellText("General", "=A1", false).Kind, TCellKind::String);
  // LooksLikeNumber judges the characters and lets two signs pass; ClassifyCellText above still
  // gives a string for "1-2-3", which has no value as a number.
  EXPECT_TRUE(LooksLikeNumber("1-2-3"));
  EXPECT_FALSE(LooksLikeNumber("1-2-3-4"));
  EXPECT_TRUE(IsTimeFormat("mm:ss"));
  EXPECT_FALSE(IsDateFormat("hh:mm"));
  // The arguments are row, then column. Column 28 is 26 + 2, the letters AB.
  EXPECT_EQ(CellName(12, 28), "AB12");
}

TEST(XlsReportData, PagesAndDosText) {
  const TReportData data =
      ReadReportData("|SHEET:a\n|PAGES: 3 , x\n|DOS:\n|1:N:" + os::AnsiToOem("Имя") + "\n");
  ASSERT_EQ(data.Sheets.size(), 1u);
  EXPECT_EQ(data.Sheets[0].Name, "A");
  EXPECT_EQ(data.Sheets[0].HorzPages, 3);
  EXPECT_EQ(data.Sheets[0].VertPages, 1);
  EXPECT_EQ(data.Sheets[0].Entries[0].Records[0].Values.at("N"), "Имя");
}

}  // namespace

namespace {

// Every prefix of a stream, and every byte replaced by a delimiter or
// stranger bytes: an error of the stream's kind or a result, never more.
TEST(XlsReportData, CutAndDamagedStreams) {
  const std::string whole =
      "|SHEET:a\n|PAGES:2,3\n|DOS:\n|0:A:1|EOL:2\n|1:B:x|1:C:y\r\n|2:D:z\n|SHEET:b\n";
  int parsed = 0, refused = 0;
  // n runs up to the full size, so the first prefix is empty and the last is the undamaged stream.
  // For each smaller n five more inputs have byte n replaced; at the full size there is no byte to
  // replace.
  for (size_t n = 0; n <= whole.size(); ++n) {
    std::vector<std::string> inputs{whole.substr(0, n)};
    for (char c : {'|', ':', '\0', '\xff', '\n'}) {
      if (n == whole.size()) break;
      inputs.push_back(whole);
      inputs.back()[n] = c;
    }
    for (const std::string& bytes : inputs) {
      // An exception of another type leaves the loop and fails the test. The parsed result itself
      // is not looked at.
      try {
        ReadReportData(bytes);
        ++parsed;
      } catch (const EReportXLS&) {
        ++refused;
      } catch (const ESContractViolated&) {
        ++refused;  // "|PAGES:" before any sheet
      }
    }
  }
  EXPECT_GT(parsed, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
