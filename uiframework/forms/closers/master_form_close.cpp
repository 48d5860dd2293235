/*
 * Makes detail forms close together with the forms their master data lives in. One class hooks a
 * master form's close query and close events and repeats them on its own form; the other follows a
 * dataset's master sources and adds or removes the master forms accordingly. As several handlers
 * may hang on one master and details may have details, a mark on the forms and a busy flag in each
 * handler keep one closing from running twice. The handler that set the mark on the master ends
 * the cascade, and the others wait for its end event.
 */
#include "uiframework/forms/closers/master_form_close.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/forms/form_utils.h"

namespace {

bool InCascade(TCustomForm* form) {
  Variant mark = form->get_Attr(kCloseCascadeAttr);
  // A form that never took part has no such attribute, which counts as not in a cascade.
  return !mark.IsNull() && mark.ToBoolean();
}

void SetInCascade(TCustomForm* form, bool value) { form->set_Attr(kCloseCascadeAttr, Variant(value)); }

// Whether Outer is among the parents of Form.
bool StandsInside(TControl* form, TCustomForm* outer) {
  // Starts from the parent, so a form does not stand inside itself.
  for (TControl* p = form->Parent(); p != nullptr; p = p->Parent())
    if (p == outer) return true;
  return false;
}

}  // namespace

// --- tfhMasterFormCloseHandler ------------------------------------------------

tfhMasterFormCloseHandler::tfhMasterFormCloseHandler(TCustomForm* Form) : form_(Form) {
  Contract(Form != nullptr, "Обработчику закрытия не дана форма");
  InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void tfhMasterFormCloseHandler::AddMasterForm(TCustomForm* MasterForm) {
  SetupMasterForm(MasterForm, true);
}

void tfhMasterFormCloseHandler::RemoveMasterForm(TCustomForm* MasterForm) {
  SetupMasterForm(MasterForm, false);
}

// Adding and removing share this code, so both always concern the same pair of events.
void tfhMasterFormCloseHandler::SetupMasterForm(TCustomForm* MasterForm, bool Install) {
  SetupEventHandler(
      MasterForm, kEvFormCloseQuery,
      TComEventHandler::Bind<&tfhMasterFormCloseHandler::hnd_MasterCloseQuery>(this), Install);
  SetupEventHandler(MasterForm, kEvFormClose,
                    TComEventHandler::Bind<&tfhMasterFormCloseHandler::hnd_MasterClose>(this),
                    Install);
}

// Returns whether this handler started the cascade. Say details A and B share a master and A's
// handler runs first: it marks the master and gets true. B's handler, reached through PassEvent,
// finds the mark, gets false and subscribes to the end event. Every Lock needs an Unlock with the
// returned value, on the error path too.
bool tfhMasterFormCloseHandler::Lock(TCustomForm* Master) {
  bool owned = !InCascade(Master);
  if (owned) {
    SetInCascade(Master, true);
  } else {
    InstallEventHandler(
        Master, kEvCloseCascadeEnd,
        TComEventHandler::Bind<&tfhMasterFormCloseHandler::hnd_OtherCascadeEnd>(this));
  }
  // Marks the detail form as well, so that handlers for its own details join this cascade and do
  // not start another.
  SetInCascade(form_, true);
  busy_ = true;
  return owned;
}

void tfhMasterFormCloseHandler::Unlock(TCustomForm* Master, bool Owned) {
  if (!Owned) return;  // the end of the other cascade unlocks
  busy_ = false;
  SetInCascade(Master, false);
  SetInCascade(form_, false);
  // Goes out on both forms: the master's event frees the handlers that joined there, the detail
  // form's event frees those of its own details.
  SendEvent(Master, kEvCloseCascadeEnd, nullptr);
  SendEvent(form_, kEvCloseCascadeEnd, nullptr);
}

void tfhMasterFormCloseHandler::hnd_OtherCascadeEnd(TComEvent& event) {
  // The subscription serves one cascade; Lock makes a new one when it joins again.
  RemoveEventHandler(
      EventObject(event), kEvCloseCascadeEnd,
      TComEventHandler::Bind<&tfhMasterFormCloseHandler::hnd_OtherCascadeEnd>(this));
  busy_ = false;
  // Passes the end one level down, to handlers that wait on this form.
  SendEvent(form_, kEvCloseCascadeEnd, nullptr);
  SetInCascade(form_, false);
}

void tfhMasterFormCloseHandler::hnd_MasterCloseQuery(TComEvent& event) {
  // Already taking part in a running cascade, so the event is left to the others and the form is
  // not asked again.
  if (busy_) return;
  auto* query = static_cast<TEvent_Form_CloseQuery*>(event.Data);
  TCustomForm* master = query->Sender;
  bool owned = Lock(master);
  try {
    PassEvent(event);  // the master's own handlers and close query
    // The detail form is asked only if the master still agrees, and its refusal keeps the master
    // open too.
    if (query->CanClose) query->CanClose = form_->CloseQuery();
  } catch (...) {
    Unlock(master, owned);
    throw;
  }
  Unlock(master, owned);
}

// Stands on the detail form only while hnd_MasterClose runs, and answers yes to the query that
// Close() would otherwise put to the user a second time.
void tfhMasterFormCloseHandler::hnd_AllowClose(TComEvent& event) {
  static_cast<TEvent_Form_CloseQuery*>(event.Data)->CanClose = true;
  event.Handled = true;
}

void tfhMasterFormCloseHandler::hnd_MasterClose(TComEvent& event) {
  if (busy_) return;
  auto* close = static_cast<TEvent_Form_Close*>(event.Data);
  TCustomForm* master = close->Form;
  if (StandsInside(form_, master)) return;  // it goes with the master
  // The master's close query has asked the detail form already.
  TComEventHandler allow = TComEventHandler::Bind<&tfhMasterFormCloseHandler::hnd_AllowClose>(this);
  InstallEventHandler(form_, kEvFormCloseQuery, allow);
  bool owned = Lock(master);
  try {
    PassEvent(event);
    // PassEvent comes first because the master's handlers may change Action. The detail closes
    // only when the master really goes away, by hiding or freeing; with another action it stays
    // open.
    if (close->Action == caHide || close->Action == caFree) form_->Close();
  } catch (...) {
    Unlock(master, owned);
    // Must be removed on this path too, or the form would agree to every later close without
    // asking.
    RemoveEventHandler(form_, kEvFormCloseQuery, allow);
    throw;
  }
  Unlock(master, owned);
  RemoveEventHandler(form_, kEvFormCloseQuery, allow);
}

// --- tfhDetailDataSetCloseFormHandler ----------------------------------------

tfhDetailDataSetCloseFormHandler::tfhDetailDataSetCloseFormHandler(TDataSet* DataSet)
    : form_(GetOwnerForm(DataSet, false)) {
  Contract(DataSet != nullptr, "Обработчику закрытия не дан набор данных");
  InstallEventHandler(DataSet, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  // A dataset without an owner form has nothing to close, so handler_ stays null and master events
  // are not followed.
  if (form_ == nullptr) return;
  handler_ = new tfhMasterFormCloseHandler(form_);
  // The form may go before its dataset (a dataset of another owner).
  InstallEventHandler(form_, kEvBeforeFree,
                      TComEventHandler::Bind<&tfhDetailDataSetCloseFormHandler::hnd_FormFree>(this));
  InstallEventHandler(
      DataSet, kEvMasterSourceAdded,
      TComEventHandler::Bind<&tfhDetailDataSetCloseFormHandler::hnd_MasterAdded>(this));
  InstallEventHandler(
      DataSet, kEvMasterSourceRemoved,
      TComEventHandler::Bind<&tfhDetailDataSetCloseFormHandler::hnd_MasterRemoved>(this));
}

// The close handler ends with the form by its own subscription, so the pointer is only forgotten
// here, not freed. The null then makes later master events do nothing.
void tfhDetailDataSetCloseFormHandler::hnd_FormFree(TComEvent&) {
  form_ = nullptr;
  handler_ = nullptr;
}

TCustomForm* tfhDetailDataSetCloseFormHandler::MasterFormOf(TComEvent& event) const {
  auto* data = static_cast<TEvent_MasterDataSource*>(event.Data);
  TCustomForm* master = GetOwnerForm(data->DataSource, false);
  // A master source on the same form gives null: the form would otherwise become its own master.
  return master == form_ ? nullptr : master;
}

void tfhDetailDataSetCloseFormHandler::hnd_MasterAdded(TComEvent& event) {
  if (handler_ == nullptr) return;
  if (TCustomForm* master = MasterFormOf(event)) handler_->AddMasterForm(master);
}

void tfhDetailDataSetCloseFormHandler::hnd_MasterRemoved(TComEvent& event) {
  if (handler_ == nullptr) return;
  if (TCustomForm* master = MasterFormOf(event)) handler_->RemoveMasterForm(master);
}
