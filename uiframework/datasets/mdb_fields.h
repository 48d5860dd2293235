// The field classes that the framework's datasets create for dates, times
// and byte values (codes and record identifiers), and the framework's rule
// of an empty value: what the DB treats as no value (zero, a blank, the
// null date).
//
// A byte field converts between its bytes and its text through a
// controller chosen by the DB data type: plain bytes as hexadecimal text,
// codes as dotted levels, record identifiers as "address:counter". Byte
// fields hold at most kMaxBytesFieldSize bytes: the controllers validate a
// text by decoding it into a scratch area of that size.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classes/fields.h"
#include "platform/rtl/variant.h"

class TStream;

inline constexpr int kMaxBytesFieldSize = 256;

inline constexpr char _SBadBytesValue[] = "Некорректное значение бинарного поля.";
inline constexpr char _SBadCodeValue[] = "Некорректное значение кодификатора.";
inline constexpr char _SBadRecordIdValue[] =
    "Некорректное значение идентификатора записи. Значение должно представлять собой "
    "два числа, разделённые двоеточием.";
inline constexpr char _SBytesFieldTooLong[] =
    "Поле \"%s\": длина двоичного значения %d байт больше допустимой (256 байт).";
inline constexpr char _SInvalidTime[] = "'%s' не является допустимым временем";

// How a byte field's bytes and its text convert. Stateless: one instance of
// each kind is shared (ControllerFor).
class TMeridDB_BytesFieldController {
 public:
  virtual ~TMeridDB_BytesFieldController() = default;
  // The text into Size bytes at Buffer (already zero-filled by the caller).
  virtual void SetAsString(const std::string& Text, int Size, int32_t Characteristic,
                           uint8_t* Buffer) const;
  virtual std::string GetAsString(const uint8_t* Buffer, int Size, int32_t Characteristic) const;
  // Whether the text is a valid value; Message is the reason when not. An
  // empty text is always valid.
  virtual bool ValidateString(const std::string& Text, int Size, int32_t Characteristic,
                              std::string& Message) const;
};

class TMeridDB_CodeFieldController : public TMeridDB_BytesFieldController {
 public:
  void SetAsString(const std::string& Text, int Size, int32_t Characteristic,
                   uint8_t* Buffer) const override;
  // Characteristic: positions per level (3 when 0).
  std::string GetAsString(const uint8_t* Buffer, int Size, int32_t Characteristic) const override;
  bool ValidateString(const std::string& Text, int Size, int32_t Characteristic,
                      std::string& Message) const override;
};

class TMeridDB_RecordIDFieldController : public TMeridDB_BytesFieldController {
 public:
  // Characteristic: the bits of the network address; with 0 the text is not
  // read (the buffer stays) and the bytes show as hexadecimal text.
  void SetAsString(const std::string& Text, int Size, int32_t Characteristic,
                   uint8_t* Buffer) const override;
  std::string GetAsString(const uint8_t* Buffer, int Size, int32_t Characteristic) const override;
  bool ValidateString(const std::string& Text, int Size, int32_t Characteristic,
                      std::string& Message) const override;
};

// indCode: the code controller; indRecordId: the record-identifier one;
// any other type: plain bytes.
const TMeridDB_BytesFieldController* ControllerFor(uint8_t DataType);

// A date field that shows the system's date texts (display format in the
// core's date letters) and reads them back.
class TMeridDB_DateField : public TDateField {
  KALO_CLASS(TMeridDB_DateField, TDateField)
 public:
  TMeridDB_DateField() : TMeridDB_DateField(nullptr) {}
  explicit TMeridDB_DateField(TComponent* AOwner) : TDateField(AOwner) {}
  // Empty clears; otherwise read by the display format (EInvalidDate for a
  // text that is no date).
  void SetAsString(const std::string& Value) override;

 protected:
  // Empty for no value or the null date.
  std::string GetText(bool DisplayText) const override;
};

class TMeridDB_TimeField : public TTimeField {
  KALO_CLASS(TMeridDB_TimeField, TTimeField)
 public:
  TMeridDB_TimeField() : TMeridDB_TimeField(nullptr) {}
  explicit TMeridDB_TimeField(TComponent* AOwner) : TTimeField(AOwner) {}
  // Empty clears; otherwise hours, minutes and seconds by the display
  // format; EError for a text that is no time.
  void SetAsString(const std::string& Value) override;
};

class TMeridDB_BytesField : public TBytesField {
  KALO_CLASS(TMeridDB_BytesField, TBytesField)
 public:
  TMeridDB_BytesField() : TMeridDB_BytesField(nullptr) {}
  explicit TMeridDB_BytesField(TComponent* AOwner);

  // Refuses more than kMaxBytesFieldSize bytes (EError).
  void SetSize(int Value) override;
  const TMeridDB_BytesFieldController* Controller() const { return controller_; }
  int32_t Characteristic() const { return characteristic_; }
  // Controller by DataType; the characteristic as given.
  void SetupFieldType(uint8_t DataType, int32_t Characteristic);
  // Controller by DataType; for codes and record identifiers the
  // characteristic is the high byte of the record's field-information word.
  void SetupFieldTypeByInfo(uint8_t DataType, uint16_t FieldInfo);

  // The controller's text of the bytes (no value: Size zero bytes).
  std::string AsString() const override;
  // Empty: the plain binary field's; else Size zero bytes filled by the
  // controller.
  void SetAsString(const std::string& Value) override;
  // Validates first: EHintException with the controller's message.
  void SetText(const std::string& Value) override;

 protected:
  std::string GetText(bool) const override { return AsString(); }

 private:
  const TMeridDB_BytesFieldController* controller_;
  int32_t characteristic_ = 0;
};

// The field the framework's datasets make for a type: ftDate, ftTime and
// ftBytes get the classes above, any other type the class library's.
TField* CreateMeridDBField(TFieldType DataType, TComponent* AOwner);

// A stream of exactly one blank byte: the stored form of an empty blob.
bool IsNullBlobStream(TStream* Stream);
// Whether the field holds what the DB treats as no value (see the .cpp).
bool SFieldIsNull(TField* Field);
// Whether a value is empty for a field type: Null; texts empty or one blank;
// ftInteger, ftWord, ftLargeint 0; ftBoolean false; ftFloat below 1e-20;
// dates and times as their fields; ftBytes all zero; other types never.
bool SFieldIsNull(TFieldType FieldType, const Variant& Value);
// Equal after replacing each empty value by Null.
bool SFieldValuesEqual(TFieldType FieldType, const Variant& Value1, const Variant& Value2);
