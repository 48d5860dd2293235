// The guard answers the dataset's before-insert, before-edit and
// before-delete notices ahead of the dataset's own handlers, so a refusal
// leaves the dataset in its state. A record shown in a form is checked after
// the other handlers of the notice have prepared it, so that the read-only
// state set here is the last word.
#include "uiframework/forms/shell/row_command_guard.h"

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/datasets/memory_dataset.h"
#include "uiframework/forms/cards/form_rec_notify.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/hint_message.h"
#include "uiframework/shell/row_command_access.h"

namespace {

// Shows a hint over a control once its form is visible; dies with the form.
class TDeferredHint : public TSBaseClass {
  KALO_CLASS(TDeferredHint, TSBaseClass)
 public:
  static void Show(TForm* Form, TObject* Control, const std::string& Text) {
    if (Form->Visible()) {
      ShowHintMessage(Control, Text, false);
      return;
    }
    new TDeferredHint(Form, Control, Text);
  }

 private:
  TDeferredHint(TForm* Form, TObject* Control, const std::string& Text)
      : control_(Control), text_(Text) {
    InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    InstallEventHandler(Form, kEvFormShow, TComEventHandler::Bind<&TDeferredHint::hnd_Shown>(this));
  }
  void hnd_Shown(TComEvent& event) {
    PassEvent(event);
    ShowHintMessage(control_, text_, false);
    FreeObject(this);
  }
  TObject* control_;
  std::string text_;
};

bool Guarded(TDataSet* DataSet) {
  ComPtr<IDataSetWithConnection> intf;
  return DataSet != nullptr && !DataSet->InheritsFrom(TMeridDB_Record::StaticClass()) &&
         !DataSet->InheritsFrom(TMemoryDataSet::StaticClass()) &&
         TryGetIDataSetWithConnection(DataSet, intf);
}

void GuardNewController(void*, TComEvent& event) {
  auto* controller = static_cast<TEvent_RecordController*>(event.Data)->Controller;
  if (Guarded(controller->DataSet())) new TDSHCheckRowCommandAccess(controller);
}

}  // namespace

TDSHCheckRowCommandAccess::TDSHCheckRowCommandAccess(TDataSetRecordController* Controller)
    : controller_(Controller) {
  TDataSet* dataSet = Controller->DataSet();
  InstallEventHandler(Controller, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(dataSet, kEvBeforeInsert,
                      TComEventHandler::Bind<&TDSHCheckRowCommandAccess::hnd_BeforeInsert>(this));
  InstallEventHandler(dataSet, kEvBeforeEdit,
                      TComEventHandler::Bind<&TDSHCheckRowCommandAccess::hnd_BeforeEdit>(this));
  InstallEventHandler(dataSet, kEvBeforeDelete,
                      TComEventHandler::Bind<&TDSHCheckRowCommandAccess::hnd_BeforeDelete>(this));
  InstallAppEventHandler(
      kEvRecordInForm, TComEventHandler::Bind<&TDSHCheckRowCommandAccess::hnd_RecordInForm>(this));
}

TDSHCheckRowCommandAccess::~TDSHCheckRowCommandAccess() {
  RemoveAppEventHandler(kEvRecordInForm,
                        TComEventHandler::Bind<&TDSHCheckRowCommandAccess::hnd_RecordInForm>(this));
}

void TDSHCheckRowCommandAccess::hnd_BeforeInsert(TComEvent& event) {
  CheckRowCommandAccess(controller_->DataSet(), ROW_INSERT);
  PassEvent(event);
}

void TDSHCheckRowCommandAccess::hnd_BeforeEdit(TComEvent& event) {
  // A new record written ahead while its card is open is still being input.
  if (controller_->PrepostState() == prepost_None)
    CheckRowCommandAccess(controller_->DataSet(), ROW_MODIFY);
  PassEvent(event);
}

void TDSHCheckRowCommandAccess::hnd_BeforeDelete(TComEvent& event) {
  if (controller_->PrepostState() != prepost_DeletingPreposted)
    CheckRowCommandAccess(controller_->DataSet(), ROW_DELETE);
  PassEvent(event);
}

void TDSHCheckRowCommandAccess::hnd_RecordInForm(TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<TEvent_RecordInForm*>(event.Data);
  if (data->Controller != controller_) return;
  TDataSet* dataSet = controller_->DataSet();
  auto* card = dynamic_cast<tCommonViewEditForm*>(data->Form);
  std::string message;
  if (card != nullptr && !CheckRowCommandAccess(dataSet, ROW_VIEW, message, false)) {
    TCardWorkSpaceHider::Of(card)->Hide(message.empty() ? _SAccessDenied : message);
    return;
  }
  if (controller_->CanChangeRecord() && controller_->PrepostState() == prepost_None &&
      !CheckRowCommandAccess(dataSet, ROW_MODIFY, message, false)) {
    controller_->SetRecordReadOnly(true);
    if (!message.empty())
      TDeferredHint::Show(data->Form,
                          card != nullptr ? static_cast<TObject*>(card->WorkSpace) : data->Form,
                          message);
  }
  if (card != nullptr) TCardWorkSpaceHider::Of(card)->ShowWorkSpace();
}

// --- The card's work space ---

TCardWorkSpaceHider* TCardWorkSpaceHider::Of(TForm* Card) {
  const Variant stored = Card->get_Attr(kHiddenWorkSpaceAttr);
  if (!stored.IsEmpty() && !stored.IsNull())
    return reinterpret_cast<TCardWorkSpaceHider*>(static_cast<intptr_t>(stored.ToInt64()));
  return new TCardWorkSpaceHider(Card);
}

TCardWorkSpaceHider::TCardWorkSpaceHider(TForm* Card) : card_(Card) {
  card_->set_Attr(kHiddenWorkSpaceAttr,
                  Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(this))));
  InstallEventHandler(card_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(card_, kEvFormShow,
                      TComEventHandler::Bind<&TCardWorkSpaceHider::hnd_CardShown>(this));
  InstallEventHandler(static_cast<tCommonViewEditForm*>(card_)->MainDataSet(), kEvBeforeInsert,
                      TComEventHandler::Bind<&TCardWorkSpaceHider::hnd_BeforeInsert>(this));
}

void TCardWorkSpaceHider::Hide(const std::string& Message) {
  message_ = Message;
  pending_ = true;
  if (card_->Visible()) Apply();
}

void TCardWorkSpaceHider::Apply() {
  pending_ = false;
  if (panel_ == nullptr) {
    panel_ = new TPanel(card_);
    panel_->SetBevelOuter(bvNone);
    panel_->SetParent(card_);
  }
  panel_->SetCaption(message_);
  static_cast<tCommonViewEditForm*>(card_)->WorkSpace->SetVisible(false);
  panel_->SetAlign(alClient);
  panel_->SetVisible(true);
}

void TCardWorkSpaceHider::ShowWorkSpace() {
  pending_ = false;
  static_cast<tCommonViewEditForm*>(card_)->WorkSpace->SetVisible(true);
  FreeAndNil(panel_);
}

void TCardWorkSpaceHider::hnd_CardShown(TComEvent& event) {
  PassEvent(event);
  if (pending_) Apply();
}

void TCardWorkSpaceHider::hnd_BeforeInsert(TComEvent& event) {
  PassEvent(event);
  ShowWorkSpace();
}

void InstallRowCommandGuards(bool Install) {
  SetupAppEventHandler(kEvPrepareRecordController, ProcToEventHandler(&GuardNewController),
                       Install);
}
