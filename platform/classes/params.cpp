/*
 * Holds typed parameter values and turns SQL text with named parameters into text with "?" marks.
 * Parsing can create the named parameters as untyped inputs; a value set later gives such a
 * parameter its type, unless a typed setter or a field does so. Lookups by name ignore case and
 * walk the collection in order, so the first of two equal names is the one found.
 */
#include "platform/classes/params.h"

#include <cctype>

#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

// Unsigned 32-bit values go to ftLargeint because they may not fit ftInteger. Null and Empty give
// ftUnknown, which leaves the type open for the next SetValue.
TFieldType TypeOfVariant(const Variant& v) {
  switch (v.VarType()) {
    case varSmallint:
    case varShortInt:
    case varByte:
      return ftSmallint;
    case varWord:
      return ftWord;
    case varInteger:
      return ftInteger;
    case varLongWord:
    case varInt64:
    case varUInt64:
      return ftLargeint;
    case varDouble:
      return ftFloat;
    case varCurrency:
      return ftCurrency;
    case varDate:
      return ftDateTime;
    case varBoolean:
      return ftBoolean;
    case varString:
      return ftString;
    default:
      return v.IsArray() ? ftBlob : ftUnknown;
  }
}

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' ||
         static_cast<unsigned char>(c) >= 0xC0;  // Cyrillic letters of 1251
}

}  // namespace

// --- TParam ---

void TParam::Set(TFieldType Type, const Variant& Value) {
  dataType_ = Type;
  value_ = Value;
  bound_ = true;
}

// The type stays, and the parameter counts as bound: it now carries Null, which differs from never
// having had a value.
void TParam::Clear() {
  value_ = Null();
  bound_ = true;
}

void TParam::SetValue(const Variant& Value) {
  // Only an untyped parameter takes its type from the value. After an integer, a string is stored
  // as it is while the type remains ftInteger.
  if (dataType_ == ftUnknown) dataType_ = TypeOfVariant(Value);
  value_ = Value;
  bound_ = true;
}

void TParam::AssignField(TField* Field) { AssignFieldValue(Field, Field->Value()); }

void TParam::AssignFieldValue(TField* Field, const Variant& Value) {
  dataType_ = Field->DataType();
  size_ = Field->Size();
  if (name_.empty()) name_ = Field->FieldName();
  value_ = Value;
  bound_ = true;
}

void TParam::Assign(TPersistent* Source) {
  auto* other = As<TParam>(Source);
  if (other == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  name_ = other->name_;
  value_ = other->value_;
  dataType_ = other->dataType_;
  paramType_ = other->paramType_;
  size_ = other->size_;
  precision_ = other->precision_;
  numericScale_ = other->numericScale_;
  bound_ = other->bound_;
}

// --- TParams ---

TParams::TParams(TPersistent* Owner) : TCollection(TParam::StaticClass(), Owner) {}

TParam* TParams::CreateParam(TFieldType DataType, const std::string& Name, TParamType ParamType) {
  // The cast holds because the constructor hands TParam's class to the collection. Names are not
  // checked for duplicates here; ParseSQL looks for the name before it calls.
  auto* p = static_cast<TParam*>(Add());
  p->SetName(Name);
  p->SetDataType(DataType);
  p->SetParamType(ParamType);
  return p;
}

TParam* TParams::FindParam(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameText(Items(i)->Name(), Name)) return Items(i);
  }
  return nullptr;
}

TParam* TParams::ParamByName(const std::string& Name) const {
  TParam* p = FindParam(Name);
  if (p == nullptr)
    DatabaseError(Format(_SParameterNotFound, Name.c_str()), As<TComponent>(Owner()));
  return p;
}

void TParams::AssignValues(const TParams* Source) {
  for (int i = 0; i < Source->Count(); ++i) {
    TParam* from = Source->Items(i);
    // Assign copies more than the value: type, direction, sizes, bound flag and the spelling of
    // the name come along too. Parameters without a namesake stay as they are.
    if (TParam* to = FindParam(from->Name())) to->Assign(from);
  }
}

std::string TParams::ParseSQL(const std::string& SQL, bool DoCreate,
                              std::vector<std::string>* Order) {
  std::string out;
  out.reserve(SQL.size());
  size_t i = 0, n = SQL.size();
  while (i < n) {
    char c = SQL[i];
    // A doubled quote needs no case of its own: 'it''s' is copied as two adjacent literals.
    // Without a closing quote the rest of the text is copied.
    if (c == '\'' || c == '"') {  // a literal or a quoted identifier, copied whole
      size_t end = SQL.find(c, i + 1);
      end = end == std::string::npos ? n : end + 1;
      out.append(SQL, i, end - i);
      i = end;
    } else if (c == '-' && i + 1 < n && SQL[i + 1] == '-') {
      size_t end = SQL.find('\n', i);
      end = end == std::string::npos ? n : end;
      out.append(SQL, i, end - i);
      i = end;
    } else if (c == ':' && i + 1 < n && SQL[i + 1] == ':') {
      out += ':';
      i += 2;
    } else if (c == ':' && i + 1 < n && (SQL[i + 1] == '"' || IsNameChar(SQL[i + 1]))) {
      std::string name;
      if (SQL[i + 1] == '"') {
        size_t end = SQL.find('"', i + 2);
        end = end == std::string::npos ? n : end;
        name = SQL.substr(i + 2, end - i - 2);
        i = end < n ? end + 1 : n;
      } else {
        size_t end = i + 1;
        while (end < n && IsNameChar(SQL[end])) ++end;
        // For "x=:id" the colon is at 2 and end is 5, so the name is the 2 characters from 3.
        name = SQL.substr(i + 1, end - i - 1);
        i = end;
      }
      // A repeated name makes one parameter but one Order entry per "?": ":id, :id" gives "?, ?"
      // and two entries.
      if (DoCreate && FindParam(name) == nullptr) CreateParam(ftUnknown, name, ptInput);
      if (Order != nullptr) Order->push_back(name);
      out += '?';
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}
