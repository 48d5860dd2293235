#include "dblayer/startup/object_lookups.h"

#include "core/bus/bus.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_intf.h"
#include "dblayer/records/changer.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/tables/database_base.h"

namespace {

void hnd_ChangerSubSchema(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractSubSchema*>(event.Data);
  auto* changer = As<tChanger>(data->Obj);
  if (changer == nullptr) return;
  data->Table = mdbapi::DescrOf(changer->Table());
  event.Handled = data->Table != nullptr;
}

void hnd_SchemaSpec(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractDBschemaSpec*>(event.Data);
  TSchemaDef* schema = nullptr;
  if (!TryExtractSchemaDef(data->Obj, schema)) return;
  data->Spec = ComPtr<IDBSchemaSpec>(schema);
  event.Handled = true;
}

void hnd_DatabaseSchema(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractSchemaDef*>(event.Data);
  auto* database = As<tASubd>(data->Obj);
  if (database == nullptr) return;
  data->Schema = database->Schema();
  event.Handled = data->Schema != nullptr;
}

void Setup(bool install, std::string_view id, void (*proc)(void*, TComEvent&)) {
  if (install) {
    InstallAppEventHandler(id, ProcToEventHandler(proc));
  } else {
    RemoveAppEventHandler(id, ProcToEventHandler(proc));
  }
}

}  // namespace

void SetupObjectLookups(bool install) {
  Setup(install, kEvExtractSubSchema, &hnd_ChangerSubSchema);
  Setup(install, kEvExtractDBSchemaSpec, &hnd_SchemaSpec);
  Setup(install, kEvExtractSchemaDef, &hnd_DatabaseSchema);
}
