/*
 * Converts between Python objects and the raw byte buffers of typed field values, with one switch
 * on the type for each direction. Going in, the object first becomes a Variant, which the switch
 * narrows to the type's width. Going out, the buffer is padded first, so that a case can read its
 * value from the front. Plain numbers are copied in the machine's own byte order. A type with no
 * case ends in Unsupported, which throws.
 */
#include "dbui/python/script_value_buffer.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cmath>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "descriptions/python/py_engine.h"
#include "platform/os/codepage.h"
#include "platform/rtl/bcd.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

// Being noreturn, it can end both switches with no return value after it. Four types are reported
// by name and the rest by number, so 99 would read "#99".
[[noreturn]] void Unsupported(DataType Type) {
  const std::string name = Type == indStr        ? "indStr"
                           : Type == indWordFlag ? "indWordFlag"
                           : Type == indSet      ? "indSet"
                           : Type == indPeriod   ? "indPeriod"
                                                 : Format("#%d", static_cast<int>(Type));
  throw EError(Format("Тип не поддерживается (%s).", name.c_str()));
}

template <class T>
std::string Raw(T value) {
  std::string out(sizeof value, '\0');
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}

// Copies no more bytes than the buffer holds; the rest of the value stays zero. memcpy is used
// because the string's data need not be aligned for T.
template <class T>
T Read(const std::string& buffer) {
  T value{};
  std::memcpy(&value, buffer.data(), std::min(sizeof value, buffer.size()));
  return value;
}

}  // namespace

std::string GetValueBuffer(PyObject* Value, DataType Type, int Length) {
  // Bytes are taken as they are: their text form would be their repr.
  const Variant v = PyBytes_Check(Value)
                        ? Variant(std::string(PyBytes_AS_STRING(Value), PyBytes_GET_SIZE(Value)))
                        : pyObjectToVariant(Value);
  switch (Type) {
    case indASCII:
    case indMemo:
    case indCode:
    case indBinary:
    case indRecordId: {
      std::string out = v.IsClear() ? std::string() : v.ToString();
      // With Length 5, "abc" gains two zero bytes and "abcdefg" is cut to "abcde". A negative
      // Length counts as 0.
      out.resize(static_cast<size_t>(std::max(Length, 0)), '\0');
      return out;
    }
    case indBoolean:
      return Raw<uint8_t>(v.ToBoolean() ? 1 : 0);
    case indChar: {
      const std::string text = v.IsClear() ? std::string() : v.ToString();
      return std::string(1, text.empty() ? '\0' : text[0]);
    }
    case indDate:
    case indInteger:
    case indWord:
      // The cast keeps the low 16 bits, so one line serves signed and unsigned types: -1 is stored
      // as FF FF, which AggregateResultToObject reads as -1 for indInteger and as 65535 for
      // indWord.
      return Raw(static_cast<uint16_t>(v.ToInt64()));
    case indTime:
    case indLongInt:
      return Raw(static_cast<int32_t>(v.ToInt64()));
    case indShortInt:
    case indByte:
      return Raw(static_cast<uint8_t>(v.ToInt64()));
    case indSingle:
      return Raw(static_cast<float>(v.ToDouble()));
    case indReal:
    case indDouble:
      return Raw(v.ToDouble());
    case indComp:
      // Halves round away from zero: 2.5 is stored as 3 and -2.5 as -3.
      return Raw(static_cast<int64_t>(std::llround(v.ToDouble())));
    case indExtended: {
      std::string out(10, '\0');
      EncodeExtended80(out.data(), v.ToDouble());
      return out;
    }
    case indLargeInt:
      return Raw(v.ToInt64());
    case indBcd:
    case indFMTBcd:
      return BcdToBytes(StrToBcd(v.ToString()));
    default:
      Unsupported(Type);
  }
}

PyObject* AggregateResultToObject(const std::string& Buffer, DataType Type, int Length) {
  std::string b = Buffer;
  // A short or empty buffer still gives a value (zero for the integers), and the BCD case can view
  // kBcdSize bytes without running past the end.
  b.resize(std::max<size_t>(b.size(), std::max(Length, kBcdSize)), '\0');
  switch (Type) {
    case indASCII:
    case indMemo: {
      return pyVariantToObject(Variant(b.substr(0, TrimLen(b.data(), Length))));
    }
    case indCode:
    case indBinary:
    case indRecordId:
      // Not trimmed, unlike the texts above: zero bytes may be part of the data.
      return pyVariantToObject(Variant(b.substr(0, static_cast<size_t>(Length))));
    case indBoolean:
      return PyBool_FromLong(b[0] != 0);
    case indChar:
      return pyVariantToObject(Variant(b.substr(0, 1)));
    case indDate:
    case indWord:
      return PyLong_FromLong(Read<uint16_t>(b));
    case indTime:
    case indLongInt:
      return PyLong_FromLong(Read<int32_t>(b));
    case indShortInt:
      return PyLong_FromLong(Read<int8_t>(b));
    case indByte:
      return PyLong_FromLong(Read<uint8_t>(b));
    case indInteger:
      return PyLong_FromLong(Read<int16_t>(b));
    case indSingle:
      return PyFloat_FromDouble(Read<float>(b));
    case indReal:
    case indDouble:
      return PyFloat_FromDouble(Read<double>(b));
    case indExtended:
      return PyFloat_FromDouble(DecodeExtended80(b.data()));
    case indComp:
      // A double holds whole numbers exactly only up to 2^53; indLargeInt below keeps all 64 bits
      // by returning a Python int.
      return PyFloat_FromDouble(static_cast<double>(Read<int64_t>(b)));
    case indLargeInt:
      return PyLong_FromLongLong(Read<int64_t>(b));
    case indBcd:
    case indFMTBcd: {
      const std::string text = BcdToStr(BcdFromBytes(std::string_view(b.data(), kBcdSize)));
      PyObject* decimal = PyImport_ImportModule("decimal");
      if (decimal == nullptr) pyRaiseError();
      PyObject* value = PyObject_CallMethod(decimal, "Decimal", "s", text.c_str());
      // The module reference is released before the result is checked, so the failing path does
      // not leak it.
      Py_DECREF(decimal);
      if (value == nullptr) pyRaiseError();
      return value;
    }
    default:
      Unsupported(Type);
  }
}
