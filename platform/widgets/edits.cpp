/*
 * Translates the edit masks that stored forms use into Qt's input mask language, so that TMaskEdit
 * can leave the checking of typed text to its QLineEdit while it keeps the mask as it was given.
 */
#include "platform/widgets/edits.h"

#include <QLineEdit>
#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

QString QtInputMask(const std::string& EditMask) {
  if (EditMask.empty()) return QString();
  // "mask;keep literals;blank": the blank character is the third field.
  size_t first = EditMask.find(';');
  // Without a semicolon find gives npos, and substr then takes the whole text as the mask.
  std::string mask = EditMask.substr(0, first);
  char blank = '_';
  if (first != std::string::npos) {
    size_t second = EditMask.find(';', first + 1);
    if (second != std::string::npos && second + 1 < EditMask.size()) blank = EditMask[second + 1];
  }
  // The mask's characters and Qt's for them.
  static const std::pair<char, char> kPlaces[] = {{'0', '9'}, {'9', '0'}, {'#', '0'},
                                                  {'L', 'A'}, {'l', 'a'}, {'A', 'N'},
                                                  {'a', 'n'}, {'C', 'X'}, {'c', 'x'}};
  // For example, "(000) 00;1;*" becomes "(999) 99;*": the required digit 0 is Qt's 9, the brackets
  // and the space stay as they are, and the second field is skipped.
  std::string out;
  for (size_t i = 0; i < mask.size(); ++i) {
    char c = mask[i];
    auto place = std::find_if(std::begin(kPlaces), std::end(kPlaces),
                              [c](const auto& p) { return p.first == c; });
    if (place != std::end(kPlaces)) {
      out += place->second;
    } else if (c == '!') {
      // Blanks trimmed: Qt does so by itself.
    } else if (c == '<' && i + 1 < mask.size() && mask[i + 1] == '>') {
      out += '!';  // "<>": case as typed again
      ++i;
    } else if (c == '>' || c == '<') {
      out += c;
    } else if (c == '\\') {
      // An escaped character is copied with its backslash and stepped over, so the table of places
      // does not translate it; a lone backslash at the end is dropped.
      if (i + 1 < mask.size()) {
        out += '\\';
        out += mask[++i];
      }
    } else {
      // Qt gives these letters and signs meanings of their own.
      if (std::string_view("AaNnXx90Dd#HhBb{}[]").find(c) != std::string_view::npos) out += '\\';
      out += c;
    }
  }
  out += ';';
  out += blank;
  return ToQString(out);
}

void TMaskEdit::SetEditMask(const std::string& Value) {
  editMask_ = Value;
  WidgetAs<QLineEdit>()->setInputMask(QtInputMask(Value));
}

KALO_PUBLISHED(TRichEdit) {
  p.Property("PlainText", &TRichEdit::PlainText, &TRichEdit::SetPlainText).Default(0);
}

KALO_PUBLISHED(TMaskEdit) { p.Property("EditMask", &TMaskEdit::EditMask, &TMaskEdit::SetEditMask); }

KALO_WIDGET_CLASS(TRichEdit);
KALO_WIDGET_CLASS(TMaskEdit);
