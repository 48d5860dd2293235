// Tables and table fields of a description in memory (the file's side is in
// kst_file.cpp).
#include "descriptions/schema/sub_schema.h"

#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

// Spreads the flag bits over the properties of the spec. HasValueEdit is inverted: it is true when
// kSfNoValueEdit is absent.
void FieldFlagToFieldSpec(uint32_t flags, TFieldSpec* spec) {
  spec->CanInput = (flags & kSfCanInput) != 0;
  spec->CanEdit = (flags & kSfCanEdit) != 0;
  spec->ShowInGrid = (flags & kSfShowInGrid) != 0;
  spec->ShowInDetails = (flags & kSfShowInDetails) != 0;
  spec->IsMean = (flags & kSfIsMean) != 0;
  spec->AutoAssignable = (flags & kSfAutoAssign) != 0;
  spec->HasValueEdit = (flags & kSfNoValueEdit) == 0;
  spec->IsNotNull = (flags & kSfNotNull) != 0;
  spec->UseCascadingDelete = (flags & kSfCascadeDelete) != 0;
  // The last matching test wins, so kSfKey together with kSfUnique gives IndexType_Unique. With
  // none of the three bits set, IndexType keeps its former value.
  if (flags & kSfData) spec->IndexType = IndexType_None;
  if (flags & kSfKey) spec->IndexType = IndexType_NonUnique;
  if (flags & kSfUnique) spec->IndexType = IndexType_Unique;
}

// ------------------------------------------------------------ table fields

tpSubSchemaField::tpSubSchemaField() : spec_(new TDomainedFieldSpec) {}

tpSubSchemaField::~tpSubSchemaField() = default;

void tpSubSchemaField::set_SchemaField(tpSchemaField* field) {
  Contract(field != nullptr, "Поле подсхемы без поля схемы");
  // Setting the same field again changes nothing. A different one also replaces the domain of the
  // spec, so the two stay in step.
  if (field == schemaField_) return;
  schemaField_ = field;
  spec_->set_DomainSpec(ComPtr<IDomainSpec>(field->Domain()));
}

void tpSubSchemaField::PutFieldFlag(uint32_t flags) {
  FieldFlagToFieldSpec(flags, spec_.get());
  flags_ = flags;
}

FieldKeyType tpSubSchemaField::GetFieldKeyType() const {
  // The first matching bit decides: kSfMain with kSfUnique gives ktMain. A field with none of the
  // tested bits is ktData.
  if (flags_ & kSfMain) return ktMain;
  if (flags_ & kSfUnique) return ktUnical;
  if (flags_ & kSfKey) return ktKey;
  if (flags_ & kSfTechnical) return ktTechnical;
  if (flags_ & kSfVirtual) return ktVirtual;
  return ktData;
}

// ------------------------------------------------------------ tables

TSubSchema::TSubSchema(TSchemaDef* schema) : schema_(schema) { Init(); }

void TSubSchema::Init() {
  primaryKey_.reset(new TSafeRef);
  container_ = new TFieldSpecContainer(this);
}

TSubSchema::~TSubSchema() {
  // The reference points at the spec of one of the fields, so it is dropped before they are freed.
  // The table owns the fields that are still in its list.
  primaryKey_.reset();
  for (tpSubSchemaField* f : fields_) FreeObject(f);
}

void TSubSchema::PutSubSchemaName(const std::string& name) {
  // A table already in the schema's list is renamed through the schema; otherwise the name is
  // simply stored.
  if (schema_ != nullptr && schema_->TableList().Contains(this)) {
    schema_->RefileSubSchema(this, name);
  } else {
    name_ = name;
  }
}

uint16_t TSubSchema::GetModeOpen() const {
  static const char* const kOwnTables[] = {"SEANS", "DETAILS", "EXP_PRN", "RPT_MAIN", "RPT_OBJ"};
  // A nonzero DefModeOpen overrides the mode of every table except those listed above: with
  // DefModeOpen 2, SEANS still returns its own modeOpen_. The names are compared with exact case.
  if (DefModeOpen == 0) return modeOpen_;
  for (const char* own : kOwnTables) {
    if (name_ == own) return modeOpen_;
  }
  return DefModeOpen;
}

CryptoKeyType TSubSchema::GetSubSchCryptoKey() const {
  // The table's own key comes first, then the key of the schema; a table with neither gets an
  // empty key.
  if (hasOwnKey_ != 0) return ownKey_;
  return schema_ != nullptr ? schema_->GetDBCryptoKey() : CryptoKeyType();
}

void TSubSchema::PutSubSchCryptoKey(const CryptoKeyType& key) {
  // Without hasOwnKey_ the call changes nothing. A longer key is cut to kMaxCryptoKeyLength.
  if (hasOwnKey_ != 0) ownKey_ = key.substr(0, kMaxCryptoKeyLength);
}

tpSubSchemaField* TSubSchema::get_SubSchemaField(int i) const {
  if (i < 0 || i >= get_SubSchemaFieldCount()) RaiseIndexError(i);
  return fields_[static_cast<size_t>(i)];
}

tpSubSchemaField* TSubSchema::FindFieldIndexSub(int i) const {
  // A bad index gives null here, where get_SubSchemaField raises an error.
  return i >= 0 && i < get_SubSchemaFieldCount() ? fields_[static_cast<size_t>(i)] : nullptr;
}

// The table takes ownership of the field. Its flags must be set beforehand, because kSfMain is
// read here to point the primary key at the field's spec.
void TSubSchema::AddSubSchemaField(tpSubSchemaField* field) {
  fields_.push_back(field);
  field->FieldSpec()->set_TableSpecObject(this);
  if (field->GetFieldFlag() & kSfMain) primaryKey_->set_Instance(field->FieldSpec());
}

void TSubSchema::InsertField(int i, tpSubSchemaField* field) {
  // A position equal to the field count is allowed and appends.
  Contract(i >= 0 && i <= get_SubSchemaFieldCount(), "Неверная позиция поля подсхемы");
  fields_.insert(fields_.begin() + i, field);
}

tpSubSchemaField* TSubSchema::RemoveSubSchemaField(int i) {
  tpSubSchemaField* field = get_SubSchemaField(i);
  fields_.erase(fields_.begin() + i);
  // The primary key must not go on pointing at a field that has left the table. Ownership of the
  // returned field passes to the caller, as the destructor no longer sees it.
  if (primaryKey_->Assigned() && primaryKey_->get_Instance() == field->FieldSpec()) {
    primaryKey_->set_Instance(nullptr);
  }
  return field;
}

tpSchemaField* TSubSchema::GetSchFieldFN(int i) const {
  return get_SubSchemaField(i)->get_SchemaField();
}

// Gives a position counted from 1, or -1 on a miss: a match in the first field returns 1, while
// get_SubSchemaField wants 0 for it. Letter case is ignored, whereas FindAliasField compares
// exactly.
int TSubSchema::FindField(const std::string& name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    tpSchemaField* sf = fields_[i]->get_SchemaField();
    if (sf != nullptr && SameText(sf->GetFieldName(), name)) return static_cast<int>(i) + 1;
  }
  return -1;
}

int TSubSchema::FindAliasField(const std::string& name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i]->GetAliasName() == name) return static_cast<int>(i) + 1;
  }
  return -1;
}

tpSubSchemaField* TSubSchema::MainKeyField() const {
  for (tpSubSchemaField* f : fields_) {
    if ((f->GetFieldFlag() & kSfMain) != 0) return f;
  }
  return nullptr;
}

int TSubSchema::CountWithFlag(uint32_t flag) const {
  int n = 0;
  for (tpSubSchemaField* f : fields_) {
    // With a mask of several bits, a field counts once if at least one of them is set.
    if (f->GetFieldFlag() & flag) ++n;
  }
  return n;
}

int32_t TSubSchema::GetRecLen() const {
  int32_t length = 0;
  for (tpSubSchemaField* f : fields_) {
    // Virtual fields add nothing to the record: lengths 4, 10 (virtual) and 20 give 24. Fields
    // without a schema field are passed over too.
    if ((f->GetFieldFlag() & kSfVirtual) == 0 && f->get_SchemaField() != nullptr) {
      length += f->get_SchemaField()->GetFieldLength();
    }
  }
  return length;
}

bool TSubSchema::GetCodeInfo(FieldInfoType& info) const {
  if (kind_ != kSubKindCodifier) return false;
  for (tpSubSchemaField* f : fields_) {
    if ((f->GetFieldFlag() & kSfMain) == 0) continue;
    tpSchemaField* sf = f->get_SchemaField();
    // The first main field decides, and info is written on success only. The cast below relies on
    // this indCode test.
    if (sf == nullptr || sf->GetFieldType() != indCode) return false;
    info.Size = static_cast<uint8_t>(sf->GetFieldLength());
    info.Characteristic = static_cast<TCodeTypeSpec*>(sf->Domain()->get_DataTypeSpec())->PosPerPart;
    return true;
  }
  return false;
}

bool TSubSchema::HaveReferens(int i) const {
  tpSubSchemaField* field = FindFieldIndexSub(i);
  if (field == nullptr || (field->GetFieldFlag() & kSfMain) == 0 || schema_ == nullptr ||
      field->get_SchemaField() == nullptr) {
    return false;
  }
  std::string name = field->get_SchemaField()->GetFieldName();
  for (TSubSchema* other : schema_->TableList().Items()) {
    // The table itself is skipped by name. A reference is recognised by an equal field name alone,
    // whatever the flags of the other field.
    if (other->GetSubSchemaName() == name_) continue;
    for (tpSubSchemaField* f : other->Fields()) {
      if (f->get_SchemaField() != nullptr && f->get_SchemaField()->GetFieldName() == name) {
        return true;
      }
    }
  }
  return false;
}

ComPtr<IDBSchemaSpec> TSubSchema::GetDBSchemaSpec() {
  return schema_ != nullptr ? ComPtr<IDBSchemaSpec>(schema_) : ComPtr<IDBSchemaSpec>();
}

ComPtr<IFieldSpec> TSubSchema::GetFieldSpec(int index) {
  return ComPtr<IFieldSpec>(get_SubSchemaField(index)->FieldSpec());
}

bool TSubSchema::TryGetFieldSpecByName(const std::string& name, ComPtr<IFieldSpec>& spec) {
  for (tpSubSchemaField* f : fields_) {
    if (f->FieldSpec()->GetFieldName() == name) {
      spec = ComPtr<IFieldSpec>(f->FieldSpec());
      return true;
    }
  }
  // Cleared on a miss, so no earlier result is left in spec.
  spec.Reset();
  return false;
}

ComPtr<IFieldSpec> TSubSchema::GetPrimaryKey() {
  auto* key = primaryKey_->InstanceAs<TFieldSpec>();
  return key != nullptr ? ComPtr<IFieldSpec>(key) : ComPtr<IFieldSpec>();
}

// The low two bits of the opening mode must not both be 0, here and in the two methods below: mode
// 2 passes, mode 4 does not, since 4 & 3 is 0.
bool TSubSchema::GetCanAdd() { return (GetModeOpen() & 3) != 0 && (flags_ & kSubCanAdd) != 0; }
bool TSubSchema::GetCanEdit() { return (GetModeOpen() & 3) != 0 && (flags_ & kSubCanEdit) != 0; }
bool TSubSchema::GetCanDelete() {
  return (GetModeOpen() & 3) != 0 && (flags_ & kSubCanDelete) != 0;
}
// The mode test is the reverse of the one above: a dictionary has a primary key and both low bits
// 0.
bool TSubSchema::GetIsDictionary() { return primaryKey_->Assigned() && (GetModeOpen() & 3) == 0; }

void CreateSubSchema(TSubSchema*& table, TSchemaDef* schema, const std::string& name,
                     const std::string& title, const std::string& folder) {
  table = nullptr;
  Owned<TSubSchema> t(new TSubSchema(schema));
  // Named before it is added: the schema's list does not hold the table yet, so the name is stored
  // directly.
  t->PutSubSchemaName(name);
  t->PutSubSchemaTitle(title);
  t->PutSubSchemaPath(folder);
  // The schema is dereferenced here and must not be null. Until this call returns t owns the
  // table, and the caller's pointer stays null if something throws.
  schema->AddSubSchema(t.get());
  table = t.release();
}

void CreateSubSchemaField(tpSubSchemaField*& field, TSubSchema* table, tpSchemaField* schemaField,
                          uint32_t flags, const std::string& aliasName,
                          const std::string& aliasTitle) {
  field = nullptr;
  if (table == nullptr) {
    throw ELog(EError("Ошибка создания поля подсхемы: некорректная подсхема"), 1);
  }
  Owned<tpSubSchemaField> f(new tpSubSchemaField);
  f->set_SchemaField(schemaField);
  // The flags go in before AddSubSchemaField, which reads kSfMain from them. A null schemaField
  // has already failed the contract in set_SchemaField.
  f->PutFieldFlag(flags);
  f->PutAliasName(aliasName);
  f->PutAliasTitle(aliasTitle);
  table->AddSubSchemaField(f.get());
  field = f.release();
}
