// Definitions of DB objects: one logical record kept in several tables, a
// base table and tables linked to it master-to-detail by field lists. A
// definition is a tree of components (parts over tables or over a table
// description of their own, links between parts, rules that name the parts' fields
// at object level). Once validated it is itself a table description whose fields
// are the fields of all parts under their object-level names, so grids,
// forms and requests treat a DB object like one table.
//
// A part's field is qualified as "{Part}.Field". Of the object-level names,
// the base part's fields go by their plain names and the other parts' keep
// the qualified ones, unless a rename rule ("pattern=replacement", a
// regular expression with "$1"-style groups) gives another.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "descriptions/qualified_name.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/lists.h"
#include "platform/classes/persistent.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/object_xml.h"

class TDBObjectSpec;
class TDBObjectPartLinkSpec;
class TTableSpec;

#define KALO_DBOBJECT_ERROR(Self, Parent) \
  class Self : public Parent {            \
    KALO_EXCEPTION(Self, Parent)          \
   public:                                \
    using Parent::Parent;                 \
  };

KALO_DBOBJECT_ERROR(EDBObjectSpecs, ESException)
KALO_DBOBJECT_ERROR(EDBObjectSpec, EDBObjectSpecs)
KALO_DBOBJECT_ERROR(EDBObjectSpec_InvalidPartSpecName, EDBObjectSpec)
KALO_DBOBJECT_ERROR(EDBObjectSpec_CurcularDependencies, EDBObjectSpec)
KALO_DBOBJECT_ERROR(EDBObjectSpec_BasePartSpecRequired, EDBObjectSpec)
KALO_DBOBJECT_ERROR(EDBObjectSpec_DuplicateFieldName, EDBObjectSpec)
KALO_DBOBJECT_ERROR(EDBObjectPartLinkSpec, EDBObjectSpecs)
KALO_DBOBJECT_ERROR(EDBObjectPartLinkSpec_InvalidFieldsCount, EDBObjectPartLinkSpec)
KALO_DBOBJECT_ERROR(EDBObjectPartLinkSpec_InvalidLink, EDBObjectPartLinkSpec)
KALO_DBOBJECT_ERROR(EDBObjectPartLinkSpec_InvalidPart, EDBObjectPartLinkSpec)
KALO_DBOBJECT_ERROR(EDBObjectSpec_DBObjectSpecNotFound, EDBObjectSpecs)
KALO_DBOBJECT_ERROR(EDBObjectSpec_DuplicateRegistration, EDBObjectSpecs)
#undef KALO_DBOBJECT_ERROR

inline constexpr char _SComponentErrorSuffix[] = "\rИмя компонента: \"%s\".";
inline constexpr char _SInvalidPartSpecName[] = "Не найдено описание части с именем %s.";
inline constexpr char _SCircularDependencies[] =
    "Операция невозможна, поскольку обнаружена циклическая зависимость части объекта.\r"
    "Путь зависимости: %s.";
inline constexpr char _SBasePartSpecRequired[] =
    "Для валидации структуры объекта БД необходимо указать базовую часть.";
inline constexpr char _SDuplicateObjectFieldName[] = "Поля %s и %s получают в объекте одно имя %s.";
inline constexpr char _SInvalidLink[] = "Связь элемента объекта с самим собой не допускается.";
inline constexpr char _SInvalidFieldsCount[] =
    "Количество элементов MasterFields должно совпадать с количеством элементов DetailFields.";
inline constexpr char _SInvalidPart[] = "Часть объекта не обслуживается связью.";
inline constexpr char _SDuplicateRegistration[] = "Объект с именем \"%s\" уже зарегистрирован.";
inline constexpr char _SDBObjectSpecNotFound[] = "Не найден описатель объекта с id=%s";
inline constexpr char _SCantExtractDBObjectSpec[] = "Не удалось извлечь описание объекта БД.";

// `message` with the component-error suffix naming `component`.
std::string WithComponentName(const std::string& message, const TComponent* component);

// The DB object definition of an object, asked on the application list
// (the DB object datasets answer with theirs).
inline constexpr std::string_view kEvExtractDBObjectSpec = "4FNO70157";
struct TEvent_ExtractDBObjectSpec {
  TObject* Obj = nullptr;
  TDBObjectSpec* Spec = nullptr;
};

class TDBObjectPartSpec : public TComponent {
  KALO_CLASS(TDBObjectPartSpec, TComponent)
 public:
  using TComponent::TComponent;
  ~TDBObjectPartSpec() override;

  virtual std::string GetTableName() = 0;
  // The owner when it is a definition, else nil.
  TDBObjectSpec* get_DBObjectSpec() const;

  // Clears the validation of the owning definition and follows the
  // link's destruction; a link already listed is left alone.
  void AddLink(TDBObjectPartLinkSpec* link);
  void DeleteLink(TDBObjectPartLinkSpec* link);
  const std::vector<TDBObjectPartLinkSpec*>& Links() const { return links_; }
  // The parts at the other end of the links where this part is the master
  // (details) or the detail (masters), in link order; empty when none.
  std::vector<TDBObjectPartSpec*> GetDetails() const;
  std::vector<TDBObjectPartSpec*> GetMasters() const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::vector<TDBObjectPartLinkSpec*> links_;
};

class TDBObjectTablePartSpec : public TDBObjectPartSpec {
  KALO_CLASS(TDBObjectTablePartSpec, TDBObjectPartSpec)
 public:
  using TDBObjectPartSpec::TDBObjectPartSpec;
  std::string GetTableName() override { return tableName_; }
  std::string TableName() const { return tableName_; }
  void SetTableName(const std::string& value) { tableName_ = value; }

 private:
  std::string tableName_;
};

// A part whose fields come from a table description of its own, stored with it as
// its "TableSpecFactory" child.
class TDBObjectVirtualPartSpec : public TDBObjectPartSpec {
  KALO_CLASS(TDBObjectVirtualPartSpec, TDBObjectPartSpec)
 public:
  using TDBObjectPartSpec::TDBObjectPartSpec;
  ~TDBObjectVirtualPartSpec() override;

  std::string GetTableName() override;
  // Made on first use over the definition's schema-description object.
  TTableSpec* get_TableSpec();

  void Loaded() override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }

 private:
  TObject* SchemaObject() const;
  TTableSpec* tableSpec_ = nullptr;  // owned
};

class TDBObjectPartLinkSpec : public TComponent {
  KALO_CLASS(TDBObjectPartLinkSpec, TComponent)
 public:
  using TComponent::TComponent;
  ~TDBObjectPartLinkSpec() override;

  TDBObjectPartSpec* Master() const { return master_; }
  TDBObjectPartSpec* Detail() const { return detail_; }
  void SetMaster(TDBObjectPartSpec* part) { SetPoint(1, part); }
  void SetDetail(TDBObjectPartSpec* part) { SetPoint(2, part); }
  // 1 sets the master, 2 the detail. A part that already is the other end
  // raises EDBObjectPartLinkSpec_InvalidLink.
  void SetPoint(int index, TDBObjectPartSpec* part);

  // Field names joined with ";".
  std::string GetMasterFields() const;
  std::string GetDetailFields() const;
  void SetMasterFields(const std::string& text);
  void SetDetailFields(const std::string& text);
  const std::vector<std::string>& MasterFieldList() const { return masterFields_; }
  const std::vector<std::string>& DetailFieldList() const { return detailFields_; }
  // The number of field pairs; lists of different lengths raise
  // EDBObjectPartLinkSpec_InvalidFieldsCount.
  int FieldsCount() const;

  // True for the master, false for the detail; another part raises
  // EDBObjectPartLinkSpec_InvalidPart.
  bool GetDirection(const TDBObjectPartSpec* part) const;
  // With `forward` the source is the master and the target the detail.
  TDBObjectPartSpec* SourcePartSpec(bool forward) const { return forward ? master_ : detail_; }
  TDBObjectPartSpec* TargetPartSpec(bool forward) const { return forward ? detail_ : master_; }
  std::string SourceFieldName(bool forward, int index) const;
  std::string TargetFieldName(bool forward, int index) const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TDBObjectPartSpec* master_ = nullptr;
  TDBObjectPartSpec* detail_ = nullptr;
  std::vector<std::string> masterFields_;
  std::vector<std::string> detailFields_;
};

// A part's field description under its object-level name; everything else is the
// part field's own answer (its table description is still the part's).
class TFieldSpecWrapper : public TInterfacedSBaseClass, public virtual IFieldSpec {
  KALO_CLASS(TFieldSpecWrapper, TInterfacedSBaseClass)
 public:
  TFieldSpecWrapper(ITableSpec* object, std::string name, ComPtr<IFieldSpec> field);
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IFieldSpec, IDomainSpec>(this, iid, out);
  }

  std::string GetFieldName() override { return name_; }
  ComPtr<IDataTypeSpec> GetDataTypeSpec() override { return field_->GetDataTypeSpec(); }
  std::string GetName() override { return field_->GetName(); }
  std::string GetDescription(bool raw) override { return field_->GetDescription(raw); }
  TAlignment GetAlignment() override { return field_->GetAlignment(); }
  bool GetIsVirtual() override { return field_->GetIsVirtual(); }
  ComPtr<ITableSpec> GetTableSpec() override { return field_->GetTableSpec(); }
  std::string GetAlternateName() override { return field_->GetAlternateName(); }
  std::string GetLatinName() override { return field_->GetLatinName(); }
  std::string GetAlternateDescription(bool raw) override {
    return field_->GetAlternateDescription(raw);
  }
  ComPtr<ITableSpec> GetMasterTableSpec() override { return field_->GetMasterTableSpec(); }
  TIndexType GetIndexType() override { return field_->GetIndexType(); }
  bool GetCanInput() override { return field_->GetCanInput(); }
  bool GetCanEdit() override { return field_->GetCanEdit(); }
  bool GetShowInGrid() override { return field_->GetShowInGrid(); }
  bool GetShowInDetails() override { return field_->GetShowInDetails(); }
  bool GetIsMean() override { return field_->GetIsMean(); }
  bool GetAutoAssignable() override { return field_->GetAutoAssignable(); }
  bool GetHasFulltextIndex() override { return field_->GetHasFulltextIndex(); }
  bool GetHasValueEdit() override { return field_->GetHasValueEdit(); }
  bool GetIsNotNull() override { return field_->GetIsNotNull(); }
  bool GetIsPrimaryKey() override { return field_->GetIsPrimaryKey(); }
  bool GetUseCascadingDelete() override { return field_->GetUseCascadingDelete(); }

  ITableSpec* ObjectSpec() const { return object_; }

 private:
  ITableSpec* object_;  // the definition, which outlives its wrappers
  std::string name_;
  ComPtr<IFieldSpec> field_;
};

class TDBObjectSpec : public TComponent, public virtual ITableSpec, public TUncountedInterface {
  KALO_CLASS(TDBObjectSpec, TComponent)
 public:
  explicit TDBObjectSpec(TComponent* AOwner = nullptr);
  ~TDBObjectSpec() override;
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<ITableSpec>(this, iid, out);
  }

  std::string ObjectName() const { return objectName_; }
  void SetObjectName(const std::string& value) { objectName_ = value; }
  std::string ObjectTitle() const { return objectTitle_; }
  void SetObjectTitle(const std::string& value) { objectTitle_ = value; }
  TObject* DBSchemaSpecObject() const { return schemaObject_; }
  void SetDBSchemaSpecObject(TObject* value) { schemaObject_ = value; }
  TDBObjectPartSpec* BasePartSpec() const { return basePart_; }
  // A different part clears the validation; the base part is followed, so
  // that its destruction leaves none.
  void SetBasePartSpec(TDBObjectPartSpec* part);
  // Read-only outside streaming: changes go through SetFieldRenameRules,
  // which clears the validation.
  TStringList* FieldRenameRules() const { return renameRules_; }
  void SetFieldRenameRules(TStringList* rules);

  // Validated exactly while the list of all parts exists. Setting true
  // validates (a failure leaves the definition cleared and passes on).
  bool GetValidated() const { return validated_; }
  void SetValidated(bool value);
  void Clear();

  // Valid while validated.
  const std::vector<TDBObjectPartSpec*>& AllParts() const { return allParts_; }
  const std::vector<TDBObjectPartSpec*>& LeafParts() const { return leafParts_; }
  // Lines "qualified name=object-level name", one per field of every part.
  const TStringList& FieldNames() const { return fieldNames_; }

  TDBObjectPartSpec* GetPartSpecByName(const std::string& name) const;
  bool TryGetPartSpecByName(const std::string& name, TDBObjectPartSpec*& part) const;
  // The part and field behind an object-level name; empty when none.
  TQualifiedName QualifiedFieldNameByFieldName(const std::string& name) const;
  // The object-level name of a qualified name (case-insensitive lookup),
  // empty when there is none.
  std::string RenameField(const std::string& qualifiedName) const;
  std::string RenameField(const std::string& partName, const std::string& fieldName) const;

  static TQualifiedName SplitFieldName(const std::string& qualifiedName);
  static std::string JoinFieldName(const std::string& partName, const std::string& fieldName);
  static std::string JoinFieldName(const TQualifiedName& name);

  // ITableSpec. The part-based answers need a validated definition.
  TTableSpecList GetDetailTableSpecs() override { return {}; }
  ComPtr<IDBSchemaSpec> GetDBSchemaSpec() override;
  int GetFieldSpecCount() override { return static_cast<int>(fieldSpecs_.size()); }
  ComPtr<IFieldSpec> GetFieldSpec(int index) override;
  bool TryGetFieldSpecByName(const std::string& name, ComPtr<IFieldSpec>& spec) override;
  std::string GetName() override { return objectName_; }
  std::string GetTitle(bool raw) override { return WithoutAccelerator(objectTitle_, raw); }
  ComPtr<IFieldSpec> GetPrimaryKey() override { return {}; }
  TFieldSpecContainer* GetFieldSpecContainer() override { return container_; }
  bool GetCanAdd() override;
  bool GetCanEdit() override;
  bool GetCanDelete() override;
  bool GetIsDictionary() override { return false; }
  uint8_t GetAccessLevel() override;

  // A definition not owned by another one validates itself when read.
  void Loaded() override;
  // The owned components that have no parent: parts, links, nested
  // definitions.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  struct TPathEntry {
    TDBObjectPartSpec* Part;
    const char* Direction;  // "dtl" or "mst"
  };
  void Validate();
  void VisitPart(TDBObjectPartSpec* part, std::vector<TPathEntry>& path);
  void AddPartFields(TDBObjectPartSpec* part);
  // The object-level name of `q` by the rules of this definition and of
  // its nested ones; `q` itself when none changes it.
  std::string ApplyRules(const std::string& q) const;
  std::string ObjectLevelName(const std::string& q) const;
  bool AnyPart(bool (*test)(ITableSpec*));

  TFieldSpecContainer* container_;  // dies with this definition
  std::vector<TDBObjectPartSpec*> leafParts_;
  std::vector<TDBObjectPartSpec*> allParts_;
  bool validated_ = false;
  std::string objectName_;
  std::string objectTitle_;
  TObject* schemaObject_ = nullptr;
  TDBObjectPartSpec* basePart_ = nullptr;
  TStringList* renameRules_;  // owned
  TStringList fieldNames_;
  std::map<std::string, ComPtr<IFieldSpec>> fieldSpecs_;
  std::vector<ComPtr<IFieldSpec>> fieldOrder_;  // fieldSpecs_ in map order
};

// Registers `spec` on `holder` as an object attribute named by its
// ObjectName; the holder then owns it. A name already registered raises
// EDBObjectSpec_DuplicateRegistration.
void RegisterDBObjectSpec(TSBaseClass* holder, TDBObjectSpec* spec);
// The definition registered under `name` on the schema-description object of
// the connection.
bool TryGetDBObjectSpec(TObject* connection, const std::string& name, TDBObjectSpec*& spec);
TDBObjectSpec* GetDBObjectSpec(TObject* connection, const std::string& name);
// The answer to kEvExtractDBObjectSpec for `obj`.
bool TryExtractDBObjectSpec(TObject* obj, TDBObjectSpec*& spec);
TDBObjectSpec* ExtractDBObjectSpec(TObject* obj);
// The table behind a field of a dataset: the dataset's table name; for a DB
// object, the table of the field's part and the part's own field name.
void GetTableNameByFieldName(TObject* dataSet, std::string& tableName, std::string& fieldName);
// Whether the dataset presents a DB object: the datasets of DB objects, and
// only they, answer kEvExtractDBObjectSpec.
bool IsDBObject(TObject* dataset);

// The classes a stored definition may hold.
const TObjectXMLClasses& DBObjectSpecClasses();

// Counted start and stop of the answer to kEvExtractTableSpec for parts.
void StartDBObjectPartSpecs();
void StopDBObjectPartSpecs();
