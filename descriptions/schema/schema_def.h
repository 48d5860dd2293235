// The schema description of one database: `TSchemaDef` with its schema
// fields (the domains that tables share, `tpSchemaField` and its variants),
// its tables (`TSubSchema`, sub_schema.h) and its projects (named groups of
// tables). Text held here is code page 1251; the description file converts
// to and from the OEM code page (kst_file.h, which also holds the load
// constructors and Store of these classes).
//
// The two name lists are sorted, compare names without regard to case (our
// own Russian collation) and refuse a second entry whose name equals an
// existing one. While a description is written they are ordered as the file
// needs (OEM text, ASCII letters folded) and put back afterwards.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "descriptions/db_const.h"
#include "descriptions/schema/kst_format.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/schema/schema_items.h"
#include "lib/objects/sobject.h"
#include "lib/objects/stream.h"

class TSchemaDef;
class TSubSchema;

// A storable object that answers IInterface without counting references:
// its owner frees it.
class TInterfacedSObject : public objlib::tSObject, public virtual IInterface {
  KALO_CLASS(TInterfacedSObject, objlib::tSObject)
 public:
  TInterfacedSObject() = default;
  explicit TInterfacedSObject(objlib::tStream& stream) : objlib::tSObject(stream) {}
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<>(this, iid, out);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
};

// The two orders of the name lists.
enum class TNameOrder : uint8_t {
  kAnsi,  // our Russian collation, case folded
  kOem,   // the OEM text compared byte by byte with ASCII letters folded
};
int CompareNames(TNameOrder order, const std::string& a, const std::string& b);
// The index error of the name lists (ECollectionException).
[[noreturn]] void RaiseIndexError(int index);
// The error of a name that a description already holds (EError).
[[noreturn]] void RaiseDuplicate(const std::string& name);

// A sorted list of owned objects keyed by their name (NameOf). Items are
// freed by the owner of the list, not by the list.
template <class T, std::string (*NameOf)(const T*)>
class TNameList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Outside 0 .. Count - 1: ECollectionException.
  T* At(int i) const {
    if (i < 0 || i >= Count()) RaiseIndexError(i);
    return items_[static_cast<size_t>(i)];
  }
  const std::vector<T*>& Items() const { return items_; }
  TNameOrder Order() const { return order_; }

  // True when found; index: the position of the name or where it goes.
  bool Search(const std::string& name, int& index) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), name,
                               [this](T* item, const std::string& key) {
                                 return CompareNames(order_, NameOf(item), key) < 0;
                               });
    index = static_cast<int>(it - items_.begin());
    return it != items_.end() && CompareNames(order_, NameOf(*it), name) == 0;
  }
  // False, changing nothing, when the name is taken.
  bool Add(T* item) {
    int index;
    if (Search(NameOf(item), index)) return false;
    items_.insert(items_.begin() + index, item);
    return true;
  }
  // Replaces an empty list by `items` in one sort (a file's worth of names
  // in n log n); false, changing nothing, when two names are equal, and
  // `duplicate` then names one of them.
  bool AssignAll(std::vector<T*> items, std::string& duplicate) {
    std::stable_sort(items.begin(), items.end(),
                     [this](T* a, T* b) { return CompareNames(order_, NameOf(a), NameOf(b)) < 0; });
    for (size_t i = 1; i < items.size(); ++i) {
      if (CompareNames(order_, NameOf(items[i - 1]), NameOf(items[i])) == 0) {
        duplicate = NameOf(items[i]);
        return false;
      }
    }
    items_ = std::move(items);
    return true;
  }
  // Removes this very item; false when it is not in the list.
  bool Remove(T* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
  }
  bool Contains(const T* item) const {
    return std::find(items_.begin(), items_.end(), item) != items_.end();
  }
  void SetOrder(TNameOrder order) {
    order_ = order;
    std::stable_sort(items_.begin(), items_.end(),
                     [this](T* a, T* b) { return CompareNames(order_, NameOf(a), NameOf(b)) < 0; });
  }

 private:
  std::vector<T*> items_;
  TNameOrder order_ = TNameOrder::kAnsi;
};

TAlignment FieldVisualToAligment(uint8_t visual);
// Applies the number or code options of the byte to the item spec.
void FieldVisualToDataTypeSpec(uint8_t visual, TDataTypeSpec* spec);

// ------------------------------------------------------------ schema fields

class tpSchemaField : public objlib::tSObject, public virtual IInterface {
  KALO_CLASS(tpSchemaField, objlib::tSObject)
 public:
  // A field of `schema` (may be nil) with a plain spec of type indNone.
  explicit tpSchemaField(TSchemaDef* schema = nullptr);
  // Reads the plain schema field record.
  explicit tpSchemaField(objlib::tStream& stream) : tpSchemaField(stream, false) {}
  ~tpSchemaField() override;

  static int16_t StoreID() { return kKstIdSchemaField; }
  void Store(objlib::tStream& stream) override;

  // IDomainSpec and IInterface go to the field's own domain.
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return domain_->QueryInterface(iid, out);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  TDomainSpec* Domain() const { return domain_.get(); }

  TSchemaDef* Schema() const { return schema_; }
  void SetSchema(TSchemaDef* schema) { schema_ = schema; }

  std::string GetFieldName() const { return domain_->GetName(); }
  // Re-files the field in its schema when it is filed there.
  void PutFieldName(const std::string& name);
  std::string GetFieldTitle() const { return domain_->GetDescription(true); }
  void PutFieldTitle(const std::string& title) { domain_->set_Description(title); }
  DataType GetFieldType() const { return domain_->get_DataTypeSpec()->GetTypeId(); }
  // A new spec for the type, keeping the visual flags.
  void PutFieldType(DataType t);
  uint8_t GetFieldVisual() const;
  void PutFieldVisual(uint8_t visual);
  uint16_t GetFieldSize() { return get_FieldSize(); }
  void PutFieldSize(uint16_t size) { set_FieldSize(size); }
  virtual uint16_t get_FieldSize();
  virtual void set_FieldSize(uint16_t size);
  // The stored length: the type's size, plus 1 for ASCII, Memo, Str, Binary.
  int32_t GetFieldLength() const;
  bool GetIsCaseSensitive() const;
  // String types only (contract violation otherwise).
  void PutIsCaseSensitive(bool value);
  uint16_t GetCharLength() const;
  void PutCharLength(uint16_t length);
  const std::string& GetFieldPicture() const { return picture_; }
  void PutFieldPicture(const std::string& picture) { picture_ = picture; }
  void PutIsVirtual(bool value) { domain_->set_IsVirtual(value); }
  virtual DataSpec GetFieldSpec() const { return isNonDigit; }

 protected:
  // Reads the plain record; `byteCount` applies the stored size as the byte
  // count of a code or record identifier (class 1008).
  tpSchemaField(objlib::tStream& stream, bool byteCount);
  virtual TDataTypeSpec* CreateDataTypeSpec(DataType t) { return CreateDataTypeSpecByDataType(t); }

 private:
  Owned<TDomainSpec> domain_;
  std::string picture_;
  TSchemaDef* schema_ = nullptr;
};

// Code and record-identifier fields: their size is the byte count and their
// characteristic the positions per level or the network-address bits.
class TpSchemaSpecField : public tpSchemaField {
  KALO_CLASS(TpSchemaSpecField, tpSchemaField)
 public:
  explicit TpSchemaSpecField(TSchemaDef* schema = nullptr) : tpSchemaField(schema) {}
  explicit TpSchemaSpecField(objlib::tStream& stream);
  static int16_t StoreID() { return kKstIdSpecField; }
  void Store(objlib::tStream& stream) override;

  uint8_t GetCharacteristic() const;
  void PutCharacteristic(uint8_t value);
  uint16_t get_FieldSize() override;
  void set_FieldSize(uint16_t size) override;
  DataSpec GetFieldSpec() const override { return isSpecial; }
  // The byte count of a code or record-identifier spec, else the display
  // width of any other spec.
  static void ApplyFieldSize(TDataTypeSpec* spec, uint16_t size);
};

// Fields with low and high bound texts.
class TpSchemaDiapField : public tpSchemaField {
  KALO_CLASS(TpSchemaDiapField, tpSchemaField)
 public:
  explicit TpSchemaDiapField(TSchemaDef* schema = nullptr) : tpSchemaField(schema) {}
  explicit TpSchemaDiapField(objlib::tStream& stream);
  static int16_t StoreID() { return kKstIdDiapField; }
  void Store(objlib::tStream& stream) override;

  const std::string& GetFieldLow() const { return low_; }
  const std::string& GetFieldHigh() const { return high_; }
  // The lowest integer of indInteger and indLongInt is kept one above: it
  // stands for NULL in the engine.
  void PutFieldLow(const std::string& text);
  // The highest value of indByte and indWord likewise.
  void PutFieldHigh(const std::string& text);
  // The bounds in the field's stored form: the bound text when there is
  // one, else the widest range of the integer types (the engine's NULL
  // values left out), else ConvertValue of the empty text.
  std::string ConvertLow() const;
  std::string ConvertHigh() const;
  // The text in the field's stored form: integers, dates ("dd/mm/yy"), times
  // ("hh:mm:ss") and floating values; an empty text gives as many zero
  // bytes as the field's stored length; a text that is no number gives what
  // its leading digits make (0 without any). Other types give nothing.
  std::string ConvertValue(const std::string& text) const;
  DataSpec GetFieldSpec() const override { return isDiap; }

 private:
  std::string low_;
  std::string high_;
};

class TpSchemaRealField : public TpSchemaDiapField {
  KALO_CLASS(TpSchemaRealField, TpSchemaDiapField)
 public:
  explicit TpSchemaRealField(TSchemaDef* schema = nullptr) : TpSchemaDiapField(schema) {}
  explicit TpSchemaRealField(objlib::tStream& stream);
  static int16_t StoreID() { return kKstIdRealField; }
  void Store(objlib::tStream& stream) override;

  // The precision of the float spec; raises EInvalidCast for another spec.
  uint8_t GetFieldDecimals() const;
  void PutFieldDecimals(uint8_t decimals);
  DataSpec GetFieldSpec() const override { return isReal; }
};

// Creates a plain field, sets name, title, type, size, visual flags and
// picture and adds it to the schema; nothing without a schema. A failure
// frees the new field and passes on.
void CreateSchemaField(tpSchemaField*& field, TSchemaDef* schema, const std::string& name,
                       const std::string& title, DataType type, uint16_t size, uint8_t visual,
                       const std::string& picture);

// ------------------------------------------------------------ projects

// A named group of tables; table properties are two bytes per table
// (table flags, access level) that the schema configuration interprets.
struct TTableProps {
  TSubSchema* Table = nullptr;
  uint8_t Flags = 0;
  uint8_t AccessLevel = 0;
};

class TProject : public objlib::tSObject {
  KALO_CLASS(TProject, objlib::tSObject)
 public:
  // A longer name is cut to 8 characters.
  explicit TProject(const std::string& name);
  const std::string& Name() const { return name_; }
  // Tables of the same description, not owned.
  std::vector<TSubSchema*> Tables;
  std::vector<TTableProps> TableProps;

 private:
  std::string name_;
};

// ------------------------------------------------------------ the schema

std::string SchemaFieldName(const tpSchemaField* field);
std::string SubSchemaName(const TSubSchema* table);
using TSchemaFieldList = TNameList<tpSchemaField, &SchemaFieldName>;
using TSubSchemaList = TNameList<TSubSchema, &SubSchemaName>;

// A table field's place: table position in the low 16 bits, field position
// in the high 16 bits.
using TFieldsF = uint32_t;

class TSchemaDef : public TInterfacedSObject, public virtual IDBSchemaSpec {
  KALO_CLASS(TSchemaDef, TInterfacedSObject)
 public:
  static constexpr int32_t kMinFormatLevel = 3;

  TSchemaDef();
  // Reads a description after its signature (kst_file.cpp).
  explicit TSchemaDef(objlib::tStream& stream);
  ~TSchemaDef() override;

  static int16_t StoreID() { return kKstIdSchemaDef; }
  void Store(objlib::tStream& stream) override;

  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDBSchemaSpec>(this, iid, out);
  }

  const std::string& GetDataBaseName() const { return name_; }
  // Upper-cased and cut to 8 characters.
  void PutDataBaseName(const std::string& name);
  const std::string& GetDataBaseTitle() const { return title_; }
  void PutDataBaseTitle(const std::string& title) { title_ = title; }
  const std::string& GetDataBasePath() const { return folder_; }
  void PutDataBasePath(const std::string& folder) { folder_ = folder; }
  const CryptoKeyType& GetDBCryptoKey() const { return key_; }
  // At most 8 bytes are taken.
  void PutDBCryptoKey(const CryptoKeyType& key) { key_ = key.substr(0, kMaxCryptoKeyLength); }
  uint16_t DataBaseWord() const { return dbWord_; }
  void SetDataBaseWord(uint16_t word) { dbWord_ = word; }
  uint8_t StoredFlags() const { return storedFlags_; }
  void SetStoredFlags(uint8_t flags) { storedFlags_ = flags; }
  int32_t FormatLevel() const { return formatLevel_; }
  void SetFormatLevel(int32_t level) { formatLevel_ = level; }
  void SetFullTextEngine(TFullTextEngine engine) { fullTextEngine_ = engine; }
  const std::string& ProjectName() const { return projectName_; }
  void SetProjectName(const std::string& name) { projectName_ = name; }

  // Projects: nil when the description has no project section.
  std::vector<Owned<TProject>>* Projects() { return hasProjects_ ? &projects_ : nullptr; }
  // Creates an empty project collection (the section is then written).
  std::vector<Owned<TProject>>& EnsureProjects();
  // Frees every project and the collection.
  void DropProjects();
  TProject* FindProject(const std::string& name);

  int GetFieldsNumber() const { return fields_.Count(); }
  int get_SchemaFieldCount() const { return fields_.Count(); }
  int GetSubSchemasNumber() const { return tables_.Count(); }
  int get_SubSchemaCount() const { return tables_.Count(); }
  tpSchemaField* get_SchemaField(int i) const { return fields_.At(i); }
  TSubSchema* get_SubSchema(int i) const { return tables_.At(i); }
  const TSchemaFieldList& FieldList() const { return fields_; }
  const TSubSchemaList& TableList() const { return tables_; }

  int FindFieldName(const std::string& name) const;
  tpSchemaField* FindFieldIndex(int i) const;
  tpSchemaField* FindFieldAddr(const std::string& name) const;
  int FindSubSchemaByName(const std::string& name) const;
  TSubSchema* FindSubSchemaIndex(int i) const;
  TSubSchema* FindSubSchemaAddr(const std::string& name) const;

  // Files the field under its name and takes ownership; raises EError when
  // the name is taken (the field is then not added and stays the caller's).
  void AddSchemaField(tpSchemaField* field);
  // Takes it out without freeing it.
  void DeleteSchemaField(tpSchemaField* field);
  void RemoveSchemaField(tpSchemaField* field);
  void AddSubSchema(TSubSchema* table);
  void DeleteSubSchema(TSubSchema* table);
  void RemoveSubSchema(TSubSchema* table);
  // Re-files after a rename (used by the rename setters).
  void RefileSchemaField(tpSchemaField* field, const std::string& newName);
  void RefileSubSchema(TSubSchema* table, const std::string& newName);

  // The schema field of the first table field (flag 0x40000) whose alias
  // name equals `name` exactly.
  tpSchemaField* FindAnySchemaFieldByAliasName(const std::string& name) const;
  // The first table whose (first) main-key field is on the named field.
  virtual TSubSchema* GetFieldMain(const std::string& name) const;
  // Places (TFieldsF) of the uses of the named field whose flags match.
  std::vector<TFieldsF> GetAlFieldsWithFlag(const std::string& name, uint32_t mask,
                                            TMaskOper oper) const;
  tpSchemaField* SchFieldFromAliasData(TFieldsF pair) const;
  class tpSubSchemaField* SubFieldFromAliasData(TFieldsF pair) const;
  TSubSchema* SubSchemaFromAliasData(TFieldsF pair) const;
  bool GetCodeInfoSc(const std::string& name, FieldInfoType& info) const;

  // IDBSchemaSpec.
  int GetDomainSpecCount() override { return fields_.Count(); }
  ComPtr<IDomainSpec> GetDomainSpec(int index) override;
  TDomainSpecContainer* GetDomainSpecContainer() override { return domainContainer_; }
  bool TryGetDomainSpecByName(const std::string& name, ComPtr<IDomainSpec>& spec) override;
  int GetTableSpecCount() override { return tables_.Count(); }
  ComPtr<ITableSpec> GetTableSpec(int index) override;
  TTableSpecContainer* GetTableSpecContainer() override { return tableContainer_; }
  bool TryGetTableSpecByName(const std::string& name, ComPtr<ITableSpec>& spec) override;
  TFullTextEngine GetFullTextEngine() override { return fullTextEngine_; }

  // Both lists in the given order (the file's order while writing).
  void SetNameOrder(TNameOrder order);

 private:
  void Load(objlib::tStream& stream);
  void LoadProjects(objlib::tStream& stream);
  void StoreSchemaDef(objlib::tStream& stream);
  void StoreProjects(objlib::tStream& stream);
  void FreeContents();
  void Init();

  TSchemaFieldList fields_;
  TSubSchemaList tables_;
  TDomainSpecContainer* domainContainer_ = nullptr;  // die with this object
  TTableSpecContainer* tableContainer_ = nullptr;
  TFullTextEngine fullTextEngine_ = fteNone;
  uint8_t storedFlags_ = 0;
  uint16_t dbWord_ = 0;
  std::string name_ = std::string(8, ' ');
  std::string title_;
  std::string folder_;
  bool hasProjects_ = false;
  std::vector<Owned<TProject>> projects_;
  std::string projectName_;
  int32_t formatLevel_ = 0;
  CryptoKeyType key_;
};
