// Dataset fields: `TField` and its kinds, the field definitions a dataset
// describes its storage with (`TFieldDefs`), and the list of a dataset's
// fields (`TFields`).
//
// A field reads and writes its value through its dataset (GetFieldData and
// SetFieldData) as a buffer in the field type's native form:
//   ftString, ftFixedChar   Size + 1 bytes, text ending in a zero byte
//   ftSmallint, ftWord      16-bit integer; ftBoolean 16-bit, 0 or -1
//   ftInteger, ftAutoInc    32-bit integer; ftLargeint 64-bit integer
//   ftFloat, ftCurrency     64-bit float
//   ftBCD, ftFMTBcd         TBcd (34 bytes)
//   ftDate                  32-bit time-stamp day; ftTime 32-bit milliseconds
//   ftDateTime              64-bit float, time-stamp milliseconds
//   ftBytes                 Size bytes; ftVarBytes 16-bit length, Size bytes
//   blobs and memos         no buffer: their dataset gives them a stream
// Integers and floats are in the machine's order (little-endian), as in
// memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/alignment.h"
#include "platform/classes/collection.h"
#include "platform/classes/persistent.h"
#include "platform/rtl/bcd.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/variant.h"

class TDataSet;
class TField;
class TStream;

KALO_CLASSES_EXCEPTION(EDatabaseError, Exception)

inline constexpr char _SFieldNotFound[] = "Поле '%s' не найдено";
inline constexpr char _SFieldAccessError[] =
    "Невозможно обратиться к полю '%s' как к значению типа %s";
inline constexpr char _SFieldReadOnly[] = "Поле '%s' не может быть изменено";
inline constexpr char _SFieldRequired[] = "Поле '%s' должно иметь значение";
inline constexpr char _SNotEditing[] =
    "Набор данных не находится в режиме редактирования или вставки";
inline constexpr char _SDataSetMissing[] = "Поле '%s' не связано с набором данных";
inline constexpr char _SInvalidIntegerValue[] =
    "'%s' не является допустимым целым значением поля '%s'";
inline constexpr char _SInvalidFloatValue[] =
    "'%s' не является допустимым числовым значением поля '%s'";
inline constexpr char _SInvalidBoolValue[] =
    "'%s' не является допустимым логическим значением поля '%s'";
inline constexpr char _SInvalidDateTime[] = "'%s' не является допустимой датой или временем";
inline constexpr char _SFieldRangeError[] =
    "%s не является допустимым значением поля '%s'. Допустимый диапазон: от %s до %s";
inline constexpr char _SDuplicateFieldName[] = "Поле с именем '%s' уже существует";
inline constexpr char _SFieldDefNotFound[] = "Описание поля '%s' не найдено";
inline constexpr char _SFieldTypeMismatch[] =
    "Поле '%s' имеет тип, отличный от ожидаемого (%s вместо %s)";
inline constexpr char _SUnknownFieldType[] = "Поле '%s' имеет неизвестный тип";
inline constexpr char _SDataSetOpen[] = "Невозможно выполнить операцию на открытом наборе данных";

// Raises EDatabaseError with the text, prefixed by the component's name
// when it has one.
[[noreturn]] void DatabaseError(const std::string& Message, TComponent* Component = nullptr);

enum TFieldType : uint8_t {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftOraBlob,
  ftOraClob,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,
  ftTimeStamp,
  ftFMTBcd,
  ftFixedWideChar,
  ftWideMemo,
};

// The name of a field type ("String", "Integer" ...).
const char* FieldTypeName(TFieldType Type);
// The byte count of a type's native buffer (0 for blobs and unknown types).
int NativeDataSize(TFieldType Type, int Size);
bool IsBlobFieldType(TFieldType Type);

enum TFieldKind : uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
// Provider flags: which statements a field takes part in.
enum : uint8_t { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
enum TBlobStreamMode : uint8_t { bmRead, bmWrite, bmReadWrite };

using TFieldNotifyEvent = Delegate<void(TField* Sender)>;
using TFieldGetTextEvent = Delegate<void(TField* Sender, std::string& Text, bool DisplayText)>;
using TFieldSetTextEvent = Delegate<void(TField* Sender, const std::string& Text)>;

// A field's value changed (data: TEvent_Field_Change; raised on the field;
// default: the field's OnChange).
inline constexpr std::string_view kEvFieldChange = "KYYGWCDQH";
struct TEvent_Field_Change {
  TField* Field;
};

class TField : public TComponent {
  KALO_CLASS(TField, TComponent)
 public:
  TField() : TField(nullptr) {}
  explicit TField(TComponent* AOwner);
  // Leaves its dataset.
  ~TField() override;

  TDataSet* DataSet() const { return dataSet_; }
  // Moves the field to another dataset's field list; a dataset that is open
  // refuses (EDatabaseError).
  void SetDataSet(TDataSet* Value);
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& Value);
  // The label, or the field name when none was set.
  const std::string& DisplayLabel() const {
    return displayLabel_.empty() ? fieldName_ : displayLabel_;
  }
  void SetDisplayLabel(const std::string& Value) { displayLabel_ = Value; }
  const std::string& DisplayName() const { return DisplayLabel(); }
  TFieldType DataType() const { return dataType_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind Value);
  bool Calculated() const { return fieldKind_ == fkCalculated; }
  bool Lookup() const { return fieldKind_ == fkLookup; }
  int Size() const { return size_; }
  virtual void SetSize(int Value);
  // The byte count of the native buffer (0 for blobs).
  int DataSize() const { return dataSize_; }
  // The number of the field definition it is bound to (from 1); 0 unbound.
  int FieldNo() const { return fieldNo_; }
  // Its place in its dataset's fields.
  int Index() const;
  // Where a calculated field's value lies in a record's calculated area
  // (a null flag byte, then the native buffer).
  int Offset() const { return offset_; }
  bool Required() const { return required_; }
  void SetRequired(bool Value) { required_ = Value; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  int DisplayWidth() const;
  void SetDisplayWidth(int Value) { displayWidth_ = Value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value) { alignment_ = Value; }
  const std::string& EditMask() const { return editMask_; }
  void SetEditMask(const std::string& Value) { editMask_ = Value; }
  uint8_t ProviderFlags() const { return providerFlags_; }
  void SetProviderFlags(uint8_t Value) { providerFlags_ = Value; }
  // Whether a value may be written now: not read-only, its dataset can
  // modify (calculated fields only while calculating).
  virtual bool CanModify() const;

  // Lookup fields: the value of LookupResultField in LookupDataSet at the
  // record whose LookupKeyFields equal this dataset's KeyFields.
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* Value);
  const std::string& KeyFields() const { return keyFields_; }
  void SetKeyFields(const std::string& Value) { keyFields_ = Value; }
  const std::string& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const std::string& Value) { lookupKeyFields_ = Value; }
  const std::string& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const std::string& Value) { lookupResultField_ = Value; }

  TFieldNotifyEvent OnChange() const { return onChange_; }
  void SetOnChange(TFieldNotifyEvent Value) { onChange_ = Value; }
  // Runs before a value is written; reading the field meanwhile gives the
  // new value; an exception refuses it.
  TFieldNotifyEvent OnValidate() const { return onValidate_; }
  void SetOnValidate(TFieldNotifyEvent Value) { onValidate_ = Value; }
  TFieldGetTextEvent OnGetText() const { return onGetText_; }
  void SetOnGetText(TFieldGetTextEvent Value) { onGetText_ = Value; }
  TFieldSetTextEvent OnSetText() const { return onSetText_; }
  void SetOnSetText(TFieldSetTextEvent Value) { onSetText_ = Value; }

  // The native buffer of the current value; false (Buffer untouched) when
  // the field holds none. A nil buffer only asks.
  bool GetData(void* Buffer) const;
  // The current value where the dataset keeps it (TDataSet::PeekFieldData):
  // true with Bytes at the native value (nil: none) when it can be read in
  // place; false when only GetData can read it.
  bool PeekData(const char*& Bytes) const;
  // Writes a native buffer (nil: no value) after the checks and OnValidate.
  void SetData(const void* Buffer);
  bool IsNull() const { return !GetData(nullptr); }
  virtual void Clear() { SetData(nullptr); }

  // Typed access; a kind that has no such meaning raises EDatabaseError
  // "Невозможно обратиться к полю ...". A field without a value reads as
  // "", 0, false.
  virtual std::string AsString() const;
  virtual void SetAsString(const std::string& Value);
  virtual int32_t AsInteger() const;
  virtual void SetAsInteger(int32_t Value);
  virtual int64_t AsLargeInt() const;
  virtual void SetAsLargeInt(int64_t Value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double Value);
  // Scaled by 10000.
  virtual int64_t AsCurrency() const;
  virtual void SetAsCurrency(int64_t Value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool Value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime Value);
  virtual TBcd AsBCD() const;
  virtual void SetAsBCD(const TBcd& Value);
  // Null when the field holds no value.
  virtual Variant Value() const;
  // Null or Empty clears; otherwise by the Variant's kind.
  virtual void SetValue(const Variant& Value);
  Variant AsVariant() const { return Value(); }
  // The value as stored before the pending change of the record (Null
  // while inserting).
  Variant OldValue() const;
  void SetAsVariant(const Variant& Value) { SetValue(Value); }

  // The text shown (DisplayText) and edited (Text); OnGetText may replace
  // either. SetText goes through OnSetText when assigned, else SetAsString.
  std::string DisplayText() const { return GetTextOf(true); }
  std::string Text() const { return GetTextOf(false); }
  virtual void SetText(const std::string& Value);

  // Raises kEvFieldChange (default: OnChange). Called by the dataset after a
  // value was written.
  virtual void Change();
  // Asks the controls bound to the field (deFocusControl through the
  // dataset's links) to take the focus; the first that can takes it.
  void FocusControl();
  // Gives OnValidate the value about to be written.
  virtual void Validate(const void* Buffer);
  // Set by BindFields.
  void Bind(bool Binding, int FieldNo, int Offset);
  // Creates a field of the kind for DataType; nullptr for a type without one.
  static TField* CreateOfType(TFieldType DataType, TComponent* AOwner);

 protected:
  void SetDataType(TFieldType Value) {
    dataType_ = Value;
    dataSize_ = NativeDataSize(dataType_, size_);
  }
  // The text of the value (DisplayText: as shown).
  virtual std::string GetText(bool DisplayText) const;
  [[noreturn]] void AccessError(const char* TypeName) const;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Keeps the entry of kEvFieldChange for the send of every write.
  void EventListChange(const std::string& id, TEventInfo* entry) override;
  // Raises EDatabaseError unless a value may be written now (the dataset
  // edits, or calculates a calculated field; the field is not read-only).
  void CheckWritable();
  // Reads into a fixed buffer; false when null.
  template <class T>
  bool Read(T& out) const {
    return GetData(&out);
  }
  template <class T>
  void Write(const T& value) {
    SetData(&value);
  }

 private:
  std::string GetTextOf(bool DisplayText) const;

  TDataSet* dataSet_ = nullptr;
  TEventInfo* changeEntry_ = nullptr;
  std::string fieldName_;
  std::string displayLabel_;
  std::string editMask_;
  std::string keyFields_, lookupKeyFields_, lookupResultField_;
  TDataSet* lookupDataSet_ = nullptr;
  TFieldType dataType_ = ftUnknown;
  TFieldKind fieldKind_ = fkData;
  TAlignment alignment_ = taLeftJustify;
  uint8_t providerFlags_ = pfInUpdate | pfInWhere;
  int size_ = 0;
  int dataSize_ = 0;  // NativeDataSize of the type and size, read for every value
  int fieldNo_ = 0;
  int offset_ = 0;
  int displayWidth_ = 0;
  bool required_ = false;
  bool readOnly_ = false;
  bool visible_ = true;
  const void* validating_ = nullptr;  // the value under OnValidate
  bool validatingSet_ = false;
  TFieldNotifyEvent onChange_, onValidate_;
  TFieldGetTextEvent onGetText_;
  TFieldSetTextEvent onSetText_;
};

class TStringField : public TField {
  KALO_CLASS(TStringField, TField)
 public:
  TStringField() : TStringField(nullptr) {}
  explicit TStringField(TComponent* AOwner);
  bool FixedChar() const { return DataType() == ftFixedChar; }
  void SetFixedChar(bool Value) { SetDataType(Value ? ftFixedChar : ftString); }
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t Value) override { SetAsString(std::to_string(Value)); }
  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t Value) override { SetAsString(std::to_string(Value)); }
  double AsFloat() const override;
  void SetAsFloat(double Value) override;
  // "T", "Y" (any case) read true, "F", "N" false; written as "T" / "F".
  bool AsBoolean() const override;
  void SetAsBoolean(bool Value) override { SetAsString(Value ? "T" : "F"); }
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime Value) override { SetAsString(DateTimeToStr(Value)); }
  Variant Value() const override;
};

// The numeric kinds: right-aligned; DisplayFormat and EditFormat in the
// FormatFloat pattern language.
class TNumericField : public TField {
  KALO_CLASS(TNumericField, TField)
 public:
  explicit TNumericField(TComponent* AOwner);
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& Value) { displayFormat_ = Value; }
  const std::string& EditFormat() const { return editFormat_; }
  void SetEditFormat(const std::string& Value) { editFormat_ = Value; }

 protected:
  // The text of Value by the format that applies; `plain` when none.
  std::string FormatNumber(bool DisplayText, double Value, const std::string& plain) const;
  // The same for a whole number.
  std::string FormatWhole(bool DisplayText, int64_t Value) const;

 private:
  std::string displayFormat_, editFormat_;
};

// TIntegerField (32-bit) and, by their data type, TSmallintField and
// TWordField (16-bit) and TAutoIncField.
class TIntegerField : public TNumericField {
  KALO_CLASS(TIntegerField, TNumericField)
 public:
  TIntegerField() : TIntegerField(nullptr) {}
  explicit TIntegerField(TComponent* AOwner);
  // 0 and 0 mean the type's own range.
  int64_t MinValue() const { return minValue_; }
  void SetMinValue(int64_t Value) { minValue_ = Value; }
  int64_t MaxValue() const { return maxValue_; }
  void SetMaxValue(int64_t Value) { maxValue_ = Value; }
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t Value) override;
  int64_t AsLargeInt() const override { return AsInteger(); }
  void SetAsLargeInt(int64_t Value) override;
  double AsFloat() const override { return AsInteger(); }
  void SetAsFloat(double Value) override;
  int64_t AsCurrency() const override { return int64_t{AsInteger()} * 10000; }
  Variant Value() const override;

 protected:
  std::string GetText(bool DisplayText) const override;

 private:
  bool ReadInt(int64_t& out) const;
  int64_t minValue_ = 0, maxValue_ = 0;
};

class TSmallintField : public TIntegerField {
  KALO_CLASS(TSmallintField, TIntegerField)
 public:
  TSmallintField() : TSmallintField(nullptr) {}
  explicit TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftSmallint); }
};

class TWordField : public TIntegerField {
  KALO_CLASS(TWordField, TIntegerField)
 public:
  TWordField() : TWordField(nullptr) {}
  explicit TWordField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftWord); }
};

class TAutoIncField : public TIntegerField {
  KALO_CLASS(TAutoIncField, TIntegerField)
 public:
  TAutoIncField() : TAutoIncField(nullptr) {}
  explicit TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftAutoInc); }
};

class TLargeintField : public TNumericField {
  KALO_CLASS(TLargeintField, TNumericField)
 public:
  TLargeintField() : TLargeintField(nullptr) {}
  explicit TLargeintField(TComponent* AOwner);
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t Value) override { SetAsLargeInt(Value); }
  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t Value) override { Write(Value); }
  double AsFloat() const override { return static_cast<double>(AsLargeInt()); }
  void SetAsFloat(double Value) override;
  Variant Value() const override;

 protected:
  std::string GetText(bool DisplayText) const override;
};

// TFloatField and, by its data type, TCurrencyField (Currency set).
class TFloatField : public TNumericField {
  KALO_CLASS(TFloatField, TNumericField)
 public:
  TFloatField() : TFloatField(nullptr) {}
  explicit TFloatField(TComponent* AOwner);
  // Shown with two decimals and thousands grouped.
  bool Currency() const { return currency_; }
  void SetCurrency(bool Value) { currency_ = Value; }
  // Significant digits of the plain text (15).
  int Precision() const { return precision_; }
  void SetPrecision(int Value) { precision_ = Value < 2 ? 2 : Value > 15 ? 15 : Value; }
  // Both 0: no range check.
  double MinValue() const { return minValue_; }
  void SetMinValue(double Value) { minValue_ = Value; }
  double MaxValue() const { return maxValue_; }
  void SetMaxValue(double Value) { maxValue_ = Value; }
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t Value) override { SetAsFloat(Value); }
  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t Value) override { SetAsFloat(static_cast<double>(Value)); }
  double AsFloat() const override;
  void SetAsFloat(double Value) override;
  int64_t AsCurrency() const override;
  void SetAsCurrency(int64_t Value) override { SetAsFloat(static_cast<double>(Value) / 10000); }
  Variant Value() const override;

 protected:
  std::string GetText(bool DisplayText) const override;

 private:
  bool currency_ = false;
  int precision_ = 15;
  double minValue_ = 0, maxValue_ = 0;
};

class TCurrencyField : public TFloatField {
  KALO_CLASS(TCurrencyField, TFloatField)
 public:
  TCurrencyField() : TCurrencyField(nullptr) {}
  explicit TCurrencyField(TComponent* AOwner);
};

// TBCDField and, by its data type, TFMTBCDField: exact decimals in a TBcd
// buffer. Precision and Size (the digits after the point) describe the
// column; values are kept as given.
class TBCDField : public TNumericField {
  KALO_CLASS(TBCDField, TNumericField)
 public:
  TBCDField() : TBCDField(nullptr) {}
  explicit TBCDField(TComponent* AOwner);
  int Precision() const { return precision_; }
  void SetPrecision(int Value) { precision_ = Value; }
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t Value) override { SetAsCurrency(int64_t{Value} * 10000); }
  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t Value) override { SetAsString(std::to_string(Value)); }
  double AsFloat() const override;
  void SetAsFloat(double Value) override;
  int64_t AsCurrency() const override;
  void SetAsCurrency(int64_t Value) override { SetAsBCD(CurrToBcd(Value)); }
  TBcd AsBCD() const override;
  void SetAsBCD(const TBcd& Value) override;
  // A currency Variant (exact to four places).
  Variant Value() const override;

 protected:
  std::string GetText(bool DisplayText) const override;

 private:
  int precision_ = 0;
};

class TFMTBCDField : public TBCDField {
  KALO_CLASS(TFMTBCDField, TBCDField)
 public:
  TFMTBCDField() : TFMTBCDField(nullptr) {}
  explicit TFMTBCDField(TComponent* AOwner) : TBCDField(AOwner) { SetDataType(ftFMTBcd); }
};

// "True;False" by default: DisplayValues names the two texts shown and
// accepted (a prefix of either, any case).
class TBooleanField : public TField {
  KALO_CLASS(TBooleanField, TField)
 public:
  TBooleanField() : TBooleanField(nullptr) {}
  explicit TBooleanField(TComponent* AOwner);
  const std::string& DisplayValues() const { return displayValues_; }
  void SetDisplayValues(const std::string& Value);
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool Value) override;
  int32_t AsInteger() const override { return AsBoolean() ? 1 : 0; }
  void SetAsInteger(int32_t Value) override { SetAsBoolean(Value != 0); }
  Variant Value() const override;

 protected:
  std::string GetText(bool DisplayText) const override;

 private:
  std::string displayValues_ = "True;False";
  std::string textTrue_ = "True", textFalse_ = "False";
};

// TDateTimeField and, by their data type, TDateField and TTimeField.
// DisplayFormat is a FormatDateTime pattern; without one the system's forms
// ("dd.mm.yyyy", "h:nn:ss").
class TDateTimeField : public TField {
  KALO_CLASS(TDateTimeField, TField)
 public:
  TDateTimeField() : TDateTimeField(nullptr) {}
  explicit TDateTimeField(TComponent* AOwner);
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& Value) { displayFormat_ = Value; }
  std::string AsString() const override { return GetText(false); }
  // Empty text clears; a text that is no date raises EConvertError.
  void SetAsString(const std::string& Value) override;
  double AsFloat() const override { return AsDateTime(); }
  void SetAsFloat(double Value) override { SetAsDateTime(Value); }
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime Value) override;
  Variant Value() const override;

 protected:
  std::string GetText(bool DisplayText) const override;

 private:
  std::string displayFormat_;
};

class TDateField : public TDateTimeField {
  KALO_CLASS(TDateField, TDateTimeField)
 public:
  TDateField() : TDateField(nullptr) {}
  explicit TDateField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftDate); }
};

class TTimeField : public TDateTimeField {
  KALO_CLASS(TTimeField, TDateTimeField)
 public:
  TTimeField() : TTimeField(nullptr) {}
  explicit TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTime); }
};

// TBytesField (Size bytes) and TVarBytesField (up to Size bytes). AsString
// gives the bytes; Value an array of bytes.
class TBinaryField : public TField {
  KALO_CLASS(TBinaryField, TField)
 public:
  explicit TBinaryField(TComponent* AOwner);
  // The bytes themselves (ftVarBytes: without their length). The value and
  // a byte-array Variant go through these, so a descendant that shows its
  // bytes as another text keeps its Variant the bytes.
  std::string Bytes() const;
  void SetBytes(const std::string& Value);
  std::string AsString() const override { return Bytes(); }
  void SetAsString(const std::string& Value) override { SetBytes(Value); }
  Variant Value() const override;
  // A byte array sets the bytes; any other value as a field's.
  void SetValue(const Variant& Value) override;

 protected:
  std::string GetText(bool DisplayText) const override;
};

class TBytesField : public TBinaryField {
  KALO_CLASS(TBytesField, TBinaryField)
 public:
  TBytesField() : TBytesField(nullptr) {}
  explicit TBytesField(TComponent* AOwner);
};

class TVarBytesField : public TBinaryField {
  KALO_CLASS(TVarBytesField, TBinaryField)
 public:
  TVarBytesField() : TVarBytesField(nullptr) {}
  explicit TVarBytesField(TComponent* AOwner);
};

// TBlobField and, by their data type, TMemoField and TGraphicField: the
// value lives outside the record buffer; the dataset gives a stream of it
// (CreateBlobStream); an empty value is no value. The text shown is
// "(BLOB)" ("(blob)" when empty),
// "(MEMO)" or "(GRAPHIC)".
class TBlobField : public TField {
  KALO_CLASS(TBlobField, TField)
 public:
  TBlobField() : TBlobField(nullptr) {}
  explicit TBlobField(TComponent* AOwner);
  int BlobSize() const;
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  void Clear() override;
  Variant Value() const override;
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream) const;
  // Set while the field holds a written value not yet stored.
  bool Modified() const { return modified_; }
  void SetModified(bool Value) { modified_ = Value; }
  // The dataset's streams convert the value between the stored OEM code
  // page and the program's.
  bool Transliterate() const { return transliterate_; }
  void SetTransliterate(bool Value) { transliterate_ = Value; }

 protected:
  std::string GetText(bool DisplayText) const override;

 private:
  bool modified_ = false;
  bool transliterate_ = false;
};

class TMemoField : public TBlobField {
  KALO_CLASS(TMemoField, TBlobField)
 public:
  TMemoField() : TMemoField(nullptr) {}
  explicit TMemoField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftMemo); }
};

class TGraphicField : public TBlobField {
  KALO_CLASS(TGraphicField, TBlobField)
 public:
  TGraphicField() : TGraphicField(nullptr) {}
  explicit TGraphicField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftGraphic); }
};

// A number by a pattern: sections "positive;negative;zero", "0" a digit
// always written, "#" a digit written when significant, "." the decimal
// point, "," anywhere in the integer part groups thousands; text in quotes
// is copied. An empty pattern gives the plain form (15 digits).
std::string FormatFloat(const std::string& Pattern, double Value);

// --- Field definitions ---

enum : uint8_t {
  faHiddenCol = 1,
  faReadonly = 2,
  faRequired = 4,
  faLink = 8,
  faUnNamed = 16,
  faFixed = 32
};

class TFieldDefs;

class TFieldDef : public TCollectionItem {
  KALO_CLASS(TFieldDef, TCollectionItem)
 public:
  TFieldDef() = default;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value);
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType Value);
  int Size() const { return size_; }
  void SetSize(int Value);
  int Precision() const { return precision_; }
  void SetPrecision(int Value);
  uint8_t Attributes() const { return attributes_; }
  void SetAttributes(uint8_t Value);
  bool Required() const { return (attributes_ & faRequired) != 0; }
  void SetRequired(bool Value);
  bool InternalCalcField() const { return internalCalc_; }
  void SetInternalCalcField(bool Value) { internalCalc_ = Value; }
  // The field number (from 1): its place in the definitions unless set.
  int FieldNo() const { return fieldNo_ > 0 ? fieldNo_ : Index() + 1; }
  void SetFieldNo(int Value) { fieldNo_ = Value; }
  std::string DisplayName() const override { return name_; }

  // A field of the kind for DataType, set up from the definition and put
  // into the dataset of these definitions.
  TField* CreateField(TComponent* Owner);

  void Assign(TPersistent* Source) override;

 private:
  std::string name_;
  TFieldType dataType_ = ftUnknown;
  int size_ = 0;
  int precision_ = 0;
  int fieldNo_ = 0;
  uint8_t attributes_ = 0;
  bool internalCalc_ = false;
};

class TFieldDefs : public TCollection {
  KALO_CLASS(TFieldDefs, TCollection)
 public:
  explicit TFieldDefs(TDataSet* Owner = nullptr);

  TDataSet* DataSet() const { return dataSet_; }
  TFieldDef* Items(int Index) const { return static_cast<TFieldDef*>(TCollection::Items(Index)); }
  TFieldDef* AddFieldDef() { return static_cast<TFieldDef*>(Add()); }
  // A definition by its parts; a duplicate name (any case) raises
  // EDatabaseError.
  TFieldDef* Add(const std::string& Name, TFieldType DataType, int Size = 0, bool Required = false);
  using TCollection::Add;
  int IndexOf(const std::string& Name) const;
  // By name, any case; nullptr when missing.
  TFieldDef* FindDef(const std::string& Name) const;
  // By name; raises EDatabaseError "Описание поля ... не найдено".
  TFieldDef* Find(const std::string& Name) const;
  // Whether the definitions are current for the dataset's storage.
  bool Updated() const { return updated_; }
  void SetUpdated(bool Value) { updated_ = Value; }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TDataSet* dataSet_;
  bool updated_ = false;
};

// --- The list of a dataset's fields ---

class TFields {
 public:
  explicit TFields(TDataSet* DataSet) : dataSet_(DataSet) {}

  TDataSet* DataSet() const { return dataSet_; }
  int Count() const { return static_cast<int>(list_.size()); }
  // Raises EListError for an index out of range.
  TField* Fields(int Index) const;
  TField* operator[](int Index) const { return Fields(Index); }
  int IndexOf(const TField* Field) const;
  // By name, any case; nullptr when missing.
  TField* FindField(const std::string& FieldName) const;
  // Raises EDatabaseError "Поле '<name>' не найдено".
  TField* FieldByName(const std::string& FieldName) const;
  // By field number (from 1); nullptr when none.
  TField* FieldByNumber(int FieldNo) const;
  // A field of the same name (any case) raises EDatabaseError.
  void Add(TField* Field);
  void Remove(TField* Field);
  // Frees the fields (the dataset owns them or not).
  void Clear();
  void SetFieldIndex(TField* Field, int Value);
  auto begin() const { return list_.begin(); }
  auto end() const { return list_.end(); }

 private:
  TDataSet* dataSet_;
  std::vector<TField*> list_;
};
