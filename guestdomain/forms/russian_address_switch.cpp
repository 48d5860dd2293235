/*
 * A virtual flag chooses between two address fields, and the citizen's document can overrule it.
 * The flag handler asks the service database whether the document's type demands a foreign
 * address, then forces the flag to false and disables the check box. The switch creates that
 * handler and runs it again through the link when the document field changes or a transaction
 * commits. Showing the matching field is put off to an idle client.
 */
#include "guestdomain/forms/russian_address_switch.h"

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/guest_lookups.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"

// ---------------------------------------------------------------- handler

TVFHIsRussianAddressVirtualFlag::TVFHIsRussianAddressVirtualFlag(
    const TFieldSwitcherByVirtualFlagFieldNames& Names, TFHSwitchFieldsByVirtualFlag* Switch,
    TIdleManager* Manager)
    : TVFHVirtualFlag(Names, Switch),
      idle_(new TIdleClient(
          Manager, TIdleMethod::Bind<&TVFHIsRussianAddressVirtualFlag::IdleSelect>(this))) {
  // Stays off until SetVirtualFields has set a flag for IdleSelect to act on.
  idle_->Enabled = false;
}

TVFHIsRussianAddressVirtualFlag::~TVFHIsRussianAddressVirtualFlag() { FreeObject(idle_); }

bool TVFHIsRussianAddressVirtualFlag::DocumentDemandsForeignAddress() {
  TDataSet* master = Link()->MasterDataSet();
  TField* document = master->FieldByName(kRussianCitizenDocumentField);
  // Without a document nothing is demanded, and the user may choose either address.
  if (document->IsNull()) return false;
  if (connection_ == nullptr) connection_ = GetServiceDbConnection(master);
  uint8_t type = 0;
  // A document whose type cannot be found counts as demanding nothing; the group is tested only
  // once type has been filled in.
  return TryGetDocumentType(connection_, document->AsInteger(), type) &&
         IsDocumentTypeInGroup(connection_, type, kForeignAddressDocumentGroup);
}

void TVFHIsRussianAddressVirtualFlag::SetVirtualFields() {
  TVFHVirtualFlag::SetVirtualFields();
  if (Switch() == nullptr) return;
  // Runs after the base, so the document has the last word on the flag. A flag that is already
  // false is not set again.
  if (Switch()->Flag() && DocumentDemandsForeignAddress()) Switch()->SetFlag(false);
  // Enabled even when the flag was left alone, since the base may have set it for another record.
  idle_->Enabled = true;
}

void TVFHIsRussianAddressVirtualFlag::CheckVirtualFieldsEnabled() {
  TVFHVirtualFlag::CheckVirtualFieldsEnabled();
  TField* flag = Link()->VirtualFieldsDataSet()->FieldByName(Names().Flag);
  SetFieldEnabled(this, kForeignAddressDisableReason, flag, !DocumentDemandsForeignAddress());
}

void TVFHIsRussianAddressVirtualFlag::IdleSelect() {
  // Switched off first, so that a request made during the selection gets an idle pass of its own.
  idle_->Enabled = false;
  if (Switch() != nullptr) Switch()->SelectRequiredAndVisibleField();
}

// ---------------------------------------------------------------- switch

TVirtualFieldsHandler*
TFHSwitchIsRussianAddressFieldsByVirtualFlag::InstanceVirtualFieldsHandler() {
  return new TVFHIsRussianAddressVirtualFlag(Names(), this, GetIdleManager(Form));
}

void TFHSwitchIsRussianAddressFieldsByVirtualFlag::AfterConstruction() {
  using S = TFHSwitchIsRussianAddressFieldsByVirtualFlag;
  TFHSwitchFieldsByVirtualFlag::AfterConstruction();
  new TFHDataSetFieldValueChangeNotifier(this, GetDataSet(), kRussianCitizenDocumentField,
                                         ChangeTypeBit(ct_ValueChange),
                                         TValueChangedEvent::Bind<&S::DocumentChanged>(this));
  InstallEventHandler(GetConnection(), kEvFinishTransaction,
                      TComEventHandler::Bind<&S::hnd_FinishTransaction>(this));
}

void TFHSwitchIsRussianAddressFieldsByVirtualFlag::Reevaluate() {
  // A record that may not be changed keeps its flag and check box as they are.
  if (!GetRecordController()->CanChangeRecord()) return;
  // The value is settled before the check box's enabled state; both steps ask about the document
  // anew.
  Link()->SetVirtualFields();
  Link()->CheckVirtualFieldsEnabled();
}

void TFHSwitchIsRussianAddressFieldsByVirtualFlag::DocumentChanged(TField*, const Variant&,
                                                                   TChangeType) {
  Reevaluate();
}

void TFHSwitchIsRussianAddressFieldsByVirtualFlag::hnd_FinishTransaction(TComEvent& event) {
  // The other handlers of the event get it first, and the re-evaluation follows them.
  PassEvent(event);
  // Only a document card can have changed the document's type.
  if (*static_cast<uint8_t*>(event.Data) == ftmCommit &&
      IsContextExists(Application(), kDocumentCardContext))
    Reevaluate();
}

// ---------------------------------------------------------------- install

TVirtualFieldsLink* GetIsRussianAddressVirtualFieldsLink(TComponent* Form) {
  return FindComponentOfClass<TVirtualFieldsLink>(Form, "VirtualFieldsLink_IsRussianAddress");
}

TFHSwitchFieldsByVirtualFlag* InstallGuestcoreFormHandlers_RegRF(tCommonViewEditForm* Form) {
  return TFHSwitchFieldsByVirtualFlag::Create<TFHSwitchIsRussianAddressFieldsByVirtualFlag>(
      Form, GetIsRussianAddressVirtualFieldsLink(Form), true, false,
      TFieldSwitcherByVirtualFlagFieldNames{kRussianAddressFlag, kForeignAddressField,
                                            kRussianAddressField});
}
