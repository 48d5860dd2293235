/*
 * Answers two application events about fields of DB objects: whether a field is auto-assignable,
 * and whether a set of fields needs the master posted beforehand. Both handlers extract the
 * definition from the dataset, turn an object-level field name into a part and its own field, and
 * then consult the part's links. The second also needs the schema of the dataset's connection,
 * where primary keys are looked up.
 */
#include "uiframework/datasets/db_object_handlers.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "descriptions/common_db_utils.h"
#include "uiframework/datasets/auto_assignable_fields.h"
#include "uiframework/datasets/master_detail.h"

namespace {

// The field of the part is a detail field of one of the part's links.
bool IsDetailLinkField(TDBObjectPartSpec* part, const std::string& field) {
  for (TDBObjectPartLinkSpec* link : part->Links()) {
    // Links in which this part is the master are also in the list; their detail fields belong to
    // another part.
    if (link->Detail() != part) continue;
    const auto& fields = link->DetailFieldList();
    if (std::find(fields.begin(), fields.end(), field) != fields.end()) return true;
  }
  return false;
}

void hnd_IsFieldAutoAssignable(void*, TComEvent& event) {
  // Passed on first, so that a true result already given stands and is not overwritten below.
  PassEvent(event);
  auto* data = static_cast<TEvent_IsFieldAutoAssignable*>(event.Data);
  TDBObjectSpec* spec = nullptr;
  if (data->Result || !TryExtractDBObjectSpec(data->DataSet, spec)) return;
  const TQualifiedName name = spec->QualifiedFieldNameByFieldName(data->FieldName);
  TDBObjectPartSpec* part = nullptr;
  if (spec->TryGetPartSpecByName(name.Alias, part)) {
    data->Result = IsDetailLinkField(part, name.FieldName);
  }
}

// Bounded by the number of links: a walk over masters ends at the base part
// (validation refuses cycles), and each step goes to a master.
bool PartNeedsMaster(TDBObjectPartSpec* part, const std::string& field, IDBSchemaSpec* schema,
                     int depth) {
  auto* table = As<TDBObjectTablePartSpec>(part);
  if (table == nullptr) return true;
  ComPtr<ITableSpec> spec = GetTableSpecByName(schema, table->TableName());
  ComPtr<IFieldSpec> key = spec->GetPrimaryKey();
  if (key && key->GetFieldName() == field) return true;
  // Tested after the key, so a part reached at depth 0 still has its own key checked.
  if (depth <= 0) return false;
  for (TDBObjectPartLinkSpec* link : part->Links()) {
    if (link->Detail() != part || link->Master() == nullptr) continue;
    // Raises when the two lists differ in length, so i fits both.
    const int count = link->FieldsCount();
    for (int i = 0; i < count; ++i) {
      // Fields pair by position: with details "A;B" and masters "X;Y", asking about B continues
      // with Y in the master part.
      if (link->DetailFieldList()[i] == field &&
          PartNeedsMaster(link->Master(), link->MasterFieldList()[i], schema, depth - 1)) {
        return true;
      }
    }
  }
  return false;
}

void hnd_NeedPrepostMasterByField(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_NeedPrepostMasterByField*>(event.Data);
  TDBObjectSpec* spec = nullptr;
  TObject* connection = nullptr;
  ComPtr<IDBSchemaSpec> schema;
  if (!TryExtractDBObjectSpec(data->DataSet, spec) ||
      !TryExtractConnection(data->DataSet, connection) ||
      !TryExtractDBSchemaSpec(connection, schema)) {
    return;
  }
  // Stays false if the call below raises; without a definition, connection or schema, the event is
  // left untouched.
  data->Result = false;
  data->Result = DBObjectNeedsPrepostedMaster(spec, schema.get(), data->Fields);
  event.Handled = true;
}

}  // namespace

void InstallDBObjectEventHandlers(bool Install) {
  SetupAppEventHandler(kEvNeedPrepostMasterByField,
                       ProcToEventHandler(&hnd_NeedPrepostMasterByField), Install);
  SetupAppEventHandler(kEvIsFieldAutoAssignable, ProcToEventHandler(&hnd_IsFieldAutoAssignable),
                       Install);
}

bool DBObjectNeedsPrepostedMaster(TDBObjectSpec* Spec, IDBSchemaSpec* Schema,
                              const std::vector<std::string>& FieldNames) {
  const int depth = static_cast<int>(Spec->AllParts().size());
  for (const std::string& name : FieldNames) {
    const TQualifiedName q = Spec->QualifiedFieldNameByFieldName(name);
    TDBObjectPartSpec* part = Spec->GetPartSpecByName(q.Alias);
    if (PartNeedsMaster(part, q.FieldName, Schema, depth)) return true;
  }
  // Reached with an empty list too.
  return false;
}
