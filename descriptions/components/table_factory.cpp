/*
 * Turns a table spec into a tree of components that can be streamed, and builds a new spec from
 * such a tree. On saving, the table factory copies the table's names and creates one child factory
 * per field; on loading, the factory is found by its fixed component name and its children are
 * turned back into fields in order. A field on a shared domain carries just the domain name, while
 * one with a private domain carries its type values too. The primary key travels as a field name
 * and is matched again while the fields are added.
 */
#include "descriptions/components/table_factory.h"

KALO_PUBLISHED(TFieldSpecFactory) {
  using F = TFieldSpecFactory;
  p.Property("DomainName", &F::DomainName, &F::SetDomainName);
  p.Property("Description", &F::Description, &F::SetDescription);
  p.Property("Alignment", &F::Alignment, &F::SetAlignment).Default(taLeftJustify);
  // TypeId and DisplayWidth at these defaults together tell CreateFieldSpec that the field is on a
  // shared domain. The defaults in this list repeat the initial values of the members, so change
  // both together.
  p.Property("TypeId", &F::TypeId, &F::SetTypeId).Default(indNone);
  p.Property("DisplayWidth", &F::DisplayWidth, &F::SetDisplayWidth).Default(0);
  p.Property("CharLength", &F::CharLength, &F::SetCharLength).Default(0);
  p.Property("ShowNull", &F::ShowNull, &F::SetShowNull).Default(false);
  p.Property("ShowLeadingNull", &F::ShowLeadingNull, &F::SetShowLeadingNull).Default(false);
  p.Property("Summable", &F::Summable, &F::SetSummable).Default(false);
  p.Property("HasThousandSeparator", &F::HasThousandSeparator, &F::SetHasThousandSeparator)
      .Default(false);
  p.Property("Precision", &F::Precision, &F::SetPrecision).Default(0);
  p.Property("PosPerPart", &F::PosPerPart, &F::SetPosPerPart).Default(0);
  p.Property("BitsForNetAddr", &F::BitsForNetAddr, &F::SetBitsForNetAddr).Default(0);
  p.Property("AlternateName", &F::AlternateName, &F::SetAlternateName);
  p.Property("AlternateDescription", &F::AlternateDescription, &F::SetAlternateDescription);
  p.Property("IndexType", &F::IndexType, &F::SetIndexType).Default(IndexType_None);
  p.Property("CanInput", &F::CanInput, &F::SetCanInput).Default(false);
  p.Property("CanEdit", &F::CanEdit, &F::SetCanEdit).Default(false);
  p.Property("ShowInGrid", &F::ShowInGrid, &F::SetShowInGrid).Default(false);
  p.Property("ShowInDetails", &F::ShowInDetails, &F::SetShowInDetails).Default(false);
  p.Property("IsMean", &F::IsMean, &F::SetIsMean).Default(false);
  p.Property("AutoAssignable", &F::AutoAssignable, &F::SetAutoAssignable).Default(false);
  p.Property("HasValueEdit", &F::HasValueEdit, &F::SetHasValueEdit).Default(false);
  p.Property("IsNotNull", &F::IsNotNull, &F::SetIsNotNull).Default(false);
}

KALO_PUBLISHED(TTableSpecFactory) {
  using F = TTableSpecFactory;
  p.Property("TableName", &F::TableName, &F::SetTableName);
  p.Property("Title", &F::Title, &F::SetTitle);
  p.Property("PrimaryKeyName", &F::PrimaryKeyName, &F::SetPrimaryKeyName);
}

namespace {

// The field's own values, the same both ways.
template <class From, class To>
void CopyFieldValues(const From& from, To& to) {
  // One template serves both directions because TFieldValues names its members as TFieldSpec does.
  // A new field value needs a line here, a member there and a published property, or it is lost
  // between saving and loading.
  to.AlternateName = from.AlternateName;
  to.AlternateDescription = from.AlternateDescription;
  to.IndexType = from.IndexType;
  to.CanInput = from.CanInput;
  to.CanEdit = from.CanEdit;
  to.ShowInGrid = from.ShowInGrid;
  to.ShowInDetails = from.ShowInDetails;
  to.IsMean = from.IsMean;
  to.AutoAssignable = from.AutoAssignable;
  to.HasValueEdit = from.HasValueEdit;
  to.IsNotNull = from.IsNotNull;
}

}  // namespace

TFieldSpecFactory::TFieldSpecFactory(TComponent* owner, TFieldSpec* spec) : TComponent(owner) {
  domainName_ = spec->GetName();
  // For any other kind of field type_ keeps indNone and width 0, which CreateFieldSpec later reads
  // as a shared domain.
  if (auto* customized = As<TCustomizedFieldSpec>(spec)) {
    ComPtr<IDomainSpec> domain = customized->get_DomainSpec();
    description_ = domain->GetDescription(true);
    alignment_ = domain->GetAlignment();
    DataTypeSpecToValues(domain->GetDataTypeSpec().get(), type_);
  }
  CopyFieldValues(*spec, field_);
}

void TFieldSpecFactory::DataTypeSpecToValues(IDataTypeSpec* spec, TDataTypeValues& values) {
  values.TypeId = spec->GetTypeId();
  values.DisplayWidth = spec->GetDisplayWidth();
  ComPtr<INumberTypeSpec> number;
  // Each interface is asked for independently, so a spec that supports several fills several
  // groups. A group it does not support keeps what the caller had in `values`.
  if (Supports(spec, INumberTypeSpec::IID, number)) {
    values.ShowNull = number->GetShowNull();
    values.ShowLeadingNull = number->GetShowLeadingNull();
    values.Summable = number->GetSummable();
    values.HasThousandSeparator = number->GetHasThousandSeparator();
  }
  ComPtr<IFloatTypeSpec> real;
  if (Supports(spec, IFloatTypeSpec::IID, real)) values.Precision = real->GetPrecision();
  ComPtr<ICodeTypeSpec> code;
  if (Supports(spec, ICodeTypeSpec::IID, code)) values.PosPerPart = code->GetPosPerPart();
  ComPtr<IRecordIdTypeSpec> id;
  if (Supports(spec, IRecordIdTypeSpec::IID, id)) values.BitsForNetAddr = id->GetBitsForNetAddr();
  ComPtr<IStringTypeSpec> text;
  if (Supports(spec, IStringTypeSpec::IID, text)) values.CharLength = text->GetCharLength();
}

TDataTypeSpec* TFieldSpecFactory::CreateDataTypeSpec(const TDataTypeValues& values) {
  // The class for a type id decides which values apply to it.
  Owned<TDataTypeSpec> spec(CreateDataTypeSpecByDataType(values.TypeId));
  if (auto* number = As<TNumberTypeSpec>(spec.get())) {
    number->ShowNull = values.ShowNull;
    number->ShowLeadingNull = values.ShowLeadingNull;
    number->Summable = values.Summable;
    number->HasThousandSeparator = values.HasThousandSeparator;
  }
  if (auto* text = As<TStringTypeSpec>(spec.get())) {
    // With CharLength 0 and DisplayWidth 20 the length becomes 20; with CharLength 10 it stays 10.
    text->CharLength = values.CharLength != 0 ? values.CharLength : values.DisplayWidth;
  }
  if (auto* real = As<TFloatTypeSpec>(spec.get())) real->Precision = values.Precision;
  auto* code = As<TCodeTypeSpec>(spec.get());
  if (code != nullptr) code->PosPerPart = values.PosPerPart;
  auto* id = As<TRecordIdTypeSpec>(spec.get());
  if (id != nullptr) id->BitsForNetAddr = values.BitsForNetAddr;
  spec->SetTypeId(values.TypeId);
  // Skipped for codes and record identifiers, so a DisplayWidth carried in `values` has no effect
  // on them.
  if (code == nullptr && id == nullptr) spec->SetDisplayWidth(values.DisplayWidth);
  return spec.release();
}

TFieldSpec* TFieldSpecFactory::CreateFieldSpec() const {
  Owned<TFieldSpec> spec;
  // Both conditions must hold: a width of 5 with indNone, or a type with width 0, still gives a
  // private domain.
  if (type_.TypeId == indNone && type_.DisplayWidth == 0) {
    spec.reset(new TSafeDomainedFieldSpec);
    spec->set_DomainName(domainName_);
  } else {
    auto* customized = new TCustomizedFieldSpec;
    // Ownership is taken before the setters run, so a failure in one of them, or in
    // CreateDataTypeSpec, frees the new field.
    spec.reset(customized);
    customized->set_Name(domainName_);
    customized->set_Description(description_);
    customized->set_Alignment(alignment_);
    customized->set_DataTypeSpec(CreateDataTypeSpec(type_));
  }
  // Done after either branch, since these values belong to the field and not to its domain.
  CopyFieldValues(field_, *spec);
  return spec.release();
}

TTableSpecFactory::TTableSpecFactory(TComponent* owner, TTableSpec* spec) : tSComponent(owner) {
  tableName_ = spec->GetName();
  title_ = spec->GetTitle(true);
  // A table without a key leaves the name empty, which CreateTableSpec reads as no key.
  if (ComPtr<IFieldSpec> key = spec->GetPrimaryKey()) primaryKeyName_ = key->GetName();
  for (int i = 0; i < spec->GetFieldSpecCount(); ++i) {
    // Owned by this factory, so the children are freed with it and CreateTableSpec finds them
    // through Components.
    auto* field = new TFieldSpecFactory(this, spec->get_FieldSpec(i));
    // The index makes the names unique among the children: the third field becomes
    // "FieldSpecFactory2".
    field->SetName("FieldSpecFactory" + std::to_string(i));
  }
}

TTableSpec* TTableSpecFactory::CreateTableSpec(TObject* schema) const {
  Owned<TTableSpec> table(new TTableSpec);
  table->Name = tableName_;
  table->Title = title_;
  // The schema first: safe-domained fields bind as they are added.
  table->set_DBSchemaSpecObject(schema);
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* factory = As<TFieldSpecFactory>(Components(i));
    // A foreign child is refused instead of skipped, as a skipped one would silently give a table
    // with fewer fields. The table built so far is freed by its Owned.
    if (factory == nullptr) throw EInvalidCast();
    TFieldSpec* field = factory->CreateFieldSpec();
    table->AddFieldSpec(field);
    // Without a key name there is no key, even for a field without a name.
    if (!primaryKeyName_.empty() && field->GetName() == primaryKeyName_) {
      table->set_PrimaryKey(field);
    }
  }
  return table.release();
}

void SaveTableSpec(TTableSpec* spec, TComponent* owner, const TGetChildProc& proc) {
  if (spec == nullptr) return;
  // `owner` has the factory as a child only while `proc` runs. Owned frees it afterwards, even
  // when `proc` throws, so `proc` must not keep the pointer.
  Owned<TTableSpecFactory> factory(new TTableSpecFactory(owner, spec));
  factory->SetName(std::string(kTableSpecFactoryName));
  proc(factory.get());
}

TTableSpec* LoadTableSpec(TComponent* component, TObject* schema) {
  // Taking ownership here frees the component on each way out, including the exception for a
  // component of another class under this name. The returned spec is built from copied values and
  // does not depend on the factory.
  Owned<TComponent> found(component->FindComponent(std::string(kTableSpecFactoryName)));
  if (!found) return nullptr;
  auto* factory = As<TTableSpecFactory>(found.get());
  if (factory == nullptr) throw EInvalidCast();
  return factory->CreateTableSpec(schema);
}
