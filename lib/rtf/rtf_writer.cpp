#include "lib/rtf/rtf_writer.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/os/codepage.h"
#include "platform/widgets/qt_text.h"

namespace {

constexpr int kDefaultHalfPoints = 24;
// The width tables are written across: a page of A4 within its margins.
constexpr int kTableTwips = 9638;

// The index of Value in List, added when missing.
template <class T>
int IndexIn(std::vector<T>& List, const T& Value) {
  for (size_t i = 0; i < List.size(); ++i)
    if (List[i] == Value) return int(i);
  List.push_back(Value);
  return int(List.size()) - 1;
}

void AppendHex(std::string& Out, unsigned char Byte) {
  static const char kDigits[] = "0123456789abcdef";
  Out += "\\'";
  Out += kDigits[Byte >> 4];
  Out += kDigits[Byte & 15];
}

// Text as RTF: the syntax characters escaped, the rest 7-bit.
void AppendText(std::string& Out, const QString& Text) {
  for (const QChar ch : Text) {
    const char16_t c = ch.unicode();
    if (c == '\\' || c == '{' || c == '}') {
      Out += '\\';
      Out += char(c);
    } else if (c == '\t') {
      Out += "\\tab ";
    } else if (c == 0x2028) {
      Out += "\\line ";
    } else if (c >= 0x20 && c < 0x80) {
      Out += char(c);
    } else if (std::string byte;
               c >= 0x80 && os::TryUtf16ToCp1251(std::u16string_view(&c, 1), &byte)) {
      AppendHex(Out, static_cast<unsigned char>(byte[0]));
    } else if (c >= 0x20) {
      Out += "\\u" + std::to_string(c >= 0x8000 ? int(c) - 65536 : int(c)) + "?";
    }
    // Control characters other than the tab have no place in a text.
  }
}

const char* AlignmentWord(Qt::Alignment Align) {
  if (Align & Qt::AlignHCenter) return "\\qc";
  if (Align & Qt::AlignRight) return "\\qr";
  if (Align & Qt::AlignJustify) return "\\qj";
  return "\\ql";
}

const char* VerticalAlignmentWord(QTextCharFormat::VerticalAlignment Align) {
  if (Align == QTextCharFormat::AlignMiddle) return "\\clvertalc";
  if (Align == QTextCharFormat::AlignBottom) return "\\clvertalb";
  return "\\clvertalt";
}

// The body of a document: paragraphs and tables, in the order of the
// frames, with the font and colour tables they need.
class BodyWriter {
 public:
  std::vector<QString> fonts;
  std::vector<QColor> colors;  // from index 1; 0 is the default colour
  std::string body;

  // A table follows the paragraph before it (ended by "\par", as other
  // readers expect), and its last row ends it: the paragraph after it
  // starts without one.
  void Frame(QTextFrame* Root) {
    bool first = true;
    for (auto it = Root->begin(); !it.atEnd(); ++it) {
      if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
        body += "\\par\n";
        Table(table);
        first = true;
      } else if (QTextFrame* inner = it.currentFrame()) {
        if (!first) body += "\\par\n";
        Frame(inner);
        first = false;
      } else if (it.currentBlock().isValid()) {
        if (!first) body += "\\par\n";
        first = false;
        Block(it.currentBlock(), false);
      }
    }
  }

 private:
  void Block(const QTextBlock& Block, bool InTable) {
    body += "\\pard";
    if (InTable) body += "\\intbl";
    body += AlignmentWord(Block.blockFormat().alignment());
    // A control word needs its delimiter; the list marker's group does not.
    if (!ListItem(Block)) body += ' ';
    for (auto it = Block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || fragment.text().isEmpty()) continue;
      Fragment(fragment);
    }
  }

  // A paragraph of a list: its marker as the old list words ("\pn", which
  // readers of every age take), then as text for those that know none.
  bool ListItem(const QTextBlock& Block) {
    const QTextList* list = Block.textList();
    if (list == nullptr) return false;
    if (list->format().style() == QTextListFormat::ListDecimal)
      body +=
          "\\fi-360\\li720{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}"
          "{\\pntext " +
          std::to_string(list->itemNumber(Block) + 1) + ".\\tab}";
    else
      body +=
          "\\fi-360\\li720{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb \\'95}}"
          "{\\pntext \\'95\\tab}";
    return true;
  }

  void Fragment(const QTextFragment& Fragment) {
    const QTextCharFormat format = Fragment.charFormat();
    std::string words;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
      words += "\\f" + std::to_string(IndexIn(fonts, families.first()));
    const double points = format.fontPointSize();
    const int halfPoints = points > 0 ? int(std::lround(points * 2)) : kDefaultHalfPoints;
    words += "\\fs" + std::to_string(halfPoints);
    if (format.fontWeight() >= QFont::Bold) words += "\\b";
    if (format.fontItalic()) words += "\\i";
    if (format.fontUnderline()) words += "\\ul";
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush)
      words += "\\cf" + std::to_string(IndexIn(colors, format.foreground().color()) + 1);
    body += "{" + words + " ";
    AppendText(body, Fragment.text());
    body += "}";
  }

  // A cell's paragraphs, those of frames nested in it included (a table
  // in a cell goes as its paragraphs).
  static void CellBlocks(QTextFrame::iterator It, std::vector<QTextBlock>& Blocks) {
    for (; !It.atEnd(); ++It) {
      if (QTextFrame* inner = It.currentFrame())
        CellBlocks(inner->begin(), Blocks);
      else if (It.currentBlock().isValid())
        Blocks.push_back(It.currentBlock());
    }
  }

  // Rows of equal columns across the text width; the cells' paragraphs
  // marked as in the table.
  void Table(QTextTable* Table) {
    const bool borders = Table->format().border() > 0 &&
                         Table->format().borderStyle() != QTextFrameFormat::BorderStyle_None;
    const int width = kTableTwips / std::max(1, Table->columns());
    for (int r = 0; r < Table->rows(); ++r) {
      body += "\\trowd\\trgaph108\n";
      for (int c = 0; c < Table->columns(); ++c) {
        body += VerticalAlignmentWord(Table->cellAt(r, c).format().verticalAlignment());
        if (borders)
          for (const char* side : {"t", "l", "b", "r"})
            body += std::string("\\clbrdr") + side + "\\brdrs\\brdrw10";
        body += "\\cellx" + std::to_string(width * (c + 1)) + "\n";
      }
      for (int c = 0; c < Table->columns(); ++c) {
        const QTextTableCell cell = Table->cellAt(r, c);
        if (cell.row() != r || cell.column() != c) {
          body += "\\pard\\intbl \\cell\n";  // a merged cell's place stays empty
          continue;
        }
        std::vector<QTextBlock> blocks;
        CellBlocks(cell.begin(), blocks);
        for (size_t i = 0; i < blocks.size(); ++i) {
          if (i > 0) body += "\\par\n";
          Block(blocks[i], true);
        }
        if (blocks.empty()) body += "\\pard\\intbl ";
        body += "\\cell\n";
      }
      body += "\\row\n";
    }
  }
};

}  // namespace

std::string WriteRTF(const QTextDocument* Document) {
  BodyWriter writer;
  writer.Frame(Document->rootFrame());
  std::vector<QString>& fonts = writer.fonts;
  std::vector<QColor>& colors = writer.colors;
  const std::string& body = writer.body;
  std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0";
  if (!fonts.empty()) {
    out += "{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
      out += "{\\f" + std::to_string(i) + " ";
      // A font name cannot hold the table's separator or braces.
      QString name = fonts[i];
      name.remove(';');
      AppendText(out, name);
      out += ";}";
    }
    out += "}";
  }
  if (!colors.empty()) {
    out += "{\\colortbl ;";
    for (const QColor& c : colors)
      out += "\\red" + std::to_string(c.red()) + "\\green" + std::to_string(c.green()) + "\\blue" +
             std::to_string(c.blue()) + ";";
    out += "}";
  }
  out += "\n" + body + "}";
  return out;
}

std::string WriteRTFTable(const TRTFTable& Table) {
  // A4 in twips.
  constexpr int kPaperWidth = 11906, kPaperHeight = 16838;
  const std::string margin = std::to_string(Table.MarginTwips);
  std::string out =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}"
      "{\\colortbl ;\\red192\\green192\\blue192;}\n"
      "\\paperw" +
      std::to_string(kPaperWidth) + "\\paperh" + std::to_string(kPaperHeight) + "\\margl" + margin +
      "\\margr" + margin + "\\margt" + margin + "\\margb" + margin + "\n";
  for (size_t r = 0; r < Table.Rows.size(); ++r) {
    const bool header = r < Table.HeaderRows;
    out += "\\trowd\\trgaph57";
    if (header) out += "\\trhdr";
    out += "\n";
    int right = 0;
    for (const int32_t width : Table.ColumnTwips) {
      right += width;
      out += "\\clvertalc";
      if (header) out += "\\clcbpat1";
      for (const char* side : {"t", "l", "b", "r"})
        out += std::string("\\clbrdr") + side + "\\brdrs\\brdrw10";
      out += "\\cellx" + std::to_string(right) + "\n";
    }
    const std::vector<std::string>& cells = Table.Rows[r];
    for (size_t c = 0; c < Table.ColumnTwips.size(); ++c) {
      out += "\\pard\\intbl\\ql\\f0\\fs20 ";
      if (c < cells.size()) {
        QString text = ToQString(cells[c]);
        text.remove(u'\r');
        text.replace(u'\n', QChar(0x2028));
        AppendText(out, text);
      }
      out += "\\cell\n";
    }
    out += "\\row\n";
  }
  out += "\\pard\\par\n}";
  return out;
}
