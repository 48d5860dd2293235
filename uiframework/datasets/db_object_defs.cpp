/*
 * Presents several tables, joined by master-detail links, as one table description with a flat
 * list of fields. Parts and links point at each other and learn of each other's end through
 * component notifications. Validation walks the graph from the base part, refuses cycles, gives
 * each part's fields object-level names and wraps their specs; changing a link's ends, the base
 * part or the rename rules drops that result until it is validated again. Finished definitions are
 * registered by name on a schema object and found through the connection, while application events
 * resolve parts to table descriptions.
 */
#include "uiframework/datasets/db_object_defs.h"

#include <algorithm>
#include <memory>

#include "core/bus/bus.h"
#include "core/text/strings.h"
#include "descriptions/components/object_attributes.h"
#include "descriptions/components/table_factory.h"
#include "descriptions/schema/schema_items.h"
#include "lib/masks/regex_program.h"
#include "platform/classes/component_state.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/shell/hint_message.h"

KALO_PUBLISHED(TDBObjectTablePartSpec) {
  p.Property("TableName", &TDBObjectTablePartSpec::TableName,
             &TDBObjectTablePartSpec::SetTableName);
}

KALO_PUBLISHED(TDBObjectPartLinkSpec) {
  p.Property("Master", &TDBObjectPartLinkSpec::Master, &TDBObjectPartLinkSpec::SetMaster);
  p.Property("Detail", &TDBObjectPartLinkSpec::Detail, &TDBObjectPartLinkSpec::SetDetail);
  p.Property("MasterFields", &TDBObjectPartLinkSpec::GetMasterFields,
             &TDBObjectPartLinkSpec::SetMasterFields);
  p.Property("DetailFields", &TDBObjectPartLinkSpec::GetDetailFields,
             &TDBObjectPartLinkSpec::SetDetailFields);
}

KALO_PUBLISHED(TDBObjectSpec) {
  p.Property("ObjectName", &TDBObjectSpec::ObjectName, &TDBObjectSpec::SetObjectName);
  p.Property("ObjectTitle", &TDBObjectSpec::ObjectTitle, &TDBObjectSpec::SetObjectTitle);
  p.Property("BasePartSpec", &TDBObjectSpec::BasePartSpec, &TDBObjectSpec::SetBasePartSpec);
  p.Property("FieldRenameRules", &TDBObjectSpec::FieldRenameRules,
             &TDBObjectSpec::SetFieldRenameRules);
}

std::string WithComponentName(const std::string& message, const TComponent* component) {
  return message + Format(_SComponentErrorSuffix, component->Name().c_str());
}

// ---------------------------------------------------------------- parts

TDBObjectPartSpec::~TDBObjectPartSpec() {
  // Keeps a link that is freed later from notifying a part that no longer exists.
  for (TDBObjectPartLinkSpec* link : links_) link->RemoveFreeNotification(this);
}

// Nil when the part's owner is not a definition, so callers test the result.
TDBObjectSpec* TDBObjectPartSpec::get_DBObjectSpec() const { return As<TDBObjectSpec>(Owner()); }

void TDBObjectPartSpec::AddLink(TDBObjectPartLinkSpec* link) {
  // A link is held once; adding it again changes nothing and leaves the definition validated.
  if (std::find(links_.begin(), links_.end(), link) != links_.end()) return;
  // The set of reachable parts and the field list both depend on the links, so the earlier result
  // is dropped.
  if (TDBObjectSpec* spec = get_DBObjectSpec()) spec->SetValidated(false);
  link->FreeNotification(this);
  links_.push_back(link);
}

void TDBObjectPartSpec::DeleteLink(TDBObjectPartLinkSpec* link) {
  // Done before the search, so even a link this part does not hold costs the definition its field
  // list.
  if (TDBObjectSpec* spec = get_DBObjectSpec()) spec->SetValidated(false);
  auto it = std::find(links_.begin(), links_.end(), link);
  if (it == links_.end()) return;
  links_.erase(it);
  link->RemoveFreeNotification(this);
}

std::vector<TDBObjectPartSpec*> TDBObjectPartSpec::GetDetails() const {
  std::vector<TDBObjectPartSpec*> parts;
  for (TDBObjectPartLinkSpec* link : links_) {
    // A link stands in the lists of both its parts, so its master end tells the direction. A link
    // whose other end is not set yet is skipped.
    if (link->Master() == this && link->Detail() != nullptr) parts.push_back(link->Detail());
  }
  return parts;
}

std::vector<TDBObjectPartSpec*> TDBObjectPartSpec::GetMasters() const {
  std::vector<TDBObjectPartSpec*> parts;
  for (TDBObjectPartLinkSpec* link : links_) {
    if (link->Detail() == this && link->Master() != nullptr) parts.push_back(link->Master());
  }
  return parts;
}

void TDBObjectPartSpec::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A link being freed is a plain component by now: found by address.
  for (TDBObjectPartLinkSpec* link : links_) {
    if (static_cast<TComponent*>(link) == AComponent) {
      DeleteLink(link);
      // DeleteLink has erased from links_, which makes the loop's iterators invalid, so the loop
      // must end here.
      return;
    }
  }
}

TDBObjectVirtualPartSpec::~TDBObjectVirtualPartSpec() { FreeObject(tableSpec_); }

TObject* TDBObjectVirtualPartSpec::SchemaObject() const {
  TDBObjectSpec* spec = get_DBObjectSpec();
  return spec != nullptr ? spec->DBSchemaSpecObject() : nullptr;
}

TTableSpec* TDBObjectVirtualPartSpec::get_TableSpec() {
  // Made on first request, so a part without a stored description still answers with an empty one.
  // The schema object is taken at that moment and is nil when the part has no definition.
  if (tableSpec_ == nullptr) {
    tableSpec_ = new TTableSpec;
    tableSpec_->set_DBSchemaSpecObject(SchemaObject());
  }
  return tableSpec_;
}

std::string TDBObjectVirtualPartSpec::GetTableName() { return get_TableSpec()->GetName(); }

void TDBObjectVirtualPartSpec::Loaded() {
  TComponent::Loaded();
  TTableSpec* loaded = LoadTableSpec(this, SchemaObject());
  if (loaded != nullptr) {
    // A description made on request before loading gives way to the stored one.
    FreeObject(tableSpec_);
    tableSpec_ = loaded;
  }
  // The definition may have validated itself before its parts were
  // loaded: its field list is made again over the table description just read.
  TDBObjectSpec* spec = get_DBObjectSpec();
  if (spec != nullptr && spec->GetValidated()) {
    // SetValidated ignores a value it already has, so the flag has to pass through false to
    // rebuild the list.
    spec->SetValidated(false);
    spec->SetValidated(true);
  }
}

void TDBObjectVirtualPartSpec::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TComponent::GetChildren(Proc, Root);
  SaveTableSpec(tableSpec_, this, Proc);
}

// ---------------------------------------------------------------- links

TDBObjectPartLinkSpec::~TDBObjectPartLinkSpec() {
  // The parts hear of the end through their free notification.
  master_ = nullptr;
  detail_ = nullptr;
}

// Index 1 is the master end and 2 the detail end; nil detaches that end.
void TDBObjectPartLinkSpec::SetPoint(int index, TDBObjectPartSpec* part) {
  Contract(index == 1 || index == 2, "SetPoint: index 1 or 2");
  TDBObjectPartSpec*& end = index == 1 ? master_ : detail_;
  TDBObjectPartSpec* other = index == 1 ? detail_ : master_;
  if (end == part) return;
  // A link from a part to itself would be a cycle of one step, so it is refused before either part
  // is touched.
  if (part != nullptr && part == other) {
    throw ELog(EDBObjectPartLinkSpec_InvalidLink(WithComponentName(_SInvalidLink, this)), 1);
  }
  // The old part lets go before the new one takes the link. Both calls drop validation without
  // starting a new one, so nothing walks the graph while the end is half changed.
  if (end != nullptr) end->DeleteLink(this);
  if (part != nullptr) part->AddLink(this);
  end = part;
}

std::string TDBObjectPartLinkSpec::GetMasterFields() const { return Join(masterFields_, ";"); }
std::string TDBObjectPartLinkSpec::GetDetailFields() const { return Join(detailFields_, ";"); }
void TDBObjectPartLinkSpec::SetMasterFields(const std::string& text) {
  masterFields_ = Split(text, ";", true);
}
void TDBObjectPartLinkSpec::SetDetailFields(const std::string& text) {
  detailFields_ = Split(text, ";", true);
}

int TDBObjectPartLinkSpec::FieldsCount() const {
  // Fields are paired by position. The two lists are set one after the other, so a mismatch is
  // reported here and not in the setters: "A;B" against "X" raises.
  if (masterFields_.size() != detailFields_.size()) {
    throw ELog(
        EDBObjectPartLinkSpec_InvalidFieldsCount(WithComponentName(_SInvalidFieldsCount, this)), 1);
  }
  return static_cast<int>(masterFields_.size());
}

bool TDBObjectPartLinkSpec::GetDirection(const TDBObjectPartSpec* part) const {
  // True means going from master to detail, the meaning of forward in the two functions below. The
  // nil tests keep a nil part from matching an end that is not set.
  if (part != nullptr && part == master_) return true;
  if (part != nullptr && part == detail_) return false;
  throw ELog(EDBObjectPartLinkSpec_InvalidPart(WithComponentName(_SInvalidPart, this)), 1);
}

std::string TDBObjectPartLinkSpec::SourceFieldName(bool forward, int index) const {
  // With master fields "A;B" and detail fields "X;Y", index 1 going forward gives B as source and
  // Y as target; going backward swaps them. An index outside the list raises.
  return forward ? masterFields_.at(index) : detailFields_.at(index);
}

std::string TDBObjectPartLinkSpec::TargetFieldName(bool forward, int index) const {
  return forward ? detailFields_.at(index) : masterFields_.at(index);
}

void TDBObjectPartLinkSpec::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The pointer is just dropped: the part is being destroyed and needs no DeleteLink.
  if (AComponent == master_) master_ = nullptr;
  if (AComponent == detail_) detail_ = nullptr;
}

// ---------------------------------------------------------------- wrapper

TFieldSpecWrapper::TFieldSpecWrapper(ITableSpec* object, std::string name, ComPtr<IFieldSpec> field)
    : object_(object), name_(std::move(name)), field_(std::move(field)) {}

// ---------------------------------------------------------------- definition

TDBObjectSpec::TDBObjectSpec(TComponent* AOwner)
    : TComponent(AOwner),
      container_(new TFieldSpecContainer(this)),
      renameRules_(new TStringList) {}

TDBObjectSpec::~TDBObjectSpec() {
  // Runs while the parts still exist, as the base class frees owned components only after this
  // body.
  Clear();
  FreeObject(renameRules_);
}

void TDBObjectSpec::SetBasePartSpec(TDBObjectPartSpec* part) {
  if (part == basePart_) return;
  // Must come before basePart_ changes: Clear spares the base part's notification by comparing
  // with basePart_, and run later it could withdraw the new part's.
  SetValidated(false);
  if (basePart_ != nullptr) basePart_->RemoveFreeNotification(this);
  basePart_ = part;
  if (part != nullptr) part->FreeNotification(this);
}

void TDBObjectSpec::SetFieldRenameRules(TStringList* rules) {
  SetValidated(false);
  // Nil empties the rules and keeps the list object. Other lists are copied, so the caller keeps
  // its own, and assigning the held list to itself is skipped.
  if (rules == nullptr) {
    renameRules_->Clear();
  } else if (rules != renameRules_) {
    renameRules_->Assign(rules);
  }
}

void TDBObjectSpec::SetValidated(bool value) {
  if (value == validated_) return;
  if (value) {
    Validate();
  } else {
    Clear();
  }
}

void TDBObjectSpec::Clear() {
  for (TDBObjectPartSpec* part : allParts_) {
    // The base part's notification lasts as long as the part is the base, not just for one
    // validation, so it is kept.
    if (part != basePart_) part->RemoveFreeNotification(this);
  }
  allParts_.clear();
  leafParts_.clear();
  validated_ = false;
  fieldNames_.Clear();
  fieldOrder_.clear();
  fieldSpecs_.clear();
}

void TDBObjectSpec::Validate() {
  Clear();
  try {
    if (basePart_ == nullptr) {
      throw ELog(EDBObjectSpec_BasePartSpecRequired(_SBasePartSpecRequired), 1);
    }
    std::vector<TPathEntry> path;
    VisitPart(basePart_, path);
    // Set before the fields are collected; a failure after this point takes it back through Clear.
    validated_ = true;
    for (TDBObjectPartSpec* part : allParts_) AddPartFields(part);
    // Gives the fields their indexes in the iteration order of fieldSpecs_, not in the order of
    // the parts, so an index should not be kept across validations.
    for (auto& [name, spec] : fieldSpecs_) fieldOrder_.push_back(spec);
  } catch (...) {
    // No partial list of parts or fields is left behind, and the caller still gets the error.
    Clear();
    throw;
  }
}

// Walks depth first, with path holding the parts on the way here and the direction in which each
// was left.
void TDBObjectSpec::VisitPart(TDBObjectPartSpec* part, std::vector<TPathEntry>& path) {
  if (!path.empty()) {
    const char* direction = path.back().Direction;
    // Only the latest run of steps in one direction can form a cycle. If A and B are each other's
    // details, A comes up again as A -[dtl]-> B -[dtl]-> A and is refused. Going from A down to
    // its detail B and back up to B's master A changes direction, which ends the scan. The
    // directions are compared as pointers, so each literal must stay written in a single place.
    for (size_t i = path.size(); i-- > 0 && path[i].Direction == direction;) {
      if (path[i].Part != part) continue;
      std::string route;
      for (size_t j = i; j < path.size(); ++j) {
        route += path[j].Part->Name() + Format(" -[%s]-> ", path[j].Direction);
      }
      route += part->Name();
      throw ELog(EDBObjectSpec_CurcularDependencies(
                     WithComponentName(Format(_SCircularDependencies, route.c_str()), this)),
                 1);
    }
  }
  // A part reached by several routes is entered once. This test has to follow the cycle check, or
  // a cycle would end here unnoticed.
  if (std::find(allParts_.begin(), allParts_.end(), part) != allParts_.end()) return;
  // The base part was already given its notification in SetBasePartSpec.
  if (part != basePart_) part->FreeNotification(this);
  allParts_.push_back(part);
  std::vector<TDBObjectPartSpec*> details = part->GetDetails();
  if (details.empty()) {
    leafParts_.push_back(part);
  } else {
    path.push_back({part, "dtl"});
    for (TDBObjectPartSpec* detail : details) VisitPart(detail, path);
    path.pop_back();
  }
  // Masters are followed too, so the walk also reaches parts above or beside the base part.
  std::vector<TDBObjectPartSpec*> masters = part->GetMasters();
  if (!masters.empty()) {
    path.push_back({part, "mst"});
    for (TDBObjectPartSpec* master : masters) VisitPart(master, path);
    path.pop_back();
  }
}

void TDBObjectSpec::AddPartFields(TDBObjectPartSpec* part) {
  // The description comes through the table-spec event, which hnd_ExtractTableSpec below answers
  // for both kinds of part.
  ComPtr<ITableSpec> table = ExtractTableSpec(part);
  const int count = table->GetFieldSpecCount();
  for (int i = 0; i < count; ++i) {
    ComPtr<IFieldSpec> field = table->GetFieldSpec(i);
    const std::string q = JoinFieldName(part->Name(), field->GetFieldName());
    const std::string o = ObjectLevelName(q);
    // Two fields under one name would make one of them unreachable in the
    // object: the definition is refused instead.
    auto found = fieldSpecs_.find(o);
    if (found != fieldSpecs_.end()) {
      // The new field is not in fieldNames_ yet, so the reverse lookup finds the earlier holder of
      // the name for the message.
      const TQualifiedName first = QualifiedFieldNameByFieldName(o);
      throw ELog(EDBObjectSpec_DuplicateFieldName(
                     WithComponentName(Format(_SDuplicateObjectFieldName,
                                              JoinFieldName(first).c_str(), q.c_str(), o.c_str()),
                                       this)),
                 1);
    }
    // One line serves both directions: RenameField reads it by its name part,
    // QualifiedFieldNameByFieldName by its value.
    fieldNames_.Add(q + "=" + o);
    fieldSpecs_.emplace(o, ComPtr<IFieldSpec>(new TFieldSpecWrapper(this, o, field)));
  }
}

std::string TDBObjectSpec::ApplyRules(const std::string& q) const {
  for (int i = 0; i < renameRules_->Count(); ++i) {
    // A rule is a line of the form pattern=replacement, split at its first equals sign, so the
    // pattern itself cannot hold one.
    TRegexProgram rule(renameRules_->Names(i), false);
    std::string o = rule.Replace(q, renameRules_->ValueFromIndex(i));
    // The first rule that changes the name wins and later ones are not applied to its result. A
    // rule that leaves the text as it was counts as not matching.
    if (o != q) return o;
  }
  // Nested definitions are asked after the definition's own rules, so the outer rules take
  // precedence.
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* nested = As<TDBObjectSpec>(Components(i))) {
      std::string o = nested->ApplyRules(q);
      if (o != q) return o;
    }
  }
  return q;
}

std::string TDBObjectSpec::ObjectLevelName(const std::string& q) const {
  std::string o = ApplyRules(q);
  if (o != q || basePart_ == nullptr) return o;
  // Without a matching rule, fields of the base part lose their prefix: with the base part Orders,
  // {Orders}.Id becomes Id, while {Items}.Id does not match and stays qualified.
  TRegexProgram base(Format("\\{%s\\}\\.(.*)", basePart_->Name().c_str()), false);
  return base.Replace(q, "$1");
}

TDBObjectPartSpec* TDBObjectSpec::GetPartSpecByName(const std::string& name) const {
  TDBObjectPartSpec* part = nullptr;
  if (!TryGetPartSpecByName(name, part)) {
    throw ELog(EDBObjectSpec_InvalidPartSpecName(Format(_SInvalidPartSpecName, name.c_str())), 1);
  }
  return part;
}

bool TDBObjectSpec::TryGetPartSpecByName(const std::string& name, TDBObjectPartSpec*& part) const {
  // Searches the parts found by validation, so a definition that is not validated knows none.
  for (TDBObjectPartSpec* p : allParts_) {
    if (p->Name() == name) {
      part = p;
      return true;
    }
  }
  part = nullptr;
  return false;
}

TQualifiedName TDBObjectSpec::QualifiedFieldNameByFieldName(const std::string& name) const {
  for (int i = 0; i < fieldNames_.Count(); ++i) {
    if (fieldNames_.ValueFromIndex(i) == name) return SplitFieldName(fieldNames_.Names(i));
  }
  // An unknown name gives an empty result and no error.
  return {};
}

std::string TDBObjectSpec::RenameField(const std::string& qualifiedName) const {
  // Empty when the name is unknown, which TryGetFieldSpecByName relies on.
  return fieldNames_.Values(qualifiedName);
}

std::string TDBObjectSpec::RenameField(const std::string& partName,
                                       const std::string& fieldName) const {
  return RenameField(JoinFieldName(partName, fieldName));
}

TQualifiedName TDBObjectSpec::SplitFieldName(const std::string& qualifiedName) {
  return StringToQualifiedNameEx(qualifiedName, '{', '}');
}

std::string TDBObjectSpec::JoinFieldName(const std::string& partName,
                                         const std::string& fieldName) {
  return QualifiedNameToStringEx({partName, fieldName}, '{', '}');
}

std::string TDBObjectSpec::JoinFieldName(const TQualifiedName& name) {
  return QualifiedNameToStringEx(name, '{', '}');
}

ComPtr<IDBSchemaSpec> TDBObjectSpec::GetDBSchemaSpec() {
  return ExtractDBSchemaSpec(schemaObject_);
}

ComPtr<IFieldSpec> TDBObjectSpec::GetFieldSpec(int index) {
  Contract(index >= 0 && index < GetFieldSpecCount(), "TDBObjectSpec::GetFieldSpec: index");
  return fieldOrder_[index];
}

bool TDBObjectSpec::TryGetFieldSpecByName(const std::string& name, ComPtr<IFieldSpec>& spec) {
  // A qualified name goes by its object-level name; any other as it is.
  std::string key = RenameField(name);
  if (key.empty()) key = name;
  auto it = fieldSpecs_.find(key);
  if (it == fieldSpecs_.end()) {
    spec.Reset();
    return false;
  }
  spec = it->second;
  return true;
}

// One permitting part is enough, so the object allows an addition, edit or deletion as soon as one
// of its tables does; without parts the answer is false.
bool TDBObjectSpec::AnyPart(bool (*test)(ITableSpec*)) {
  for (TDBObjectPartSpec* part : allParts_) {
    if (test(ExtractTableSpec(part).get())) return true;
  }
  return false;
}

bool TDBObjectSpec::GetCanAdd() {
  return AnyPart([](ITableSpec* t) { return t->GetCanAdd(); });
}
bool TDBObjectSpec::GetCanEdit() {
  return AnyPart([](ITableSpec* t) { return t->GetCanEdit(); });
}
bool TDBObjectSpec::GetCanDelete() {
  return AnyPart([](ITableSpec* t) { return t->GetCanDelete(); });
}

uint8_t TDBObjectSpec::GetAccessLevel() {
  // The lowest level among the parts holds for the whole object: 3, 1 and 2 give 1. Without parts
  // the starting value 255 is returned.
  uint8_t level = 255;
  for (TDBObjectPartSpec* part : allParts_) {
    level = std::min(level, ExtractTableSpec(part)->GetAccessLevel());
  }
  return level;
}

void TDBObjectSpec::Loaded() {
  TComponent::Loaded();
  // A nested definition is not validated on its own when loaded; its rename rules are used through
  // the definition that owns it.
  if (As<TDBObjectSpec>(Owner()) != nullptr) return;
  try {
    SetValidated(true);
  } catch (Exception& e) {
    // In the designer a broken definition must still load, so that it
    // can be mended there.
    if ((ComponentState() & csDesigning) == 0) throw;
    LogMessage(e.Message());
    ShowHintMessage(e.Message());
  }
}

void TDBObjectSpec::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TComponent::GetChildren(Proc, Root);
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* child = Components(i);
    // Components with a parent are left for that parent to pass on.
    if (!child->HasParent()) Proc(child);
  }
}

void TDBObjectSpec::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == basePart_) {
    basePart_ = nullptr;
    Clear();
    return;
  }
  // Losing a reachable part drops the whole result. Nothing rebuilds it here, so it takes another
  // SetValidated(true).
  auto it = std::find(allParts_.begin(), allParts_.end(), AComponent);
  if (it != allParts_.end()) {
    allParts_.erase(it);  // no longer followed
    Clear();
  }
}

// ---------------------------------------------------------------- registration

void RegisterDBObjectSpec(TSBaseClass* holder, TDBObjectSpec* spec) {
  // The name is read once, so changing ObjectName later does not move the registration.
  const std::string name = spec->ObjectName();
  if (GetAttrAsObject(holder, name) != nullptr) {
    throw ELog(EDBObjectSpec_DuplicateRegistration(Format(_SDuplicateRegistration, name.c_str())),
               1);
  }
  SetAttrAsObject(holder, name, spec, true);
}

bool TryGetDBObjectSpec(TObject* connection, const std::string& name, TDBObjectSpec*& spec) {
  spec = nullptr;
  ComPtr<IMeridConnection> merid;
  if (!Supports(connection, IMeridConnection::IID, merid)) return false;
  // The holder is the connection's schema object, so a definition is found only if it was
  // registered on that same object. A missing link in this chain gives false with spec nil.
  auto* holder = As<TSBaseClass>(merid->GetDBSchemaSpecObject());
  if (holder == nullptr) return false;
  // An attribute of another class under this name also counts as not found.
  spec = As<TDBObjectSpec>(GetAttrAsObject(holder, name));
  return spec != nullptr;
}

TDBObjectSpec* GetDBObjectSpec(TObject* connection, const std::string& name) {
  TDBObjectSpec* spec = nullptr;
  if (!TryGetDBObjectSpec(connection, name, spec)) {
    throw ELog(EDBObjectSpec_DBObjectSpecNotFound(Format(_SDBObjectSpecNotFound, name.c_str())), 1);
  }
  return spec;
}

bool TryExtractDBObjectSpec(TObject* obj, TDBObjectSpec*& spec) {
  TEvent_ExtractDBObjectSpec data{obj, nullptr};
  // A handler of the event fills in data.Spec; if none does, it stays nil and the result is false.
  if (obj != nullptr) SendEvent(GetAppEventList(), kEvExtractDBObjectSpec, &data);
  spec = data.Spec;
  return spec != nullptr;
}

TDBObjectSpec* ExtractDBObjectSpec(TObject* obj) {
  TDBObjectSpec* spec = nullptr;
  if (!TryExtractDBObjectSpec(obj, spec)) RaiseCantExtract(_SCantExtractDBObjectSpec, obj);
  return spec;
}

void GetTableNameByFieldName(TObject* dataSet, std::string& tableName, std::string& fieldName) {
  // Both results start from the dataset's own table and the given field name, and stay so when the
  // dataset is no object or the field is unknown to it.
  tableName = GetTableName(dataSet);
  TDBObjectSpec* spec = nullptr;
  if (!TryExtractDBObjectSpec(dataSet, spec)) return;
  const TQualifiedName q = spec->QualifiedFieldNameByFieldName(fieldName);
  TDBObjectPartSpec* part = nullptr;
  // An unknown field comes back with an empty alias, which matches no named part.
  if (!spec->TryGetPartSpecByName(q.Alias, part)) return;
  tableName = part->GetTableName();
  fieldName = q.FieldName;
}

bool IsDBObject(TObject* dataset) {
  TDBObjectSpec* spec = nullptr;
  return TryExtractDBObjectSpec(dataset, spec);
}

const TObjectXMLClasses& DBObjectSpecClasses() {
  static const TObjectXMLClasses classes{
      "TDBObjectSpec",         "TDBObjectTablePartSpec", "TDBObjectVirtualPartSpec",
      "TDBObjectPartLinkSpec", "TTableSpecFactory",      "TFieldSpecFactory"};
  return classes;
}

namespace {

int gPartSpecStarts = 0;

void hnd_ExtractTableSpec(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractTableSpec*>(event.Data);
  if (auto* table = As<TDBObjectTablePartSpec>(data->Obj)) {
    TDBObjectSpec* spec = table->get_DBObjectSpec();
    // Returning without Handled leaves the request open to other handlers, here and when no schema
    // is found.
    if (spec == nullptr) return;
    ComPtr<IDBSchemaSpec> schema;
    if (!TryExtractDBSchemaSpec(spec->DBSchemaSpecObject(), schema)) return;
    // Looked up by name on each request, so a changed TableName takes effect at the next one.
    data->Spec = GetTableSpecByName(schema.get(), table->TableName());
  } else if (auto* virt = As<TDBObjectVirtualPartSpec>(data->Obj)) {
    data->Spec = ComPtr<ITableSpec>(virt->get_TableSpec());
  } else {
    return;
  }
  event.Handled = true;
}

}  // namespace

void StartDBObjectPartSpecs() {
  // Starts are counted, so the handler is installed once however many users there are. Each start
  // needs its own stop.
  if (gPartSpecStarts++ != 0) return;
  RegisterClasses({TDBObjectSpec::StaticClass(), TDBObjectTablePartSpec::StaticClass(),
                   TDBObjectVirtualPartSpec::StaticClass(), TDBObjectPartLinkSpec::StaticClass()});
  InstallAppEventHandler(kEvExtractTableSpec, ProcToEventHandler(&hnd_ExtractTableSpec));
}

void StopDBObjectPartSpecs() {
  // A stop without a start is ignored and cannot drive the count below zero. The last stop removes
  // the handler, while the classes stay registered.
  if (gPartSpecStarts == 0 || --gPartSpecStarts != 0) return;
  RemoveAppEventHandler(kEvExtractTableSpec, ProcToEventHandler(&hnd_ExtractTableSpec));
}
