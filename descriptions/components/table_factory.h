// Table specs built by code have no file of their own: to keep one
// with the layout that holds its dataset, it is turned into components whose
// published properties the component stream writes (a table-spec factory
// with one field-spec factory per field), and rebuilt from them when the
// layout is read again.
//
// Not carried: the Latin name, the full-text flag, cascading delete, the case
// sensitivity of strings, the show-null option of codes and the byte counts
// of code and record-identifier types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "descriptions/components/factory.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_items.h"
#include "platform/rtl/typinfo.h"

KALO_ENUM_TYPE(TAlignment, "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"})
KALO_ENUM_TYPE(TIndexType, "TIndexType",
               {"IndexType_None", "IndexType_Unique", "IndexType_NonUnique"})
KALO_ENUM_TYPE(DataType, "DataType",
               {"indNone",   "indASCII",   "indBoolean", "indChar",     "indDate",
                "indMemo",   "indStr",     "indTime",    "indWordFlag", "indShortInt",
                "indByte",   "indInteger", "indWord",    "indLongInt",  "indSingle",
                "indReal",   "indComp",    "indDouble",  "indExtended", "indSet",
                "indPeriod", "indCode",    "indBinary",  "indRecordId", "indLargeInt",
                "indBcd",    "indFMTBcd"})

// The values of a data type that a field-spec factory carries.
struct TDataTypeValues {
  DataType TypeId = indNone;
  uint16_t DisplayWidth = 0;
  uint16_t CharLength = 0;
  bool ShowNull = false;
  bool ShowLeadingNull = false;
  bool Summable = false;
  bool HasThousandSeparator = false;
  uint8_t Precision = 0;
  uint8_t PosPerPart = 0;
  uint8_t BitsForNetAddr = 0;
  bool operator==(const TDataTypeValues&) const = default;
};

// A field's own values that a field-spec factory carries (named as in
// TFieldSpec).
struct TFieldValues {
  std::string AlternateName;
  std::string AlternateDescription;
  TIndexType IndexType = IndexType_None;
  bool CanInput = false;
  bool CanEdit = false;
  bool ShowInGrid = false;
  bool ShowInDetails = false;
  bool IsMean = false;
  bool AutoAssignable = false;
  bool HasValueEdit = false;
  bool IsNotNull = false;
  bool operator==(const TFieldValues&) const = default;
};

class TFieldSpecFactory : public TComponent {
  KALO_CLASS(TFieldSpecFactory, TComponent)
 public:
  TFieldSpecFactory() : TComponent(nullptr) {}
  // The domain name and the field's own values; the description, alignment
  // and type values only from a field with a private domain (a field on a
  // shared domain finds them in the schema again).
  TFieldSpecFactory(TComponent* owner, TFieldSpec* spec);

  // The type id and display width, and what the item spec's kind answers of the
  // other values; the rest of `values` stays as it was.
  static void DataTypeSpecToValues(IDataTypeSpec* spec, TDataTypeValues& values);
  // A new spec of the class for the type id (the caller's). A string type
  // without character length takes the display width; codes and record
  // identifiers keep the width that their layout gives.
  static TDataTypeSpec* CreateDataTypeSpec(const TDataTypeValues& values);
  // A new field spec (the caller's): one on the shared domain DomainName,
  // bound once its table's schema is known, when the factory carries no type
  // (indNone, width 0); else one with a private domain of these values.
  TFieldSpec* CreateFieldSpec() const;

  std::string DomainName() const { return domainName_; }
  void SetDomainName(std::string v) { domainName_ = std::move(v); }
  std::string Description() const { return description_; }
  void SetDescription(std::string v) { description_ = std::move(v); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }
  DataType TypeId() const { return type_.TypeId; }
  void SetTypeId(DataType v) { type_.TypeId = v; }
  uint16_t DisplayWidth() const { return type_.DisplayWidth; }
  void SetDisplayWidth(uint16_t v) { type_.DisplayWidth = v; }
  uint16_t CharLength() const { return type_.CharLength; }
  void SetCharLength(uint16_t v) { type_.CharLength = v; }
  bool ShowNull() const { return type_.ShowNull; }
  void SetShowNull(bool v) { type_.ShowNull = v; }
  bool ShowLeadingNull() const { return type_.ShowLeadingNull; }
  void SetShowLeadingNull(bool v) { type_.ShowLeadingNull = v; }
  bool Summable() const { return type_.Summable; }
  void SetSummable(bool v) { type_.Summable = v; }
  bool HasThousandSeparator() const { return type_.HasThousandSeparator; }
  void SetHasThousandSeparator(bool v) { type_.HasThousandSeparator = v; }
  uint8_t Precision() const { return type_.Precision; }
  void SetPrecision(uint8_t v) { type_.Precision = v; }
  uint8_t PosPerPart() const { return type_.PosPerPart; }
  void SetPosPerPart(uint8_t v) { type_.PosPerPart = v; }
  uint8_t BitsForNetAddr() const { return type_.BitsForNetAddr; }
  void SetBitsForNetAddr(uint8_t v) { type_.BitsForNetAddr = v; }
  std::string AlternateName() const { return field_.AlternateName; }
  void SetAlternateName(std::string v) { field_.AlternateName = std::move(v); }
  std::string AlternateDescription() const { return field_.AlternateDescription; }
  void SetAlternateDescription(std::string v) { field_.AlternateDescription = std::move(v); }
  TIndexType IndexType() const { return field_.IndexType; }
  void SetIndexType(TIndexType v) { field_.IndexType = v; }
  bool CanInput() const { return field_.CanInput; }
  void SetCanInput(bool v) { field_.CanInput = v; }
  bool CanEdit() const { return field_.CanEdit; }
  void SetCanEdit(bool v) { field_.CanEdit = v; }
  bool ShowInGrid() const { return field_.ShowInGrid; }
  void SetShowInGrid(bool v) { field_.ShowInGrid = v; }
  bool ShowInDetails() const { return field_.ShowInDetails; }
  void SetShowInDetails(bool v) { field_.ShowInDetails = v; }
  bool IsMean() const { return field_.IsMean; }
  void SetIsMean(bool v) { field_.IsMean = v; }
  bool AutoAssignable() const { return field_.AutoAssignable; }
  void SetAutoAssignable(bool v) { field_.AutoAssignable = v; }
  bool HasValueEdit() const { return field_.HasValueEdit; }
  void SetHasValueEdit(bool v) { field_.HasValueEdit = v; }
  bool IsNotNull() const { return field_.IsNotNull; }
  void SetIsNotNull(bool v) { field_.IsNotNull = v; }

 private:
  std::string domainName_;
  std::string description_;
  TAlignment alignment_ = taLeftJustify;
  TDataTypeValues type_;
  TFieldValues field_;
};

// Its children are the field-spec factories, named "FieldSpecFactory0",
// "FieldSpecFactory1" ... in field order.
class TTableSpecFactory : public factory::tSComponent {
  KALO_CLASS(TTableSpecFactory, factory::tSComponent)
 public:
  using factory::tSComponent::tSComponent;
  TTableSpecFactory(TComponent* owner, TTableSpec* spec);

  // A new table spec (the caller's) tied to `schema` (may be nil), with a
  // field per owned factory in order. An owned component of another class
  // raises EInvalidCast; on any failure nothing is left behind.
  TTableSpec* CreateTableSpec(TObject* schema) const;

  std::string TableName() const { return tableName_; }
  void SetTableName(std::string v) { tableName_ = std::move(v); }
  std::string Title() const { return title_; }
  void SetTitle(std::string v) { title_ = std::move(v); }
  std::string PrimaryKeyName() const { return primaryKeyName_; }
  void SetPrimaryKeyName(std::string v) { primaryKeyName_ = std::move(v); }

 private:
  std::string tableName_;
  std::string title_;
  std::string primaryKeyName_;
};

// The component name under which a dataset keeps its table spec.
inline constexpr std::string_view kTableSpecFactoryName = "TableSpecFactory";

// For a dataset whose children are being streamed: a factory of `spec`
// named kTableSpecFactoryName, owned by `owner`, is handed to `proc` and
// freed afterwards. Nothing without a spec.
void SaveTableSpec(TTableSpec* spec, TComponent* owner, const TGetChildProc& proc);
// For a dataset just read: the table spec of its factory child, or nil when
// it has none. The factory is freed in either case.
TTableSpec* LoadTableSpec(TComponent* component, TObject* schema);
