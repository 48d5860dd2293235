// The one border between the system's text (code page 1251 in memory) and
// Qt's (UTF-16). Every caption, item and message that crosses into a widget
// goes through ToQString, and every text read back through FromQString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

QString ToQString(std::string_view text);
// Raises EConvertError "Текст содержит знак, которого нет в кодовой странице
// 1251" when the text holds a character that 1251 cannot represent: such
// text is refused, never silently changed.
std::string FromQString(const QString& text);
// The same, with false (and `out` untouched) instead of the error.
bool TryFromQString(const QString& text, std::string* out);
