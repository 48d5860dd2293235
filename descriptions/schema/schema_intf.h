// The item spec interfaces: how any part of the system asks a schema, a
// table, a field, a domain or a data type about itself, whether the answer
// comes from a schema description, from a spec built by code or
// from a dataset of the user interface. Also the containers that enumerate
// fields, tables and domains, the lookups by name, and the extraction of a
// spec from any object: the object's own interface first, then the
// application's answer to an event on the bus.
//
// Text getters that take `raw` answer the stored text when it is true and
// the text without its first "&" (the accelerator mark) otherwise. Getters
// that answer an interface answer an empty ComPtr when there is nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/db_const.h"
#include "platform/classes/alignment.h"
#include "platform/rtl/interface.h"

enum TIndexType : uint8_t { IndexType_None, IndexType_Unique, IndexType_NonUnique };

class IDataTypeSpec : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{24E4D8E4-2B35-4D87-A751-8DC258F3682F}");
  virtual DataType GetTypeId() = 0;
  virtual int32_t GetSize() = 0;
  virtual uint16_t GetDisplayWidth() = 0;
};

class INumberTypeSpec : public virtual IDataTypeSpec {
 public:
  static constexpr TGUID IID = MakeGUID("{7C311B1D-75AB-42A0-8588-C0C6323572D8}");
  virtual bool GetShowNull() = 0;
  virtual bool GetShowLeadingNull() = 0;
  virtual bool GetSummable() = 0;
  virtual bool GetHasThousandSeparator() = 0;
};

class IIntegerTypeSpec : public virtual INumberTypeSpec {
 public:
  static constexpr TGUID IID = MakeGUID("{9D858A9A-8605-4E23-A63E-F22634222881}");
};

class IFloatTypeSpec : public virtual INumberTypeSpec {
 public:
  static constexpr TGUID IID = MakeGUID("{DB116D0F-356A-4E74-8FC8-80A7CADE97A8}");
  virtual uint8_t GetPrecision() = 0;
};

class IStringTypeSpec : public virtual IDataTypeSpec {
 public:
  static constexpr TGUID IID = MakeGUID("{B94063F5-2E99-40E3-B6F0-EEA7052479C0}");
  virtual bool GetIsCaseSensitive() = 0;
  virtual uint16_t GetCharLength() = 0;
};

class ICodeTypeSpec : public virtual IDataTypeSpec {
 public:
  static constexpr TGUID IID = MakeGUID("{44B4D0CD-3A7D-4728-9B0E-BB27F493C15C}");
  virtual bool GetShowNull() = 0;
  virtual uint8_t GetPosPerPart() = 0;
  virtual uint8_t GetBytesForCode() = 0;
};

class IRecordIdTypeSpec : public virtual IDataTypeSpec {
 public:
  static constexpr TGUID IID = MakeGUID("{E5A5E7F0-6CE4-4587-8E49-E46A1166BBEE}");
  virtual uint8_t GetBytesForIdentifier() = 0;
  virtual uint8_t GetBitsForNetAddr() = 0;
};

class IDomainSpec : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{72D20C1C-A782-44C8-8B0D-1A82D6C69252}");
  virtual ComPtr<IDataTypeSpec> GetDataTypeSpec() = 0;
  virtual std::string GetName() = 0;
  virtual std::string GetDescription(bool raw) = 0;
  virtual TAlignment GetAlignment() = 0;
  virtual bool GetIsVirtual() = 0;
};

class ITableSpec;
class IDBSchemaSpec;
class TFieldSpecContainer;
class TTableSpecContainer;
class TDomainSpecContainer;

class IFieldSpec : public virtual IDomainSpec {
 public:
  static constexpr TGUID IID = MakeGUID("{E9E7D847-CDE8-4A8B-983E-57290C0BC560}");
  virtual ComPtr<ITableSpec> GetTableSpec() = 0;
  virtual std::string GetFieldName() = 0;
  virtual std::string GetAlternateName() = 0;
  virtual std::string GetLatinName() = 0;
  virtual std::string GetAlternateDescription(bool raw) = 0;
  virtual ComPtr<ITableSpec> GetMasterTableSpec() = 0;
  virtual TIndexType GetIndexType() = 0;
  virtual bool GetCanInput() = 0;
  virtual bool GetCanEdit() = 0;
  virtual bool GetShowInGrid() = 0;
  virtual bool GetShowInDetails() = 0;
  virtual bool GetIsMean() = 0;
  virtual bool GetAutoAssignable() = 0;
  virtual bool GetHasFulltextIndex() = 0;
  virtual bool GetHasValueEdit() = 0;
  virtual bool GetIsNotNull() = 0;
  virtual bool GetIsPrimaryKey() = 0;
  virtual bool GetUseCascadingDelete() = 0;
};

using TTableSpecList = std::vector<ComPtr<ITableSpec>>;

class ITableSpec : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{CBAD48B1-C17C-4A33-9D5F-ABF3440114CB}");
  // The tables whose fields use this table's primary-key domain.
  virtual TTableSpecList GetDetailTableSpecs() = 0;
  virtual ComPtr<IDBSchemaSpec> GetDBSchemaSpec() = 0;
  virtual int GetFieldSpecCount() = 0;
  virtual ComPtr<IFieldSpec> GetFieldSpec(int index) = 0;
  virtual bool TryGetFieldSpecByName(const std::string& name, ComPtr<IFieldSpec>& spec) = 0;
  virtual std::string GetName() = 0;
  virtual std::string GetTitle(bool raw) = 0;
  virtual ComPtr<IFieldSpec> GetPrimaryKey() = 0;
  virtual TFieldSpecContainer* GetFieldSpecContainer() = 0;
  virtual bool GetCanAdd() = 0;
  virtual bool GetCanEdit() = 0;
  virtual bool GetCanDelete() = 0;
  virtual bool GetIsDictionary() = 0;
  virtual uint8_t GetAccessLevel() = 0;
};

class IDBSchemaSpec : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{7064E2B7-AC76-4646-B16E-B55FCED45785}");
  virtual int GetDomainSpecCount() = 0;
  virtual ComPtr<IDomainSpec> GetDomainSpec(int index) = 0;
  virtual TDomainSpecContainer* GetDomainSpecContainer() = 0;
  virtual bool TryGetDomainSpecByName(const std::string& name, ComPtr<IDomainSpec>& spec) = 0;
  virtual int GetTableSpecCount() = 0;
  virtual ComPtr<ITableSpec> GetTableSpec(int index) = 0;
  virtual TTableSpecContainer* GetTableSpecContainer() = 0;
  virtual bool TryGetTableSpecByName(const std::string& name, ComPtr<ITableSpec>& spec) = 0;
  virtual TFullTextEngine GetFullTextEngine() = 0;
};

// The text without its first "&"; the answer of a getter whose raw flag is
// false.
std::string WithoutAccelerator(const std::string& text, bool raw);

// Extraction events, sent on the application list; a handler puts the
// spec into the record.
inline constexpr std::string_view kEvExtractFieldSpec = "L0VBSZ9XL";
inline constexpr std::string_view kEvExtractTableSpec = "II0L3L4FT";
inline constexpr std::string_view kEvExtractDBSchemaSpec = "3WWJBGIO9";
struct TEvent_ExtractFieldSpec {
  TObject* Obj = nullptr;
  ComPtr<IFieldSpec> Spec;
};
struct TEvent_ExtractTableSpec {
  TObject* Obj = nullptr;
  ComPtr<ITableSpec> Spec;
};
struct TEvent_ExtractDBschemaSpec {
  TObject* Obj = nullptr;
  ComPtr<IDBSchemaSpec> Spec;
};

// True exactly when a spec was found; no object answers false
// without sending anything. A table falls back to the table of the object's
// field spec, a schema to the schema of its table spec.
bool TryExtractFieldSpec(TObject* obj, ComPtr<IFieldSpec>& spec);
bool TryExtractTableSpec(TObject* obj, ComPtr<ITableSpec>& spec);
bool TryExtractDBSchemaSpec(TObject* obj, ComPtr<IDBSchemaSpec>& spec);
// The same, raising ECantExtract ("Не удалось извлечь описатель ...").
ComPtr<IFieldSpec> ExtractFieldSpec(TObject* obj);
ComPtr<ITableSpec> ExtractTableSpec(TObject* obj);
ComPtr<IDBSchemaSpec> ExtractDBSchemaSpec(TObject* obj);

class EFieldSpecNotFound : public ESException {
  KALO_EXCEPTION(EFieldSpecNotFound, ESException)
 public:
  using ESException::ESException;
};
class ETableSpecNotFound : public ESException {
  KALO_EXCEPTION(ETableSpecNotFound, ESException)
 public:
  using ESException::ESException;
};
class EDomainSpecNotFound : public ESException {
  KALO_EXCEPTION(EDomainSpecNotFound, ESException)
 public:
  using ESException::ESException;
};

ComPtr<IFieldSpec> GetFieldSpecByName(ITableSpec* table, const std::string& name);
ComPtr<ITableSpec> GetTableSpecByName(IDBSchemaSpec* schema, const std::string& name);
ComPtr<IDomainSpec> GetDomainSpecByName(IDBSchemaSpec* schema, const std::string& name);
bool IsFieldInTable(ITableSpec* table, const std::string& name);
bool IsTableInSchema(IDBSchemaSpec* schema, const std::string& name);
bool IsDomainInSchema(IDBSchemaSpec* schema, const std::string& name);

// Containers: each enumerates the fields (of a table-spec object) or the
// tables or domains (of a schema object) and dies with its owner. An
// enumerator holds the item spec it walks, not the container, and is
// freed by its user.
template <class Source, class Item>
class TSpecEnumerator : public TObject {
  KALO_CLASS(TSpecEnumerator, TObject)
 public:
  using TCount = int (Source::*)();
  using TGet = ComPtr<Item> (Source::*)(int);
  TSpecEnumerator(ComPtr<Source> spec, TCount count, TGet get)
      : spec_(std::move(spec)), count_(count), get_(get) {}

  // Advances while the position is below the count minus one (the count is
  // asked anew every time).
  bool MoveNext() {
    if (position_ >= ((*spec_).*count_)() - 1) return false;
    ++position_;
    return true;
  }
  ComPtr<Item> get_Current() { return ((*spec_).*get_)(position_); }

 private:
  ComPtr<Source> spec_;
  TCount count_;
  TGet get_;
  int32_t position_ = -1;
};
using TFieldSpecEnumerator = TSpecEnumerator<ITableSpec, IFieldSpec>;
using TTableSpecEnumerator = TSpecEnumerator<IDBSchemaSpec, ITableSpec>;
using TDomainSpecEnumerator = TSpecEnumerator<IDBSchemaSpec, IDomainSpec>;

// The common part: remembers the owner and frees itself with it.
class TSpecContainer : public TSBaseClass {
  KALO_CLASS(TSpecContainer, TSBaseClass)
 public:
  explicit TSpecContainer(TObject* owner);
  TObject* Owner() const { return owner_; }

 private:
  TObject* owner_;
};

class TFieldSpecContainer : public TSpecContainer {
  KALO_CLASS(TFieldSpecContainer, TSpecContainer)
 public:
  using TSpecContainer::TSpecContainer;
  // A new enumerator that the caller frees; raises as ExtractTableSpec.
  Owned<TFieldSpecEnumerator> GetEnumerator();
};

class TTableSpecContainer : public TSpecContainer {
  KALO_CLASS(TTableSpecContainer, TSpecContainer)
 public:
  using TSpecContainer::TSpecContainer;
  // Raises as ExtractDBSchemaSpec.
  Owned<TTableSpecEnumerator> GetEnumerator();
};

class TDomainSpecContainer : public TSpecContainer {
  KALO_CLASS(TDomainSpecContainer, TSpecContainer)
 public:
  using TSpecContainer::TSpecContainer;
  Owned<TDomainSpecEnumerator> GetEnumerator();
};
