#include "platform/widgets/edits.h"

#include <QLineEdit>

#include "platform/widgets/qt_text.h"

QString QtInputMask(const std::string& EditMask) {
  if (EditMask.empty()) return QString();
  // "mask;keep literals;blank": the blank character is the third field.
  size_t first = EditMask.find(';');
  std::string mask = EditMask.substr(0, first);
  char blank = '_';
  if (first != std::string::npos) {
    size_t second = EditMask.find(';', first + 1);
    if (second != std::string::npos && second + 1 < EditMask.size()) blank = EditMask[second + 1];
  }
  std::string out;
  for (size_t i = 0; i < mask.size(); ++i) {
    char c = mask[i];
    switch (c) {
      case '0': out += '9'; break;
      case '9':
      case '#': out += '0'; break;
      case 'L': out += 'A'; break;
      case 'l': out += 'a'; break;
      case 'A': out += 'N'; break;
      case 'a': out += 'n'; break;
      case 'C': out += 'X'; break;
      case 'c': out += 'x'; break;
      case '!': break;  // blanks trimmed: Qt does so by itself
      case '>': out += '>'; break;
      case '<':
        if (i + 1 < mask.size() && mask[i + 1] == '>') {
          out += '!';  // "<>": case as typed again
          ++i;
        } else {
          out += '<';
        }
        break;
      case '\\':
        if (i + 1 < mask.size()) {
          out += '\\';
          out += mask[++i];
        }
        break;
      default:
        // Qt gives these letters and signs meanings of their own.
        if (std::string("AaNnXx90Dd#HhBb><!{}[]\\;").find(c) != std::string::npos) out += '\\';
        out += c;
        break;
    }
  }
  out += ';';
  out += blank;
  return ToQString(out);
}

void TMaskEdit::SetEditMask(const std::string& Value) {
  editMask_ = Value;
  static_cast<QLineEdit*>(Widget())->setInputMask(QtInputMask(Value));
}
