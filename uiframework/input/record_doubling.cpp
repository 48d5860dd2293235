/*
 * Copies a record in three steps: mark which target fields may be taken over, save the source's
 * values, then insert a record and write the marked values into it. PrepareDoubleRecord builds the
 * mask on a handler attached to the target and sends an event whose default, DefaultDoubling, does
 * the rest. PrepareRecordDoubling takes the same path with a temporary dataset as the source. Mask
 * and values are matched by field index, so source and target need the same field order.
 */
#include "uiframework/input/record_doubling.h"

#include <algorithm>
#include <cassert>

#include "core/bus/bus.h"
#include "dblayer/requests/req_api_exec.h"
#include "descriptions/components/object_attributes.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/sdataset.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kAttrName[] = "HH4ZJVG9Q";

// Keys, technical fields and the dates the user types are the new record's
// own.
bool CopiedByDefault(TField* Field) {
  ComPtr<IFieldSpec> spec;
  if (!TryGetFieldDescription(Field, spec) || spec->GetIsPrimaryKey()) return false;
  // All three conditions must hold. A required date that can be entered is not copied, while an
  // optional date, or one the user cannot enter, is treated like other fields.
  if (spec->GetCanInput() && spec->GetIsNotNull() &&
      spec->GetDataTypeSpec()->GetTypeId() == indDate)
    return false;
  const std::string name = spec->GetFieldName();
  return std::none_of(std::begin(kDoublingTechFields), std::end(kDoublingTechFields),
                      [&](const char* tech) { return name == tech; });
}

void DefaultDoubling(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_RecordDoubling*>(event.Data);
  // Saving comes before Insert because Source and Target may be the same dataset: after Insert its
  // current record is the new one, and the old values could no longer be read.
  data->Handler->SaveFieldValues(data->Source);
  data->Target->Insert();
  data->Handler->RestoreFieldValues();
}

}  // namespace

TRecordDoublingHandler::TRecordDoublingHandler(TDataSet* DataSet)
    : FCopyMask(static_cast<size_t>(DataSet->FieldCount()), true), FDataSet(DataSet) {
  SetAttrAsObject(DataSet, kAttrName, this, true);
  InstallEventHandler(DataSet, kEvAfterPost, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(DataSet, kEvAfterCancel,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TRecordDoublingHandler::SaveFieldValues(TDataSet* Source) {
  FValues.clear();
  FIndexByName.clear();
  for (int i = 0; i < Source->FieldCount(); ++i) {
    TField* field = Source->Fields()->Fields(i);
    FValues.push_back(field->Value());
    // emplace keeps the first entry, so when two names differ only in case GetFieldValue finds the
    // lower index. RestoreFieldValues goes by index and still handles both.
    FIndexByName.emplace(field->FieldName(), static_cast<size_t>(i));
  }
}

void TRecordDoublingHandler::RestoreFieldValues() {
  // The shortest of the three bounds the loop. With 10 mask entries, 8 saved values and 10 target
  // fields, indexes 0 to 7 are visited and the last two fields keep what Insert gave them.
  const size_t count =
      std::min({FCopyMask.size(), FValues.size(), static_cast<size_t>(FDataSet->FieldCount())});
  for (size_t i = 0; i < count; ++i) {
    if (FCopyMask[i]) FDataSet->Fields()->Fields(static_cast<int>(i))->SetValue(FValues[i]);
  }
}

void TRecordDoublingHandler::ExcludeFields(const std::vector<std::string>& FieldNames) {
  // Entries are only cleared here, so repeated calls add up and a name that matches no field has
  // no effect.
  for (size_t i = 0; i < FCopyMask.size(); ++i) {
    const std::string& name = FDataSet->Fields()->Fields(static_cast<int>(i))->FieldName();
    if (std::any_of(FieldNames.begin(), FieldNames.end(),
                    [&](const std::string& excluded) { return AnsiSameText(name, excluded); }))
      FCopyMask[i] = false;
  }
}

Variant TRecordDoublingHandler::GetFieldValue(const std::string& FieldName) const {
  auto it = FIndexByName.find(FieldName);
  return it != FIndexByName.end() ? FValues[it->second] : Variant();
}

bool TryGetDoublingHandler(TDataSet* DataSet, TRecordDoublingHandler*& Handler) {
  Handler = static_cast<TRecordDoublingHandler*>(GetAttrAsObject(DataSet, kAttrName));
  return Handler != nullptr;
}

TRecordDoublingHandler* GetDoublingHandler(TDataSet* DataSet) {
  TRecordDoublingHandler* handler = nullptr;
  TryGetDoublingHandler(DataSet, handler);
  assert(handler != nullptr);
  return handler;
}

void PrepareDoubleRecord(TDataSet* Source, TDataSet* Target) {
  // A pending change is settled first: its post or cancel would end the
  // handler in the middle of the copy.
  Target->CheckBrowseMode();
  TDataSetRecordController* controller = GetRecordController(Target);
  controller->StartDoubling();
  auto* handler = new TRecordDoublingHandler(Target);
  for (int i = 0; i < Target->FieldCount(); ++i) {
    if (!CopiedByDefault(Target->Fields()->Fields(i))) handler->ExcludeField(i);
  }
  for (const TFieldPreset& preset : controller->GetPresets(true)) {
    // A preset of kind fpkNonFixed leaves its field in the mask, so the source's value still wins.
    // Presets for fields the target lacks are skipped.
    TField* field = preset.Kind != fpkNonFixed ? Target->FindField(preset.FieldName) : nullptr;
    if (field != nullptr) handler->ExcludeField(field->Index());
  }
  TEvent_RecordDoubling data{Source, Target, handler};
  SendEventEx(GetAppEventList(), kEvRecordDoubling, &data, ProcToEventHandler(&DefaultDoubling));
}

void PrepareRecordDoubling(TRecordDoublingHandler* Handler, TDataSet* DataSet) {
  // No request kind here takes its value from another dataset, so the
  // copies select as the detail's own requests do; Handler keeps the old
  // master's values for the kinds that will.
  (void)Handler;
  Owned<TDataSet> old(
      CreateTable(GetIDataSetWithConnection(DataSet)->GetDBConnection(), GetTableName(DataSet)));
  TStringList* requests = GetIRequests(DataSet)->GetRequests();
  for (int i = 0; i < requests->Count(); ++i)
    AddDataSetRequest(old.get(), requests->Get(i), CopyReq(requests->GetObject(i)));
  old->Open();
  // With no old detail record, DataSet gets neither a new record nor a handler.
  if (!old->IsEmpty()) PrepareDoubleRecord(old.get(), DataSet);
}
