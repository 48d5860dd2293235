/*
 * Answers the application's preset collection with forced defaults for one dataset. The handler
 * first gives the user's code to the responsible fields, then Null to the link fields of a DB
 * object. Both passes share one add function that accepts a field name once, so their order
 * decides which value wins.
 */
#include "uiframework/input/responsible_preset.h"

#include <set>
#include <string>

#include "core/bus/bus.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/db_object_defs.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/input/record_control.h"

namespace {

bool IsResponsible(TField* Field) {
  if (IsMergeField(Field->FieldName())) return false;
  ComPtr<IFieldSpec> spec;
  return TryGetFieldDescription(Field, spec) && spec->GetAlternateName().empty() &&
         spec->GetName() == kFldResponsible;
}

void hnd_CollectPresets(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CollectPresets*>(Event.Data);
  TDataSet* dataSet = data->DataSet;
  std::set<std::string> preset;
  const auto add = [&](const std::string& Field, const Variant& Value) {
    // insert reports false for a name already taken: a responsible field that is also a link field
    // keeps the user's code and gets no Null.
    if (!Field.empty() && preset.insert(Field).second)
      data->Presets->push_back(TFieldPreset{Field, Value, fpkDefault, false, true});
  };
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    TField* field = (*dataSet->Fields())[i];
    if (IsResponsible(field)) add(field->FieldName(), Variant(UserPrivateCode));
  }
  TDBObjectSpec* object = nullptr;
  // A dataset without a DB object ends here, with the presets of the first pass only.
  if (!TryExtractDBObjectSpec(dataSet, object)) return;
  // Each link once: from its detail part.
  for (TDBObjectPartSpec* part : object->AllParts()) {
    for (TDBObjectPartLinkSpec* link : part->Links()) {
      if (link->Detail() != part) continue;
      // Each side's field names are renamed under the part they belong to: the master list under
      // the master's name, the detail list under this part's.
      for (const std::string& field : link->MasterFieldList())
        add(object->RenameField(link->Master()->Name(), field), Variant::MakeNull());
      for (const std::string& field : link->DetailFieldList())
        add(object->RenameField(part->Name(), field), Variant::MakeNull());
    }
  }
}

}  // namespace

void InstallResponsiblePreset(bool Install) {
  SetupAppEventHandler(kEvCollectAppPresets, ProcToEventHandler(&hnd_CollectPresets), Install);
}
