// The schema description in memory: the description, its schema fields and
// projects (the file's side is in kst_file.cpp).
#include "descriptions/schema/schema_def.h"

#include <charconv>
#include <cstring>

#include "core/bus/bus.h"
#include "core/dates/date_format.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/float_cast.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

// Holds a database description in memory: schema fields and tables in two name-sorted lists, plus
// the projects. A schema field keeps its name, type, alignment and display settings in its domain
// object and that domain's type spec, so the field methods mostly translate between packed flags
// or texts and those objects. Since both lists are sorted by name, a listed item is renamed by
// taking it out, changing it and filing it again. Positions in the lists serve as references
// between lookups, so they hold only until a list changes. Names compare either directly or after
// conversion to the OEM code page, as the list's order says.
int CompareNames(TNameOrder order, const std::string& a, const std::string& b) {
  if (order == TNameOrder::kAnsi) return AnsiCompareText(a, b);
  return CompareText(os::AnsiToOem(a), os::AnsiToOem(b));
}

std::string SchemaFieldName(const tpSchemaField* field) { return field->GetFieldName(); }
std::string SubSchemaName(const TSubSchema* table) { return table->GetSubSchemaName(); }

namespace {}  // namespace

void RaiseIndexError(int index) {
  throw ECollectionException(Format("Индекс вне диапазона: %d", index));
}

void RaiseDuplicate(const std::string& name) {
  throw EError(Format("Имя \"%s\" уже есть в описании схемы.", name.c_str()));
}

// Centre wins when both the centre and right bits are set; with neither, the result is left, so
// the left bit itself is not tested.
TAlignment FieldVisualToAligment(uint8_t visual) {
  if (visual & kVisCenter) return taCenter;
  if (visual & kVisRight) return taRightJustify;
  return taLeftJustify;
}

// Writes only the flags that the spec can hold: four for a number, the show-null flag for a code.
// Other specs are left as they are, and alignment is not handled here because it belongs to the
// domain.
void FieldVisualToDataTypeSpec(uint8_t visual, TDataTypeSpec* spec) {
  if (auto* n = dynamic_cast<TNumberTypeSpec*>(spec)) {
    n->ShowNull = (visual & kVisShowNull) != 0;
    n->ShowLeadingNull = (visual & kVisShowLeadingNull) != 0;
    n->Summable = (visual & kVisSummable) != 0;
    n->HasThousandSeparator = (visual & kVisThousandSep) != 0;
  } else if (auto* c = dynamic_cast<TCodeTypeSpec*>(spec)) {
    c->ShowNull = (visual & kVisShowNull) != 0;
  }
}

// ------------------------------------------------------------ schema fields

tpSchemaField::tpSchemaField(TSchemaDef* schema) : domain_(new TDomainSpec), schema_(schema) {}

tpSchemaField::~tpSchemaField() = default;

// A field already filed in its schema's list has to be renamed through the list, or the sort order
// would no longer match the name and searches would miss it. A field not yet filed just takes the
// name, without a duplicate check.
void tpSchemaField::PutFieldName(const std::string& name) {
  if (schema_ != nullptr && schema_->FieldList().Contains(this)) {
    schema_->RefileSchemaField(this, name);
  } else {
    domain_->set_Name(name);
  }
}

void tpSchemaField::PutFieldType(DataType t) {
  // Read before the spec is replaced: all flags but alignment live in the old spec and would be
  // lost with it. PutFieldVisual then copies them to the new one, as far as its class can hold
  // them; going from a number to a code keeps show-null but drops the thousand separator.
  uint8_t visual = GetFieldVisual();
  TDataTypeSpec* spec = CreateDataTypeSpec(t);
  domain_->set_DataTypeSpec(spec);
  PutFieldVisual(visual);
  spec->SetTypeId(t);
}

// Rebuilds the flag byte from the domain's alignment and the spec's settings; the reverse of
// PutFieldVisual. With a spec that is neither number nor code, or with none, the casts give null
// and just the alignment bit is returned.
uint8_t tpSchemaField::GetFieldVisual() const {
  uint8_t visual = 0;
  switch (domain_->GetAlignment()) {
    case taLeftJustify:
      visual = kVisLeft;
      break;
    case taRightJustify:
      visual = kVisRight;
      break;
    case taCenter:
      visual = kVisCenter;
      break;
  }
  TDataTypeSpec* spec = domain_->get_DataTypeSpec();
  if (auto* n = dynamic_cast<TNumberTypeSpec*>(spec)) {
    if (n->ShowNull) visual |= kVisShowNull;
    if (n->ShowLeadingNull) visual |= kVisShowLeadingNull;
    if (n->Summable) visual |= kVisSummable;
    if (n->HasThousandSeparator) visual |= kVisThousandSep;
  } else if (auto* c = dynamic_cast<TCodeTypeSpec*>(spec)) {
    if (c->ShowNull) visual |= kVisShowNull;
  }
  return visual;
}

void tpSchemaField::PutFieldVisual(uint8_t visual) {
  domain_->set_Alignment(FieldVisualToAligment(visual));
  FieldVisualToDataTypeSpec(visual, domain_->get_DataTypeSpec());
}

uint16_t tpSchemaField::get_FieldSize() { return domain_->get_DataTypeSpec()->GetDisplayWidth(); }

void tpSchemaField::set_FieldSize(uint16_t size) {
  domain_->get_DataTypeSpec()->SetDisplayWidth(size);
}

// The four types listed take one byte more than their spec's size: a string of size 10 gives 11.
// ConvertValue uses this length for an empty bound.
int32_t tpSchemaField::GetFieldLength() const {
  int32_t size = domain_->get_DataTypeSpec()->GetSize();
  switch (GetFieldType()) {
    case indASCII:
    case indMemo:
    case indStr:
    case indBinary:
      return size + 1;
    default:
      return size;
  }
}

// Fields without a string spec count as case sensitive, though PutIsCaseSensitive accepts string
// fields only.
bool tpSchemaField::GetIsCaseSensitive() const {
  auto* s = dynamic_cast<TStringTypeSpec*>(domain_->get_DataTypeSpec());
  return s == nullptr || s->IsCaseSensitive;
}

void tpSchemaField::PutIsCaseSensitive(bool value) {
  auto* s = dynamic_cast<TStringTypeSpec*>(domain_->get_DataTypeSpec());
  Contract(s != nullptr, "Чувствительность к регистру задаётся только строковым полям");
  s->IsCaseSensitive = value;
}

uint16_t tpSchemaField::GetCharLength() const {
  auto* s = dynamic_cast<TStringTypeSpec*>(domain_->get_DataTypeSpec());
  return s != nullptr ? s->CharLength : 0;
}

void tpSchemaField::PutCharLength(uint16_t length) {
  auto* s = dynamic_cast<TStringTypeSpec*>(domain_->get_DataTypeSpec());
  Contract(s != nullptr, "Длина в символах задаётся только строковым полям");
  s->CharLength = length;
}

// The one characteristic byte means different things by spec: positions per part for a code, bits
// for the net address for a record id. Any other spec reads as 0, and PutCharacteristic ignores
// the value for it.
uint8_t TpSchemaSpecField::GetCharacteristic() const {
  TDataTypeSpec* spec = Domain()->get_DataTypeSpec();
  if (auto* c = dynamic_cast<TCodeTypeSpec*>(spec)) return c->PosPerPart;
  if (auto* r = dynamic_cast<TRecordIdTypeSpec*>(spec)) return r->BitsForNetAddr;
  return 0;
}

void TpSchemaSpecField::PutCharacteristic(uint8_t value) {
  TDataTypeSpec* spec = Domain()->get_DataTypeSpec();
  if (auto* c = dynamic_cast<TCodeTypeSpec*>(spec)) c->PosPerPart = value;
  if (auto* r = dynamic_cast<TRecordIdTypeSpec*>(spec)) r->BitsForNetAddr = value;
}

// For codes and record ids the size is the number of bytes stored, not the display width that the
// base class returns.
uint16_t TpSchemaSpecField::get_FieldSize() {
  TDataTypeSpec* spec = Domain()->get_DataTypeSpec();
  if (auto* c = dynamic_cast<TCodeTypeSpec*>(spec)) return c->BytesForCode;
  if (auto* r = dynamic_cast<TRecordIdTypeSpec*>(spec)) return r->BytesForIdentifier;
  return tpSchemaField::get_FieldSize();
}

void TpSchemaSpecField::set_FieldSize(uint16_t size) {
  ApplyFieldSize(Domain()->get_DataTypeSpec(), size);
}

// Takes the spec as a parameter, so it can also be applied to one that is not this field's own.
// The byte counts are kept in 8 bits, so for codes and record ids the size must be at most 255.
void TpSchemaSpecField::ApplyFieldSize(TDataTypeSpec* spec, uint16_t size) {
  if (auto* c = dynamic_cast<TCodeTypeSpec*>(spec)) {
    c->BytesForCode = static_cast<uint8_t>(size);
  } else if (auto* r = dynamic_cast<TRecordIdTypeSpec*>(spec)) {
    r->BytesForIdentifier = static_cast<uint8_t>(size);
  } else {
    spec->SetDisplayWidth(size);
  }
}

namespace {

// The text that a bound stores: the extreme value an engine reserves for
// NULL is moved one step inwards.
std::string BoundText(const std::string& text, DataType type, bool low) {
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be a number: an empty text or one like "12a" fails this test and is
  // returned unchanged.
  bool number = end != text.c_str() && *end == '\0';
  if (!number) return text;
  // Only the bound on the reserved side is moved: a low bound of "-32768" on an indInteger field
  // becomes "-32767", while "32767" as its high bound stays.
  if (low && type == indInteger && v == -32768) return "-32767";
  if (low && type == indLongInt && v == -2147483648LL) return "-2147483647";
  if (!low && type == indByte && v == 255) return "254";
  if (!low && type == indWord && v == 65535) return "65534";
  return text;
}

}  // namespace

// The adjustment depends on the field's type at this moment, so the type has to be set before the
// bounds; a later PutFieldType does not redo it.
void TpSchemaDiapField::PutFieldLow(const std::string& text) {
  low_ = BoundText(text, GetFieldType(), true);
}

void TpSchemaDiapField::PutFieldHigh(const std::string& text) {
  high_ = BoundText(text, GetFieldType(), false);
}

namespace {

// The leading decimal number of a text, as the decimal parser leaves it.
int64_t LeadingInteger(const std::string& text) {
  // Parsing stops at the first character that does not fit: "12abc" gives 12 and "abc" gives 0.
  // Values beyond 64 bits stop at the nearest limit.
  return static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10));
}

// Accepts a decimal comma as well as a point, so "3,5" gives 3.5 whatever the locale. Text that is
// blank, not a number or out of range gives 0, because from_chars then leaves v untouched.
double LeadingFloat(const std::string& text) {
  std::string t = text;
  std::replace(t.begin(), t.end(), ',', '.');
  size_t start = t.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  double v = 0;
  const char* first = t.data() + start;
  // from_chars does not accept a leading plus sign, so it is skipped here.
  if (*first == '+') ++first;
  std::from_chars(first, t.data() + t.size(), v);
  return v;
}

// The size must be the number of bytes that the given encoder writes, since it writes straight
// into the string's buffer.
template <class T>
std::string Bytes(T value, void (*encode)(char*, T), size_t size) {
  std::string out(size, '\0');
  encode(out.data(), value);
  return out;
}

// Lowest byte first, with negative values in two's complement: 258 in 2 bytes gives 02 01, and -2
// gives FE FF. Bits above the requested size are dropped.
std::string IntBytes(int64_t v, size_t size) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>(static_cast<uint64_t>(v) >> (8 * i));
  return out;
}

}  // namespace

// Turns a bound's text into the bytes of a value of the field's type, lowest byte first for the
// integer types. Types without a case below give an empty string, which differs from the zero
// bytes returned for an empty text.
std::string TpSchemaDiapField::ConvertValue(const std::string& text) const {
  DataType type = GetFieldType();
  // The length is clamped at 0 because a negative one would become a huge size_t.
  if (text.empty()) return std::string(static_cast<size_t>(std::max(GetFieldLength(), 0)), '\0');
  switch (type) {
    case indChar:
    case indShortInt:
    case indByte:
      return IntBytes(LeadingInteger(text), 1);
    case indMemo:
    case indInteger:
    case indWord:
      return IntBytes(LeadingInteger(text), 2);
    case indLongInt:
      return IntBytes(LeadingInteger(text), 4);
    case indLargeInt:
      return IntBytes(LeadingInteger(text), 8);
    case indComp:
      // Parsed as a floating number and then rounded, so a text with a fraction is accepted
      // although the result is a 64-bit integer.
      return IntBytes(RoundToInt64(LeadingFloat(text)), 8);
    case indDate:
      return IntBytes(DateStringToDate("dd/mm/yy", text), 2);
    case indTime:
      return IntBytes(TimeStringToTime("hh:mm:ss", text), 4);
    case indSingle: {
      float f = static_cast<float>(LeadingFloat(text));
      uint32_t bits;
      // Copies the bit pattern of the float; a plain conversion to uint32_t would store its
      // truncated value instead.
      std::memcpy(&bits, &f, sizeof bits);
      return IntBytes(bits, 4);
    }
    case indReal:
      return Bytes<double>(LeadingFloat(text), &EncodeReal48, 6);
    case indDouble:
      return Bytes<double>(LeadingFloat(text), &EncodeDouble, 8);
    case indExtended:
      return Bytes<double>(LeadingFloat(text), &EncodeExtended80, 10);
    default:
      return std::string();
  }
}

namespace {

// The default bounds of an integer type and the number of bytes they are written in.
struct tIntRange {
  DataType Type;
  int64_t Low, High;
  size_t Size;
};
// Each type's extreme value that the engine keeps for NULL is left out.
constexpr tIntRange kIntRanges[] = {
    {indShortInt, -128, 127, 1},
    {indByte, 0, 254, 1},
    {indInteger, -32767, 32767, 2},
    {indWord, 0, 65534, 2},
    {indLongInt, -2147483647LL, 2147483647LL, 4},
    {indLargeInt, -9223372036854775807LL, 9223372036854775807LL, 8},
};

}  // namespace

// Without a low bound, an integer type in the table gets its smallest usable value: indInteger
// gives -32767, bytes 01 80. For a type not in the table the last line converts the empty text,
// giving zero bytes of the field's length.
std::string TpSchemaDiapField::ConvertLow() const {
  if (!low_.empty()) return ConvertValue(low_);
  for (const tIntRange& r : kIntRanges) {
    if (r.Type == GetFieldType()) return IntBytes(r.Low, r.Size);
  }
  return ConvertValue(low_);
}

// Mirrors ConvertLow with the upper limits: indWord without a high bound gives 65534, bytes FE FF.
// Types outside the table get zero bytes here too, so for them both missing bounds look the same.
std::string TpSchemaDiapField::ConvertHigh() const {
  if (!high_.empty()) return ConvertValue(high_);
  for (const tIntRange& r : kIntRanges) {
    if (r.Type == GetFieldType()) return IntBytes(r.High, r.Size);
  }
  return ConvertValue(high_);
}

// Unlike the string properties, which fall back to a default when read, this raises EInvalidCast
// if the spec is not a floating one.
uint8_t TpSchemaRealField::GetFieldDecimals() const {
  auto* f = dynamic_cast<TFloatTypeSpec*>(Domain()->get_DataTypeSpec());
  if (f == nullptr) throw EInvalidCast();
  return f->Precision;
}

void TpSchemaRealField::PutFieldDecimals(uint8_t decimals) {
  auto* f = dynamic_cast<TFloatTypeSpec*>(Domain()->get_DataTypeSpec());
  if (f == nullptr) throw EInvalidCast();
  f->Precision = decimals;
}

// Creates a field and files it in the schema, which then holds it; the caller gets a plain
// pointer. Without a schema the result is nullptr.
void CreateSchemaField(tpSchemaField*& field, TSchemaDef* schema, const std::string& name,
                       const std::string& title, DataType type, uint16_t size, uint8_t visual,
                       const std::string& picture) {
  field = nullptr;
  if (schema == nullptr) return;
  // Owns the field until it is filed, so that a duplicate name raised by AddSchemaField frees it
  // and leaves the caller's pointer null.
  Owned<tpSchemaField> f(new tpSchemaField(schema));
  f->PutFieldName(name);
  f->PutFieldTitle(title);
  // Must come before the size and visual flags: PutFieldType installs a new spec, and both of
  // those are written into the spec.
  f->PutFieldType(type);
  f->PutFieldSize(size);
  f->PutFieldVisual(visual);
  f->PutFieldPicture(picture);
  schema->AddSchemaField(f.get());
  field = f.release();
}

// ------------------------------------------------------------ projects

TProject::TProject(const std::string& name) : name_(name.substr(0, 8)) {}

// ------------------------------------------------------------ the schema

TSchemaDef::TSchemaDef() { Init(); }

void TSchemaDef::Init() {
  domainContainer_ = new TDomainSpecContainer(this);
  tableContainer_ = new TTableSpecContainer(this);
}

TSchemaDef::~TSchemaDef() { FreeContents(); }

// Tables go before schema fields because their table fields refer to schema fields. Both loops
// walk a copy of the list, as removing items would disturb a walk over the list itself, and each
// object leaves the list before it is freed.
void TSchemaDef::FreeContents() {
  projects_.clear();
  hasProjects_ = false;
  std::vector<TSubSchema*> tables = tables_.Items();
  for (TSubSchema* t : tables) {
    tables_.Remove(t);
    FreeObject(t);
  }
  std::vector<tpSchemaField*> fields = fields_.Items();
  for (tpSchemaField* f : fields) {
    fields_.Remove(f);
    FreeObject(f);
  }
}

void TSchemaDef::PutDataBaseName(const std::string& name) {
  // Cut to 8 characters, the most that the 9-byte fixed text of the file can hold.
  name_ = os::UpperCase1251(name.substr(0, 8));
}

// Marks the description as having projects even if the caller adds none; an empty list and no list
// are different states. DropProjects returns to the latter.
std::vector<Owned<TProject>>& TSchemaDef::EnsureProjects() {
  hasProjects_ = true;
  return projects_;
}

void TSchemaDef::DropProjects() {
  projects_.clear();
  hasProjects_ = false;
}

TProject* TSchemaDef::FindProject(const std::string& name) {
  for (auto& p : projects_) {
    // An exact, case-sensitive match, unlike field and table lookups, which go by the order of
    // their lists.
    if (p->Name() == name) return p.get();
  }
  return nullptr;
}

// Returns -1 when the name is absent. FindFieldIndex turns that into nullptr, so FindFieldAddr can
// chain the two without a check; the table lookups work the same way.
int TSchemaDef::FindFieldName(const std::string& name) const {
  int i;
  return fields_.Search(name, i) ? i : -1;
}

tpSchemaField* TSchemaDef::FindFieldIndex(int i) const {
  return i >= 0 && i < fields_.Count() ? fields_.At(i) : nullptr;
}

tpSchemaField* TSchemaDef::FindFieldAddr(const std::string& name) const {
  return FindFieldIndex(FindFieldName(name));
}

int TSchemaDef::FindSubSchemaByName(const std::string& name) const {
  int i;
  return tables_.Search(name, i) ? i : -1;
}

TSubSchema* TSchemaDef::FindSubSchemaIndex(int i) const {
  return i >= 0 && i < tables_.Count() ? tables_.At(i) : nullptr;
}

TSubSchema* TSchemaDef::FindSubSchemaAddr(const std::string& name) const {
  return FindSubSchemaIndex(FindSubSchemaByName(name));
}

void TSchemaDef::AddSchemaField(tpSchemaField* field) {
  // A refused field has not been attached, so the caller still owns it when the error is raised.
  if (!fields_.Add(field)) RaiseDuplicate(field->GetFieldName());
  field->SetSchema(this);
}

// Only takes the field out of the list; freeing it is then up to the caller. RemoveSchemaField
// also frees it, but only if the list really held it.
void TSchemaDef::DeleteSchemaField(tpSchemaField* field) { fields_.Remove(field); }

void TSchemaDef::RemoveSchemaField(tpSchemaField* field) {
  if (fields_.Remove(field)) FreeObject(field);
}

void TSchemaDef::AddSubSchema(TSubSchema* table) {
  if (!tables_.Add(table)) RaiseDuplicate(table->GetSubSchemaName());
  table->SetSchema(this);
}

void TSchemaDef::DeleteSubSchema(TSubSchema* table) { tables_.Remove(table); }

void TSchemaDef::RemoveSubSchema(TSubSchema* table) {
  if (tables_.Remove(table)) FreeObject(table);
}

// The duplicate check comes first, so a refused name leaves the list as it was. It is skipped when
// old and new names compare equal, since the search would then find the field itself and a change
// of letter case would be refused.
void TSchemaDef::RefileSchemaField(tpSchemaField* field, const std::string& newName) {
  int at;
  if (CompareNames(fields_.Order(), field->GetFieldName(), newName) != 0 &&
      fields_.Search(newName, at)) {
    RaiseDuplicate(newName);
  }
  // The field must be out of the list while its name changes, because the list finds and places
  // items by name.
  fields_.Remove(field);
  field->Domain()->set_Name(newName);
  fields_.Add(field);
}

void TSchemaDef::RefileSubSchema(TSubSchema* table, const std::string& newName) {
  int at;
  if (CompareNames(tables_.Order(), table->GetSubSchemaName(), newName) != 0 &&
      tables_.Search(newName, at)) {
    RaiseDuplicate(newName);
  }
  tables_.Remove(table);
  // Sets the name directly, as the table is out of the list at this point and is filed again on
  // the next line.
  table->SetNameDirect(newName);
  tables_.Add(table);
}

// Looks only at aliases flagged as global and compares them exactly. If several tables use the
// same alias, the first in table order decides.
tpSchemaField* TSchemaDef::FindAnySchemaFieldByAliasName(const std::string& name) const {
  for (TSubSchema* t : tables_.Items()) {
    for (tpSubSchemaField* f : t->Fields()) {
      if ((f->GetFieldFlag() & kSfGlobalAlias) != 0 && f->GetAliasName() == name) {
        return f->get_SchemaField();
      }
    }
  }
  return nullptr;
}

namespace {

// A real field name takes precedence over an alias of the same spelling.
tpSchemaField* ResolveField(const TSchemaDef* schema, const std::string& name) {
  tpSchemaField* field = schema->FindFieldAddr(name);
  return field != nullptr ? field : schema->FindAnySchemaFieldByAliasName(name);
}

}  // namespace

// Finds the table whose main field is the named field; the name may also be a global alias.
TSubSchema* TSchemaDef::GetFieldMain(const std::string& name) const {
  tpSchemaField* field = ResolveField(this, name);
  if (field == nullptr) return nullptr;
  for (TSubSchema* t : tables_.Items()) {
    for (tpSubSchemaField* f : t->Fields()) {
      if ((f->GetFieldFlag() & kSfMain) == 0) continue;
      if (f->get_SchemaField() == field) return t;
      // Only the first field flagged as main counts in each table, so the search moves on to the
      // next table even if this one did not match.
      break;
    }
  }
  return nullptr;
}

// Lists the uses of a field, given by name or global alias, whose flags satisfy the mask. Each use
// is packed as the table's position in the low 16 bits and the field's position in the table above
// them.
std::vector<TFieldsF> TSchemaDef::GetAlFieldsWithFlag(const std::string& name, uint32_t mask,
                                                      TMaskOper oper) const {
  std::vector<TFieldsF> result;
  tpSchemaField* field = ResolveField(this, name);
  if (field == nullptr) return result;
  for (int t = 0; t < tables_.Count(); ++t) {
    const auto& fields = tables_.At(t)->Fields();
    // Only the first 255 fields of a table are examined.
    int count = std::min<int>(static_cast<int>(fields.size()), 255);
    for (int f = 0; f < count; ++f) {
      if (fields[static_cast<size_t>(f)]->get_SchemaField() != field) continue;
      bool selected = MaskMatches(fields[static_cast<size_t>(f)]->GetFieldFlag(), mask, oper);
      // Table 3 with field 2 gives 0x00020003; SubSchemaFromAliasData and SubFieldFromAliasData
      // take it apart again.
      if (selected) result.push_back(static_cast<TFieldsF>(t) | (static_cast<TFieldsF>(f) << 16));
    }
  }
  return result;
}

TSubSchema* TSchemaDef::SubSchemaFromAliasData(TFieldsF pair) const {
  return FindSubSchemaIndex(static_cast<int>(pair & 0xFFFF));
}

// A position out of range gives nullptr at each step. A pair holds positions, not pointers, so it
// must be used before tables are added, removed or renamed.
tpSubSchemaField* TSchemaDef::SubFieldFromAliasData(TFieldsF pair) const {
  TSubSchema* table = SubSchemaFromAliasData(pair);
  return table != nullptr ? table->FindFieldIndexSub(static_cast<int>(pair >> 16)) : nullptr;
}

tpSchemaField* TSchemaDef::SchFieldFromAliasData(TFieldsF pair) const {
  tpSubSchemaField* field = SubFieldFromAliasData(pair);
  return field != nullptr ? field->get_SchemaField() : nullptr;
}

// Takes real field names only, not aliases, and leaves info untouched when it returns false.
bool TSchemaDef::GetCodeInfoSc(const std::string& name, FieldInfoType& info) const {
  tpSchemaField* field = FindFieldAddr(name);
  if (field == nullptr || field->GetFieldType() != indCode) return false;
  // The unchecked cast relies on the type test above: a field of type indCode has a code spec.
  auto* c = static_cast<TCodeTypeSpec*>(field->Domain()->get_DataTypeSpec());
  info.Size = static_cast<uint8_t>(field->GetFieldLength());
  info.Characteristic = c->PosPerPart;
  return true;
}

ComPtr<IDomainSpec> TSchemaDef::GetDomainSpec(int index) {
  return ComPtr<IDomainSpec>(fields_.At(index)->Domain());
}

// On failure the output is emptied, so a spec left from an earlier call cannot be mistaken for the
// result.
bool TSchemaDef::TryGetDomainSpecByName(const std::string& name, ComPtr<IDomainSpec>& spec) {
  tpSchemaField* field = FindFieldAddr(name);
  spec = field != nullptr ? ComPtr<IDomainSpec>(field->Domain()) : ComPtr<IDomainSpec>();
  return field != nullptr;
}

ComPtr<ITableSpec> TSchemaDef::GetTableSpec(int index) {
  return ComPtr<ITableSpec>(tables_.At(index));
}

bool TSchemaDef::TryGetTableSpecByName(const std::string& name, ComPtr<ITableSpec>& spec) {
  TSubSchema* table = FindSubSchemaAddr(name);
  spec = table != nullptr ? ComPtr<ITableSpec>(table) : ComPtr<ITableSpec>();
  return table != nullptr;
}

// Changes both lists together. Positions and packed pairs obtained under the old order may no
// longer point to the same items.
void TSchemaDef::SetNameOrder(TNameOrder order) {
  fields_.SetOrder(order);
  tables_.SetOrder(order);
}
