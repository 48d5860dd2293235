#include "uiframework/datasets/mdb_fields.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/dates/date_format.h"
#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "core/text/codes.h"
#include "core/text/hex.h"
#include "core/variants/variant_compare.h"
#include "descriptions/db_const.h"
#include "descriptions/keys_with_id.h"
#include "platform/classes/dataset.h"
#include "platform/classes/stream.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"

namespace {

// The core's forms when a field has no display format of its own.
constexpr char kDefaultDateFormat[] = "dd/mm/yyyy";
constexpr char kDefaultTimeFormat[] = "hh:mm:ss";

const TMeridDB_BytesFieldController kBytesController;
const TMeridDB_CodeFieldController kCodeController;
const TMeridDB_RecordIDFieldController kRecordIdController;

bool AllZero(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

bool IsBlankText(const std::string& text) { return text.empty() || text == " "; }

bool IsNullDate(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return IsNullDMY(d, m, y);
}

// The text of a byte field only ever decodes into this many bytes.
bool FitsScratch(int Size) { return Size >= 0 && Size <= kMaxBytesFieldSize; }

}  // namespace

// --- Controllers ---

void TMeridDB_BytesFieldController::SetAsString(const std::string& Text, int Size, int32_t,
                                                uint8_t* Buffer) const {
  // Only the first 2 * Size characters: a longer text must not run past
  // the field.
  StrToBinary(Text.substr(0, static_cast<size_t>(2 * Size)), Buffer);
}

std::string TMeridDB_BytesFieldController::GetAsString(const uint8_t* Buffer, int Size,
                                                       int32_t) const {
  return BinaryToStr(Buffer, Size);
}

bool TMeridDB_BytesFieldController::ValidateString(const std::string& Text, int Size, int32_t,
                                                   std::string& Message) const {
  uint8_t scratch[kMaxBytesFieldSize];
  if (Text.empty()) return true;
  if (FitsScratch(Size) && Text.size() <= static_cast<size_t>(2 * Size) &&
      StrToBinary(Text, scratch))
    return true;
  Message = _SBadBytesValue;
  return false;
}

void TMeridDB_CodeFieldController::SetAsString(const std::string& Text, int Size, int32_t,
                                               uint8_t* Buffer) const {
  StrToCode(Text, Size, Buffer);
}

std::string TMeridDB_CodeFieldController::GetAsString(const uint8_t* Buffer, int Size,
                                                      int32_t Characteristic) const {
  return CodeToStr(Buffer, Size, Characteristic == 0 ? 3 : Characteristic);
}

bool TMeridDB_CodeFieldController::ValidateString(const std::string& Text, int Size, int32_t,
                                                  std::string& Message) const {
  uint8_t scratch[kMaxBytesFieldSize];
  if (Text.empty()) return true;
  if (FitsScratch(Size) && StrToCode(Text, Size, scratch)) return true;
  Message = _SBadCodeValue;
  return false;
}

void TMeridDB_RecordIDFieldController::SetAsString(const std::string& Text, int Size,
                                                   int32_t Characteristic, uint8_t* Buffer) const {
  if (Characteristic != 0) TKeyWithID::FromStr(Text, Buffer, Size, Characteristic);
}

std::string TMeridDB_RecordIDFieldController::GetAsString(const uint8_t* Buffer, int Size,
                                                          int32_t Characteristic) const {
  if (Characteristic == 0) return BinaryToStr(Buffer, Size);
  return TKeyWithID::ToStr(Buffer, Size, Characteristic);
}

bool TMeridDB_RecordIDFieldController::ValidateString(const std::string& Text, int Size,
                                                      int32_t Characteristic,
                                                      std::string& Message) const {
  uint8_t scratch[kMaxBytesFieldSize];
  if (Text.empty() || Characteristic == 0) return true;
  if (FitsScratch(Size) && TKeyWithID::FromStr(Text, scratch, Size, Characteristic)) return true;
  Message = _SBadRecordIdValue;
  return false;
}

const TMeridDB_BytesFieldController* ControllerFor(uint8_t DataType) {
  switch (BaseType(DataType)) {
    case indCode:
      return &kCodeController;
    case indRecordId:
      return &kRecordIdController;
    default:
      return &kBytesController;
  }
}

// --- Date and time fields ---

std::string TMeridDB_DateField::GetText(bool) const {
  static const std::string kDefault = kDefaultDateFormat;
  const std::string& fmt = DisplayFormat().empty() ? kDefault : DisplayFormat();
  // The core's date texts are already in the program's code page; its "/"
  // is the separator's place, shown as the system's separator.
  if (DataType() == ftDate) {
    // A list shows many dates a page: a stored day of the accepted years is
    // read once and goes to its text as a whole day number. The engine's
    // null date (31 December 1899) lies before those years and shows as
    // the blanked layout, as the road below shows it.
    int32_t day = 0;
    if (!Read(day) || day == 0) return std::string();
    const int64_t date = int64_t{day} - kDateDelta - 1;
    if (date >= kNullSDate && date <= MaxDate) {
      const SDate shown = date == kNullSDate ? kInvalidSDate : static_cast<SDate>(date);
      return ShownDateText(DateToDateString(fmt, shown, false));
    }
  }
  TDateTime v = 0;
  if (!Read(v) || v == 0) return std::string();
  int y, m, d;
  DecodeDate(AsDateTime(), y, m, d);
  return ShownDateText(DateToDateString(fmt, DMYtoDate(d, m, y), false));
}

void TMeridDB_DateField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  const std::string& fmt = DisplayFormat().empty() ? kDefaultDateFormat : DisplayFormat();
  SetAsDateTime(SDateToDateTime(DateStringToDateE(fmt, Value)));
}

void TMeridDB_TimeField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  const std::string& fmt = DisplayFormat().empty() ? kDefaultTimeFormat : DisplayFormat();
  int h, m, s;
  TDateTime t = 0;
  if (!TimeStringToHMS(fmt, Value, h, m, s) || !TryEncodeTime(h, m, s, 0, t))
    throw ELog(EError(Format(_SInvalidTime, Value.c_str())), 1);
  SetAsDateTime(t);
}

// --- Byte field ---

TMeridDB_BytesField::TMeridDB_BytesField(TComponent* AOwner)
    : TBytesField(AOwner), controller_(&kBytesController) {}

void TMeridDB_BytesField::SetSize(int Value) {
  if (!FitsScratch(Value))
    throw ELog(EError(Format(_SBytesFieldTooLong, FieldName().c_str(), Value)), 1);
  TBytesField::SetSize(Value);
}

void TMeridDB_BytesField::SetupFieldType(uint8_t DataType, int32_t Characteristic) {
  controller_ = ControllerFor(DataType);
  characteristic_ = Characteristic;
}

void TMeridDB_BytesField::SetupFieldTypeByInfo(uint8_t DataType, uint16_t FieldInfo) {
  controller_ = ControllerFor(DataType);
  uint8_t base = BaseType(DataType);
  if (base == indCode || base == indRecordId) characteristic_ = FieldInfo >> 8;
}

std::string TMeridDB_BytesField::AsString() const {
  std::string bytes(static_cast<size_t>(Size()), '\0');
  if (!GetData(bytes.data())) bytes.assign(static_cast<size_t>(Size()), '\0');
  return controller_->GetAsString(reinterpret_cast<const uint8_t*>(bytes.data()), Size(),
                                  characteristic_);
}

void TMeridDB_BytesField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    TBytesField::SetAsString(Value);
    return;
  }
  std::string bytes(static_cast<size_t>(Size()), '\0');
  controller_->SetAsString(Value, Size(), characteristic_,
                           reinterpret_cast<uint8_t*>(bytes.data()));
  SetData(bytes.data());
}

void TMeridDB_BytesField::SetText(const std::string& Value) {
  std::string message;
  if (!controller_->ValidateString(Value, Size(), characteristic_, message))
    throw ELog(EHintException(message), 1);
  SetAsString(Value);
}

TField* CreateMeridDBField(TFieldType DataType, TComponent* AOwner) {
  switch (DataType) {
    case ftDate:
      return new TMeridDB_DateField(AOwner);
    case ftTime:
      return new TMeridDB_TimeField(AOwner);
    case ftBytes:
      return new TMeridDB_BytesField(AOwner);
    default:
      return TField::CreateOfType(DataType, AOwner);
  }
}

// --- Emptiness ---

bool IsNullBlobStream(TStream* Stream) {
  if (Stream == nullptr || Stream->Size() != 1) return false;
  char c = 0;
  return Stream->ReadAt(0, &c, 1) == 1 && c == ' ';
}

// By the first class that matches: byte fields null or all zero; dates the
// null date; times midnight; integers of every width 0; Booleans false;
// floats (currency too) below 1e-20; texts empty or one blank; blobs one
// blank byte; any other field never.
bool SFieldIsNull(TField* Field) {
  if (dynamic_cast<TMeridDB_BytesField*>(Field) != nullptr) {
    std::string bytes(static_cast<size_t>(Field->Size()), '\0');
    return !Field->GetData(bytes.data()) || AllZero(bytes);
  }
  if (dynamic_cast<TDateField*>(Field) != nullptr) {
    // Read with a buffer: a dataset may answer a bare presence question
    // with this very rule.
    int32_t day = 0;
    return !Field->GetData(&day) || IsNullDate(Field->AsDateTime());
  }
  if (dynamic_cast<TTimeField*>(Field) != nullptr) return DateTimeToSTime(Field->AsDateTime()) == 0;
  if (dynamic_cast<TIntegerField*>(Field) != nullptr) return Field->AsInteger() == 0;
  if (dynamic_cast<TLargeintField*>(Field) != nullptr) return Field->AsLargeInt() == 0;
  if (dynamic_cast<TBooleanField*>(Field) != nullptr) return !Field->AsBoolean();
  if (dynamic_cast<TFloatField*>(Field) != nullptr) return std::fabs(Field->AsFloat()) < 1e-20;
  if (dynamic_cast<TStringField*>(Field) != nullptr) return IsBlankText(Field->AsString());
  if (dynamic_cast<TBlobField*>(Field) != nullptr && Field->DataSet() != nullptr) {
    std::unique_ptr<TStream> s(Field->DataSet()->CreateBlobStream(Field, bmRead));
    return IsNullBlobStream(s.get());
  }
  return false;
}

bool SFieldIsNull(TFieldType FieldType, const Variant& Value) {
  if (Value.IsClear()) return true;
  switch (FieldType) {
    case ftString:
    case ftBlob:
    case ftMemo:
      return IsBlankText(Value.ToString());
    case ftInteger:
    case ftWord:
    case ftLargeint:
      return Value.ToInt64() == 0;
    case ftBoolean:
      return !Value.ToBoolean();
    case ftFloat:
      return std::fabs(Value.ToDouble()) < 1e-20;
    case ftDate:
      return IsNullDate(Value.ToDateTime());
    case ftTime:
      return DateTimeToSTime(Value.ToDateTime()) == 0;
    case ftBytes:
      return AllZero(Value.ToBytes());
    default:
      return false;
  }
}

bool SFieldValuesEqual(TFieldType FieldType, const Variant& Value1, const Variant& Value2) {
  return dbIsVariantsEqual(SFieldIsNull(FieldType, Value1) ? Null() : Value1,
                           SFieldIsNull(FieldType, Value2) ? Null() : Value2);
}
