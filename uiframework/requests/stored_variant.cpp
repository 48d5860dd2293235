/*
 * Converts between a Variant and one value of the binary component stream: the reader chooses by
 * the kind marker it peeks at, the writer by the Variant's own type.
 */
#include "uiframework/requests/stored_variant.h"

#include <cmath>

#include "platform/classes/class_errors.h"
#include "platform/classes/filer.h"
#include "platform/os/codepage.h"
#include "platform/rtl/float_cast.h"

Variant ReadStoredVariant(TReader* Reader) {
  switch (Reader->NextValue()) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
      return Variant(static_cast<int>(Reader->ReadInteger()));
    // Kept apart from the smaller kinds because the cast to int above would cut off a 64-bit
    // value.
    case TValueType::vaInt64:
      return Variant(static_cast<long long>(Reader->ReadInt64()));
    case TValueType::vaExtended:
    case TValueType::vaSingle:
    case TValueType::vaDate:
      return Variant(Reader->ReadFloat());
    case TValueType::vaCurrency:
      // The stream gives the amount as a float while the Variant is built from ten-thousandths, so
      // 12.34 becomes 123400. Rounding keeps a float error from costing a unit, as truncation
      // would.
      return Variant::FromCurrency(RoundToInt64(Reader->ReadFloat() * 10000));
    case TValueType::vaFalse:
    case TValueType::vaTrue:
      return Variant(Reader->ReadBoolean());
    case TValueType::vaNull:
      // NextValue only peeks, so the marker itself has to be consumed, or the next read would
      // start on it.
      Reader->ReadValue();
      return Variant::MakeNull();
    case TValueType::vaNil:
      Reader->ReadValue();
      return Variant();
    case TValueType::vaIdent: {
      std::string ident = Reader->ReadIdent();
      if (ident == "Null") return Variant::MakeNull();
      if (ident == "nil") return Variant();
      return Variant(ident);
    }
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaWString:
    case TValueType::vaUTF8String:
      return Variant(Reader->ReadString());
    default:
      throw EReadError(_SInvalidProperty);
  }
}

void WriteStoredVariant(TWriter* Writer, const Variant& Value) {
  switch (Value.VarType()) {
    case varEmpty:
      Writer->WriteValue(TValueType::vaNil);
      break;
    case varNull:
      Writer->WriteValue(TValueType::vaNull);
      break;
    case varBoolean:
      Writer->WriteBoolean(Value.ToBoolean());
      break;
    case varDouble:
      Writer->WriteFloat(Value.ToDouble());
      break;
    case varCurrency:
      Writer->WriteCurrency(Value.ToCurrency());
      break;
    case varDate:
      Writer->WriteDate(Value.ToDouble());
      break;
    case varString:
      Writer->WriteWideString(os::Cp1251ToUtf16(Value.ToString()));
      break;
    default:
      // A type without a case above lands here and is written through its 64-bit integer value.
      Writer->WriteInteger(Value.ToInt64());
  }
}
