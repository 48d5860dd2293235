// The RTF writer: a document of every format the editor offers written to
// exact bytes, read back by the reader into the same document, and written
// again to the same bytes.
#include "lib/rtf/rtf_writer.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>
#include <string>
#include <vector>

#include "lib/rtf/rtf_reader.h"

namespace {

// Builds documents with Qt, compares what WriteRTF makes of them with exact bytes, then lets
// ReadRTF turn those bytes into a second document. That one must show the same text and be written
// to the same bytes again, so writer and reader are held to one another as well as to the
// literals. BuildSample uses Format for the character formats of the first test's document, and
// Runs flattens a document into values that can be compared, since toPlainText shows no formats.
// The second document is reused for later inputs, which relies on ReadRTF replacing the earlier
// content.
QTextCharFormat Format(bool Bold, bool Italic, bool Underline, double Points, QString Font = {},
                       QColor Color = {}) {
  QTextCharFormat f;
  f.setFontWeight(Bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(Italic);
  f.setFontUnderline(Underline);
  f.setFontPointSize(Points);
  // Font and colour are set only when given. An unset property leaves the writer nothing to name,
  // which is why the run with the braces starts with \fs24 alone, without \f or \cf.
  if (!Font.isEmpty()) f.setFontFamilies({Font});
  if (Color.isValid()) f.setForeground(Color);
  return f;
}

// A title, a line of mixed formats with a tab, a line break, the syntax
// characters, a 1251 sign and a character beyond 1251, and an empty last
// paragraph.
void BuildSample(QTextDocument* Doc) {
  QTextCursor c(Doc);
  QTextBlockFormat centered;
  centered.setAlignment(Qt::AlignHCenter);
  // A new document already has one block, so the title's format goes onto that block. An
  // insertBlock here would leave an empty paragraph above the title.
  c.setBlockFormat(centered);
  c.insertText(QString::fromUtf16(u"Счёт № 12"), Format(true, false, false, 16, "Arial"));
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  c.insertBlock(right);
  c.insertText(QString::fromUtf16(u"Итого:\t"), Format(false, true, false, 10, "Courier New"));
  c.insertText(QString::fromUtf16(u"100 €"), Format(true, true, true, 10, "Arial", Qt::red));
  c.insertText(QString::fromUtf16(u"\u2028{x}\\ ✓"), Format(false, false, false, 12));
  // The default format is passed on purpose: insertBlock without an argument copies the current
  // block's format, and the last paragraph would be right-aligned too.
  c.insertBlock(QTextBlockFormat());
}

// One stretch of text with the properties the round trip compares. The defaulted comparison takes
// in each field, so a field added here counts at once and must be filled in by Runs.
struct Run {
  QString text;
  bool bold, italic, underline;
  double points;
  QString font;
  QColor color;
  bool operator==(const Run&) const = default;
};

// The document as runs, paragraph by paragraph (alignment as a run of its own).
std::vector<Run> Runs(const QTextDocument& Doc) {
  std::vector<Run> runs;
  for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next()) {
    // The alignment entry comes before the fragments, so an empty paragraph, which has no
    // fragments, still leaves a trace. Qt reports left for an unset alignment, so a default block
    // equals one read back from \ql.
    runs.push_back({QString::number(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask)),
                    false, false, false, 0, {}, {}});
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      const QStringList families = f.fontFamilies().toStringList();
      // The brush is looked at only if the property is set. Without it foreground() gives a
      // default brush whose colour is black, and text without a colour would compare equal to
      // black text; an invalid QColor keeps the two apart.
      runs.push_back({it.fragment().text(), f.fontWeight() >= QFont::Bold, f.fontItalic(),
                      f.fontUnderline(), f.fontPointSize(),
                      families.isEmpty() ? QString() : families.first(),
                      f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                                  : QColor()});
    }
  }
  return runs;
}

TEST(RTFWriter, WritesExactBytesThatReadBackToTheSameDocument) {
  QTextDocument doc;
  BuildSample(&doc);
  const std::string rtf = WriteRTF(&doc);
  // \fs counts half points, so 16 points become \fs32 and 10 become \fs20. \cf1 is the first
  // colour after the empty default entry of the colour table, and bytes such as \'d1 and \'88 are
  // the 1251 codes of "С" and "€". \par stands between paragraphs, so the last one ends without
  // it.
  EXPECT_EQ(rtf,
            "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
            "{\\colortbl ;\\red255\\green0\\blue0;}\n"
            "\\pard\\qc {\\f0\\fs32\\b \\'d1\\'f7\\'b8\\'f2 \\'b9 12}\\par\n"
            "\\pard\\qr {\\f1\\fs20\\i \\'c8\\'f2\\'ee\\'e3\\'ee:\\tab }"
            "{\\f0\\fs20\\b\\i\\ul\\cf1 100 \\'88}{\\fs24 \\line \\{x\\}\\\\ \\u10003?}\\par\n"
            "\\pard\\ql }");
  QTextDocument back;
  ReadRTF(rtf, &back);
  EXPECT_EQ(back.toPlainText(), doc.toPlainText());
  EXPECT_EQ(Runs(back), Runs(doc));
  // The second write would also show fonts or colours that were numbered in another order after
  // reading, which the comparison of runs cannot see.
  EXPECT_EQ(WriteRTF(&back), rtf);
}

TEST(RTFWriter, AnEmptyDocumentIsOneEmptyParagraph) {
  QTextDocument doc;
  const std::string rtf = WriteRTF(&doc);
  // With no font or colour in use both tables are left out. The block that even an empty
  // QTextDocument has still gives \pard\ql.
  EXPECT_EQ(rtf, "{\\rtf1\\ansi\\ansicpg1251\\deff0\n\\pard\\ql }");
  QTextDocument back;
  ReadRTF(rtf, &back);
  EXPECT_TRUE(back.isEmpty());
  EXPECT_EQ(WriteRTF(&back), rtf);
}

// A paragraph, a 2 x 2 table with borders (one cell of two paragraphs,
// one centred vertically), a table without borders right after it, and
// the paragraph Qt keeps after a table.
TEST(RTFWriter, TablesWriteAsRowsAndReadBackAsTables) {
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(QString::fromUtf16(u"Счёт"), Format(true, false, false, 12));
  QTextTableFormat framed;
  framed.setBorder(1);
  QTextTable* table = c.insertTable(2, 2, framed);
  table->cellAt(0, 0).firstCursorPosition().insertText("A1", Format(false, false, false, 12));
  QTextCursor b1 = table->cellAt(1, 0).firstCursorPosition();
  b1.insertText("B1", Format(false, false, false, 12));
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  // A second block inside the cell does not end the cell: it is written as \par within the row,
  // and \cell closes the cell's last paragraph.
  b1.insertBlock(right);
  b1.insertText("x", Format(false, true, false, 12));
  QTextTableCell b2 = table->cellAt(1, 1);
  // format() returns a copy, so the alignment takes effect only once setFormat puts the changed
  // copy back.
  QTextTableCellFormat middle = b2.format().toTableCellFormat();
  middle.setVerticalAlignment(QTextCharFormat::AlignMiddle);
  b2.setFormat(middle);
  QTextCursor after = table->lastCursorPosition();
  // lastCursorPosition is still inside the last cell; one block further lies the paragraph after
  // the table. It comes out as the "\pard\ql \par" between the two tables.
  after.movePosition(QTextCursor::NextBlock);
  QTextTableFormat bare;
  bare.setBorder(0);
  after.insertTable(1, 1, bare)->cellAt(0, 0).firstCursorPosition().insertText(
      "C", Format(false, false, false, 12));
  const std::string rtf = WriteRTF(&doc);
  // The sides follow in the order top, left, bottom, right. Border widths are in twips, twentieths
  // of a point, so 10 is half a point.
  const std::string border = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                             "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
  // \cellx names a cell's right edge, not its width. Two columns share 9638 twips and end at 4819
  // and 9638; the single column of the second table ends at 9638.
  EXPECT_EQ(rtf,
            "{\\rtf1\\ansi\\ansicpg1251\\deff0\n"
            "\\pard\\ql {\\fs24\\b \\'d1\\'f7\\'b8\\'f2}\\par\n"
            "\\trowd\\trgaph108\n\\clvertalt" + border + "\\cellx4819\n\\clvertalt" + border +
                "\\cellx9638\n"
                "\\pard\\intbl\\ql {\\fs24 A1}\\cell\n\\pard\\intbl\\ql \\cell\n\\row\n"
                "\\trowd\\trgaph108\n\\clvertalt" + border + "\\cellx4819\n\\clvertalc" + border +
                "\\cellx9638\n"
                "\\pard\\intbl\\ql {\\fs24 B1}\\par\n\\pard\\intbl\\qr {\\fs24\\i x}\\cell\n"
                "\\pard\\intbl\\ql \\cell\n\\row\n"
                "\\pard\\ql \\par\n"
                "\\trowd\\trgaph108\n\\clvertalt\\cellx9638\n"
                "\\pard\\intbl\\ql {\\fs24 C}\\cell\n\\row\n"
                "\\pard\\ql }");
  QTextDocument back;
  ReadRTF(rtf, &back);
  EXPECT_EQ(WriteRTF(&back), rtf);
  EXPECT_EQ(back.toPlainText(), doc.toPlainText());
  std::vector<QTextTable*> tables;
  // The iterator passes over paragraphs as well as frames. For a paragraph currentFrame() is null,
  // the cast gives null too, and the entry is skipped.
  for (auto it = back.rootFrame()->begin(); !it.atEnd(); ++it)
    if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) tables.push_back(t);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0]->rows(), 2);
  EXPECT_EQ(tables[0]->columns(), 2);
  EXPECT_GT(tables[0]->format().border(), 0);
  EXPECT_EQ(tables[1]->format().border(), 0);
  EXPECT_EQ(tables[0]->cellAt(1, 1).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
  // The last cursor position lies in the cell's second paragraph, the one that was aligned right.
  EXPECT_EQ(tables[0]->cellAt(1, 0).lastCursorPosition().block().blockFormat().alignment() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
  // A row of more cells than defined widens the table; text after the
  // last row without "\\row" leaves it.
  ReadRTF("{\\rtf1 \\trowd\\cellx100 \\intbl a\\cell b\\cell\\pard after}", &back);
  QTextCursor first(&back);  // Qt's empty paragraph before a table
  first.movePosition(QTextCursor::NextBlock);
  ASSERT_NE(first.currentTable(), nullptr);
  // The row defines one \cellx but closes two cells, so the second cell must add a column instead
  // of being lost.
  EXPECT_EQ(first.currentTable()->columns(), 2);
  EXPECT_TRUE(back.toPlainText().endsWith("after"));
}

// A paragraph, a bulleted list of two, a numbered list of two, a last
// paragraph: the markers as list words and as text, read back as lists.
TEST(RTFWriter, ListsWriteAsTheirMarkersAndReadBackAsLists) {
  QTextDocument doc;
  QTextCursor c(&doc);
  const QTextCharFormat plain = Format(false, false, false, 12);
  c.insertText("A", plain);
  QTextListFormat bullets;
  bullets.setStyle(QTextListFormat::ListDisc);
  c.insertBlock();
  // createList makes the current paragraph the first item, so the new block has to exist first;
  // otherwise "A" would become a bullet.
  c.createList(bullets);
  c.insertText("B", plain);
  // This block copies the format of the one before, list membership included, so "C" joins the
  // same list. The numbered list needs its own createList for the same reason, and "F" a fresh
  // block format to get out of it.
  c.insertBlock();
  c.insertText("C", plain);
  QTextListFormat numbers;
  numbers.setStyle(QTextListFormat::ListDecimal);
  c.insertBlock();
  c.createList(numbers);
  c.insertText("D", plain);
  c.insertBlock();
  c.insertText("E", plain);
  c.insertBlock(QTextBlockFormat());
  c.insertText("F", plain);
  const std::string rtf = WriteRTF(&doc);
  // The marker is written twice: \pn describes the list to readers that know it, \pntext holds the
  // marker as text for those that don't. Byte 95 is the bullet in 1251.
  const std::string bullet =
      "\\pard\\ql\\fi-360\\li720{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb \\'95}}{\\pntext \\'95\\tab}";
  const auto number = [](int N) {
    // \pnstart stays 1 for each item, because it describes the list; the running number appears in
    // the \pntext part alone, as "2." for the second item.
    return "\\pard\\ql\\fi-360\\li720{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}"
           "{\\pntext " + std::to_string(N) + ".\\tab}";
  };
  EXPECT_EQ(rtf, "{\\rtf1\\ansi\\ansicpg1251\\deff0\n"
                 "\\pard\\ql {\\fs24 A}\\par\n" +
                     bullet + "{\\fs24 B}\\par\n" + bullet + "{\\fs24 C}\\par\n" + number(1) +
                     "{\\fs24 D}\\par\n" + number(2) + "{\\fs24 E}\\par\n"
                     "\\pard\\ql {\\fs24 F}}");
  QTextDocument back;
  ReadRTF(rtf, &back);
  // Qt keeps markers out of the plain text, so a \pntext that leaked into its paragraph would show
  // here.
  EXPECT_EQ(back.toPlainText(), doc.toPlainText());
  EXPECT_EQ(WriteRTF(&back), rtf);
  std::vector<int> styles;
  // Zero marks a paragraph without a list. It can't be mistaken for a style, as Qt's disc and
  // decimal values are negative.
  for (QTextBlock b = back.begin(); b.isValid(); b = b.next())
    styles.push_back(b.textList() != nullptr ? int(b.textList()->format().style()) : 0);
  EXPECT_EQ(styles, (std::vector<int>{0, QTextListFormat::ListDisc, QTextListFormat::ListDisc,
                                      QTextListFormat::ListDecimal, QTextListFormat::ListDecimal, 0}));
  // Equal styles are not enough: two lists of one item each would look the same in the vector
  // above.
  EXPECT_EQ(back.findBlockByNumber(1).textList(), back.findBlockByNumber(2).textList());
  // Another writer's bullets: the marker's text is not the paragraph's.
  ReadRTF("{\\rtf1{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
          "\\fi-720\\li720 Item\\par\\pard Next}",
          &back);
  EXPECT_EQ(back.toPlainText(), "Item\nNext");
  ASSERT_NE(back.firstBlock().textList(), nullptr);
  EXPECT_EQ(back.lastBlock().textList(), nullptr);
}

}  // namespace
