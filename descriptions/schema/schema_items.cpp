// Data-type, domain, field and table specs.
#include "descriptions/schema/schema_items.h"

#include "core/bus/bus.h"
#include "descriptions/schema/display_widths.h"
#include "platform/rtl/format.h"

// ------------------------------------------------------------ data types

int32_t TDataTypeSpec::GetSize() {
  switch (typeId_) {
    case indNone:
      return 0;
    case indASCII:
    case indStr: {
      auto* s = dynamic_cast<TStringTypeSpec*>(this);
      return s != nullptr ? s->CharLength : 0;
    }
    case indBoolean:
    case indChar:
    case indShortInt:
    case indByte:
      return 1;
    case indDate:
    case indWordFlag:
    case indInteger:
    case indWord:
    case indPeriod:
      return 2;
    case indTime:
    case indLongInt:
    case indSingle:
      return 4;
    case indReal:
      return 6;
    case indComp:
    case indDouble:
    case indLargeInt:
      return 8;
    case indExtended:
      return 10;
    case indSet:
      return 32;
    case indBcd:
    case indFMTBcd:
      return 34;
    case indMemo:
    case indBinary:
      return GetDisplayWidth();
    case indCode: {
      auto* c = dynamic_cast<TCodeTypeSpec*>(this);
      return c != nullptr ? c->BytesForCode : 0;
    }
    case indRecordId: {
      auto* r = dynamic_cast<TRecordIdTypeSpec*>(this);
      return r != nullptr ? r->BytesForIdentifier : 0;
    }
  }
  Contract(false, Format("Неизвестный тип данных - %d.", static_cast<int>(typeId_)));
  return 0;
}

namespace {

[[noreturn]] void RaiseFixedWidth(const char* kind) {
  throw Exception(Format("Для полей типа \"%s\" ширина визуализации не может быть задана.", kind));
}

}  // namespace

uint16_t GetCodeDisplayWidth(int32_t Size, int32_t PosPerPart) {
  return static_cast<uint16_t>(Size * (PosPerPart + 1) - 1);
}

uint16_t TCodeTypeSpec::GetDisplayWidth() { return GetCodeDisplayWidth(BytesForCode, PosPerPart); }

void TCodeTypeSpec::SetDisplayWidth(uint16_t) { RaiseFixedWidth("кодификатор"); }

int RecordIdDigits(int bits) {
  if (bits < 1 || bits > 63) return 20;
  uint64_t v = (uint64_t{1} << bits) - 1;
  int digits = 0;
  for (; v != 0; v /= 10) ++digits;
  return digits;
}

uint16_t GetRecordIdDisplayWidth(int32_t Size, int32_t BitsForNetAddr) {
  return static_cast<uint16_t>(RecordIdDigits(Size * 8 - BitsForNetAddr) +
                               RecordIdDigits(BitsForNetAddr) + 1);
}

uint16_t TRecordIdTypeSpec::GetDisplayWidth() {
  return GetRecordIdDisplayWidth(BytesForIdentifier, BitsForNetAddr);
}

void TRecordIdTypeSpec::SetDisplayWidth(uint16_t) { RaiseFixedWidth("идентификатор записи"); }

TDataTypeSpec* CreateDataTypeSpecByDataType(DataType t) {
  switch (t) {
    case indASCII:
    case indChar:
    case indMemo:
    case indStr:
      return new TStringTypeSpec;
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
    case indLargeInt:
      return new TIntegerTypeSpec;
    case indSingle:
    case indReal:
    case indComp:
    case indDouble:
    case indExtended:
    case indBcd:
    case indFMTBcd:
      return new TFloatTypeSpec;
    case indCode:
      return new TCodeTypeSpec;
    case indRecordId:
      return new TRecordIdTypeSpec;
    default:
      return new TDataTypeSpec;
  }
}

// ------------------------------------------------------------ domain

TDomainSpec::TDomainSpec() : TInterfacedSBaseClass(false), dataTypeSpec_(new TDataTypeSpec) {}

ComPtr<IDataTypeSpec> TDomainSpec::GetDataTypeSpec() {
  return ComPtr<IDataTypeSpec>(dataTypeSpec_.get());
}

void TDomainSpec::set_DataTypeSpec(TDataTypeSpec* spec) {
  if (spec != dataTypeSpec_.get()) dataTypeSpec_.reset(spec);
}

// ------------------------------------------------------------ fields

TFieldSpec::TFieldSpec() : TInterfacedSBaseClass(false), table_(new TSafeRef) {}

TFieldSpec::~TFieldSpec() = default;

HRESULT TFieldSpec::QueryInterface(const TGUID& iid, void** out) {
  if (iid == IDomainSpec::IID) {
    ComPtr<IDomainSpec> domain = get_DomainSpec();
    if (domain) return domain->QueryInterface(iid, out);
    *out = nullptr;
    return E_NOINTERFACE;
  }
  return QueryInterfaceOf<IFieldSpec>(this, iid, out);
}

ComPtr<IDomainSpec> TFieldSpec::Domain() {
  ComPtr<IDomainSpec> domain = get_DomainSpec();
  Contract(static_cast<bool>(domain), "Описатель поля не связан с доменом");
  return domain;
}

void TFieldSpec::set_TableSpecObject(TObject* table) { table_->set_Instance(table); }

TObject* TFieldSpec::get_TableSpecObject() const {
  return table_->Assigned() ? table_->get_Instance() : nullptr;
}

std::string TFieldSpec::GetName() {
  ComPtr<IDomainSpec> domain = get_DomainSpec();
  return domain ? domain->GetName() : std::string();
}

ComPtr<ITableSpec> TFieldSpec::GetTableSpec() {
  ComPtr<ITableSpec> spec;
  TryExtractTableSpec(get_TableSpecObject(), spec);
  return spec;
}

std::string TFieldSpec::GetFieldName() { return AlternateName.empty() ? GetName() : AlternateName; }

bool TFieldSpec::GetIsPrimaryKey() { return IsPrimaryKeyField(this); }

ComPtr<ITableSpec> TFieldSpec::GetMasterTableSpec() { return MasterTableOf(this); }

TCustomizedFieldSpec::TCustomizedFieldSpec() : domain_(new TDomainSpec) {}

ComPtr<IDomainSpec> TCustomizedFieldSpec::get_DomainSpec() {
  return ComPtr<IDomainSpec>(domain_.get());
}

HRESULT TSafeDomainedFieldSpec::QueryInterface(const TGUID& iid, void** out) {
  if (iid == IDependenceOnDBSchema::IID) {
    return QueryInterfaceOf<IDependenceOnDBSchema>(this, iid, out);
  }
  return TDomainedFieldSpec::QueryInterface(iid, out);
}

void TSafeDomainedFieldSpec::set_DomainSpec(ComPtr<IDomainSpec> domain) {
  if (domain) {
    TDomainedFieldSpec::set_DomainSpec(std::move(domain));
    set_Attr(kDomainNameAttr, Variant::MakeNull());
    return;
  }
  ComPtr<IDomainSpec> bound = get_DomainSpec();
  if (bound) set_Attr(kDomainNameAttr, Variant(bound->GetName()));
  TDomainedFieldSpec::set_DomainSpec({});
}

std::string TSafeDomainedFieldSpec::GetName() {
  ComPtr<IDomainSpec> bound = get_DomainSpec();
  return bound ? bound->GetName() : VarToStr(get_Attr(kDomainNameAttr));
}

void TSafeDomainedFieldSpec::BindByName(IDBSchemaSpec* schema, const std::string& name) {
  ComPtr<IDomainSpec> domain;
  if (schema != nullptr && !name.empty()) schema->TryGetDomainSpecByName(name, domain);
  if (domain) {
    set_DomainSpec(domain);
  } else {
    set_DomainSpec({});
    set_Attr(kDomainNameAttr, name.empty() ? Variant::MakeNull() : Variant(name));
  }
}

void TSafeDomainedFieldSpec::set_DomainName(const std::string& name) {
  if (GetName() == name) return;
  ComPtr<IDBSchemaSpec> schema;
  TryExtractDBSchemaSpec(get_TableSpecObject(), schema);
  BindByName(schema.get(), name);
}

void TSafeDomainedFieldSpec::set_TableSpecObject(TObject* table) {
  if (table == get_TableSpecObject()) return;
  TDomainedFieldSpec::set_TableSpecObject(table);
  std::string name = GetName();
  if (name.empty()) return;
  ComPtr<IDBSchemaSpec> schema;
  TryExtractDBSchemaSpec(table, schema);
  BindByName(schema.get(), name);
}

void TSafeDomainedFieldSpec::TurnOnDBSchemaSpec(IDBSchemaSpec* schema) {
  BindByName(schema, GetName());
}

// ------------------------------------------------------------ tables

bool IsPrimaryKeyField(IFieldSpec* field) {
  ComPtr<ITableSpec> table = field->GetTableSpec();
  if (!table) return false;
  ComPtr<IFieldSpec> key = table->GetPrimaryKey();
  return key && key->GetName() == field->GetName() && field->GetIndexType() == IndexType_Unique;
}

ComPtr<ITableSpec> MasterTableOf(IFieldSpec* field) {
  ComPtr<ITableSpec> own = field->GetTableSpec();
  if (!own) return {};
  if (field->GetIsPrimaryKey()) return own;
  ComPtr<IDBSchemaSpec> schema = own->GetDBSchemaSpec();
  if (!schema) return {};
  std::string name = field->GetName();
  for (int i = 0, n = schema->GetTableSpecCount(); i < n; ++i) {
    ComPtr<ITableSpec> table = schema->GetTableSpec(i);
    ComPtr<IFieldSpec> key = table->GetPrimaryKey();
    if (key && key->GetName() == name) return table;
  }
  return {};
}

TTableSpecList DetailTablesOf(ITableSpec* table) {
  TTableSpecList list;
  ComPtr<IDBSchemaSpec> schema = table->GetDBSchemaSpec();
  ComPtr<IFieldSpec> key = table->GetPrimaryKey();
  if (!schema || !key) return list;
  std::string name = key->GetName();
  for (int i = 0, n = schema->GetTableSpecCount(); i < n; ++i) {
    ComPtr<ITableSpec> other = schema->GetTableSpec(i);
    for (int f = 0, m = other->GetFieldSpecCount(); f < m; ++f) {
      if (other->GetFieldSpec(f)->GetName() == name) {
        list.push_back(other);
        break;
      }
    }
  }
  return list;
}

TTableSpec::TTableSpec()
    : TInterfacedSBaseClass(false),
      schema_(new TSafeRef),
      primaryKey_(new TSafeRef),
      container_(new TFieldSpecContainer(this)) {}

TTableSpec::~TTableSpec() {
  schema_.reset();
  primaryKey_.reset();
  for (TFieldSpec* f : fields_) FreeObject(f);
}

ComPtr<IDBSchemaSpec> TTableSpec::GetDBSchemaSpec() {
  ComPtr<IDBSchemaSpec> spec;
  TryExtractDBSchemaSpec(get_DBSchemaSpecObject(), spec);
  return spec;
}

ComPtr<IFieldSpec> TTableSpec::GetFieldSpec(int index) {
  return ComPtr<IFieldSpec>(get_FieldSpec(index));
}

TFieldSpec* TTableSpec::get_FieldSpec(int index) const {
  Contract(index >= 0 && index < static_cast<int>(fields_.size()), "Неверный индекс поля");
  return fields_[static_cast<size_t>(index)];
}

bool TTableSpec::TryGetFieldSpecByName(const std::string& name, ComPtr<IFieldSpec>& spec) {
  for (TFieldSpec* f : fields_) {
    if (f->GetFieldName() == name) {
      spec = ComPtr<IFieldSpec>(f);
      return true;
    }
  }
  spec.Reset();
  return false;
}

ComPtr<IFieldSpec> TTableSpec::GetPrimaryKey() {
  TFieldSpec* key = get_PrimaryKey();
  return key != nullptr ? ComPtr<IFieldSpec>(key) : ComPtr<IFieldSpec>();
}

TObject* TTableSpec::get_DBSchemaSpecObject() const {
  return schema_->Assigned() ? schema_->get_Instance() : nullptr;
}

void TTableSpec::set_DBSchemaSpecObject(TObject* schema) {
  schema_->set_Instance(schema);
  ComPtr<IDBSchemaSpec> spec;
  TryExtractDBSchemaSpec(schema, spec);
  TurnOnDBSchemaSpec(spec.get());
}

TFieldSpec* TTableSpec::get_PrimaryKey() const { return primaryKey_->InstanceAs<TFieldSpec>(); }

void TTableSpec::set_PrimaryKey(TFieldSpec* field) { primaryKey_->set_Instance(field); }

bool TTableSpec::get_DependenceOnDBSchemaSpec() {
  for (TFieldSpec* f : fields_) {
    ComPtr<IDependenceOnDBSchema> dep;
    if (Supports(f, IDependenceOnDBSchema::IID, dep)) return true;
  }
  return false;
}

void TTableSpec::InsertFieldSpec(int index, TFieldSpec* spec) {
  Contract(index >= 0 && index <= static_cast<int>(fields_.size()),
           "Неверная позиция вставки описателя поля");
  fields_.insert(fields_.begin() + index, spec);
  spec->set_TableSpecObject(this);
}

TFieldSpec* TTableSpec::RemoveFieldSpec(int index) {
  TFieldSpec* spec = get_FieldSpec(index);
  fields_.erase(fields_.begin() + index);
  if (spec == get_PrimaryKey()) set_PrimaryKey(nullptr);
  return spec;
}

void TTableSpec::TurnOnDBSchemaSpec(IDBSchemaSpec* schema) {
  for (TFieldSpec* f : fields_) {
    ComPtr<IDependenceOnDBSchema> dep;
    if (Supports(f, IDependenceOnDBSchema::IID, dep)) dep->TurnOnDBSchemaSpec(schema);
  }
}
