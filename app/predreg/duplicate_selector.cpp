/*
 * Runs a modal dialog in which the user settles which existing record stands for a
 * pre-registration's person or document. Select loads the stored frame, puts one new record with
 * the first candidate into its dataset, lets the subclass act in Prepare, shows the dialog and,
 * after OK, reads the key back and calls Finish. The document variant adds an owner that is looked
 * up again when the document key changes. The pointers to the frame, dataset and choices hold only
 * while the dialog lives, so Prepare and Finish may use them but must not pass them on for later.
 */
#include "app/predreg/duplicate_selector.h"

#include "app/cards/frame_choice.h"
#include "app/predreg/creation_messages.h"
#include "app/predreg/predreg_match.h"
#include "app/records/dict_value_choice.h"
#include "app/records/record_locks.h"
#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/memory_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/requests/request_list.h"

namespace {

// A clear or null value becomes key 0, which Finish reads as no owner.
int32_t KeyOf(const Variant& Value) {
  return Value.IsClear() || Value.IsNull() ? 0 : static_cast<int32_t>(Value.ToInt64());
}

}  // namespace

TDuplicateRecordSelector::TDuplicateRecordSelector(TCustomConnection* Connection,
                                                   const std::string& Frame)
    : connection_(Connection), frameId_(Frame) {}

bool TDuplicateRecordSelector::Select(const std::string& Table, const std::string& Limits,
                                      int32_t First, Variant& Chosen) {
  Owned<TComponent> frame(LoadComponent(nullptr, frameId_));
  auto* source = As<TDataSource>(FindComponentByName(frame.get(), "DataSource", true));
  Contract(source != nullptr && source->DataSet() != nullptr, "The frame shows a dataset");
  data_ = source->DataSet();
  // The connection is set before Open because its schema describes the dataset's fields. A dataset
  // of another class is used as the frame loaded it.
  if (auto* memory = As<TMemoryDataSet>(data_)) {
    memory->set_Connection(connection_);
    memory->Open();
  }
  auto* control = As<TControl>(frame.get());
  Contract(control != nullptr, "The frame is a control");
  Owned<TCustomForm> dialog(BuildSimpleDialogWithFrame(control, _SDuplicateCaption));
  // From here the dialog owns the frame, so the local owner gives it up. Until the dialog is
  // built, a failure still frees the frame through that owner.
  frame_ = frame.release();
  choice_ = FrameChoice(frame_, "DBEditFrame_Duplicate");
  Contract(choice_ != nullptr, "The duplicate's edit frame holds an object choice");
  keyField_ = choice_->FieldName();
  choice_->RequestList()->SetRequestByName(kDuplicateCandidatesRequest,
                                           CreateRequest(connection_, Table, Limits));
  NameDialogButtons(dialog.get(), _SDuplicateContinue, _SDuplicateBack);
  data_->Append();
  // First is written before Prepare, since the document's Prepare looks up the owner from this
  // very field.
  data_->FieldByName(keyField_)->SetAsInteger(First);
  Prepare();
  TCustomForm* shown = dialog.get();
  // Listeners get the address of a local pointer, which they must not keep after the event.
  SendEvent(GetAppEventList(), kEvCreateRegistryWindowShown, &shown);
  // On OK the handler posts the record while the dialog is closing, so the key read below is the
  // posted one.
  const TComEventHandler closeQuery =
      TComEventHandler::Bind<&TDuplicateRecordSelector::hnd_CloseQuery>(this);
  InstallEventHandler(dialog.get(), kEvFormCloseQuery, closeQuery);
  const bool continued = dialog->ShowModal() == mrOk;
  RemoveEventHandler(dialog.get(), kEvFormCloseQuery, closeQuery);
  if (continued) {
    TField* key = data_->FieldByName(keyField_);
    // An empty field and 0 both mean a cleared choice and give Null, while 57 gives 57. When the
    // user goes back, Chosen keeps the caller's value.
    Chosen = key->IsNull() || key->AsInteger() == 0 ? Null() : Variant(key->AsInteger());
    Finish();
  }
  // Finish has to run before this, as it reads the dataset that goes away with the dialog.
  dialog.reset();
  frame_ = nullptr;
  data_ = nullptr;
  choice_ = nullptr;
  return continued;
}

void TDuplicateRecordSelector::hnd_CloseQuery(TComEvent& Event) {
  PostDialogRecordOnOk(Event, data_);
}

TDuplicatePersonSelector::TDuplicatePersonSelector(TCustomConnection* Connection, bool Russian)
    : TDuplicateRecordSelector(Connection,
                               Russian ? kDuplicatePersonRFFrame : kDuplicatePersonFrame) {}

void TDuplicatePersonSelector::Prepare() { choice_->AddAttr(kChoiceExportLockLiftedAttr); }

TDuplicateDocumentSelector::TDuplicateDocumentSelector(TCustomConnection* Connection, bool Russian)
    : TDuplicateRecordSelector(Connection,
                               Russian ? kDuplicateDocumentRFFrame : kDuplicateDocumentFrame),
      russian_(Russian) {}

bool TDuplicateDocumentSelector::SelectDocument(const std::string& Limits, int32_t First,
                                                Variant& Chosen, int32_t& Person) {
  // person_ points at the caller's variable only during Select, where Finish writes through it. A
  // document dialog with an owner frame must therefore be started by this method.
  person_ = &Person;
  const bool continued = Select("DOCUMENT", Limits, First, Chosen);
  person_ = nullptr;
  ownerChoice_ = nullptr;
  ownerFrame_ = nullptr;
  return continued;
}

void TDuplicateDocumentSelector::Prepare() {
  // Without an owner frame ownerFrame_ stays null, and Finish then leaves the person alone.
  if (!IsComponentFoundByName(frame_, "DBEditFrame_LinkToOwner", true)) return;
  ownerFrame_ = FindComponentByName(frame_, "DBEditFrame_LinkToOwner", true);
  InstallEventHandler(
      ownerFrame_, kEvEditFrameResetControl,
      TComEventHandler::Bind<&TDuplicateDocumentSelector::hnd_OwnerResetControl>(this));
  TakeOwnerChoice();
  ownerField_ = As<TDBEditFrame>(ownerFrame_)->FieldName();
  new TFHDataSetFieldValueChangeNotifier(
      this, data_, keyField_, kAllChangeTypes,
      TValueChangedEvent::Bind<&TDuplicateDocumentSelector::DocumentChanged>(this));
  // The notifier was installed after First had been written, so the first owner has to be fetched
  // by hand.
  OwnerFollows(data_->FieldByName(keyField_));
}

void TDuplicateDocumentSelector::Finish() {
  if (ownerFrame_ == nullptr) return;
  // With person 12 on entry, owner 30 makes it 30, and an empty owner keeps 12.
  const int32_t owner = KeyOf(data_->FieldByName(ownerField_)->AsVariant());
  if (owner != 0) *person_ = owner;
}

void TDuplicateDocumentSelector::DocumentChanged(TField* Field, const Variant&, TChangeType) {
  OwnerFollows(Field);
}

void TDuplicateDocumentSelector::OwnerFollows(TField* Field) {
  const predreg::TDocumentLinks links = predreg::DocumentLinks(russian_);
  // The same limits fill the owner's list and find its value, so the owner set here is one of
  // those offered. If several persons qualify, the first record found is taken; if none does, the
  // field is cleared.
  const std::string owners = predreg::OwnersOf(links, KeyOf(Field->AsVariant()));
  if (ownerChoice_ != nullptr) {
    ownerChoice_->RequestList()->SetRequestByName(
        kDuplicateCandidatesRequest,
        CreateRequest(connection_, russian_ ? "PERS_RF" : "PERSON", owners));
  }
  Owned<TDataSet> found(SelectByReqStr(connection_, russian_ ? "PERS_RF" : "PERSON", owners));
  TField* owner = data_->FieldByName(ownerField_);
  if (found->IsEmpty()) {
    owner->Clear();
  } else {
    owner->SetAsInteger(found->FieldByName(links.PersonField)->AsInteger());
  }
}

void TDuplicateDocumentSelector::hnd_OwnerResetControl(TComEvent& Event) {
  // The event is passed on first so that the control is rebuilt; taking the choice earlier would
  // pick up the one being replaced.
  PassEvent(Event);
  TakeOwnerChoice();
}

void TDuplicateDocumentSelector::TakeOwnerChoice() {
  // The attribute and the key handler belong to one choice object, so both are set again for each
  // new one. A null choice is allowed: OwnerFollows then skips the list but still sets the value.
  ownerChoice_ = FrameChoice(frame_, "DBEditFrame_LinkToOwner");
  if (ownerChoice_ == nullptr) return;
  ownerChoice_->AddAttr(kChoiceExportLockLiftedAttr);
  InstallEventHandler(ownerChoice_->EditorControl(), kEvControlKeyDown,
                      TComEventHandler::Bind<&TDuplicateDocumentSelector::hnd_OwnerKey>(this));
}

void TDuplicateDocumentSelector::hnd_OwnerKey(TComEvent& Event) {
  auto* key = static_cast<TEvent_Control_Key*>(Event.Data);
  // The owner is chosen, never erased: only the list may change it.
  if ((key->Key == VK_BACK || key->Key == VK_DELETE) && key->Shift == 0) key->Key = 0;
}
