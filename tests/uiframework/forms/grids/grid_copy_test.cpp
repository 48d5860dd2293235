// The browser's copy commands on a framework grid: the clipboard text read
// from the grid's visible columns, the ruled table in the print preview,
// and the preview's RTF copy of it as a table that the project's reader
// and the office suite read back cell by cell.
#include "uiframework/forms/grids/grid_copy.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "core/bus/bus.h"
#include "lib/rtf/rtf_reader.h"
#include "platform/os/clipboard.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/qt_text.h"
#include "tests/support/array_dataset.h"
#include "tests/support/dialog_answer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/office_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/grids/grid_fixture.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/preview/preview_doc_form.h"
#include "uiframework/forms/preview/preview_text.h"
#include "uiframework/forms/preview/preview_window.h"

namespace {

// The preview's RTF button pressed and its file dialog answered with File;
// the bytes written.
std::string ExportedRtf(TPreviewWindow* Window, const std::string& File) {
  Answer<QFileDialog>([File](QFileDialog* d) {
    d->selectFile(QString::fromStdString(File));
    static_cast<QDialog*>(d)->accept();
  });
  Window->Frame->BtRTFExport->Click();
  return testsupport::ReadFile(File);
}

// The document's first table as rows of cells (code page 1251), a line
// break within a cell as "|".
std::vector<std::vector<std::string>> TableCells(const std::string& Rtf) {
  QTextDocument doc;
  ReadRTF(Rtf, &doc);
  QTextCursor cursor(&doc);
  while (cursor.currentTable() == nullptr && cursor.movePosition(QTextCursor::NextBlock)) {
  }
  std::vector<std::vector<std::string>> rows;
  QTextTable* table = cursor.currentTable();
  if (table == nullptr) return rows;
  for (int r = 0; r < table->rows(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < table->columns(); ++c) {
      QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
      cell.setPosition(table->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
      QString text = cell.selectedText();
      text.replace(QChar(0x2028), u'|').replace(QChar(0x2029), u'|');
      rows.back().push_back(FromQString(text));
    }
  }
  return rows;
}

class GridCopyTest : public GridTest {
 protected:
  static void SetUpTestSuite() {
    GridTest::SetUpTestSuite();
    TarqCommon_Registration(true);
  }
};

TEST_F(GridCopyTest, TheClipboardCommandCopiesTheVisibleColumns) {
  MakeGrid(3);
  form_->SetCaption("Гости");
  grid_->Columns()->Items(3)->SetVisible(false);
  ds_->MoveBy(1);
  InstallGridCopy(true);
  TEvent_GridCopy data{grid_, false, _SCopyingToClipboard};
  SendEvent(GetAppEventList(), kEvGridCopy, &data);
  InstallGridCopy(false);
  std::string clip;
  ASSERT_TRUE(os::CurrentClipboard()->Get(os::kClipboardText, &clip));
  EXPECT_EQ(clip, std::string("\tГости\r\nName\tNum\tCnt\r\nГость 1\t1\t1\r\nГость 2\t2\t2\r\n"
                              "Гость 3\t3\t3\r\n") +
                      '\0');
  EXPECT_EQ(ds_->RecNo(), 2);
}

TEST_F(GridCopyTest, ThePrinterCopyShowsTheRuledTableInThePreview) {
  MakeGrid(12, 400);
  ds_->Last();
  TPreviewWindow* window = CopyToPrinter(grid_, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ds_->RecNo(), 12);
  window->SetBounds(0, 0, 700, 800);
  QCoreApplication::processEvents();
  WindowShot(window, "grid_copy_print_preview.png");
  // Its RTF copy is the grid's table, a record a row.
  TempDir dir;
  const auto cells = TableCells(ExportedRtf(window, dir / "grid.rtf"));
  ASSERT_EQ(cells.size(), 13u);
  EXPECT_EQ(cells[0], (std::vector<std::string>{"Name", "Num", "Cnt", "Day"}));
  EXPECT_EQ(cells[12], (std::vector<std::string>{"Гость 12", "12", "12", "13.01.2019"}));
  window->Free();
}

// A grid of two records copied to the printer: its RTF is a table of
// three rows whose columns are as wide as the printed ones (ten characters
// to the inch), the titles' row marked to repeat on every page, Cyrillic
// in code page 1251, a line break kept in its cell, braces escaped.
TEST_F(GridCopyTest, ThePreviewsRtfIsATableWhoseCellsHoldTheGridsTexts) {
  TArrayDataSet ds;
  ds.FieldDefs()->Add("Name", ftString, 20);
  ds.FieldDefs()->Add("Room", ftInteger);
  ds.FieldDefs()->Add("Note", ftString, 40);
  ds.AddRow({Variant("Иванов"), Variant(101), Variant("")});
  ds.AddRow({Variant("Петров"), Variant(7), Variant("поздний\r\nзаезд {VIP}")});
  ds.Open();
  TExportGrid grid;
  grid.DataSet = &ds;
  grid.CharWidth = 8;
  grid.Columns = {{"Фамилия", ds.Fields()->Fields(0), 80},
                  {"Номер комнаты", ds.Fields()->Fields(1), 40},
                  {"Заметка", ds.Fields()->Fields(2), 96}};
  TPrinterExporter exporter(grid, nullptr);
  exporter.Run();
  ASSERT_NE(exporter.Window(), nullptr);

  TempDir dir;
  const std::string rtf = ExportedRtf(exporter.Window(), dir / "guests.rtf");
  exporter.Window()->Free();
  // The columns of every row: 10, 5 and 12 characters of 144 twips, framed
  // on all four sides, the text centred vertically; Ground for the titles.
  const auto columns = [](const std::string& Ground) {
    std::string out;
    for (const char* right : {"1440", "2160", "3888"}) {
      out += "\\clvertalc" + Ground;
      for (const char* side : {"t", "l", "b", "r"})
        out += std::string("\\clbrdr") + side + "\\brdrs\\brdrw10";
      out += std::string("\\cellx") + right + "\n";
    }
    return out;
  };
  const auto cell = [](const std::string& Text) {
    return "\\pard\\intbl\\ql\\f0\\fs20 " + Text + "\\cell\n";
  };
  EXPECT_EQ(rtf,
            "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}"
            "{\\colortbl ;\\red192\\green192\\blue192;}\n"
            "\\paperw11906\\paperh16838\\margl567\\margr567\\margt567\\margb567\n"
            "\\trowd\\trgaph57\\trhdr\n" +
                columns("\\clcbpat1") + cell(R"(\'d4\'e0\'ec\'e8\'eb\'e8\'ff)") +
                cell(R"(\'cd\'ee\'ec\'e5\'f0 \'ea\'ee\'ec\'ed\'e0\'f2\'fb)") +
                cell(R"(\'c7\'e0\'ec\'e5\'f2\'ea\'e0)") + "\\row\n\\trowd\\trgaph57\n" +
                columns("") + cell(R"(\'c8\'e2\'e0\'ed\'ee\'e2)") + cell("101") + cell("") +
                "\\row\n\\trowd\\trgaph57\n" + columns("") + cell(R"(\'cf\'e5\'f2\'f0\'ee\'e2)") +
                cell("7") +
                cell(R"(\'ef\'ee\'e7\'e4\'ed\'e8\'e9\line \'e7\'e0\'e5\'e7\'e4 \{VIP\})") +
                "\\row\n\\pard\\par\n}");

  const std::vector<std::vector<std::string>> expected = {{"Фамилия", "Номер комнаты", "Заметка"},
                                                          {"Иванов", "101", ""},
                                                          {"Петров", "7", "поздний|заезд {VIP}"}};
  EXPECT_EQ(TableCells(rtf), expected);
  // The office suite takes the same cells, the titles' on the silver
  // ground (its HTML: a line a row, a cell as "*" for the ground and its
  // words, cells separated by a tab).
  const std::string html = testsupport::ConvertWithOffice(dir / "guests.rtf", "html", dir.path());
  const std::string office = testsupport::ProgramOutput(
      {"/usr/bin/python3", "-c",
       "import sys, html.parser\n"
       "class P(html.parser.HTMLParser):\n"
       "    row = None; cell = None\n"
       "    def handle_starttag(self, tag, attrs):\n"
       "        if tag == 'tr': self.row = []\n"
       "        elif tag == 'td': self.cell = ''; self.ground = dict(attrs).get('bgcolor')\n"
       "        elif tag == 'br' and self.cell is not None: self.cell += '|'\n"
       "    def handle_endtag(self, tag):\n"
       "        if tag == 'td':\n"
       "            words = ' '.join(self.cell.split()).replace(' |', '|').replace('| ', '|')\n"
       "            self.row.append(('*' if self.ground else '') + words.rstrip('|'))\n"
       "            self.cell = None\n"
       "        elif tag == 'tr': print('\\t'.join(self.row))\n"
       "    def handle_data(self, data):\n"
       "        if self.cell is not None: self.cell += data\n"
       "P().feed(open(sys.argv[1], encoding='utf-8').read())\n",
       html});
  EXPECT_EQ(office, os::Cp1251ToUtf8("*Фамилия\t*Номер комнаты\t*Заметка\n"
                                     "Иванов\t101\t\n"
                                     "Петров\t7\tпоздний|заезд {VIP}\n"));
}

}  // namespace
