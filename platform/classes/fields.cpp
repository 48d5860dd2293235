/*
 * Turns the raw bytes of a dataset's columns into text, numbers, dates and variants, and back
 * again. A write goes from a typed setter through a range or format check to SetData, which checks
 * the dataset's state, runs the validation handler and hands the bytes to the dataset; reads come
 * back through GetData. During validation GetData serves the pending bytes instead of the stored
 * ones, so a handler sees the new value through the ordinary accessors. Definitions in TFieldDefs
 * act as templates from which CreateField builds fields, and TFields keeps a dataset's fields in
 * order with distinct names. A field joins or leaves that list through SetDataSet and its
 * destructor, and their order of steps matters.
 */
#include "platform/classes/fields.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/classes/dataset.h"
#include "platform/classes/stream.h"
#include "platform/rtl/float_cast.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"
#include "platform/rtl/zeroed_buffer.h"

namespace {

constexpr char kDecimalSeparator = '.';
constexpr char kThousandSeparator = ' ';

// A decimal integer with an optional sign and blanks around it.
bool ParseInteger(const std::string& text, int64_t& out) {
  // Both ends are trimmed first so that the parse must stop exactly at e: " 42 " gives 42, while
  // "42a" and "4 2" stop early and fail. Text of blanks alone fails at the npos test.
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  size_t e = text.find_last_not_of(' ') + 1;
  const char* first = text.data() + b;
  // from_chars accepts a minus sign but no plus, so the plus is stepped over by hand.
  if (*first == '+') ++first;
  auto [end, ec] = std::from_chars(first, text.data() + e, out);
  // A number beyond 64 bits sets ec to result_out_of_range, so overflow is reported as a failed
  // parse and not as a clipped value.
  return ec == std::errc() && end == text.data() + e && end != first;
}

// Leaves the parsing to Variant's text conversion and turns its EVariantError into false. Infinity
// and NaN count as failures too, though out has been written by then, so callers must go by the
// result and not by out.
bool ParseFloat(const std::string& text, double& out) {
  try {
    out = Variant(text).ToDouble();
    return std::isfinite(out);
  } catch (const EVariantError&) {
    return false;
  }
}

// Prints with %g, which drops trailing zeros: 0.5 gives "0.5" and 3.0 gives "3". Where %g would
// switch to an exponent, as for 1e20 at 15 digits, Variant's own text is used instead. Infinity
// and NaN have no 'e' in their text and pass through, which lets the range errors below quote
// them.
std::string PlainFloat(double value, int precision) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", precision, value);
  std::string s = buf;
  if (s.find('e') != std::string::npos) return Variant(value).ToString();
  for (char& c : s) {
    if (c == '.') c = kDecimalSeparator;
  }
  return s;
}

// One section of a FormatFloat pattern applied to a magnitude.
std::string FormatSection(const std::string& section, double magnitude) {
  // Scans the section once, counting placeholders and gathering literals, then builds the number.
  // With "#,##0.00" and 1234.5 the scan finds one integer zero, two fraction zeros and the
  // grouping mark; the digits "1234.50" split into "1234" and "50", and the result is "1 234.50".
  std::string literalBefore, literalAfter;
  int intZeros = 0, fracZeros = 0, fracHashes = 0;
  bool seenPoint = false, thousands = false, seenDigit = false;
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '"' || c == '\'') {
      // Quoted text is copied as it stands, so placeholders inside it lose their meaning. A quote
      // left open runs to the end of the section.
      size_t end = section.find(c, i + 1);
      if (end == std::string::npos) end = section.size();
      (seenDigit ? literalAfter : literalBefore).append(section, i + 1, end - i - 1);
      i = end;
    } else if (c == '0' || c == '#') {
      seenDigit = true;
      if (!seenPoint) {
        if (c == '0') ++intZeros;
      } else if (c == '0') {
        ++fracZeros;
      } else {
        ++fracHashes;
      }
    } else if (c == '.') {
      // The point counts as part of the number, so a literal after it goes behind the digits even
      // if no digit placeholder came first.
      seenPoint = true;
      seenDigit = true;
    } else if (c == ',') {
      // The comma is a switch, not a position: wherever it stands, groups of three are made.
      thousands = true;
    } else {
      (seenDigit ? literalAfter : literalBefore) += c;
    }
  }
  // A section without placeholders is plain text and the number is not shown, which is how a zero
  // section of two quotes yields an empty string.
  if (!seenDigit) return literalBefore + literalAfter;
  int decimals = fracZeros + fracHashes;
  // Beyond 15 decimals this step is passed over and the rounding is left to snprintf.
  if (decimals <= 15) {  // halves round away from zero
    double scale = std::pow(10.0, decimals);
    magnitude = std::round(magnitude * scale) / scale;
  }
  // The largest double has 309 digits before the point, so 400 bytes hold it with the point, 89
  // decimals and the closing zero.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, magnitude);
  std::string digits = buf;
  std::string whole = digits.substr(0, digits.find('.'));
  std::string frac = decimals > 0 ? digits.substr(digits.find('.') + 1) : std::string();
  while (static_cast<int>(frac.size()) > fracZeros && frac.back() == '0') frac.pop_back();
  // Without a '0' before the point a lone zero is dropped: "#.##" shows 0.5 as ".5" and 0 as
  // nothing at all.
  if (whole == "0" && intZeros == 0) whole.clear();
  while (static_cast<int>(whole.size()) < intZeros) whole.insert(0, "0");
  if (thousands) {
    // Works from the right so that an insertion doesn't shift the places still to come: "1234567"
    // gets a blank at 4, then at 1, and becomes "1 234 567".
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) {
      whole.insert(static_cast<size_t>(i), 1, kThousandSeparator);
    }
  }
  std::string out = literalBefore + whole;
  // The point is written only when fraction digits remain, so "0.##" shows 5 as "5" and not as
  // "5.".
  if (!frac.empty()) out += kDecimalSeparator + frac;
  return out + literalAfter;
}

// Splits at ';' outside quotes.
std::vector<std::string> Sections(const std::string& pattern) {
  // Starts with one section, so the result has at least one element even for an empty pattern, and
  // callers may read element 0 untested. The quotes stay in the sections because FormatSection
  // interprets them itself.
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : pattern) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

// Empty text clears; other text must be a decimal integer.
void SetIntegerText(TField* field, const std::string& text) {
  // Shared by the integer and the 64-bit field. The value goes on through the field's own
  // SetAsLargeInt, so the limits of a narrower column are applied there and not here.
  if (text.empty()) {
    field->Clear();
    return;
  }
  int64_t v = 0;
  if (!ParseInteger(text, v)) {
    throw EConvertError(Format(_SInvalidIntegerValue, text.c_str(), field->DisplayName().c_str()));
  }
  field->SetAsLargeInt(v);
}

// The 64-bit value as a 32-bit integer; raises ERangeError beyond it.
int32_t NarrowToInt32(const TField* field, int64_t v) {
  // The test comes before the cast, which would otherwise drop the high bits and give an unrelated
  // number.
  if (v < INT32_MIN || v > INT32_MAX) {
    throw ERangeError(Format(_SFieldRangeError, std::to_string(v).c_str(),
                             field->DisplayName().c_str(), std::to_string(INT32_MIN).c_str(),
                             std::to_string(INT32_MAX).c_str()));
  }
  return static_cast<int32_t>(v);
}

// Copies the bytes because a record buffer promises no alignment for an int32_t, so reading
// through a cast pointer would be undefined.
int32_t LoadInt32(const char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

// Raises in either case and doesn't return. Callers rely on that: many use the pointer they have
// just tested in the very next statement. A component with a name puts it before the message.
void DatabaseError(const std::string& Message, TComponent* Component) {
  if (Component != nullptr && !Component->Name().empty()) {
    throw EDatabaseError(Component->Name() + ": " + Message);
  }
  throw EDatabaseError(Message);
}

const char* FieldTypeName(TFieldType Type) {
  // Indexed by the numeric value of TFieldType, so the entries must keep the order of that
  // enumeration; a new type needs its name at the matching place. Values past the end give
  // "Unknown".
  static const char* const kNames[] = {
      "Unknown",    "String",     "Smallint",      "Integer",     "Word",      "Boolean",
      "Float",      "Currency",   "BCD",           "Date",        "Time",      "DateTime",
      "Bytes",      "VarBytes",   "AutoInc",       "Blob",        "Memo",      "Graphic",
      "FmtMemo",    "ParadoxOle", "DBaseOle",      "TypedBinary", "Cursor",    "FixedChar",
      "WideString", "Largeint",   "ADT",           "Array",       "Reference", "DataSet",
      "OraBlob",    "OraClob",    "Variant",       "Interface",   "IDispatch", "Guid",
      "TimeStamp",  "FMTBcd",     "FixedWideChar", "WideMemo"};
  return Type < std::size(kNames) ? kNames[Type] : "Unknown";
}

// Gives the bytes a value takes in the record buffer. The reading and writing code of the field
// classes depends on these widths: a string has one byte more for its closing zero, variable bytes
// have two more for their length, and a string of Size 20 thus takes 21. Types kept outside the
// buffer, such as blobs, give 0.
int NativeDataSize(TFieldType Type, int Size) {
  switch (Type) {
    case ftString:
    case ftFixedChar:
      return Size + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return 4;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
      return 8;
    case ftBCD:
    case ftFMTBcd:
      return kBcdSize;
    case ftBytes:
      return Size;
    case ftVarBytes:
      return Size + 2;
    default:
      return 0;
  }
}

bool IsBlobFieldType(TFieldType Type) {
  switch (Type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo:
      return true;
    default:
      return false;
  }
}

// Picks a section by sign: first for positive, second for negative, third for zero. With
// "0.00;(0.00)" the value -5 prints as "(5.00)", the section itself supplying the sign. A missing
// or empty negative section falls back to the first one with a minus in front.
std::string FormatFloat(const std::string& Pattern, double Value) {
  if (Pattern.empty()) return PlainFloat(Value, 15);
  std::vector<std::string> sections = Sections(Pattern);
  // Zero has its own look only when three sections exist; otherwise it goes through the first one.
  if (Value == 0 && sections.size() >= 3) return FormatSection(sections[2], 0);
  if (Value < 0 && sections.size() >= 2 && !sections[1].empty()) {
    return FormatSection(sections[1], -Value);
  }
  std::string text = FormatSection(sections[0], std::fabs(Value));
  // The minus is added only if a nonzero digit is left after rounding, so -0.001 under "0.00"
  // shows as "0.00" and not as "-0.00".
  if (Value < 0 && text.find_first_of("123456789") != std::string::npos) text.insert(0, "-");
  return text;
}

// --- TField ---

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

// Leaves the dataset's list before the event goes out, so listeners no longer find the dying field
// there. The event runs inside LogFailureOf because an exception leaving a destructor would end
// the program.
TField::~TField() {
  if (dataSet_ != nullptr) {
    TDataSet* ds = dataSet_;
    ds->Fields()->Remove(this);
    dataSet_ = nullptr;
    LogFailureOf("Поле не отвязано от набора данных", [&] { ds->DataEvent(deFieldListChange, 0); });
  }
}

// Both datasets are checked before anything changes, and the field enters the new list before it
// leaves the old one. If Add refuses a duplicate name, the field still belongs wholly to its
// former dataset.
void TField::SetDataSet(TDataSet* Value) {
  if (Value == dataSet_) return;
  if (dataSet_ != nullptr) dataSet_->CheckInactive();
  if (Value != nullptr) {
    Value->CheckInactive();
    Value->Fields()->Add(this);
  }
  if (dataSet_ != nullptr) {
    dataSet_->Fields()->Remove(this);
    dataSet_->DataEvent(deFieldListChange, 0);
  }
  dataSet_ = Value;
  if (Value != nullptr) Value->DataEvent(deFieldListChange, 0);
}

void TField::SetFieldName(const std::string& Value) {
  // A change of letter case alone is let through without a look-up, as the name would find this
  // very field. A field without a dataset isn't checked here; TFields::Add does it when the field
  // joins one.
  if (dataSet_ != nullptr && !SameText(Value, fieldName_)) {
    TField* other = dataSet_->FindField(Value);
    if (other != nullptr && other != this) {
      DatabaseError(Format(_SDuplicateFieldName, Value.c_str()), dataSet_);
    }
  }
  fieldName_ = Value;
}

void TField::SetFieldKind(TFieldKind Value) {
  if (dataSet_ != nullptr) dataSet_->CheckInactive();
  fieldKind_ = Value;
}

// Size and data size must change together, since buffers are allocated by the one and filled by
// the other. The result depends on the data type, so constructors set the type first.
void TField::SetSize(int Value) {
  if (dataSet_ != nullptr) dataSet_->CheckInactive();
  size_ = Value;
  dataSize_ = NativeDataSize(dataType_, size_);
}

// The position in the dataset's list, or -1 for a field that belongs to none.
int TField::Index() const { return dataSet_ != nullptr ? dataSet_->Fields()->IndexOf(this) : -1; }

void TField::SetReadOnly(bool Value) {
  if (readOnly_ == Value) return;
  readOnly_ = Value;
  if (dataSet_ != nullptr) dataSet_->DataEvent(deLayoutChange, 0);
}

void TField::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  if (dataSet_ != nullptr) dataSet_->DataEvent(deLayoutChange, 0);
}

// A width set explicitly wins; otherwise strings take their Size, and the rest, including strings
// of size 0, take 10.
int TField::DisplayWidth() const {
  if (displayWidth_ > 0) return displayWidth_;
  if (dataType_ == ftString || dataType_ == ftFixedChar) return size_ > 0 ? size_ : 10;
  return 10;
}

// Answers whether a user may edit the field, so calculated and lookup fields give false here even
// though CheckWritable lets the dataset's own calculation fill them.
bool TField::CanModify() const {
  if (readOnly_ || dataSet_ == nullptr) return false;
  if (fieldKind_ != fkData && fieldKind_ != fkInternalCalc) return false;
  return dataSet_->CanModify();
}

// The lookup dataset is not owned. The free notification is moved from the old one to the new one
// so that Notification can drop the pointer when that dataset is destroyed.
void TField::SetLookupDataSet(TDataSet* Value) {
  if (dataSet_ != nullptr) dataSet_->CheckInactive();
  if (lookupDataSet_ != nullptr) lookupDataSet_->RemoveFreeNotification(this);
  lookupDataSet_ = Value;
  if (Value != nullptr) Value->FreeNotification(this);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == lookupDataSet_) lookupDataSet_ = nullptr;
}

// False means null. The buffer must hold DataSize() bytes, as that many are copied during
// validation; there a null Buffer just asks whether a value is present.
bool TField::GetData(void* Buffer) const {
  if (dataSet_ == nullptr) DatabaseError(Format(_SDataSetMissing, DisplayName().c_str()));
  if (validatingSet_) {
    if (validating_ == nullptr) return false;
    if (Buffer != nullptr) std::memcpy(Buffer, validating_, static_cast<size_t>(DataSize()));
    return true;
  }
  return dataSet_->GetFieldData(this, Buffer);
}

// Gives a pointer to the bytes instead of a copy. During validation true comes back even for a
// null value, with Bytes set to nullptr, so callers must test the pointer as well as the result.
// That pointer is good only while the validation lasts.
bool TField::PeekData(const char*& Bytes) const {
  if (dataSet_ == nullptr) DatabaseError(Format(_SDataSetMissing, DisplayName().c_str()));
  if (validatingSet_) {
    Bytes = static_cast<const char*>(validating_);
    return true;
  }
  return dataSet_->PeekFieldData(this, Bytes);
}

void TField::CheckWritable() {
  if (dataSet_ == nullptr) DatabaseError(Format(_SDataSetMissing, DisplayName().c_str()));
  TDataSetState state = dataSet_->State();
  bool calculating = state == dsCalcFields || state == dsInternalCalc || state == dsFilter;
  // Computed fields may be filled only while the dataset is calculating or filtering, and for them
  // the editing states don't count.
  if (fieldKind_ == fkCalculated || fieldKind_ == fkLookup) {
    if (!calculating) DatabaseError(Format(_SFieldReadOnly, DisplayName().c_str()), dataSet_);
    return;
  }
  // dsSetKey is accepted because search values are entered through the same fields as record
  // values.
  if (state != dsEdit && state != dsInsert && state != dsSetKey && !calculating) {
    DatabaseError(_SNotEditing, dataSet_);
  }
  // Read-only guards the record's data, so entering a search key or calculating is still allowed.
  if (readOnly_ && state != dsSetKey && !calculating) {
    DatabaseError(Format(_SFieldReadOnly, DisplayName().c_str()), dataSet_);
  }
}

// The central path for writing a value; a null Buffer stores null. The order matters: the state
// check comes first, then the handler, and an exception from either leaves the stored value as it
// was.
void TField::SetData(const void* Buffer) {
  CheckWritable();
  if (fieldKind_ != fkCalculated && fieldKind_ != fkLookup) Validate(Buffer);
  dataSet_->SetFieldData(this, Buffer);
}

// Points GetData and PeekData at the pending bytes while the handler runs. The handler rejects a
// value by raising an exception, which passes on to the writer.
void TField::Validate(const void* Buffer) {
  if (!onValidate_) return;
  validating_ = Buffer;
  // A separate flag is needed because validating_ may rightly be nullptr, when the field is being
  // cleared.
  validatingSet_ = true;
  try {
    onValidate_(this);
  } catch (...) {
    // Without this reset a rejected value would go on being read as the field's value, from a
    // buffer that its writer has already released.
    validatingSet_ = false;
    throw;
  }
  validatingSet_ = false;
}

namespace {
// Adapts OnChange to the handler form that SendEventDirectlyEx takes; self is the field that
// Change passes in.
struct FieldChangeCall {
  static void Run(void* self, TComEvent&) {
    auto* f = static_cast<TField*>(self);
    if (f->OnChange()) f->OnChange()(f);
  }
};
}  // namespace

void TField::FocusControl() {
  if (dataSet_ == nullptr) return;
  // Listeners receive the address of this local variable, so it is valid only until DataEvent
  // returns and must not be kept.
  TField* field = this;
  dataSet_->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(&field));
}

void TField::Change() {
  // Nobody listens: OnChange at once (every write comes here).
  if (changeEntry_ == nullptr) {
    if (onChange_) onChange_(this);
    return;
  }
  // With listeners present OnChange is handed over as a handler to the event call and isn't
  // invoked directly as well, which would run it twice.
  TEvent_Field_Change data{this};
  SendEventDirectlyEx(changeEntry_, &data, ProcToEventHandler(this, &FieldChangeCall::Run));
}

// Keeps the entry for the change event at hand so that Change can tell from one pointer whether
// anybody listens. Other event names belong to the base class.
void TField::EventListChange(const std::string& id, TEventInfo* entry) {
  if (id == kEvFieldChange) {
    changeEntry_ = entry;
  } else {
    TComponent::EventListChange(id, entry);
  }
}

// Unbinding zeroes both numbers, so an unbound field is recognised by field number 0.
void TField::Bind(bool Binding, int FieldNo, int Offset) {
  fieldNo_ = Binding ? FieldNo : 0;
  offset_ = Binding ? Offset : 0;
}

void TField::AccessError(const char* TypeName) const {
  DatabaseError(Format(_SFieldAccessError, DisplayName().c_str(), TypeName));
}

// The base accessors refuse, and a derived class overrides the ones its type supports. They need
// no return statement because AccessError doesn't come back.
std::string TField::AsString() const { AccessError("String"); }
void TField::SetAsString(const std::string&) { AccessError("String"); }
int32_t TField::AsInteger() const { AccessError("Integer"); }
void TField::SetAsInteger(int32_t) { AccessError("Integer"); }
int64_t TField::AsLargeInt() const { AccessError("Largeint"); }
void TField::SetAsLargeInt(int64_t) { AccessError("Largeint"); }
double TField::AsFloat() const { AccessError("Float"); }
void TField::SetAsFloat(double) { AccessError("Float"); }
// Currency is an integer scaled by 10000, so 12.34 is 123400. A class that supplies AsFloat gets
// this conversion with it.
int64_t TField::AsCurrency() const { return RoundToInt64(AsFloat() * 10000); }
void TField::SetAsCurrency(int64_t Value) { SetAsFloat(static_cast<double>(Value) / 10000); }
bool TField::AsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBoolean(bool) { AccessError("Boolean"); }
TDateTime TField::AsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError("DateTime"); }
// The BCD defaults go through currency, so no more than four decimals survive them.
TBcd TField::AsBCD() const { return CurrToBcd(AsCurrency()); }
void TField::SetAsBCD(const TBcd& Value) { SetAsCurrency(BcdToCurr(Value)); }
Variant TField::Value() const { AccessError("Variant"); }

// Chooses the setter by the variant's type, so the range and format checks of the actual field
// class apply. Null clears the field, and the test for it has to come before the type switch.
void TField::SetValue(const Variant& Value) {
  if (Value.IsClear()) {
    Clear();
    return;
  }
  if (Value.IsArray()) {
    SetAsString(Value.ToBytes());
    return;
  }
  switch (Value.VarType()) {
    case varBoolean:
      SetAsBoolean(Value.ToBoolean());
      break;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
      SetAsInteger(Value.ToInteger());
      break;
    // An unsigned 32-bit value can reach 4294967295, which an int32_t can't hold, so it takes the
    // 64-bit path together with the wider types.
    case varLongWord:
    case varInt64:
    case varUInt64:
      SetAsLargeInt(Value.ToInt64());
      break;
    case varCurrency:
      SetAsCurrency(Value.ToCurrency());
      break;
    case varDate:
      SetAsDateTime(Value.ToDateTime());
      break;
    case varDouble:
      SetAsFloat(Value.ToDouble());
      break;
    default:
      SetAsString(Value.ToString());
      break;
  }
}

// Asks the dataset for the value as it reads in the dsOldValue state, which makes a dataset
// necessary.
Variant TField::OldValue() const {
  if (dataSet_ == nullptr) DatabaseError(Format(_SDataSetMissing, DisplayName().c_str()));
  return dataSet_->GetStateFieldValue(dsOldValue, this);
}

std::string TField::GetText(bool) const { return AsString(); }

std::string TField::GetTextOf(bool DisplayText) const {
  // The field's own formatting runs first, so the OnGetText handler starts from the finished text.
  std::string text = GetText(DisplayText);
  if (onGetText_) onGetText_(const_cast<TField*>(this), text, DisplayText);
  return text;
}

void TField::SetText(const std::string& Value) {
  // A handler replaces the default write altogether; it must store the value itself if the field
  // is to change.
  if (onSetText_) {
    onSetText_(this, Value);
  } else {
    SetAsString(Value);
  }
}

// Returns nullptr for types without a field class, and callers have to test for it;
// TFieldDef::CreateField turns it into an error that names the definition.
TField* TField::CreateOfType(TFieldType DataType, TComponent* AOwner) {
  switch (DataType) {
    case ftString:
      return new TStringField(AOwner);
    case ftFixedChar: {
      auto* f = new TStringField(AOwner);
      f->SetFixedChar(true);
      return f;
    }
    case ftSmallint:
      return new TSmallintField(AOwner);
    case ftInteger:
      return new TIntegerField(AOwner);
    case ftWord:
      return new TWordField(AOwner);
    case ftAutoInc:
      return new TAutoIncField(AOwner);
    case ftLargeint:
      return new TLargeintField(AOwner);
    case ftBoolean:
      return new TBooleanField(AOwner);
    case ftFloat:
      return new TFloatField(AOwner);
    case ftCurrency:
      return new TCurrencyField(AOwner);
    case ftBCD:
      return new TBCDField(AOwner);
    case ftFMTBcd:
      return new TFMTBCDField(AOwner);
    case ftDate:
      return new TDateField(AOwner);
    case ftTime:
      return new TTimeField(AOwner);
    case ftDateTime:
      return new TDateTimeField(AOwner);
    case ftBytes:
      return new TBytesField(AOwner);
    case ftVarBytes:
      return new TVarBytesField(AOwner);
    case ftBlob:
      return new TBlobField(AOwner);
    case ftMemo:
      return new TMemoField(AOwner);
    case ftGraphic:
      return new TGraphicField(AOwner);
    default:
      return nullptr;
  }
}

// --- TStringField ---

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
  // The type must be set before the size, because SetSize derives the data size from it: 20
  // characters give 21 bytes.
  SetDataType(ftString);
  TField::SetSize(20);
}

// Null and empty text both come back as an empty string; Value tells them apart. The length search
// is bounded by DataSize(), so a buffer without a closing zero isn't read past its end.
std::string TStringField::AsString() const {
  TZeroedBuffer<> buf(static_cast<size_t>(DataSize()));
  if (!GetData(buf.data())) return std::string();
  return std::string(buf.data(), strnlen(buf.data(), static_cast<size_t>(DataSize())));
}

void TStringField::SetAsString(const std::string& Value) {
  // Most texts are short: their buffer stays on the stack.
  TZeroedBuffer<> buf(static_cast<size_t>(DataSize()));
  // Copies at most Size() bytes and drops the rest without an error. As the buffer is one byte
  // longer and zeroed, the text stays terminated even when it fills the field.
  std::memcpy(buf.data(), Value.data(), std::min(Value.size(), static_cast<size_t>(Size())));
  SetData(buf.data());
}

int32_t TStringField::AsInteger() const {
  int64_t v = AsLargeInt();
  // Text that holds too large a number raises EConvertError with the text in it, like text that is
  // no number, and not the ERangeError that numeric fields use.
  if (v < INT32_MIN || v > INT32_MAX) {
    throw EConvertError(Format(_SInvalidIntegerValue, AsString().c_str(), DisplayName().c_str()));
  }
  return static_cast<int32_t>(v);
}

int64_t TStringField::AsLargeInt() const {
  std::string s = AsString();
  int64_t v = 0;
  if (s.empty()) return 0;
  if (!ParseInteger(s, v)) {
    throw EConvertError(Format(_SInvalidIntegerValue, s.c_str(), DisplayName().c_str()));
  }
  return v;
}

double TStringField::AsFloat() const {
  std::string s = AsString();
  double v = 0;
  if (s.empty()) return 0;
  if (!ParseFloat(s, v)) {
    throw EConvertError(Format(_SInvalidFloatValue, s.c_str(), DisplayName().c_str()));
  }
  return v;
}

// Fifteen significant digits hide binary noise: the sum 0.1 + 0.2 is stored as "0.3".
void TStringField::SetAsFloat(double Value) { SetAsString(PlainFloat(Value, 15)); }

bool TStringField::AsBoolean() const {
  std::string s = AsString();
  // Only the first letter counts, in either case: "yes" and "True" are true, "no" and empty text
  // are false, and "1" raises an error.
  char c = s.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (c == 'T' || c == 'Y') return true;
  if (c == 'F' || c == 'N' || c == '\0') return false;
  throw EConvertError(Format(_SInvalidBoolValue, s.c_str(), DisplayName().c_str()));
}

TDateTime TStringField::AsDateTime() const {
  std::string s = AsString();
  TDateTime v = 0;
  if (!TryStrToDateTime(s, v)) throw EConvertError(Format(_SInvalidDateTime, s.c_str()));
  return v;
}

// Unlike AsString it keeps null apart from empty text. The buffer is cut at its first zero byte
// and then moved into the variant, which saves a second copy.
Variant TStringField::Value() const {
  std::string buf(static_cast<size_t>(DataSize()), '\0');
  if (!GetData(buf.data())) return Null();
  buf.resize(std::strlen(buf.c_str()));
  return Variant(std::move(buf));
}

// --- TNumericField ---

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) { SetAlignment(taRightJustify); }

std::string TNumericField::FormatNumber(bool DisplayText, double Value,
                                        const std::string& plain) const {
  // The edit format applies only when text is fetched for editing and one is set; in the other
  // cases the display format is used for both.
  const std::string& fmt = DisplayText || editFormat_.empty() ? displayFormat_ : editFormat_;
  return fmt.empty() ? plain : FormatFloat(fmt, Value);
}

// The format the engine's datasets give a whole number shown without its
// zero: for a whole number it is the plain number, or nothing for 0, and
// leaving its parser out halves the cost of a list's number cells.
constexpr char kWholeWithoutZero[] = "#;-#;\"\"";

std::string TNumericField::FormatWhole(bool DisplayText, int64_t Value) const {
  const std::string& fmt = DisplayText || editFormat_.empty() ? displayFormat_ : editFormat_;
  // The two plain paths print the integer itself and keep every digit of a 64-bit value; just a
  // real pattern takes the way through double.
  if (fmt.empty()) return std::to_string(Value);
  if (fmt == kWholeWithoutZero) return Value == 0 ? std::string() : std::to_string(Value);
  return FormatFloat(fmt, static_cast<double>(Value));
}

// --- TIntegerField ---

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftInteger); }

// Widens the stored bytes to 64 bits by column type. The bytes FF FF are -1 in a ftSmallint column
// and 65535 in a ftWord one, so the type has to decide. Returns false for null and leaves out
// untouched.
bool TIntegerField::ReadInt(int64_t& out) const {
  char buf[4] = {};
  if (!GetData(buf)) return false;
  switch (DataType()) {
    case ftSmallint: {
      int16_t v;
      std::memcpy(&v, buf, 2);
      out = v;
      break;
    }
    case ftWord: {
      uint16_t v;
      std::memcpy(&v, buf, 2);
      out = v;
      break;
    }
    default:
      out = LoadInt32(buf);
  }
  return true;
}

std::string TIntegerField::AsString() const {
  int64_t v;
  return ReadInt(v) ? std::to_string(v) : std::string();
}

void TIntegerField::SetAsString(const std::string& Value) { SetIntegerText(this, Value); }

int32_t TIntegerField::AsInteger() const {
  int64_t v = 0;
  return ReadInt(v) ? static_cast<int32_t>(v) : 0;
}

// Forwards to the 64-bit setter so that the limits are tested in one place.
void TIntegerField::SetAsInteger(int32_t Value) { SetAsLargeInt(Value); }

void TIntegerField::SetAsLargeInt(int64_t Value) {
  int64_t lo = minValue_, hi = maxValue_;
  // Both limits at zero mean that none were set, and the range of the column type applies instead.
  // Limits of 0 and 100 replace that range.
  if (lo == 0 && hi == 0) {
    switch (DataType()) {
      case ftSmallint:
        lo = INT16_MIN;
        hi = INT16_MAX;
        break;
      case ftWord:
        lo = 0;
        hi = UINT16_MAX;
        break;
      default:
        lo = INT32_MIN;
        hi = INT32_MAX;
    }
  }
  if (Value < lo || Value > hi) {
    throw ERangeError(Format(_SFieldRangeError, std::to_string(Value).c_str(),
                             DisplayName().c_str(), std::to_string(lo).c_str(),
                             std::to_string(hi).c_str()));
  }
  // The two-byte types share one write, since the cast to unsigned keeps the bit pattern: -1 is
  // stored as FFFF and ReadInt turns it back into -1 for a ftSmallint column.
  if (DataSize() == 2) {
    uint16_t v = static_cast<uint16_t>(Value);
    Write(v);
  } else {
    int32_t v = static_cast<int32_t>(Value);
    Write(v);
  }
}

void TIntegerField::SetAsFloat(double Value) {
  // The bound lies a little below 2^63, about 9.223e18, so the cast that follows stays defined.
  // The narrower limits of the column are tested afterwards in SetAsLargeInt.
  if (!std::isfinite(Value) || std::fabs(Value) > 9.2e18) {
    throw ERangeError(
        Format(_SFieldRangeError, PlainFloat(Value, 15).c_str(), DisplayName().c_str(), "", ""));
  }
  // In the default rounding mode halves go to the even neighbour: 2.5 is stored as 2 and 3.5 as 4.
  SetAsLargeInt(static_cast<int64_t>(std::nearbyint(Value)));
}

Variant TIntegerField::Value() const {
  int64_t v;
  if (!ReadInt(v)) return Null();
  // The variant takes the width of the column, so code that inspects its type sees the same kind
  // of integer that is stored.
  switch (DataType()) {
    case ftSmallint:
      return Variant(static_cast<short>(v));
    case ftWord:
      return Variant(static_cast<unsigned short>(v));
    default:
      return Variant(static_cast<int>(v));
  }
}

std::string TIntegerField::GetText(bool DisplayText) const {
  int64_t v;
  if (!ReadInt(v)) return std::string();
  return FormatWhole(DisplayText, v);
}

// --- TLargeintField ---

TLargeintField::TLargeintField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftLargeint);
}

std::string TLargeintField::AsString() const {
  int64_t v;
  return Read(v) ? std::to_string(v) : std::string();
}

void TLargeintField::SetAsString(const std::string& Value) { SetIntegerText(this, Value); }

// The stored value may exceed 32 bits, and then an ERangeError is raised rather than a cut number
// returned.
int32_t TLargeintField::AsInteger() const { return NarrowToInt32(this, AsLargeInt()); }

int64_t TLargeintField::AsLargeInt() const {
  int64_t v = 0;
  return Read(v) ? v : 0;
}

void TLargeintField::SetAsFloat(double Value) {
  if (!std::isfinite(Value) || std::fabs(Value) > 9.2e18) {
    throw ERangeError(
        Format(_SFieldRangeError, PlainFloat(Value, 15).c_str(), DisplayName().c_str(), "", ""));
  }
  SetAsLargeInt(static_cast<int64_t>(std::nearbyint(Value)));
}

Variant TLargeintField::Value() const {
  int64_t v;
  return Read(v) ? Variant(static_cast<long long>(v)) : Null();
}

std::string TLargeintField::GetText(bool DisplayText) const {
  int64_t v;
  if (!Read(v)) return std::string();
  return FormatWhole(DisplayText, v);
}

// --- TFloatField ---

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftFloat); }

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
  // Replaces the ftFloat set by the base constructor. The value is still stored as an eight-byte
  // double; the currency flag affects how GetText shows it.
  SetDataType(ftCurrency);
  SetCurrency(true);
}

std::string TFloatField::AsString() const {
  double v;
  return Read(v) ? PlainFloat(v, precision_) : std::string();
}

void TFloatField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  double v = 0;
  if (!ParseFloat(Value, v)) {
    throw EConvertError(Format(_SInvalidFloatValue, Value.c_str(), DisplayName().c_str()));
  }
  SetAsFloat(v);
}

int32_t TFloatField::AsInteger() const {
  const double v = AsFloat();
  // Checked after rounding, and so that NaN fails too: a cast out of range
  // is undefined.
  const double r = std::nearbyint(v);
  if (!(r >= INT32_MIN && r <= INT32_MAX)) {
    throw ERangeError(Format(_SFieldRangeError, PlainFloat(v, 15).c_str(), DisplayName().c_str(),
                             std::to_string(INT32_MIN).c_str(), std::to_string(INT32_MAX).c_str()));
  }
  return static_cast<int32_t>(r);
}

int64_t TFloatField::AsLargeInt() const {
  const double v = AsFloat();
  const double r = std::nearbyint(v);
  // INT64_MAX has no exact double and would round up to 2^63 in a comparison, letting that value
  // through to an undefined cast; the helper is used instead of comparing with the limits.
  if (!TruncFitsInt64(r)) {
    throw ERangeError(Format(_SFieldRangeError, PlainFloat(v, 15).c_str(), DisplayName().c_str(),
                             std::to_string(INT64_MIN).c_str(), std::to_string(INT64_MAX).c_str()));
  }
  return static_cast<int64_t>(r);
}

double TFloatField::AsFloat() const {
  double v = 0;
  return Read(v) ? v : 0;
}

void TFloatField::SetAsFloat(double Value) {
  // Infinity and NaN are refused first, which matters for NaN because it would pass both limit
  // comparisons. Limits count once either one is nonzero, so 0 and 100 bar -1 while 0 and 0 bar
  // nothing.
  if (!std::isfinite(Value) ||
      ((minValue_ != 0 || maxValue_ != 0) && (Value < minValue_ || Value > maxValue_))) {
    throw ERangeError(Format(_SFieldRangeError, PlainFloat(Value, 15).c_str(),
                             DisplayName().c_str(), PlainFloat(minValue_, 15).c_str(),
                             PlainFloat(maxValue_, 15).c_str()));
  }
  Write(Value);
}

int64_t TFloatField::AsCurrency() const { return RoundToInt64(AsFloat() * 10000); }

Variant TFloatField::Value() const {
  double v;
  return Read(v) ? Variant(v) : Null();
}

// A currency shown to the user gets grouping and two decimals, 1234.5 becoming "1 234.50", while
// editing gets the plain digits. A format set on the field overrides both.
std::string TFloatField::GetText(bool DisplayText) const {
  double v;
  if (!Read(v)) return std::string();
  std::string plain =
      currency_ && DisplayText ? FormatFloat(",0.00", v) : PlainFloat(v, precision_);
  return FormatNumber(DisplayText, v, plain);
}

// --- TBCDField ---

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftBCD);
  TField::SetSize(4);
}

// Null gives a default TBcd, which can't be told from a stored value, so the methods below test
// IsNull first.
TBcd TBCDField::AsBCD() const {
  char buf[kBcdSize];
  if (!GetData(buf)) return TBcd();
  return BcdFromBytes(std::string_view(buf, kBcdSize));
}

void TBCDField::SetAsBCD(const TBcd& Value) {
  std::string bytes = BcdToBytes(Value);
  SetData(bytes.data());
}

std::string TBCDField::AsString() const { return IsNull() ? std::string() : BcdToStr(AsBCD()); }

void TBCDField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  TBcd v;
  // The error of StrToBcd is replaced by one that names the field as well as the text.
  try {
    v = StrToBcd(Value);
  } catch (const EConvertError&) {
    throw EConvertError(Format(_SInvalidFloatValue, Value.c_str(), DisplayName().c_str()));
  }
  SetAsBCD(v);
}

int32_t TBCDField::AsInteger() const { return NarrowToInt32(this, AsLargeInt()); }

int64_t TBCDField::AsLargeInt() const {
  int64_t c = AsCurrency();
  // Division truncates toward zero and the remainder keeps the sign, so each direction needs its
  // own test. For 2.5 the currency is 25000, giving 2 and 5000, hence 3; -2.5 gives -3. A float
  // field rounds 2.5 to 2 instead.
  int64_t whole = c / 10000, rest = c % 10000;  // half away from zero
  if (rest >= 5000) ++whole;
  if (rest <= -5000) --whole;
  return whole;
}

double TBCDField::AsFloat() const {
  double v = 0;
  // The comma expression runs ParseFloat for its effect on v and then yields v.
  return IsNull() ? 0 : (ParseFloat(BcdToStr(AsBCD()), v), v);
}

void TBCDField::SetAsFloat(double Value) {
  if (!std::isfinite(Value)) {
    throw ERangeError(
        Format(_SFieldRangeError, PlainFloat(Value, 15).c_str(), DisplayName().c_str(), "", ""));
  }
  // Goes through decimal text of 15 digits, so 0.1 arrives as exactly one tenth and not as the
  // nearest binary fraction.
  SetAsString(PlainFloat(Value, 15));
}

int64_t TBCDField::AsCurrency() const { return IsNull() ? 0 : BcdToCurr(AsBCD()); }

Variant TBCDField::Value() const {
  return IsNull() ? Null() : Variant::FromCurrency(BcdToCurr(AsBCD()));
}

std::string TBCDField::GetText(bool DisplayText) const {
  if (IsNull()) return std::string();
  std::string plain = BcdToStr(AsBCD());
  const std::string& fmt = DisplayText || EditFormat().empty() ? DisplayFormat() : EditFormat();
  // Without a format the text comes straight from the decimal digits; a pattern is applied to the
  // value converted to double.
  return fmt.empty() ? plain : FormatFloat(fmt, AsFloat());
}

// --- TBooleanField ---

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBoolean); }

// Takes the two texts as "Yes;No". With no semicolon the whole text stands for true and false has
// none. Only when both parts are empty do "True" and "False" step in.
void TBooleanField::SetDisplayValues(const std::string& Value) {
  size_t p = Value.find(';');
  std::string t = Value.substr(0, p),
              f = p == std::string::npos ? std::string() : Value.substr(p + 1);
  if (t.empty() && f.empty()) {
    t = "True";
    f = "False";
  }
  displayValues_ = Value;
  textTrue_ = t;
  textFalse_ = f;
}

bool TBooleanField::AsBoolean() const {
  int16_t v = 0;
  // Any nonzero value reads as true, so columns that hold 1 work as well as the -1 written by
  // SetAsBoolean.
  return Read(v) && v != 0;
}

void TBooleanField::SetAsBoolean(bool Value) {
  int16_t v = Value ? -1 : 0;
  Write(v);
}

std::string TBooleanField::AsString() const {
  int16_t v = 0;
  if (!Read(v)) return std::string();
  return v != 0 ? textTrue_ : textFalse_;
}

void TBooleanField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  // Accepts a beginning of either text in any letter case: with "Yes;No", both "y" and "YE" mean
  // true. The true text is tried first and wins if both begin alike. An empty display text matches
  // nothing.
  auto prefixOf = [&](const std::string& full) {
    return !full.empty() && Value.size() <= full.size() &&
           SameText(full.substr(0, Value.size()), Value);
  };
  if (prefixOf(textTrue_)) {
    SetAsBoolean(true);
  } else if (prefixOf(textFalse_)) {
    SetAsBoolean(false);
  } else {
    throw EConvertError(Format(_SInvalidBoolValue, Value.c_str(), DisplayName().c_str()));
  }
}

Variant TBooleanField::Value() const {
  int16_t v = 0;
  return Read(v) ? Variant(v != 0) : Null();
}

std::string TBooleanField::GetText(bool) const { return AsString(); }

// --- TDateTimeField ---

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftDateTime); }

// The stored form depends on the type: a 32-bit day number for dates, 32-bit milliseconds for
// times, and milliseconds in a double for both together. Null reads as 0, and so do day numbers
// and millisecond counts that aren't positive.
TDateTime TDateTimeField::AsDateTime() const {
  char buf[8] = {};
  if (!GetData(buf)) return 0;
  TTimeStamp ts;
  switch (DataType()) {
    case ftDate:
      ts.Date = LoadInt32(buf);
      if (ts.Date <= 0) return 0;
      break;
    case ftTime:
      // A time needs some date to be converted; this day is the zero of TDateTime, so the result
      // is the bare fraction of a day.
      ts.Date = kDateDelta;
      ts.Time = LoadInt32(buf);
      break;
    default: {
      double ms;
      std::memcpy(&ms, buf, 8);
      if (ms <= 0) return 0;
      ts = MSecsToTimeStamp(ms);
    }
  }
  return TimeStampToDateTime(ts);
}

// Writes the form that AsDateTime reads, dropping the part the column has no room for: the time in
// a date column, the date in a time column.
void TDateTimeField::SetAsDateTime(TDateTime Value) {
  TTimeStamp ts = DateTimeToTimeStamp(Value);
  switch (DataType()) {
    case ftDate:
      // Day numbers of zero or less are refused because AsDateTime would read them back as 0.
      if (ts.Date <= 0)
        throw EConvertError(Format(_SInvalidDateTime, PlainFloat(Value, 15).c_str()));
      Write(ts.Date);
      break;
    case ftTime:
      Write(ts.Time);
      break;
    default: {
      if (ts.Date <= 0)
        throw EConvertError(Format(_SInvalidDateTime, PlainFloat(Value, 15).c_str()));
      double ms = TimeStampToMSecs(ts);
      Write(ms);
    }
  }
}

void TDateTimeField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  TDateTime v = 0;
  // The parser follows the column type.
  bool ok = DataType() == ftDate   ? TryStrToDate(Value, v)
            : DataType() == ftTime ? TryStrToTime(Value, v)
                                   : TryStrToDateTime(Value, v);
  if (!ok) throw EConvertError(Format(_SInvalidDateTime, Value.c_str()));
  SetAsDateTime(v);
}

Variant TDateTimeField::Value() const {
  // Null has to be tested separately, since AsDateTime returns 0 for it and 0 is also a valid
  // date.
  return IsNull() ? Null() : Variant::FromDate(AsDateTime());
}

std::string TDateTimeField::GetText(bool DisplayText) const {
  if (IsNull()) return std::string();
  TDateTime v = AsDateTime();
  // The display format serves display only; text for editing takes the standard form of the column
  // type.
  if (DisplayText && !displayFormat_.empty())
    return ShownDateText(FormatDateTime(displayFormat_, v));
  switch (DataType()) {
    case ftDate:
      return DateToStr(v);
    case ftTime:
      return TimeToStr(v);
    default:
      return DateTimeToStr(v);
  }
}

// --- Binary fields ---

TBinaryField::TBinaryField(TComponent* AOwner) : TField(AOwner) {}

TBytesField::TBytesField(TComponent* AOwner) : TBinaryField(AOwner) {
  SetDataType(ftBytes);
  TField::SetSize(16);
}

TVarBytesField::TVarBytesField(TComponent* AOwner) : TBinaryField(AOwner) {
  SetDataType(ftVarBytes);
  TField::SetSize(16);
}

std::string TBinaryField::Bytes() const {
  std::string buf(static_cast<size_t>(DataSize()), '\0');
  if (!GetData(buf.data())) return std::string();
  // Fixed bytes come back at full width with their zero padding, so a short value written to a
  // 16-byte field reads as 16 bytes.
  if (DataType() != ftVarBytes) return buf;
  uint16_t len;
  std::memcpy(&len, buf.data(), 2);
  // Skips the two length bytes. The stored length is capped at Size(), so a damaged prefix can't
  // claim more than the field holds.
  return buf.substr(2, std::min<size_t>(len, static_cast<size_t>(Size())));
}

void TBinaryField::SetBytes(const std::string& Value) {
  std::string buf(static_cast<size_t>(DataSize()), '\0');
  // Longer input is cut to Size(). Shorter input leaves zeros behind it, and for variable bytes
  // the prefix records how much is real.
  size_t n = std::min(Value.size(), static_cast<size_t>(Size()));
  if (DataType() == ftVarBytes) {
    uint16_t len = static_cast<uint16_t>(n);
    std::memcpy(buf.data(), &len, 2);
    std::memcpy(buf.data() + 2, Value.data(), n);
  } else {
    std::memcpy(buf.data(), Value.data(), n);
  }
  SetData(buf.data());
}

Variant TBinaryField::Value() const { return IsNull() ? Null() : Variant::FromBytes(Bytes()); }

void TBinaryField::SetValue(const Variant& Value) {
  // Byte arrays are taken here; a null variant goes to the base method, which clears the field.
  if (Value.IsArray() && !Value.IsClear()) {
    SetBytes(Value.ToBytes());
    return;
  }
  TField::SetValue(Value);
}

std::string TBinaryField::GetText(bool) const {
  return DataType() == ftVarBytes ? "(VarBytes)" : "(Bytes)";
}

// --- Blob fields ---

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBlob); }

std::string TBlobField::AsString() const {
  // Without a dataset the result is an empty string and not an error. The stream belongs to this
  // method and is freed on return.
  Owned<TStream> s(DataSet() != nullptr
                       ? DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), bmRead)
                       : nullptr);
  if (s == nullptr) return std::string();
  std::string out(static_cast<size_t>(s->Size()), '\0');
  if (!out.empty()) s->ReadBuffer(out.data(), static_cast<int32_t>(out.size()));
  return out;
}

void TBlobField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  // Blob data goes into a stream and not through SetData, so the state check has to be made here.
  CheckWritable();
  {
    // The inner block destroys the stream before the event below is sent, so listeners don't read
    // the field while it is still open for writing.
    Owned<TStream> s(DataSet()->CreateBlobStream(this, bmWrite));
    if (!Value.empty()) s->WriteBuffer(Value.data(), static_cast<int32_t>(Value.size()));
  }
  DataSet()->DataEvent(deFieldChange, reinterpret_cast<intptr_t>(this));
}

void TBlobField::Clear() { SetData(nullptr); }

// Needs a dataset, as it opens a read stream without testing for one.
int TBlobField::BlobSize() const {
  Owned<TStream> s(DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), bmRead));
  return static_cast<int>(s->Size());
}

Variant TBlobField::Value() const { return IsNull() ? Null() : Variant(AsString()); }

void TBlobField::LoadFromStream(TStream* Stream) {
  // Reads from the stream's current position to its end, not from its start. If nothing is left,
  // SetAsString clears the field.
  std::string data(static_cast<size_t>(Stream->Size() - Stream->Position()), '\0');
  if (!data.empty()) Stream->ReadBuffer(data.data(), static_cast<int32_t>(data.size()));
  SetAsString(data);
}

void TBlobField::SaveToStream(TStream* Stream) const {
  std::string data = AsString();
  if (!data.empty()) Stream->WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
}

// Shows a marker in place of the content, and the letter case tells whether there is any: "(MEMO)"
// for a filled field, "(memo)" for null.
std::string TBlobField::GetText(bool) const {
  const char* name = DataType() == ftMemo ? "MEMO" : DataType() == ftGraphic ? "GRAPHIC" : "BLOB";
  std::string text = std::string("(") + name + ")";
  if (IsNull()) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// --- TFieldDef, TFieldDefs ---

void TFieldDef::SetName(const std::string& Value) {
  if (name_ == Value) return;
  auto* defs = static_cast<TFieldDefs*>(Collection());
  // A new spelling that differs only in letter case skips the look-up, which would find this
  // definition itself.
  if (defs != nullptr && !SameText(name_, Value) && defs->FindDef(Value) != nullptr) {
    DatabaseError(Format(_SDuplicateFieldName, Value.c_str()), defs->DataSet());
  }
  name_ = Value;
  Changed(false);
}

void TFieldDef::SetDataType(TFieldType Value) {
  dataType_ = Value;
  Changed(false);
}

void TFieldDef::SetSize(int Value) {
  size_ = Value;
  Changed(false);
}

void TFieldDef::SetPrecision(int Value) {
  precision_ = Value;
  Changed(false);
}

void TFieldDef::SetAttributes(uint8_t Value) {
  attributes_ = Value;
  Changed(false);
}

void TFieldDef::SetRequired(bool Value) {
  // Goes through SetAttributes so that the other attribute bits survive and the collection hears
  // of the change.
  SetAttributes(static_cast<uint8_t>(Value ? attributes_ | faRequired : attributes_ & ~faRequired));
}

TField* TFieldDef::CreateField(TComponent* Owner) {
  auto* defs = static_cast<TFieldDefs*>(Collection());
  TDataSet* ds = defs != nullptr ? defs->DataSet() : nullptr;
  // The dataset is asked first, so it may supply its own field classes; a definition outside any
  // dataset uses the standard ones.
  TField* field = ds != nullptr ? ds->CreateFieldOfType(dataType_, Owner)
                                : TField::CreateOfType(dataType_, Owner);
  if (field == nullptr) DatabaseError(Format(_SUnknownFieldType, name_.c_str()), ds);
  try {
    // Only types whose size is variable receive it; the others keep what their constructor set.
    if (dataType_ == ftString || dataType_ == ftFixedChar || dataType_ == ftBytes ||
        dataType_ == ftVarBytes || dataType_ == ftBCD || dataType_ == ftFMTBcd) {
      field->SetSize(size_);
    }
    if (auto* bcd = As<TBCDField>(field)) bcd->SetPrecision(precision_);
    // A precision below 2 is taken as not given, and the field keeps its own default.
    if (auto* f = As<TFloatField>(field); f != nullptr && precision_ >= 2)
      f->SetPrecision(precision_);
    field->SetFieldName(name_);
    field->SetRequired(Required());
    field->SetReadOnly((attributes_ & faReadonly) != 0);
    field->SetVisible((attributes_ & faHiddenCol) == 0);
    if (internalCalc_) field->SetFieldKind(fkInternalCalc);
    // Joining the dataset comes last: until then the setters above send no layout events, and a
    // duplicate name is refused by TFields::Add with the field still outside the list.
    field->SetDataSet(ds);
  } catch (...) {
    FreeObject(field);
    throw;
  }
  return field;
}

void TFieldDef::Assign(TPersistent* Source) {
  auto* other = As<TFieldDef>(Source);
  if (other == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The members are copied directly so that one Changed call covers them all, instead of one for
  // each setter.
  name_ = other->name_;
  dataType_ = other->dataType_;
  size_ = other->size_;
  precision_ = other->precision_;
  attributes_ = other->attributes_;
  internalCalc_ = other->internalCalc_;
  Changed(false);
}

TFieldDefs::TFieldDefs(TDataSet* Owner)
    : TCollection(TFieldDef::StaticClass(), Owner), dataSet_(Owner) {}

TFieldDef* TFieldDefs::Add(const std::string& Name, TFieldType DataType, int Size, bool Required) {
  if (FindDef(Name) != nullptr) DatabaseError(Format(_SDuplicateFieldName, Name.c_str()), dataSet_);
  // The update bracket gathers the setters' notifications into one. Both ways out must close it,
  // and on failure the half-made definition is freed before that.
  BeginUpdate();
  TFieldDef* def = AddFieldDef();
  try {
    def->SetName(Name);
    def->SetDataType(DataType);
    def->SetSize(Size);
    def->SetRequired(Required);
  } catch (...) {
    FreeObject(def);
    EndUpdate();
    throw;
  }
  EndUpdate();
  return def;
}

namespace {

// SameText for the name look-ups that run for every field of every opened
// dataset: names of other lengths never match, so most are passed over
// without a letter compared.
bool SameNameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  // SameText folds the Latin letters only: a first letter that differs so
  // tells the names apart without the call.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return upper(a[0]) == upper(b[0]) && SameText(a, b);
}

}  // namespace

int TFieldDefs::IndexOf(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameNameText(Items(i)->Name(), Name)) return i;
  }
  return -1;
}

// Returns nullptr for an unknown name, while Find raises an error; use this one when absence is an
// ordinary case.
TFieldDef* TFieldDefs::FindDef(const std::string& Name) const {
  int i = IndexOf(Name);
  return i >= 0 ? Items(i) : nullptr;
}

TFieldDef* TFieldDefs::Find(const std::string& Name) const {
  TFieldDef* def = FindDef(Name);
  if (def == nullptr) DatabaseError(Format(_SFieldDefNotFound, Name.c_str()), dataSet_);
  return def;
}

void TFieldDefs::Update(TCollectionItem*) {
  // A changed definition makes the list count as out of date, but only while the dataset is
  // closed; changes during an open dataset leave the mark alone.
  if (dataSet_ != nullptr && !dataSet_->Active()) updated_ = false;
}

// --- TFields ---

TField* TFields::Fields(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format("%s (%d)", _SListIndexError, Index));
  return list_[Index];
}

int TFields::IndexOf(const TField* Field) const {
  for (int i = 0; i < Count(); ++i) {
    if (list_[i] == Field) return i;
  }
  return -1;
}

TField* TFields::FindField(const std::string& FieldName) const {
  for (TField* f : list_) {
    if (SameNameText(f->FieldName(), FieldName)) return f;
  }
  return nullptr;
}

// Raises for an unknown name, so the result can be used untested; FindField returns nullptr
// instead.
TField* TFields::FieldByName(const std::string& FieldName) const {
  TField* f = FindField(FieldName);
  if (f == nullptr) DatabaseError(Format(_SFieldNotFound, FieldName.c_str()), dataSet_);
  return f;
}

TField* TFields::FieldByNumber(int FieldNo) const {
  for (TField* f : list_) {
    if (f->FieldNo() == FieldNo) return f;
  }
  return nullptr;
}

void TFields::Add(TField* Field) {
  // Fields without a name may join in any number; the rest must differ in more than letter case.
  // The field's own link to the dataset isn't set here, that is done by TField::SetDataSet.
  if (!Field->FieldName().empty() && FindField(Field->FieldName()) != nullptr) {
    DatabaseError(Format(_SDuplicateFieldName, Field->FieldName().c_str()), dataSet_);
  }
  list_.push_back(Field);
}

// Takes the field off the list without freeing it, and does nothing if it isn't there.
void TFields::Remove(TField* Field) { std::erase(list_, Field); }

// Doesn't erase anything itself: the loop ends because the destructor of a field removes it from
// this list. Working from the back spares shifting the remaining entries.
void TFields::Clear() {
  while (!list_.empty()) FreeObject(list_.back());
}

void TFields::SetFieldIndex(TField* Field, int Value) {
  int cur = IndexOf(Field);
  if (cur < 0) return;
  list_.erase(list_.begin() + cur);
  // Clamped after the removal, when Count() is one less, so the end stays a valid place: of three
  // fields, one sent to index 5 lands at 2, the last place.
  Value = std::clamp(Value, 0, Count());
  list_.insert(list_.begin() + Value, Field);
}
