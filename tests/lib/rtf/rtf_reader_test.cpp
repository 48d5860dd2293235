// The RTF reader: what a rich message shows (paragraphs, alignment, styles,
// colours, both ways of writing Cyrillic, links), what it leaves out, and
// outside bytes cut off or damaged anywhere.
#include "lib/rtf/rtf_reader.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <string>

namespace {

// Cyrillic as code page bytes and as Unicode with fallbacks, a link, a
// picture and an ignorable group that must not show.
const std::string kSample =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}"
    "{\\*\\generator Writer 1.0;}{\\info{\\title Справка}}"
    "\\pard\\qc\\b\\fs32 \\'cf\\'f0\\'e8\\'ec\\'e5\\'f0\\b0\\par"
    "\\pard\\ql\\f1\\fs20 \\u1058?\\u1077?\\u1082?\\u1089?\\u1090? \\cf1 red\\cf0\\line next\\tab "
    "x\\par"
    "{\\pict\\pngblip 89504e47}"
    "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/help\"}}{\\fldrslt{\\ul сайт}}}"
    "\\{\\}\\\\}";

TEST(RTFReader, ReadsParagraphsStylesAndLinks) {
  QTextDocument doc;
  ReadRTF(kSample, &doc);
  EXPECT_EQ(doc.toPlainText(), QString::fromUtf16(u"Пример\nТекст red\nnext\tx\nсайт{}\\"));
  const QTextBlock title = doc.firstBlock();
  EXPECT_EQ(title.blockFormat().alignment(), Qt::AlignHCenter);
  const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
  EXPECT_EQ(titleFormat.fontWeight(), QFont::Bold);
  EXPECT_EQ(titleFormat.fontPointSize(), 16);

  const QTextBlock body = title.next();
  EXPECT_EQ(body.blockFormat().alignment(), Qt::AlignLeft);
  bool red = false;
  for (auto it = body.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (f.text() == "red") red = f.charFormat().foreground().color() == QColor(255, 0, 0);
    EXPECT_TRUE(f.charFormat().fontFamilies().toStringList().contains("Courier New"));
  }
  EXPECT_TRUE(red);

  const QTextFragment link = body.next().begin().fragment();
  EXPECT_EQ(link.text(), QString::fromUtf16(u"сайт"));
  EXPECT_TRUE(link.charFormat().isAnchor());
  EXPECT_EQ(link.charFormat().anchorHref(), "https://example.org/help");
  EXPECT_TRUE(link.charFormat().fontUnderline());
}

TEST(RTFReader, RefusesWhatIsNoRTFAndDeepNesting) {
  QTextDocument doc;
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"", _SNotRTF},
      {"plain text", _SNotRTF},
      {"{\\rt", _SNotRTF},
      {"{\\rtf1" + std::string(kMaxRTFGroupDepth, '{') + "x}", _SRTFTooDeep},
  };
  for (const Case& c : cases) {
    try {
      ReadRTF(c.text, &doc);
      ADD_FAILURE() << c.text.substr(0, 20);
    } catch (const ERTFReadError& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
  }
  ReadRTF("{\\rtf1" + std::string(kMaxRTFGroupDepth - 1, '{') + "x}", &doc);
  EXPECT_EQ(doc.toPlainText(), "x");
}

// Every cut and every damaged byte reads as far as it goes: the reader's
// error at worst, never a crash (the sanitizers watch).
TEST(RTFReader, CutOrDamagedInputNeverBreaksTheReader) {
  QTextDocument doc;
  auto read = [&](const std::string& text) {
    try {
      ReadRTF(text, &doc);
    } catch (const ERTFReadError&) {
    }
  };
  for (size_t n = 0; n <= kSample.size(); ++n) read(kSample.substr(0, n));
  ReadRTF(kSample.substr(0, kSample.find(" red")), &doc);
  EXPECT_TRUE(doc.toPlainText().startsWith(QString::fromUtf16(u"Пример\nТекст")));

  const char damage[] = {'{', '}', '\\', '\'', '-', '9', '\xFF', '\0'};
  // Tables too: rows, cells and the paragraphs around them.
  const std::string table =
      "{\\rtf1 a\\par\\trowd\\clvertalc\\clbrdrt\\brdrs\\cellx100\\cellx200 "
      "\\pard\\intbl\\qc b\\par c\\cell\\pard\\intbl \\cell\\row\\intbl d\\cell\\row\\pard e"
      "{\\*\\pn\\pnlvlblt{\\pntxtb x}}{\\pntext x\\tab}f\\par{\\*\\pn\\pnlvlbody\\pndec}g}";
  for (const std::string& sample : {kSample, table}) {
    for (size_t n = 0; n <= sample.size(); ++n) read(sample.substr(0, n));
    for (size_t i = 0; i < sample.size(); ++i)
      for (char d : damage) {
        std::string bad = sample;
        bad[i] = d;
        read(bad);
      }
  }
  // Huge numbers and words are cut, not overflowed.
  ReadRTF("{\\rtf1\\fs99999999999999999999 \\u-99999999999999?\\" + std::string(5000, 'a') + " z}",
          &doc);
  EXPECT_TRUE(doc.toPlainText().endsWith("z"));
}

}  // namespace
