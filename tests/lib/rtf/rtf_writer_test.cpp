// The RTF writer: a document of every format the editor offers written to
// exact bytes, read back by the reader into the same document, and written
// again to the same bytes.
#include "lib/rtf/rtf_writer.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <string>
#include <vector>

#include "lib/rtf/rtf_reader.h"

namespace {

QTextCharFormat Format(bool Bold, bool Italic, bool Underline, double Points, QString Font = {},
                       QColor Color = {}) {
  QTextCharFormat f;
  f.setFontWeight(Bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(Italic);
  f.setFontUnderline(Underline);
  f.setFontPointSize(Points);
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
  c.setBlockFormat(centered);
  c.insertText(QString::fromUtf16(u"Счёт № 12"), Format(true, false, false, 16, "Arial"));
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  c.insertBlock(right);
  c.insertText(QString::fromUtf16(u"Итого:\t"), Format(false, true, false, 10, "Courier New"));
  c.insertText(QString::fromUtf16(u"100 €"), Format(true, true, true, 10, "Arial", Qt::red));
  c.insertText(QString::fromUtf16(u"\u2028{x}\\ ✓"), Format(false, false, false, 12));
  c.insertBlock(QTextBlockFormat());
}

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
    runs.push_back({QString::number(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask)),
                    false, false, false, 0, {}, {}});
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      const QStringList families = f.fontFamilies().toStringList();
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
  EXPECT_EQ(WriteRTF(&back), rtf);
}

TEST(RTFWriter, AnEmptyDocumentIsOneEmptyParagraph) {
  QTextDocument doc;
  const std::string rtf = WriteRTF(&doc);
  EXPECT_EQ(rtf, "{\\rtf1\\ansi\\ansicpg1251\\deff0\n\\pard\\ql }");
  QTextDocument back;
  ReadRTF(rtf, &back);
  EXPECT_TRUE(back.isEmpty());
  EXPECT_EQ(WriteRTF(&back), rtf);
}

}  // namespace
