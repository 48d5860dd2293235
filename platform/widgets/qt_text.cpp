#include "platform/widgets/qt_text.h"

#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"

QString ToQString(std::string_view text) {
  std::u16string wide = os::Cp1251ToUtf16(text);
  if (wide.empty()) return QString::fromUtf16(wide.data(), 0);
  // A plain copy: fromUtf16 would also look for a byte-order mark, which no
  // character of the code page becomes.
  return QString(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(wide.size()));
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
