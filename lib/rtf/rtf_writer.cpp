#include "lib/rtf/rtf_writer.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>
#include <string>
#include <vector>

#include "platform/os/codepage.h"
#include "platform/widgets/qt_text.h"

namespace {

constexpr int kDefaultHalfPoints = 24;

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
    } else if (std::string byte; c >= 0x80 && os::TryUtf16ToCp1251(std::u16string_view(&c, 1), &byte)) {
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

}  // namespace

std::string WriteRTF(const QTextDocument* Document) {
  std::vector<QString> fonts;
  std::vector<QColor> colors;  // from index 1; 0 is the default colour
  std::string body;
  for (QTextBlock block = Document->begin(); block.isValid(); block = block.next()) {
    if (block != Document->begin()) body += "\\par\n";
    body += "\\pard";
    body += AlignmentWord(block.blockFormat().alignment());
    body += ' ';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || fragment.text().isEmpty()) continue;
      const QTextCharFormat format = fragment.charFormat();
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
      AppendText(body, fragment.text());
      body += "}";
    }
  }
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
