/*
 * Converts one record field at a time, each conversion being a switch over the DB data type. Two
 * routes lead from record to dataset: StoredToBuffer fills a raw field buffer, while
 * mdb_field_to_vcl_field calls the field's typed setters and borrows StoredToBuffer just for
 * floating types. Variants have their own pair of functions, and mdb_create_vcl_field_defs stores
 * the record's field number in each definition so that the later conversions can find the bytes
 * again. Reading mostly reports an unusable value as no value, whereas writing lets exceptions
 * through. No state is kept between calls; text changes code page only in the functions that call
 * the OEM conversions.
 */
#include "uiframework/datasets/mdb_values.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "dblayer/bindata/bindata_def.h"
#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "platform/rtl/bcd.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/zeroed_buffer.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/datasets/vcl_data.h"

namespace {

// The default branch can stand for indPeriod because mdb_get_vcl_field_type, the caller, passes
// just the four types it lists before its own default.
const char* UnsupportedName(uint8_t t) {
  switch (t) {
    case indNone:
      return "indNone";
    case indStr:
      return "indStr";
    case indSet:
      return "indSet";
    default:
      return "indPeriod";
  }
}

// The text of a stored text field: up to its first zero byte, trailing
// blanks cut, never longer than Max.
int StoredTextLen(const char* src, int len, int Max) {
  int n = TrimLen(src, len);
  return n < Max ? n : Max;
}

// The stored value at src (len bytes of record field) into a field
// buffer; false for no value or a type without a buffer.
bool StoredToBuffer(uint8_t type, int len, const char* src, char* dst) {
  // Callers pass a type already reduced by BaseType and a dst with room for the widest form of
  // that type; neither is tested here.
  switch (type) {
    case indASCII:
    case indMemo:
    case indChar: {
      // One byte is held back for the zero written below: a 21-byte field gives at most 20
      // characters, with the zero at index 20 at the latest. A Char gives one character and a
      // zero, so dst needs two bytes.
      int n = StoredTextLen(src, len, type == indChar ? 1 : len - 1);
      std::memmove(dst, src, static_cast<size_t>(n));
      dst[n] = '\0';
      return true;
    }
    case indBoolean:
      // Any nonzero byte counts as true and comes out as the same 0xFFFF.
      EncodeFixed16(dst, src[0] != 0 ? 0xFFFF : 0);
      return true;
    case indDate: {
      SDate d = DecodeFixed16(src);
      if (d == kNullSDate) return false;
      // The floating date is the day number + 1: its time stamp day follows.
      EncodeFixed32(dst, static_cast<uint32_t>(kDateDelta + static_cast<int32_t>(SDateToDateTime(d))));
      return true;
    }
    case indTime: {
      auto t = static_cast<int32_t>(DecodeFixed32(src));
      // 86399 is the last second of a day (24 * 3600 - 1). Testing before the multiplication also
      // keeps it within 32 bits: 86399 * 1000 is 86399000.
      if (t < 0 || t > 86399) return false;
      EncodeFixed32(dst, static_cast<uint32_t>(t * 1000));
      return true;
    }
    case indWordFlag:
    case indWord:
    case indInteger:
      std::memmove(dst, src, 2);
      return true;
    case indShortInt:
      // The int8_t cast comes first because the sign of a plain char depends on the platform. Byte
      // 0xFF becomes -1, then 0xFFFF; through the indByte case below the same byte becomes 0x00FF,
      // that is 255.
      EncodeFixed16(dst, static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(src[0]))));
      return true;
    case indByte:
      EncodeFixed16(dst, static_cast<uint8_t>(src[0]));
      return true;
    case indLongInt:
      std::memmove(dst, src, 4);
      return true;
    case indSingle: {
      // The bits are copied into the float with memcpy, since reading them through a cast pointer
      // would break the aliasing rules. Widening to double then loses nothing.
      uint32_t bits = DecodeFixed32(src);
      float f;
      std::memcpy(&f, &bits, 4);
      EncodeDouble(dst, f);
      return true;
    }
    case indReal:
      EncodeDouble(dst, DecodeReal48(src));
      return true;
    case indDouble:
    case indComp:
    case indLargeInt:
      std::memmove(dst, src, 8);
      return true;
    case indExtended:
      // Going from ten bytes to eight can round the value, so an extended number read and written
      // back may differ in its last digits.
      EncodeDouble(dst, static_cast<double>(DecodeLongDouble80(src)));
      return true;
    case indCode:
    case indRecordId:
      // Binary content: all len bytes go across, zeros included, and no closing zero is added.
      std::memmove(dst, src, static_cast<size_t>(len));
      return true;
    case indBcd:
    case indFMTBcd:
      std::memmove(dst, src, kBcdSize);
      return true;
    default:
      // indBinary ends here as well, since its content is not carried in a field buffer.
      return false;
  }
}

// The fallback answer for TryGetIRFIeld. When it cannot answer it returns with Record still null
// and Handled unset, which the sender reads as no record field.
void DefaultGetIRField(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetIRField*>(event.Data);
  auto* field = As<TField>(data->Obj);
  if (field == nullptr) return;
  auto* dataSet = As<TMeridDB_BaseDataSet>(field->DataSet());
  tIARecord* record = dataSet != nullptr ? dataSet->GetDBRecord() : nullptr;
  // Record fields are numbered from 1 to FieldNum(), so a dataset field with number 0 or below has
  // no record field behind it.
  if (record == nullptr || field->FieldNo() < 1 || field->FieldNo() > record->FieldNum()) return;
  data->Record = record;
  data->FieldNo = field->FieldNo();
  event.Handled = true;
}

}  // namespace

void AnsiToOemChecked(std::string_view Text, std::string& Out) {
  size_t bad = 0;
  // bad is an index from 0, while the message counts from 1: a failure at index 2 is reported as
  // position 3.
  if (!os::TryAnsiToOem(Text, &Out, &bad))
    throw EConvertError(Format("Символ \"%c\" (позиция %d) нельзя сохранить в кодировке DOS.",
                               Text[bad], static_cast<int>(bad) + 1));
}

std::string AnsiToOemChecked(std::string_view Text) {
  std::string out;
  AnsiToOemChecked(Text, out);
  return out;
}

// The answer stays in the code page of Text; the OEM conversion serves only as a test, and its
// output is dropped.
std::string OemStorableText(std::string_view Text) {
  std::string text(Text);
  std::string oem;
  for (char& c : text) {
    // Testing one character at a time lets the loop replace each misfit in place, so the text
    // keeps its length and the other characters their positions.
    if (!os::TryAnsiToOem(std::string_view(&c, 1), &oem)) c = '?';
  }
  return text;
}

bool IsTextField(const TField* Field) {
  return Field->DataType() == ftString || Field->DataType() == ftFixedChar;
}

// The pointer returned belongs to Scratch and lasts only until Scratch is changed or destroyed.
const char* TextBufferToOem(const TField* Field, const void* Buffer, std::string& Scratch) {
  const char* text = static_cast<const char*>(Buffer);
  // strnlen stops at Size() even when the buffer holds no zero, so a text that fills the field
  // exactly is not read past its end.
  AnsiToOemChecked(std::string_view(text, strnlen(text, static_cast<size_t>(Field->Size()))),
                   Scratch);
  return Scratch.c_str();
}

// Signedness decides the small integers: Byte goes to the unsigned ftWord and ShortInt to the
// signed ftSmallint, which matches how StoredToBuffer widens them.
TFieldType mdb_get_vcl_field_type(uint8_t DataType) {
  switch (DataType) {
    case indASCII:
    case indMemo:
      return ftString;
    case indBoolean:
      return ftBoolean;
    case indChar:
      return ftFixedChar;
    case indDate:
      return ftDate;
    case indTime:
      return ftTime;
    case indWordFlag:
    case indByte:
    case indWord:
      return ftWord;
    case indShortInt:
    case indInteger:
      return ftSmallint;
    case indLongInt:
      return ftInteger;
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended:
      return ftFloat;
    case indCode:
    case indRecordId:
      return ftBytes;
    case indBinary:
      return ftBlob;
    case indComp:
    case indLargeInt:
      return ftLargeint;
    case indBcd:
      return ftBCD;
    case indFMTBcd:
      return ftFMTBcd;
    case indNone:
    case indStr:
    case indSet:
    case indPeriod:
      throw E_MdbVcl_UnsupportedType(Format(_SMdbVclUnsupportedType, UnsupportedName(DataType)));
    default:
      throw E_MdbVcl_UnsupportedType(Format(
          _SMdbVclUnsupportedType, Format("код типа: %d", static_cast<int>(DataType)).c_str()));
  }
}

int mdb_get_vcl_field_size(uint8_t DataType, int Length) {
  switch (BaseType(DataType)) {
    case indASCII:
    case indMemo:
      // The stored length counts the closing zero and the dataset size does not: 21 stored bytes
      // make a field of size 20.
      return Length - 1;
    case indChar:
      return 1;
    case indCode:
    case indRecordId:
      return Length;
    default:
      return 0;
  }
}

// An unsupported field type throws out of the loop. The definitions added up to then stay in Defs,
// and the handler at the end still balances BeginUpdate before passing the exception on.
void mdb_create_vcl_field_defs(tIARecord* Record, TFieldDefs* Defs) {
  Defs->BeginUpdate();
  try {
    bool dataRequired = false;
    for (int16_t n = 1; n <= Record->FieldNum(); ++n) {
      tIARecord* owner = Record->GetOwnRecFromNum(n);
      // A field is own when the record that holds it is the same as the one behind Record itself;
      // otherwise it comes from a component record and gets the bracketed name.
      bool own = owner == Record->GetOwnRec();
      std::string name = own ? Record->FieldName(n)
                             : Format("[%s].%s", owner->GetRecordName().c_str(),
                                      Record->FieldName(n).c_str());
      TFieldDef* def = Defs->AddFieldDef();
      def->SetName(name);
      // This number is the link back to the record: mdb_convert_to_vcl_field and
      // mdb_convert_from_vcl_field use Field->FieldNo() to find type, length and address.
      def->SetFieldNo(n);
      def->SetDataType(mdb_get_vcl_field_type(Record->FieldType(n)));
      def->SetSize(mdb_get_vcl_field_size(Record->FieldType(n), Record->FieldLen(n)));
      bool required = (Record->FieldSpecific(n) & kSpecNotEmpty) != 0;
      // The not-empty rule moves from this link field to the binary definition added after the
      // loop, so the user must supply the data and not the link. A component's field does not
      // match, because its name starts with the bracketed prefix.
      if (required && name == "Нач.Данных") {
        required = false;
        dataRequired = true;
      }
      def->SetAttributes(static_cast<uint8_t>((required ? faRequired : 0) | (own ? 0 : faReadonly)));
    }
    tBinDataDef* bin = GetBinDataDef(Record);
    if (bin != nullptr && bin->StartField() > 0) {
      std::string link = Record->FieldName(bin->StartField());
      // rfind with start position 0 can match only at the beginning, so this is a prefix test that
      // does not search the rest of the name.
      auto startsWith = [&](const char* p) { return link.rfind(p, 0) == 0; };
      if (startsWith("<Text>") || startsWith("TextId"))
        Defs->Add("Text", ftMemo, 0, dataRequired);
      else if (startsWith("<Image>"))
        Defs->Add("Image", ftGraphic, 0, dataRequired);
      else
        Defs->Add("Binary", ftBlob, 0, dataRequired);
    }
  } catch (...) {
    Defs->EndUpdate();
    throw;
  }
  Defs->EndUpdate();
}

bool mdb_stored_to_vcl_buffer(uint8_t DataType, int Length, const char* Source, void* Buffer) {
  if (Source == nullptr) return false;
  try {
    // An exception thrown by a decoder is turned into false below, so callers need to test only
    // the result.
    return StoredToBuffer(BaseType(DataType), Length, Source, static_cast<char*>(Buffer));
  } catch (const Exception&) {
    // A value that cannot be read is no value.
    return false;
  }
}

void mdb_vcl_buffer_to_stored(uint8_t DataType, int Length, const void* Buffer, char* Dest) {
  // Into zeros first: a shorter text leaves no earlier bytes behind its
  // end, and a refused value leaves the field as it was.
  TZeroedBuffer<> stored(static_cast<size_t>(Length) + 1);
  // A nil Buffer skips the conversion, and the copy below then clears the field to zeros.
  if (Buffer != nullptr) {
    uint8_t type = BaseType(DataType);
    // The converter is given the size in dataset terms, not the stored length: for a 21-byte ASCII
    // field it gets 20.
    VclDataToMdbData(type, mdb_get_vcl_field_size(type, Length), Buffer, stored.data());
  }
  std::memcpy(Dest, stored.data(), static_cast<size_t>(Length));
}

bool mdb_convert_to_vcl_field(tIARecord* Record, const TField* Field, void* Buffer,
                              const char* Source) {
  auto n = static_cast<int16_t>(Field->FieldNo());
  // Presence is asked of the record itself; Source plays no part in this answer, even when it is
  // given.
  if (Buffer == nullptr) return Record->DataExist(n);
  try {
    return mdb_stored_to_vcl_buffer(Record->FieldType(n), Record->FieldLen(n),
                                    Source != nullptr ? Source : Record->GetFieldAddr(n), Buffer);
  } catch (const Exception&) {
    // A field number the record does not have holds no value either.
    return false;
  }
}

void mdb_convert_from_vcl_field(tIARecord* Record, const TField* Field, const void* Buffer,
                                char* Dest) {
  auto n = static_cast<int16_t>(Field->FieldNo());
  // Nothing is caught here, unlike in the reading function: a value that cannot be stored raises
  // its exception to the caller.
  mdb_vcl_buffer_to_stored(Record->FieldType(n), Record->FieldLen(n), Buffer,
                           Dest != nullptr ? Dest : Record->GetFieldAddr(n));
}

void mdb_field_to_vcl_field(tIARecord* Record, int16_t FieldNo, TField* Field) {
  const char* src = Record->GetFieldAddr(FieldNo);
  int len = Record->FieldLen(FieldNo);
  uint8_t type = BaseType(Record->FieldType(FieldNo));
  switch (type) {
    case indASCII:
    case indChar:
    case indMemo:
      // The setter takes ANSI text, so the conversion happens here, whereas StoredToBuffer leaves
      // text in OEM. The limit is the full len, as no room for a closing zero is needed.
      Field->SetAsString(os::OemToAnsi(
          std::string_view(src, static_cast<size_t>(StoredTextLen(src, len, len)))));
      break;
    case indBoolean:
      Field->SetAsBoolean(src[0] != 0);
      break;
    case indDate:
      if (SDate d = DecodeFixed16(src); d != kNullSDate) Field->SetAsDateTime(SDateToDateTime(d));
      break;
    case indTime:
      if (auto t = static_cast<int32_t>(DecodeFixed32(src)); t >= 0 && t <= 86399)
        Field->SetAsDateTime(STimeToDateTime(t));
      break;
    case indShortInt:
      Field->SetAsInteger(static_cast<int8_t>(src[0]));
      break;
    case indByte:
      Field->SetAsInteger(static_cast<uint8_t>(src[0]));
      break;
    case indInteger:
      // The cast restores the sign: stored 0xFFFF gives -1 here and 65535 in the indWord case
      // below.
      Field->SetAsInteger(static_cast<int16_t>(DecodeFixed16(src)));
      break;
    case indWord:
    case indWordFlag:
      Field->SetAsInteger(DecodeFixed16(src));
      break;
    case indLongInt:
      Field->SetAsInteger(static_cast<int32_t>(DecodeFixed32(src)));
      break;
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended: {
      char buf[8];
      // The result can be ignored, as StoredToBuffer answers true for all four of these types.
      StoredToBuffer(type, len, src, buf);
      Field->SetAsFloat(DecodeDouble(buf));
      break;
    }
    case indCode:
    case indRecordId:
      Field->SetData(src);
      break;
    case indComp:
    case indLargeInt: {
      auto v = static_cast<int64_t>(DecodeFixed64(src));
      // A value that fits 32 bits goes through the integer setter, so the target need not be a
      // large-integer field. 3000000000 is above INT32_MAX (2147483647) and therefore requires a
      // TLargeintField.
      if (v >= INT32_MIN && v <= INT32_MAX) {
        Field->SetAsInteger(static_cast<int32_t>(v));
      } else {
        Contract(As<TLargeintField>(Field) != nullptr,
                 "64-битное значение не помещается в целое поле " + Field->FieldName());
        Field->SetAsLargeInt(v);
      }
      break;
    }
    case indBcd:
    case indFMTBcd: {
      Field->SetAsBCD(BcdFromBytes(std::string_view(src, kBcdSize)));
      break;
    }
    // A type without a case, such as indBinary, leaves Field as it was and raises nothing.
    default:
      break;
  }
}

// True means that a buffer was given, not that Value was set: a type outside the switch leaves
// Value as the caller passed it. Dates and times are converted without the null and range tests
// that StoredToBuffer makes.
bool mdb_value_as_variant(const char* Buffer, uint8_t DataType, int Size, Variant& Value) {
  if (Buffer == nullptr) return false;
  uint8_t type = BaseType(DataType);
  switch (type) {
    case indASCII:
    case indChar:
    case indMemo:
      Value = Variant(std::string(Buffer, static_cast<size_t>(TrimLen(Buffer, Size))));
      break;
    case indBoolean:
      Value = Variant(Buffer[0] != 0);
      break;
    case indDate:
      Value = Variant::FromDate(SDateToDateTime(DecodeFixed16(Buffer)));
      break;
    case indTime:
      Value = Variant::FromDate(STimeToDateTime(static_cast<int32_t>(DecodeFixed32(Buffer))));
      break;
    case indShortInt:
      Value = Variant(static_cast<signed char>(Buffer[0]));
      break;
    case indByte:
      Value = Variant(static_cast<unsigned char>(Buffer[0]));
      break;
    case indInteger:
      Value = Variant(static_cast<short>(DecodeFixed16(Buffer)));
      break;
    case indWord:
    case indWordFlag:
      Value = Variant(static_cast<unsigned short>(DecodeFixed16(Buffer)));
      break;
    case indLongInt:
      Value = Variant(static_cast<int>(DecodeFixed32(Buffer)));
      break;
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended: {
      char buf[8];
      StoredToBuffer(type, Size, Buffer, buf);
      Value = Variant(DecodeDouble(buf));
      break;
    }
    case indCode:
    case indRecordId:
      // The length is passed along with the pointer, so zero bytes inside a code do not end it.
      Value = Variant::FromBytes(std::string_view(Buffer, static_cast<size_t>(Size)));
      break;
    case indComp:
    case indLargeInt:
      Value = Variant(static_cast<long long>(DecodeFixed64(Buffer)));
      break;
    case indBcd:
    case indFMTBcd: {
      // Exact decimals travel as their text: the Variant has no BCD kind.
      Value = Variant(BcdToStr(BcdFromBytes(std::string_view(Buffer, kBcdSize))));
      break;
    }
    default:
      break;
  }
  return true;
}

// Size must cover the stored width of the type, because the fixed-width cases write their bytes
// into buf without comparing it with Size.
std::string mdb_variant_to_field_buffer(uint8_t DataType, int Size, const Variant& Value) {
  std::string buf(static_cast<size_t>(Size), '\0');
  if (Value.IsClear()) return buf;
  char* dst = buf.data();
  switch (BaseType(DataType)) {
    case indASCII:
    case indChar:
    case indMemo: {
      std::string text = AnsiToOemChecked(Value.ToString());
      // Longer text is cut silently: with Size 10, twelve characters become nine, and the byte at
      // index 9 stays zero. The test for Size 0 keeps Size - 1 from turning into a huge unsigned
      // count.
      std::memcpy(dst, text.data(), std::min(text.size(), static_cast<size_t>(Size > 0 ? Size - 1 : 0)));
      break;
    }
    case indBoolean:
      dst[0] = Value.ToBoolean() ? 1 : 0;
      break;
    case indDate:
      EncodeFixed16(dst, DateTimeToSDate(Value.ToDateTime()));
      break;
    case indTime:
      EncodeFixed32(dst, static_cast<uint32_t>(DateTimeToSTime(Value.ToDateTime())));
      break;
    case indWordFlag:
    case indWord:
    case indInteger:
      // Only the low 16 bits are kept: -1 is stored as 0xFFFF, and 70000 as 4464.
      EncodeFixed16(dst, static_cast<uint16_t>(Value.ToInt64()));
      break;
    case indShortInt:
    case indByte:
      dst[0] = static_cast<char>(Value.ToInt64());
      break;
    case indLongInt:
      EncodeFixed32(dst, static_cast<uint32_t>(Value.ToInt64()));
      break;
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended: {
      char d[8];
      // The number first takes the 8-byte form of a float field buffer, so VclDataToMdbData can do
      // the narrowing to the stored format.
      EncodeDouble(d, Value.ToDouble());
      VclDataToMdbData(DataType, Size, d, dst);
      break;
    }
    case indCode:
    case indRecordId: {
      std::string bytes = Value.ToBytes();
      // The copy below reads exactly Size bytes, so a shorter array is refused; a longer one loses
      // its tail.
      Contract(bytes.size() >= static_cast<size_t>(Size), "Массив байтов короче поля");
      std::memcpy(dst, bytes.data(), static_cast<size_t>(Size));
      break;
    }
    case indComp:
    case indLargeInt:
      EncodeFixed64(dst, static_cast<uint64_t>(Value.ToInt64()));
      break;
    case indBcd:
    case indFMTBcd: {
      // The counterpart of mdb_value_as_variant, which hands decimals out as text.
      std::string bytes = BcdToBytes(StrToBcd(Value.ToString()));
      std::memcpy(dst, bytes.data(), std::min(bytes.size(), static_cast<size_t>(Size)));
      break;
    }
    default:
      break;
  }
  return buf;
}

bool TryGetIRFIeld(TObject* Obj, tIRField& Result) {
  TEvent_GetIRField data{Obj, nullptr, 0};
  // Handlers of the application event may supply the answer through data; DefaultGetIRField is the
  // default for dataset fields.
  SendEventDirectlyEx(GetEventInfo(GetAppEventList(), kEvGetIRField), &data,
                      ProcToEventHandler(&DefaultGetIRField));
  // The answer is judged by the data and not by whether the event was handled; on false, Result
  // keeps its earlier value.
  if (data.Record == nullptr || data.FieldNo <= 0) return false;
  Result = {data.Record, data.FieldNo};
  return true;
}

tIRField GetIRFIeld(TObject* Obj) {
  tIRField result;
  // A nil Obj is refused before any event is sent, so handlers never get one from here.
  if (Obj == nullptr || !TryGetIRFIeld(Obj, result)) RaiseCantExtract(_SCantExtractIRField, Obj);
  return result;
}
