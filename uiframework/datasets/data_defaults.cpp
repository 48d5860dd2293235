/*
 * Each handler casts the event's data to the structure of its event, fills in the answer and
 * returns early when the question is not one it can answer. The Install functions put each handler
 * on the application list or take it off, independently of the others. Only the handler that
 * creates datasets marks its event as handled; the others leave the event open for the rest of the
 * chain.
 */
#include "uiframework/datasets/data_defaults.h"

#include "core/bus/bus.h"
#include "descriptions/schema/schema_utils.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/db_object_defs.h"
#include "uiframework/datasets/db_objects.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/loop_sense.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/datasets/object_descriptions.h"
#include "uiframework/datasets/object_descriptions_gen.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/datasets/sdataset.h"

namespace {

void hnd_PrepareFeature(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_MeridConnection_Prepare*>(Event.Data);
  // The event may concern other kinds of objects, for which As gives null. A feature with another
  // name is passed over as well.
  auto* feature = As<TDBFeature>(data->Object);
  if (feature != nullptr && feature->Name() == kAppTriggersFeature)
    RegisterApplicationTriggers(feature->Connection());
}

void hnd_CreateDBObject(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CreateDataSet*>(Event.Data);
  TDBObjectSpec* spec = nullptr;
  if (!TryGetDBObjectSpec(data->Connection, data->TableName, spec)) return;
  // Freed again, and taken from its owner, when setting it up fails.
  Owned<TDBObject> object(new TDBObject(data->Owner));
  object->SetConnection(data->Connection);
  object->SetDBObjectSpec(spec);
  // Ownership leaves the local holder only here, after both setters have succeeded. The event is
  // marked handled last, so a failure never looks like an answer.
  data->DataSet = object.release();
  Event.Handled = true;
}

void hnd_ExtractFieldSpec(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_ExtractFieldSpec*>(Event.Data);
  auto* field = As<TField>(data->Obj);
  if (field == nullptr || field->DataSet() == nullptr) return;
  ComPtr<ITableSpec> table;
  // The table's description is asked first. If the dataset has no table description or the table
  // does not know the name, for instance for a computed column, the field's own description is
  // tried. A field without a dataset gets no answer at all.
  if (TryGetDataSetTableSpec(field->DataSet(), table) &&
      TryGetFieldSpecByFieldName(table.get(), field->FieldName(), data->Spec))
    return;
  TryExtractFieldSpecFromField(field, data->Spec);
}

void hnd_DescribeObject(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetObjectDescription*>(Event.Data);
  ComPtr<ISQLSupport> sql;
  // With SQL support this path is final: a false Result from the generated query does not lead to
  // a second attempt through the whole record.
  if (TryGetISQLSupport(data->Connection, sql)) {
    data->Result = GenerateObjectDescription(data->Connection, data->TableName,
                                             data->KeyFieldName, data->KeyValue,
                                             data->Description);
    return;
  }
  TMeridDB_Record* record = nullptr;
  data->Result = GetFullRecByKey(data->Connection, data->TableName, data->KeyFieldName,
                                 data->KeyValue, record);
  // When no record is found, Description stays as the sender left it and there is nothing to free.
  if (!data->Result) return;
  // The record that was read belongs to this handler. The holder frees it on return, also when
  // LoopSense throws, so Description must not refer to the record's memory.
  Owned<TMeridDB_Record> owner(record);
  LoopSense(record, data->KeyFieldName, data->Description);
}

}  // namespace

void InstallAppTriggersFeature(bool Install) {
  SetupAppEventHandler(kEvPrepareDBFeature, ProcToEventHandler(&hnd_PrepareFeature), Install);
}

void InstallDBObjectDataSetDefault(bool Install) {
  SetupAppEventHandler(kEvCreateDataSet, ProcToEventHandler(&hnd_CreateDBObject), Install);
}

void InstallFieldSpecDefault(bool Install) {
  SetupAppEventHandler(kEvExtractFieldSpec, ProcToEventHandler(&hnd_ExtractFieldSpec), Install);
}

void InstallObjectDescriptionDefault(bool Install) {
  SetupAppEventHandler(kEvGetObjectDescription, ProcToEventHandler(&hnd_DescribeObject), Install);
}
