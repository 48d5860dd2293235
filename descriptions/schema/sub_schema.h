// The description of one table (`TSubSchema`) and of its fields
// (`tpSubSchemaField`): a table field uses one schema field as its domain and
// adds its flags (key kind, input and display options), an access level and
// alias and Latin names. Tables answer ITableSpec and table fields IFieldSpec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "descriptions/schema/schema_def.h"

// Table field flags.
inline constexpr uint32_t kSfCanInput = 0x1;
inline constexpr uint32_t kSfCanEdit = 0x2;
inline constexpr uint32_t kSfShowInGrid = 0x4;
inline constexpr uint32_t kSfShowInDetails = 0x8;
inline constexpr uint32_t kSfIsMean = 0x10;
inline constexpr uint32_t kSfAutoAssign = 0x20;
inline constexpr uint32_t kSfNoValueEdit = 0x40;
inline constexpr uint32_t kSfVirtual = 0x80;
inline constexpr uint32_t kSfNotNull = 0x100;
inline constexpr uint32_t kSfData = 0x1000;
inline constexpr uint32_t kSfKey = 0x2000;
inline constexpr uint32_t kSfUnique = 0x4000;
inline constexpr uint32_t kSfMain = 0x8000;
inline constexpr uint32_t kSfPrimaryKey = 0xE000;
// The field that keeps a codifier record's level and whether it owns others.
inline constexpr uint32_t kSfCodeService = 0x20000;
inline constexpr uint32_t kSfGlobalAlias = 0x40000;
inline constexpr uint32_t kSfTechnical = 0x80000;
inline constexpr uint32_t kSfCascadeDelete = 0x8000000;

// Table kinds.
inline constexpr uint8_t kSubKindEngine = 0;
inline constexpr uint8_t kSubKindTvs = 1;
inline constexpr uint8_t kSubKindDictionary = 2;
inline constexpr uint8_t kSubKindCodifier = 4;

// Table flags.
inline constexpr uint8_t kSubCanAdd = 0x1;
inline constexpr uint8_t kSubCanEdit = 0x2;
inline constexpr uint8_t kSubCanDelete = 0x4;
inline constexpr uint8_t kSubCascadeTarget = 0x8;

// Sets the field spec's flags and index kind from the table field flags (the
// last of 0x1000, 0x2000, 0x4000 that is set wins; none leaves the kind).
void FieldFlagToFieldSpec(uint32_t flags, TFieldSpec* spec);

class tpSubSchemaField : public objlib::tSObject, public virtual IInterface {
  KALO_CLASS(tpSubSchemaField, objlib::tSObject)
 public:
  tpSubSchemaField();
  // Reads the table field record; the schema field's position is kept until
  // the description resolves it (StoredPosition).
  explicit tpSubSchemaField(objlib::tStream& stream);
  ~tpSubSchemaField() override;

  static int16_t StoreID() { return kKstIdSubSchemaField; }
  void Store(objlib::tStream& stream) override;

  // IFieldSpec and IInterface go to the field's own spec.
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return spec_->QueryInterface(iid, out);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  TDomainedFieldSpec* FieldSpec() const { return spec_.get(); }

  tpSchemaField* get_SchemaField() const { return schemaField_; }
  // Contract: a schema field must be given.
  void set_SchemaField(tpSchemaField* field);
  uint32_t GetFieldFlag() const { return flags_; }
  void PutFieldFlag(uint32_t flags);
  FieldKeyType GetFieldKeyType() const;
  uint8_t GetAccessLevel() const { return accessLevel_; }
  void PutAccessLevel(uint8_t level) { accessLevel_ = level; }
  std::string GetAliasName() const { return spec_->AlternateName; }
  void PutAliasName(const std::string& name) { spec_->AlternateName = name; }
  std::string GetLatinName() const { return spec_->LatinName; }
  void PutLatinName(const std::string& name) { spec_->LatinName = name; }
  std::string GetAliasTitle() const { return spec_->AlternateDescription; }
  void PutAliasTitle(const std::string& title) { spec_->AlternateDescription = title; }

  // The schema field's position in the file's field collection: read by
  // the load constructor, set by the table before Store.
  int16_t StoredPosition() const { return storedPosition_; }
  void SetStoredPosition(int16_t position) { storedPosition_ = position; }

 private:
  Owned<TDomainedFieldSpec> spec_;
  uint32_t flags_ = 0;
  tpSchemaField* schemaField_ = nullptr;
  uint8_t accessLevel_ = 0;
  int16_t storedPosition_ = -1;
};

class TSubSchema : public TInterfacedSObject, public virtual ITableSpec {
  KALO_CLASS(TSubSchema, TInterfacedSObject)
 public:
  explicit TSubSchema(TSchemaDef* schema);
  // Reads the table record (kst_file.cpp); raises EDBException for a name
  // that cannot be a file name.
  explicit TSubSchema(objlib::tStream& stream);
  ~TSubSchema() override;

  static int16_t StoreID() { return kKstIdSubSchema; }
  void Store(objlib::tStream& stream) override;

  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<ITableSpec>(this, iid, out);
  }

  TSchemaDef* Schema() const { return schema_; }
  void SetSchema(TSchemaDef* schema) { schema_ = schema; }

  const std::string& GetSubSchemaName() const { return name_; }
  // Re-files the table in its schema when it is filed there.
  void PutSubSchemaName(const std::string& name);
  // Renames without re-filing (the schema's list does that around it).
  void SetNameDirect(const std::string& name) { name_ = name; }
  const std::string& GetSubSchemaPath() const { return folder_; }
  void PutSubSchemaPath(const std::string& folder) { folder_ = folder; }
  const std::string& GetSubSchemaTitle() const { return title_; }
  void PutSubSchemaTitle(const std::string& title) { title_ = title; }
  uint8_t GetSubSchemaKind() const { return kind_; }
  void PutSubSchemaKind(uint8_t kind) { kind_ = kind; }
  uint8_t GetSubSchemaAccessLevel() const { return accessLevel_; }
  void PutSubSchemaAccessLevel(uint8_t level) { accessLevel_ = level; }
  uint8_t GetSubFlag() const { return flags_; }
  void PutSubFlag(uint8_t flags) { flags_ = flags; }
  // The engine-wide default (DefModeOpen) unless it is 0 or the table is one
  // of the system's own; else the stored mode.
  uint16_t GetModeOpen() const;
  uint16_t StoredModeOpen() const { return modeOpen_; }
  void PutModeOpen(uint16_t mode) { modeOpen_ = mode; }
  int32_t GetMaxDataNum() const { return maxDataNum_; }
  void PutMaxDataNum(int32_t n) { maxDataNum_ = n; }
  uint8_t ReservedByte() const { return reserved_; }
  void SetReservedByte(uint8_t b) { reserved_ = b; }
  uint8_t StoredFlags() const { return storedFlags_; }
  void SetStoredFlags(uint8_t flags) { storedFlags_ = flags; }
  uint8_t HasOwnKey() const { return hasOwnKey_; }
  void SetHasOwnKey(uint8_t value) { hasOwnKey_ = value; }
  // The own key when the table has one, else the database key.
  CryptoKeyType GetSubSchCryptoKey() const;
  // At most 8 bytes, and only when the table has its own key.
  void PutSubSchCryptoKey(const CryptoKeyType& key);

  int get_SubSchemaFieldCount() const { return static_cast<int>(fields_.size()); }
  int GetFieldsNumber() const { return get_SubSchemaFieldCount(); }
  // Index outside the list: ECollectionException.
  tpSubSchemaField* get_SubSchemaField(int i) const;
  tpSubSchemaField* FindFieldIndexSub(int i) const;
  // Appends (ownership passes), binds the item spec to this table and makes a
  // main-key field the primary key (the last one added wins).
  void AddSubSchemaField(tpSubSchemaField* field);
  // Inserts without binding anything.
  void InsertField(int i, tpSubSchemaField* field);
  // Take the field out (the caller owns it); clears the primary key when it
  // was that field.
  tpSubSchemaField* RemoveSubSchemaField(int i);
  tpSubSchemaField* DeleteField(int i) { return RemoveSubSchemaField(i); }
  tpSchemaField* GetSchFieldFN(int i) const;
  static tpSchemaField* GetSchFieldFP(const tpSubSchemaField* field) {
    return field->get_SchemaField();
  }
  // 1-based positions, -1 when none: by schema field name (ASCII case
  // folded), by alias name (exact).
  int FindField(const std::string& name) const;
  int FindAliasField(const std::string& name) const;
  int GetMainNumber() const { return CountWithFlag(kSfMain); }
  // The first field with the main-key flag; nil when none.
  tpSubSchemaField* MainKeyField() const;
  int GetUniqueNumber() const { return CountWithFlag(kSfUnique); }
  int GetKeyNumber() const { return CountWithFlag(kSfKey); }
  int GetDataNumber() const { return CountWithFlag(kSfData); }
  int GetRefNumber() const { return CountWithFlag(kSfTechnical); }
  // The sum of the stored lengths of the fields that are not virtual.
  int32_t GetRecLen() const;
  // Codifiers only: size and positions per level of the main-key code.
  bool GetCodeInfo(FieldInfoType& info) const;
  // The field at i is a main key whose schema field another table uses.
  bool HaveReferens(int i) const;

  // ITableSpec.
  TTableSpecList GetDetailTableSpecs() override { return DetailTablesOf(this); }
  ComPtr<IDBSchemaSpec> GetDBSchemaSpec() override;
  int GetFieldSpecCount() override { return get_SubSchemaFieldCount(); }
  ComPtr<IFieldSpec> GetFieldSpec(int index) override;
  bool TryGetFieldSpecByName(const std::string& name, ComPtr<IFieldSpec>& spec) override;
  std::string GetName() override { return name_; }
  std::string GetTitle(bool raw) override { return WithoutAccelerator(title_, raw); }
  ComPtr<IFieldSpec> GetPrimaryKey() override;
  TFieldSpecContainer* GetFieldSpecContainer() override { return container_; }
  bool GetCanAdd() override;
  bool GetCanEdit() override;
  bool GetCanDelete() override;
  bool GetIsDictionary() override;
  uint8_t GetAccessLevel() override { return accessLevel_; }

  const std::vector<tpSubSchemaField*>& Fields() const { return fields_; }

 private:
  void Init();
  void Load(objlib::tStream& stream);
  int CountWithFlag(uint32_t flag) const;

  std::vector<tpSubSchemaField*> fields_;  // owned
  Owned<TSafeRef> primaryKey_;
  TFieldSpecContainer* container_ = nullptr;  // dies with this table
  TSchemaDef* schema_ = nullptr;
  uint8_t reserved_ = 0;
  uint8_t storedFlags_ = 0;
  std::string name_;
  std::string folder_;
  std::string title_;
  uint8_t kind_ = kSubKindEngine;
  uint8_t accessLevel_ = 0;
  uint8_t hasOwnKey_ = 0;
  uint8_t flags_ = 0;
  uint16_t modeOpen_ = 0;
  int32_t maxDataNum_ = 0;
  CryptoKeyType ownKey_;
};

// Creates a table of the schema with kind 0 and access level 0 and files
// it; a failure frees it and passes on.
void CreateSubSchema(TSubSchema*& table, TSchemaDef* schema, const std::string& name,
                     const std::string& title, const std::string& folder);
// Creates, binds and appends a table field; without a table a logged EError.
void CreateSubSchemaField(tpSubSchemaField*& field, TSubSchema* table, tpSchemaField* schemaField,
                          uint32_t flags, const std::string& aliasName,
                          const std::string& aliasTitle);
