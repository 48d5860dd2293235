// The errors of the class library beyond the stream errors (stream.h), and
// the message texts that its readers, parsers, lists and components share
// with the general library's component framework: both frameworks raise the
// same classes, so a handler of EFilerError or EParserError catches either.
#pragma once

#include "platform/classes/stream.h"
#include "platform/rtl/exception.h"

// Declares an exception class that carries only its message.
#define KALO_CLASSES_EXCEPTION(Self, Parent) \
  class Self : public Parent {               \
    KALO_EXCEPTION(Self, Parent)             \
   public:                                   \
    using Parent::Parent;                    \
  };

KALO_CLASSES_EXCEPTION(EClassNotFound, EFilerError)
KALO_CLASSES_EXCEPTION(EMethodNotFound, EFilerError)
KALO_CLASSES_EXCEPTION(EInvalidImage, EFilerError)
KALO_CLASSES_EXCEPTION(EStringListError, Exception)
KALO_CLASSES_EXCEPTION(EComponentError, Exception)
KALO_CLASSES_EXCEPTION(EParserError, Exception)
KALO_CLASSES_EXCEPTION(EInvalidOperation, Exception)
// A value outside the range its target accepts.
KALO_CLASSES_EXCEPTION(ERangeError, Exception)

inline constexpr char _SReadError[] = "Ошибка ввода-вывода (чтение потока)";
inline constexpr char _SWriteError[] = "Ошибка ввода-вывода (запись в поток)";
inline constexpr char _SClassNotFound[] = "Класс \"%s\" не найден";
inline constexpr char _SInvalidStreamFormat[] = "Неверный формат данных в потоке";
inline constexpr char _SListIndexError[] = "Индекс списка вне границ";
inline constexpr char _SAssignError[] = "Невозможно \"%s\" присвоить \"%s\"";

// Texts of the component text form's parsers.
inline constexpr char _SParseError[] = "%s в строке %d";
inline constexpr char _SIdentifierExpected[] = "Ожидается идентификатор";
inline constexpr char _SStringExpected[] = "Ожидается строка";
inline constexpr char _SNumberExpected[] = "Ожидается число";
inline constexpr char _SCharExpected[] = "Ожидается \"%s\"";
inline constexpr char _SInvalidString[] = "Неверное строковое значение";
inline constexpr char _SInvalidBinary[] = "Неверное бинарное значение";
inline constexpr char _SInvalidProperty[] = "Неверное значение свойства";

// Token kinds of the text form's parsers; any other token is the character
// itself.
inline constexpr char toEOF = 0;
inline constexpr char toSymbol = 1;
inline constexpr char toString = 2;
inline constexpr char toInteger = 3;
inline constexpr char toFloat = 4;
inline constexpr char toWString = 5;  // a string with characters beyond 1251
