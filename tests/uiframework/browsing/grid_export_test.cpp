// The grid copies' texts: the clipboard's tab-separated bytes and the
// printer's ruled table, over an array dataset of guests.
#include "uiframework/browsing/grid_export.h"

#include <gtest/gtest.h>

#include "platform/os/clipboard.h"
#include "platform/os/codepage.h"
#include "tests/support/array_dataset.h"
#include "tests/support/file_bytes.h"
#include "tests/support/office_files.h"
#include "tests/support/temp_dir.h"

namespace {

// The ruled table kept, shown nowhere.
class TRuledTable : public TRuledTextExporter {
 public:
  using TRuledTextExporter::TRuledTextExporter;

 protected:
  void Output() override {}
};

class GridExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds_ = MakeOwned<TArrayDataSet>();
    ds_->FieldDefs()->Add("Name", ftString, 20);
    ds_->FieldDefs()->Add("Room", ftInteger);
    ds_->FieldDefs()->Add("Note", ftString, 40);
  }
  void Rows(const std::vector<std::vector<Variant>>& Rows) {
    for (const auto& row : Rows) ds_->AddRow(row);
    ds_->Open();
  }
  TExportGrid Grid(std::vector<int> Fields, std::vector<int32_t> Widths = {}) {
    TExportGrid grid;
    grid.DataSet = ds_.get();
    grid.Caption = "Гости";
    grid.CharWidth = 8;
    const char* titles[] = {"Фамилия", "Номер", "Заметка"};
    for (size_t i = 0; i < Fields.size(); ++i)
      grid.Columns.push_back(
          {titles[Fields[i]], ds_->Fields()->Fields(Fields[i]), Widths.empty() ? 80 : Widths[i]});
    return grid;
  }
  Owned<TArrayDataSet> ds_;
};

TEST_F(GridExportTest, TheClipboardGetsTabSeparatedRowsUnderTheCaption) {
  Rows({{Variant("Иванов"), Variant(101), Variant("")},
        {Variant("Петров"), Variant(7), Variant("поздний заезд")}});
  ds_->Last();
  const std::string text = CopyToClipboard(Grid({0, 1, 2}), nullptr);
  const std::string golden =
      "\tГости\r\n"
      "Фамилия\tНомер\tЗаметка\r\n"
      "Иванов\t101\t\r\n"  // an empty last cell keeps its tab
      "Петров\t7\tпоздний заезд\r\n";
  EXPECT_EQ(text, golden);
  std::string clip;
  ASSERT_TRUE(os::CurrentClipboard()->Get(os::kClipboardText, &clip));
  EXPECT_EQ(clip, golden + '\0');
  // The grid stands on the record it stood on.
  EXPECT_EQ(ds_->RecNo(), 2);
}

// Data that a spreadsheet would take for a formula, a number or a cell
// break, copied and read back: the text by Python's csv reader (every row
// as long as the titles, each value whole), the HTML by LibreOffice (texts
// stay the texts they are; the number column stays a number).
TEST_F(GridExportTest, DataPastedIntoASpreadsheetStaysTheTextItIs) {
  const std::vector<std::string> notes = {
      "=СУММ(A1)", "0123456",       "+7 900",        "-",
      "@дом",      "с\tтабуляцией", "две\r\nстроки", "\"Гранд\" & <отель>"};
  std::vector<std::vector<Variant>> rows;
  for (size_t i = 0; i < notes.size(); ++i)
    rows.push_back(
        {Variant(i == 1 ? "0101" : "Гость"), Variant(static_cast<int>(i)), Variant(notes[i])});
  Rows(rows);
  CopyToClipboard(Grid({0, 1, 2}), nullptr);
  std::string text, html;
  ASSERT_TRUE(os::CurrentClipboard()->Get(os::kClipboardText, &text));
  ASSERT_TRUE(os::CurrentClipboard()->Get(os::kClipboardHtml, &html));
  text.pop_back();  // the zero byte

  TempDir dir;
  testsupport::WriteFile(dir / "copy.txt", os::Cp1251ToUtf8(text));
  const std::string parsed = testsupport::ProgramOutput(
      {"/usr/bin/python3", "-c",
       "import csv, sys\n"
       "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), "
       "delimiter='\\t'):\n"
       "    print(len(row), repr(row[-1]))\n",
       dir / "copy.txt"});
  std::string expected = "2 'Гости'\n3 'Заметка'\n";
  for (const std::string& note : notes) {
    std::string shown;
    for (char c : note)
      shown += c == '\t' ? "\\t" : c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    expected += "3 '" + shown + "'\n";
  }
  EXPECT_EQ(parsed, os::Cp1251ToUtf8(expected));

  testsupport::WriteFile(dir / "copy.html", html);
  const std::string cells = testsupport::WorkbookCells(
      testsupport::ConvertWithOffice(dir / "copy.html", "xls", dir.path(), "HTML (StarCalc)"));
  std::string table = "\tГости\t\nФамилия\tНомер\tЗаметка\n";
  for (size_t i = 0; i < notes.size(); ++i) {
    std::string note = notes[i];
    // HTML has no tab of its own; a line break stays one.
    if (i == 5) note = "с табуляцией";
    if (i == 6) note = "две\nстроки";
    table +=
        std::string(i == 1 ? "0101" : "Гость") + "\t" + std::to_string(i) + ".0\t" + note + "\n";
  }
  EXPECT_EQ(cells, os::Cp1251ToUtf8(table));
}

TEST_F(GridExportTest, OneColumnAndAnEmptyDataSet) {
  Rows({});
  EXPECT_EQ(CopyToClipboard(Grid({0}), nullptr), "Гости\r\nФамилия\r\n");
  EXPECT_EQ(CopyToClipboard(Grid({0, 1, 2, 0}), nullptr),
            "\t\tГости\r\nФамилия\tНомер\tЗаметка\tФамилия\r\n");
}

TEST_F(GridExportTest, TheRuledTableNarrowsWideColumnsProportionally) {
  Rows({{Variant("Иванов"), Variant(101), Variant("поздний заезд")}});
  // 10 + 5 characters fit a line of 40: the widths stay.
  TRuledTable narrow(Grid({0, 1}, {80, 40}), nullptr, 40);
  EXPECT_EQ(narrow.Widths(), (std::vector<int32_t>{10, 5}));
  // 40 + 20 + 60 characters on a line of 64 (60 less 4 rules): halved.
  TRuledTable wide(Grid({0, 1, 2}, {320, 160, 480}), nullptr, 64);
  EXPECT_EQ(wide.Widths(), (std::vector<int32_t>{20, 10, 30}));

  TRuledTable table(Grid({0, 1, 2}, {64, 32, 56}), nullptr, 74);
  ds_->First();
  table.Run();
  // The note goes on in its cell on a second line, from its second word;
  // a title longer than its column is cut. The lines are code page 866,
  // compared here in UTF-8.
  const char8_t* expected[] = {
      u8"┌────────┬────┬───────┐", u8"│Фамилия │Номе│Заметка│", u8"│        │р   │       │",
      u8"├────────┼────┼───────┤", u8"│Иванов  │101 │поздний│", u8"│        │    │заезд  │",
      u8"└────────┴────┴───────┘",
  };
  ASSERT_EQ(table.Lines().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(os::Utf16ToUtf8(os::Cp866ToUtf16(table.Lines()[i])),
              reinterpret_cast<const char*>(expected[i]))
        << i;
}

TEST_F(GridExportTest, TitlesWrapAtWordsAndOnlyAWordWiderThanItsColumnIsCut) {
  const struct {
    const char* text;
    size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"Номер регистрации", 12, {"Номер", "регистрации"}},
      {"Номер регистрации", 17, {"Номер регистрации"}},
      {"Дата и время заезда", 8, {"Дата и", "время", "заезда"}},
      // Blanks between words count once; none stands at a line's start.
      {"  Код   лица ", 4, {"Код", "лица"}},
      {"Гражданство", 5, {"Гражд", "анств", "о"}},
      {"Вид ДУЛ Гражданство", 6, {"Вид", "ДУЛ", "Гражда", "нство"}},
      {"Срок\r\nпребывания", 20, {"Срок", "пребывания"}},
      {"", 5, {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(CellLines(c.text, c.width), c.lines) << c.text;

  // A grid column as narrow as the clerk's title "Номер регис трации" was
  // cut in: its lines in the printed table.
  Rows({{Variant("Иванов"), Variant(101), Variant("")}});
  TExportGrid grid = Grid({0, 1}, {64, 96});
  grid.Columns[1].Title = "Номер регистрации";
  TRuledTable table(grid, nullptr, 74);
  table.Run();
  const char8_t* expected[] = {
      u8"┌────────┬────────────┐", u8"│Фамилия │Номер       │", u8"│        │регистрации │",
      u8"├────────┼────────────┤", u8"│Иванов  │101         │", u8"└────────┴────────────┘",
  };
  ASSERT_EQ(table.Lines().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(os::Utf16ToUtf8(os::Cp866ToUtf16(table.Lines()[i])),
              reinterpret_cast<const char*>(expected[i]))
        << i;
}

}  // namespace
