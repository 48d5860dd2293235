#include "platform/widgets/qt_text.h"

#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"

// Straight into the string's own units: no 1251 character is a byte-order
// mark, which is all that QString::fromUtf16 would have looked at.
QString ToQString(std::string_view text) {
  if (text.empty()) return QString::fromUtf16(u"", 0);
  QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  os::Cp1251ToUtf16(text, reinterpret_cast<char16_t*>(out.data()));
  return out;
}

bool TryFromQString(const QString& text, std::string* out) {
  std::u16string_view wide(reinterpret_cast<const char16_t*>(text.utf16()),
                           static_cast<size_t>(text.size()));
  std::string converted;
  if (!os::TryUtf16ToCp1251(wide, &converted)) return false;
  *out = std::move(converted);
  return true;
}

std::string FromQString(const QString& text) {
  std::string out;
  if (!TryFromQString(text, &out))
    throw EConvertError("Текст содержит знак, которого нет в кодовой странице 1251");
  return out;
}
