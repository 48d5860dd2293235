// The classes that implement the item spec interfaces (schema_intf.h):
// data-type specs, the domain spec, field specs and the table spec. The
// schema description is built from them, and so are table specs
// that code assembles without a description.
//
// Every class here is created without reference counting: its owner frees
// it, never an interface reference. Table and schema links are safe
// references, empty once their target is gone, after which the answers that
// depend on them are empty too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/refs/safe_ref.h"
#include "descriptions/schema/schema_intf.h"

// ------------------------------------------------------------ data types

class TDataTypeSpec : public TInterfacedSBaseClass, public virtual IDataTypeSpec {
  KALO_CLASS(TDataTypeSpec, TInterfacedSBaseClass)
 public:
  TDataTypeSpec() : TInterfacedSBaseClass(false) {}
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataTypeSpec>(this, iid, out);
  }

  DataType GetTypeId() override { return typeId_; }
  void SetTypeId(DataType t) { typeId_ = t; }
  // The stored size for the type id (contract violation above indFMTBcd).
  int32_t GetSize() override;
  uint16_t GetDisplayWidth() override { return displayWidth_; }
  virtual void SetDisplayWidth(uint16_t width) { displayWidth_ = width; }

 private:
  uint16_t displayWidth_ = 0;
  DataType typeId_ = indNone;
};

class TNumberTypeSpec : public TDataTypeSpec, public virtual INumberTypeSpec {
  KALO_CLASS(TNumberTypeSpec, TDataTypeSpec)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataTypeSpec, INumberTypeSpec>(this, iid, out);
  }
  bool GetShowNull() override { return ShowNull; }
  bool GetShowLeadingNull() override { return ShowLeadingNull; }
  bool GetSummable() override { return Summable; }
  bool GetHasThousandSeparator() override { return HasThousandSeparator; }

  bool ShowNull = false;
  bool ShowLeadingNull = false;
  bool Summable = false;
  bool HasThousandSeparator = false;
};

class TIntegerTypeSpec : public TNumberTypeSpec, public virtual IIntegerTypeSpec {
  KALO_CLASS(TIntegerTypeSpec, TNumberTypeSpec)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataTypeSpec, INumberTypeSpec, IIntegerTypeSpec>(this, iid, out);
  }
};

class TFloatTypeSpec : public TNumberTypeSpec, public virtual IFloatTypeSpec {
  KALO_CLASS(TFloatTypeSpec, TNumberTypeSpec)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataTypeSpec, INumberTypeSpec, IFloatTypeSpec>(this, iid, out);
  }
  uint8_t GetPrecision() override { return Precision; }

  uint8_t Precision = 0;
};

class TStringTypeSpec : public TDataTypeSpec, public virtual IStringTypeSpec {
  KALO_CLASS(TStringTypeSpec, TDataTypeSpec)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataTypeSpec, IStringTypeSpec>(this, iid, out);
  }
  bool GetIsCaseSensitive() override { return IsCaseSensitive; }
  uint16_t GetCharLength() override { return CharLength; }

  bool IsCaseSensitive = false;
  uint16_t CharLength = 0;
};

class TCodeTypeSpec : public TDataTypeSpec, public virtual ICodeTypeSpec {
  KALO_CLASS(TCodeTypeSpec, TDataTypeSpec)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataTypeSpec, ICodeTypeSpec>(this, iid, out);
  }
  bool GetShowNull() override { return ShowNull; }
  uint8_t GetPosPerPart() override { return PosPerPart; }
  uint8_t GetBytesForCode() override { return BytesForCode; }
  // Bytes x (positions + 1) - 1, as a 16-bit value.
  uint16_t GetDisplayWidth() override;
  // Raises Exception: the width of a code follows from its levels.
  void SetDisplayWidth(uint16_t width) override;

  uint8_t PosPerPart = 0;
  uint8_t BytesForCode = 0;
  bool ShowNull = false;
};

class TRecordIdTypeSpec : public TDataTypeSpec, public virtual IRecordIdTypeSpec {
  KALO_CLASS(TRecordIdTypeSpec, TDataTypeSpec)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataTypeSpec, IRecordIdTypeSpec>(this, iid, out);
  }
  uint8_t GetBytesForIdentifier() override { return BytesForIdentifier; }
  uint8_t GetBitsForNetAddr() override { return BitsForNetAddr; }
  // D(counter bits) + D(address bits) + 1 (see RecordIdDigits).
  uint16_t GetDisplayWidth() override;
  // Raises Exception: the width follows from the identifier's layout.
  void SetDisplayWidth(uint16_t width) override;

  uint8_t BytesForIdentifier = 0;
  uint8_t BitsForNetAddr = 0;
};

// The decimal digits of 2^n - 1 for n from 1 to 63; 20 for any other n.
int RecordIdDigits(int bits);

// A new spec of the class that the data type needs; its type id is left at
// indNone for the caller to set.
TDataTypeSpec* CreateDataTypeSpecByDataType(DataType t);

// ------------------------------------------------------------ domain

class TDomainSpec : public TInterfacedSBaseClass, public virtual IDomainSpec {
  KALO_CLASS(TDomainSpec, TInterfacedSBaseClass)
 public:
  // A new domain has a plain TDataTypeSpec.
  TDomainSpec();
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDomainSpec>(this, iid, out);
  }

  ComPtr<IDataTypeSpec> GetDataTypeSpec() override;
  std::string GetName() override { return name_; }
  std::string GetDescription(bool raw) override { return WithoutAccelerator(description_, raw); }
  TAlignment GetAlignment() override { return alignment_; }
  bool GetIsVirtual() override { return isVirtual_; }

  void set_Name(const std::string& name) { name_ = name; }
  void set_Description(const std::string& text) { description_ = text; }
  void set_Alignment(TAlignment a) { alignment_ = a; }
  void set_IsVirtual(bool v) { isVirtual_ = v; }
  TDataTypeSpec* get_DataTypeSpec() const { return dataTypeSpec_.get(); }
  // Takes ownership of `spec`; the current one is freed (nothing when they
  // are the same).
  void set_DataTypeSpec(TDataTypeSpec* spec);

 private:
  std::string name_;
  std::string description_;
  TAlignment alignment_ = taLeftJustify;
  bool isVirtual_ = false;
  Owned<TDataTypeSpec> dataTypeSpec_;
};

// ------------------------------------------------------------ fields

class TFieldSpec : public TInterfacedSBaseClass, public virtual IFieldSpec {
  KALO_CLASS(TFieldSpec, TInterfacedSBaseClass)
 public:
  TFieldSpec();
  ~TFieldSpec() override;
  // IDomainSpec is answered by the domain itself.
  HRESULT QueryInterface(const TGUID& iid, void** out) override;

  // The domain; empty when none is bound.
  virtual ComPtr<IDomainSpec> get_DomainSpec() = 0;
  virtual void set_DomainName(const std::string& name) = 0;
  virtual void set_TableSpecObject(TObject* table);
  TObject* get_TableSpecObject() const;

  // IDomainSpec, through the domain; a field without a domain raises a
  // contract violation.
  ComPtr<IDataTypeSpec> GetDataTypeSpec() override { return Domain()->GetDataTypeSpec(); }
  std::string GetName() override;
  std::string GetDescription(bool raw) override { return Domain()->GetDescription(raw); }
  TAlignment GetAlignment() override { return Domain()->GetAlignment(); }
  bool GetIsVirtual() override { return Domain()->GetIsVirtual(); }
  std::string get_Description() { return Domain()->GetDescription(true); }

  // IFieldSpec.
  ComPtr<ITableSpec> GetTableSpec() override;
  std::string GetFieldName() override;
  std::string GetAlternateName() override { return AlternateName; }
  std::string GetLatinName() override { return LatinName; }
  std::string GetAlternateDescription(bool raw) override {
    return WithoutAccelerator(AlternateDescription, raw);
  }
  ComPtr<ITableSpec> GetMasterTableSpec() override;
  TIndexType GetIndexType() override { return IndexType; }
  bool GetCanInput() override { return CanInput; }
  bool GetCanEdit() override { return CanEdit; }
  bool GetShowInGrid() override { return ShowInGrid; }
  bool GetShowInDetails() override { return ShowInDetails; }
  bool GetIsMean() override { return IsMean; }
  bool GetAutoAssignable() override { return AutoAssignable; }
  bool GetHasFulltextIndex() override { return HasFulltextIndex; }
  bool GetHasValueEdit() override { return HasValueEdit; }
  bool GetIsNotNull() override { return IsNotNull; }
  bool GetIsPrimaryKey() override;
  bool GetUseCascadingDelete() override { return UseCascadingDelete; }

  // Plain properties, written directly by their users.
  std::string AlternateName;
  std::string LatinName;
  std::string AlternateDescription;
  TIndexType IndexType = IndexType_None;
  bool HasFulltextIndex = false;
  bool CanInput = false;
  bool CanEdit = false;
  bool ShowInGrid = false;
  bool ShowInDetails = false;
  bool IsMean = false;
  bool AutoAssignable = false;
  bool HasValueEdit = false;
  bool IsNotNull = false;
  bool UseCascadingDelete = false;

 private:
  ComPtr<IDomainSpec> Domain();

  Owned<TSafeRef> table_;
};

// A field on a shared domain (a schema field's).
class TDomainedFieldSpec : public TFieldSpec {
  KALO_CLASS(TDomainedFieldSpec, TFieldSpec)
 public:
  explicit TDomainedFieldSpec(ComPtr<IDomainSpec> domain = {}) : domain_(std::move(domain)) {}
  ComPtr<IDomainSpec> get_DomainSpec() override { return domain_; }
  virtual void set_DomainSpec(ComPtr<IDomainSpec> domain) { domain_ = std::move(domain); }
  // A shared domain is named by its owner: nothing here.
  void set_DomainName(const std::string& /*name*/) override {}

 private:
  ComPtr<IDomainSpec> domain_;
};

// A field with a private domain of its own.
class TCustomizedFieldSpec : public TFieldSpec {
  KALO_CLASS(TCustomizedFieldSpec, TFieldSpec)
 public:
  TCustomizedFieldSpec();
  ComPtr<IDomainSpec> get_DomainSpec() override;
  void set_DomainName(const std::string& name) override { domain_->set_Name(name); }
  void set_Name(const std::string& name) { domain_->set_Name(name); }
  void set_Description(const std::string& text) { domain_->set_Description(text); }
  void set_Alignment(TAlignment a) { domain_->set_Alignment(a); }
  void set_DataTypeSpec(TDataTypeSpec* spec) { domain_->set_DataTypeSpec(spec); }
  TDataTypeSpec* get_DataTypeSpec() const { return domain_->get_DataTypeSpec(); }

 private:
  Owned<TDomainSpec> domain_;
};

// Told when the schema of a table becomes known.
class IDependenceOnDBSchema : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{A77493C8-D874-47CE-ABDB-2E0B00EB4896}");
  virtual void TurnOnDBSchemaSpec(IDBSchemaSpec* schema) = 0;
};

// A field whose domain is found by name in its table's schema, which may be
// known only later; the name waits in the attribute "IV5O3WU5Q" meanwhile.
class TSafeDomainedFieldSpec : public TDomainedFieldSpec, public virtual IDependenceOnDBSchema {
  KALO_CLASS(TSafeDomainedFieldSpec, TDomainedFieldSpec)
 public:
  static constexpr std::string_view kDomainNameAttr = "IV5O3WU5Q";

  HRESULT QueryInterface(const TGUID& iid, void** out) override;
  void set_DomainSpec(ComPtr<IDomainSpec> domain) override;
  std::string GetName() override;
  void set_DomainName(const std::string& name) override;
  void set_TableSpecObject(TObject* table) override;
  void TurnOnDBSchemaSpec(IDBSchemaSpec* schema) override;

 private:
  // Binds the domain named `name` in `schema`, or none.
  void BindByName(IDBSchemaSpec* schema, const std::string& name);
};

// ------------------------------------------------------------ tables

// The algorithms that every table spec shares, over the interfaces.
// True when the field's table has a primary key on the field's domain and
// the field is a unique index.
bool IsPrimaryKeyField(IFieldSpec* field);
// For a primary-key field its own table; otherwise the first table of the
// schema whose primary key is on the field's domain.
ComPtr<ITableSpec> MasterTableOf(IFieldSpec* field);
// The tables (the table itself included) with a field on the primary key's
// domain; empty without a schema or primary key.
TTableSpecList DetailTablesOf(ITableSpec* table);

class TTableSpec : public TInterfacedSBaseClass,
                   public virtual ITableSpec,
                   public virtual IDependenceOnDBSchema {
  KALO_CLASS(TTableSpec, TInterfacedSBaseClass)
 public:
  TTableSpec();
  ~TTableSpec() override;
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<ITableSpec, IDependenceOnDBSchema>(this, iid, out);
  }

  TTableSpecList GetDetailTableSpecs() override { return DetailTablesOf(this); }
  ComPtr<IDBSchemaSpec> GetDBSchemaSpec() override;
  int GetFieldSpecCount() override { return static_cast<int>(fields_.size()); }
  ComPtr<IFieldSpec> GetFieldSpec(int index) override;
  TFieldSpec* get_FieldSpec(int index) const;
  bool TryGetFieldSpecByName(const std::string& name, ComPtr<IFieldSpec>& spec) override;
  std::string GetName() override { return Name; }
  std::string GetTitle(bool raw) override { return WithoutAccelerator(Title, raw); }
  ComPtr<IFieldSpec> GetPrimaryKey() override;
  TFieldSpecContainer* GetFieldSpecContainer() override { return container_; }
  bool GetCanAdd() override { return CanAdd; }
  bool GetCanEdit() override { return CanEdit; }
  bool GetCanDelete() override { return CanDelete; }
  bool GetIsDictionary() override { return IsDictionary; }
  uint8_t GetAccessLevel() override { return AccessLevel; }

  TObject* get_DBSchemaSpecObject() const;
  // Takes the object and tells the fields its schema (none without one).
  void set_DBSchemaSpecObject(TObject* schema);
  TFieldSpec* get_PrimaryKey() const;
  void set_PrimaryKey(TFieldSpec* field);
  // True when any field depends on the schema.
  bool get_DependenceOnDBSchemaSpec();

  // The table takes ownership of `spec`.
  void AddFieldSpec(TFieldSpec* spec) { InsertFieldSpec(GetFieldSpecCount(), spec); }
  // 0 <= index <= count (contract); then ties the item spec to this table.
  void InsertFieldSpec(int index, TFieldSpec* spec);
  // Takes the item spec out without freeing it (the caller owns it); clears the
  // primary key when it was that field.
  TFieldSpec* RemoveFieldSpec(int index);
  void TurnOnDBSchemaSpec(IDBSchemaSpec* schema) override;

  std::string Name;
  std::string Title;
  bool CanAdd = false;
  bool CanEdit = false;
  bool CanDelete = false;
  bool IsDictionary = false;
  uint8_t AccessLevel = 0;

 private:
  Owned<TSafeRef> schema_;
  Owned<TSafeRef> primaryKey_;
  std::vector<TFieldSpec*> fields_;  // owned
  TFieldSpecContainer* container_;   // dies with this table
};
