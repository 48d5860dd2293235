#include "guestdomain/common/record_rules.h"

#include <utility>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "guestdomain/export/export_types.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/record_doubling.h"
#include "uiframework/input/row_command.h"
#include "uiframework/input/row_commands.h"

namespace {

constexpr char kObjectCodeField[] = "КодОбъекта";

bool IsAccountedObjectTable(TDataSet* DataSet) {
  std::string table;
  if (!TryGetTableName(DataSet, table)) return false;
  for (const std::string& object : OBJECT_AccObjects) {
    if (AnsiSameText(object, table)) return true;
  }
  return false;
}

void hnd_AccObjectDouble(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_RecordDoubling*>(Event.Data);
  if (!IsAccountedObjectTable(data->Target)) return;
  const Variant code = data->Source->FieldByName(kObjectCodeField)->AsVariant();
  PassEvent(Event);
  AccObjectDoubling_SetSourceObjectCode(data->Target, code);
}

}  // namespace

void AccObjectDoubling_SetSourceObjectCode(TDataSet* DataSet, const Variant& Code) {
  DataSet->set_Attr(kAttrSourceObjectCode, Code);
  new TDSHSourceObjectCodeClear(DataSet);
}

bool AccObjectDoubling_TryGetSourceObjectCode(TDataSet* DataSet, Variant& Code) {
  Code = Variant();
  if (DataSet == nullptr) return false;
  const Variant attr = DataSet->get_Attr(kAttrSourceObjectCode);
  if (attr.IsNull() || attr.IsEmpty()) return false;
  Code = attr;
  return true;
}

void InstallAccObjectDoubleHandler(bool Install) {
  SetupAppEventHandler(kEvRecordDoubling, ProcToEventHandler(&hnd_AccObjectDouble), Install);
}

TDSHSourceObjectCodeClear::TDSHSourceObjectCodeClear(TDataSet* DataSet) : dataSet_(DataSet) {
  InstallEventHandler(DataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  const auto clear = TComEventHandler::Bind<&TDSHSourceObjectCodeClear::hnd_Clear>(this);
  InstallEventHandler(DataSet, kEvAfterCancel, clear);
  InstallEventHandler(DataSet, kEvAfterScroll, clear);
}

TDSHSourceObjectCodeClear::~TDSHSourceObjectCodeClear() = default;

void TDSHSourceObjectCodeClear::hnd_Clear(TComEvent& event) {
  PassEvent(event);
  dataSet_->DeleteAttr(kAttrSourceObjectCode);
  FreeObject(this);
}

TDSHPersonDeathState::TDSHPersonDeathState(TDataSetRecordController* Controller)
    : controller_(Controller) {
  InstallEventHandler(Controller, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Controller->DataSet(), kEvBeforePost,
                      TComEventHandler::Bind<&TDSHPersonDeathState::hnd_BeforePost>(this));
}

TDSHPersonDeathState::~TDSHPersonDeathState() = default;

void TDSHPersonDeathState::hnd_BeforePost(TComEvent&) {
  TDataSet* ds = controller_->DataSet();
  TField* state = ds->FieldByName("ТекущПреб.");
  if (ds->FieldByName("ДатаСмерт")->IsNull() || state->AsInteger() == kPersonStateDead) return;
  state->SetAsInteger(kPersonStateDead);
  MessageBox(os::AnsiToOem(SPersonStateSetToDead), kMbKindWarning | kMbOk);
}

TDSHDisableFields::TDSHDisableFields(TDataSet* DataSet, std::vector<std::string> FieldNames)
    : dataSet_(DataSet),
      controller_(GetRecordController(DataSet)),
      fieldNames_(std::move(FieldNames)) {
  InstallEventHandler(DataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(DataSet, kEvAfterOpen,
                      TComEventHandler::Bind<&TDSHDisableFields::hnd_AfterOpen>(this));
  InstallEventHandler(DataSet, kEvRowCommandDataSetMade,
                      TComEventHandler::Bind<&TDSHDisableFields::hnd_RowCommandDataSetMade>(this));
  InstallEventHandler(controller_, kEvPrepareRecord,
                      TComEventHandler::Bind<&TDSHDisableFields::hnd_PrepareRecord>(this));
  if (DataSet->Active()) Disable();
}

TDSHDisableFields::~TDSHDisableFields() = default;

void TDSHDisableFields::Disable() {
  for (const std::string& name : fieldNames_) {
    if (TField* field = dataSet_->FindField(name)) controller_->SetFieldEnabled(field, false);
  }
}

void TDSHDisableFields::hnd_AfterOpen(TComEvent& event) {
  PassEvent(event);
  Disable();
}

void TDSHDisableFields::hnd_PrepareRecord(TComEvent& event) {
  PassEvent(event);
  Disable();
}

void TDSHDisableFields::hnd_RowCommandDataSetMade(TComEvent& event) {
  auto* data = static_cast<TEvent_RowCommand*>(event.Data);
  TDataSet* made = data->NewDataSet;
  std::string mine, theirs;
  if (made == nullptr || made == dataSet_ || !TryGetTableName(dataSet_, mine) ||
      !TryGetTableName(made, theirs) || !AnsiSameText(mine, theirs)) {
    return;
  }
  new TDSHDisableFields(made, fieldNames_);
}

void DisableFields(TDataSet* DataSet, const std::vector<std::string>& FieldNames) {
  if (DataSet != nullptr && !FieldNames.empty()) new TDSHDisableFields(DataSet, FieldNames);
}
