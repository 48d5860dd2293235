#include "app/cards/person_correction.h"

#include <string>
#include <utility>
#include <vector>

#include "app/common/registrations.h"
#include "app/notices/buttons_panel.h"
#include "app/records/linked_rows.h"
#include "app/records/record_locks.h"
#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/forms/person_name_handlers.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/record_control.h"

namespace {

// The registrations of the person as the guest; else those that name the
// person's representative records.
std::string RegistrationsOfPerson(TCustomConnection* Connection, int32_t Person) {
  const std::string asGuest = GetSelectStr("КодЛица", slEqual, Person);
  if (CheckByReqStr(Connection, "REGISTRY", asGuest)) return asGuest;
  return GetSelectStr("КодЛица", slEqual, Person,
                      GetTransferInfo({"REGISTRY", "КодЗакПред", "КодЗакПред", "LEG_REPR"}));
}

bool HasPendingProtocol(TCustomConnection* Connection, int32_t Registration) {
  TLinkedRows rows(Connection, "REG_PROT", "КодРегистр", Registration);
  while (rows.Next()) {
    if (rows.IsEmpty("ДатаОбраб")) return true;
  }
  return false;
}

bool IsEmpty(TField* Field) { return Field->IsNull() || Field->AsString().empty(); }

}  // namespace

bool CanCorrectPerson(TCustomConnection* Connection, int32_t Person) {
  if (Person < 1) return false;
  Owned<TDataSet> rows(SelectByReqStr(
      Connection, "REGISTRY", RegistrationsOfPerson(Connection, Person),
      {"КодРегистр", "КодРегТер", "КодУбытТер", "ДатаУбытия", "ДатаПост.", "ВремяПост."}));
  bool accepted = false;
  int32_t latestKey = 0;
  std::pair<double, double> latest{-1, -1};
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (!IsEmpty(rows->FieldByName("КодРегТер")) &&
        !HasPendingProtocol(Connection, rows->FieldByName("КодРегистр")->AsInteger())) {
      accepted = true;
    }
    const std::pair<double, double> entered{rows->FieldByName("ДатаПост.")->AsFloat(),
                                            rows->FieldByName("ВремяПост.")->AsFloat()};
    if (entered > latest) {
      latest = entered;
      latestKey = rows->FieldByName("КодРегистр")->AsInteger();
    }
  }
  if (!accepted) return false;
  for (rows->First(); rows->FieldByName("КодРегистр")->AsInteger() != latestKey;) rows->Next();
  return !CanCorrectRegistration(rows.get());
}

TFHButtonPersonCorrection::TFHButtonPersonCorrection(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      button_(GetButtonsPanel(Form)->AddButton(_SPersonCorrection)) {
  using S = TFHButtonPersonCorrection;
  button_->SetName(kPersonCorrectionButton);
  button_->SetOnClick(TNotifyEvent::Bind<&S::ButtonClick>(this));
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&S::hnd_PrepareRecord>(this));
  InstallEventHandler(GetDataSet(), kEvAfterScroll,
                      TComEventHandler::Bind<&S::hnd_AfterScroll>(this));
  UpdateState();
}

void TFHButtonPersonCorrection::UpdateState() {
  TDataSet* data = GetDataSet();
  TField* person = data->FieldByName("КодЛица");
  button_->SetEnabled(!correcting_ && data->Active() && !data->IsEmpty() &&
                      !GetRecordController()->ViewOnly() && !person->IsNull() &&
                      CanCorrectPerson(GetConnection(), person->AsInteger()));
}

void TFHButtonPersonCorrection::Execute() {
  TDataSet* data = GetDataSet();
  correcting_ = true;
  button_->SetEnabled(false);
  data->set_Attr(kExportLockLiftedAttr, true);
  data->set_Attr(kPersonCorrectionAttr, true);
  GetRecordController()->SetRecordReadOnly(false);
  if (IsComponentFoundByName(Form, "Button_Transliterate", true)) {
    TFHTransliterateFIO::CreateIfNeeded(Form)->UpdateButtonState();
  }
}

void TFHButtonPersonCorrection::ButtonClick(TObject*) { Execute(); }

void TFHButtonPersonCorrection::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  UpdateState();
}

void TFHButtonPersonCorrection::hnd_AfterScroll(TComEvent& Event) {
  PassEvent(Event);
  if (!correcting_) return;
  correcting_ = false;
  GetDataSet()->DeleteAttr(kExportLockLiftedAttr);
  GetDataSet()->DeleteAttr(kPersonCorrectionAttr);
  UpdateState();
}
