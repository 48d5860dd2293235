#include "app/cards/predreg_scans.h"

#include "app/cards/predreg_scan_card.h"
#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/object_attributes.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/widgets/controls.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kScansTable[] = "PR_FILE";
constexpr char kKeyField[] = "КодПредРег";
// The list's own request, replaced at each change of the key.
constexpr char kScansRequest[] = "PR6SCANS1";

}  // namespace

TFHScanDocuments::TFHScanDocuments(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      browser_(FindComponentOfClass<TTableBrowser>(Form, kPreRegistrationScansBrowser)) {
  InstallEventHandler(FindComponentOfClass<TControl>(Form, kScanDocumentsButton), kEvControlClick,
                      TComEventHandler::Bind<&TFHScanDocuments::hnd_Click>(this));
  InstallEventHandler(GetDataSet(), kEvBeforeDelete,
                      TComEventHandler::Bind<&TFHScanDocuments::hnd_BeforeDelete>(this));
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), kKeyField, kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHScanDocuments::KeyChanged>(this));
}

void TFHScanDocuments::hnd_Click(TComEvent& Event) {
  PassEvent(Event);
  ScanDocuments();
}

void TFHScanDocuments::ScanDocuments() {
  TDataSetRecordController* controller = GetRecordController();
  // A scan needs the pre-registration kept; a new one is not kept behind
  // the clerk's back.
  if (GetDataSet()->State() == dsInsert && controller->PrepostState() == prepost_None &&
      MessageBox(os::AnsiToOem(_SSaveBeforeScanning), kMbKindConfirmation | kMbYesNo) !=
          kMbResultYes)
    return;
  controller->PrepostData(false);
  TDataSet* preRegistration = GetDataSet();
  const Variant key = preRegistration->FieldByName(kKeyField)->AsVariant();
  if (controller->PrepostState() == prepost_Preposted) keptKey_ = key;
  Owned<TDataSet> scans(OpenEmptyTable(GetConnection(), kScansTable));
  SetAttrAsObject(scans.get(), kScanPreRegistrationAttr, preRegistration, false);
  ::GetRecordController(scans.get())->AddPreset({kKeyField, key, fpkFixed});
  PerformRowCommand(scans.get(), ROW_INSERT);
  if (TDataSet* list = browser_->GetDataSet(); list != nullptr && list->Active())
    RequeryDataSet(list);
}

// A pre-registration kept only for its scans goes with them when the card
// is cancelled: its scans refer to it and would stop its deletion.
void TFHScanDocuments::hnd_BeforeDelete(TComEvent& Event) {
  PassEvent(Event);
  if (GetRecordController()->PrepostState() != prepost_DeletingPreposted) return;
  // The key the scans were given: the record's buffer may not show the key
  // its post was given.
  TField* field = GetDataSet()->FieldByName(kKeyField);
  const Variant key = field->IsNull() ? keptKey_ : field->AsVariant();
  if (key.IsClear()) return;
  Owned<TDataSet> scans(
      SelectByReqStr(GetConnection(), kScansTable,
                     GetSelectStr(kKeyField, slEqual, static_cast<int32_t>(key.ToInt64()))));
  while (!scans->IsEmpty()) scans->Delete();
}

void TFHScanDocuments::KeyChanged(TField* Field, const Variant&, TChangeType) {
  TDataSet* list = browser_->GetDataSet();
  if (list == nullptr) return;
  const int32_t key = Field->IsNull() ? 0 : Field->AsInteger();
  RemoveDataSetRequest(list, kScansRequest);
  AddDataSetRequest(
      list, kScansRequest,
      CreateRequest(GetConnection(), kScansTable, GetSelectStr(kKeyField, slEqual, key)));
  if (list->Active()) RequeryDataSet(list);
}
