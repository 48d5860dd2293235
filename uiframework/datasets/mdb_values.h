// How a value moves between a field of an in-memory DB record and the
// dataset world: field definitions and types by DB data type, the field
// buffers through which a dataset reads and writes a field (fields.h gives
// their layouts), the typed setters of a field, and Variants.
//
// DB type     stored                dataset field   field buffer
// ASCII, Memo OEM text, zero-padded ftString        text (trailing blanks cut)
// Boolean     1 byte                ftBoolean       16-bit 0 / -1
// Char        1 character           ftFixedChar     text
// Date        uint16 day, 0 = none  ftDate          32-bit time-stamp day
// Time        int32 seconds         ftTime          32-bit milliseconds
// WordFlag, Word uint16             ftWord          16 bits
// ShortInt    int8                  ftSmallint      16 bits, sign-extended
// Byte        uint8                 ftWord          16 bits, zero-extended
// Integer     int16                 ftSmallint      16 bits
// LongInt     int32                 ftInteger       32 bits
// Single      4-byte float          ftFloat         8-byte float
// Real        6-byte real           ftFloat         8-byte float
// Double      8-byte float          ftFloat         8 bytes
// Extended    10-byte float         ftFloat         8-byte float
// Comp, LargeInt int64              ftLargeint      8 bytes
// Code, RecordId FieldLen bytes     ftBytes         the bytes
// Bcd, FMTBcd 34-byte TBcd          ftBCD, ftFMTBcd 34 bytes
// Binary      link to binary data   ftBlob          none (a blob stream)
// None, Str, Set, Period and types above 26 have no dataset field type.
//
// Texts stay in the OEM code page in buffers and Variants; the datasets
// over records convert at their border.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dblayer/records/int_record.h"
#include "platform/classes/fields.h"
#include "platform/rtl/variant.h"

class E_MdbVcl_UnsupportedType : public ESException {
  KALO_EXCEPTION(E_MdbVcl_UnsupportedType, ESException)
 public:
  using ESException::ESException;
};

inline constexpr char _SMdbVclUnsupportedType[] = "Тип не поддерживается (%s).";
inline constexpr char _SCantExtractIRField[] =
    "Не удалсь извлечь сведения о параметрах поля записи IntRec.";

// The record field behind an object (data: TEvent_GetIRField; application
// event; default: a field of a dataset over a DB record).
inline constexpr std::string_view kEvGetIRField = "CYXCQC9EF";
struct TEvent_GetIRField {
  TObject* Obj = nullptr;
  tIARecord* Record = nullptr;
  int32_t FieldNo = 0;
};

struct tIRField {
  tIARecord* Record = nullptr;
  int32_t FieldNo = 0;
};

// The table above; E_MdbVcl_UnsupportedType for a type without a field.
TFieldType mdb_get_vcl_field_type(uint8_t DataType);
// ASCII and Memo: Length - 1; Char: 1; Code and RecordId: Length; else 0.
int mdb_get_vcl_field_size(uint8_t DataType, int Length);
// One definition per record field (a component record's fields read-only
// and named "[component].name"), then the binary data's "Text", "Image" or
// "Binary" definition when the record has binary data.
void mdb_create_vcl_field_defs(tIARecord* Record, TFieldDefs* Defs);

// Reads record field Field->FieldNo() (from Source when given: another copy
// of that field's bytes) into Buffer. A nil Buffer asks only whether the
// field holds a value. False for no value: a date 0, a time outside the
// day, a type without a buffer, or a conversion that failed.
bool mdb_convert_to_vcl_field(tIARecord* Record, const TField* Field, void* Buffer,
                              const char* Source = nullptr);
// Writes Buffer (nil: zeros) into the record field, or into Dest.
void mdb_convert_from_vcl_field(tIARecord* Record, const TField* Field, const void* Buffer,
                                char* Dest = nullptr);
// The same for a field whose type and stored length are known: Source
// holds Length bytes (nil: no value), Dest receives exactly Length bytes.
bool mdb_stored_to_vcl_buffer(uint8_t DataType, int Length, const char* Source, void* Buffer);
void mdb_vcl_buffer_to_stored(uint8_t DataType, int Length, const void* Buffer, char* Dest);
// Sets Field through its typed setters from record field FieldNo; a date 0
// or a time outside the day leaves it unchanged.
void mdb_field_to_vcl_field(tIARecord* Record, int16_t FieldNo, TField* Field);

// The stored value at Buffer as a Variant (texts trimmed, still OEM);
// false for a nil buffer.
bool mdb_value_as_variant(const char* Buffer, uint8_t DataType, int Size, Variant& Value);
// A Size-byte buffer in the stored form of DataType holding Value (Null:
// zeros). Texts are converted to OEM (EConvertError for a character OEM
// cannot hold) and keep their last byte zero.
std::string mdb_variant_to_field_buffer(uint8_t DataType, int Size, const Variant& Value);

// The record field behind Obj ("CYXCQC9EF").
bool TryGetIRFIeld(TObject* Obj, tIRField& Result);
// As TryGetIRFIeld; ECantExtract when there is none.
tIRField GetIRFIeld(TObject* Obj);

// 1251 text to OEM; EConvertError naming the first character that the OEM
// code page cannot hold.
std::string AnsiToOemChecked(std::string_view Text);
// The same into Out (its room kept for the next text).
void AnsiToOemChecked(std::string_view Text, std::string& Out);
// Text with each character that the OEM code page cannot hold replaced by
// '?': the form in which an outside name or message is stored.
std::string OemStorableText(std::string_view Text);
// Whether Field's buffer is a text (ftString, ftFixedChar): 1251 in the
// dataset, OEM in the record.
bool IsTextField(const TField* Field);
// The text in Field's buffer (at most Size bytes) as OEM in Scratch, as
// AnsiToOemChecked; answers Scratch's text with its closing zero, as a
// field buffer holds it.
const char* TextBufferToOem(const TField* Field, const void* Buffer, std::string& Scratch);
