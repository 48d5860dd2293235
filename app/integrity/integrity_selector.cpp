/*
 * Lets the user tick checks in a dialog and copies the ticks to the items' chosen flags. Build
 * adds one line per item and attaches the close rule; Execute shows the dialog and reads the ticks
 * back by index, so the lines must stay in the order of Items.
 */
#include "app/integrity/integrity_selector.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/checklst.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/simple_dialog.h"

namespace {

// OK with nothing ticked becomes Cancel.
void NothingTickedIsCancel(void* List, TComEvent& Event) {
  // The event is passed on first, so that a close refused elsewhere is already visible in CanClose
  // when it is tested.
  PassEvent(Event);
  auto* data = static_cast<TEvent_Form_CloseQuery*>(Event.Data);
  if (!data->CanClose || data->Sender->ModalResult() != mrOk) return;
  auto* list = static_cast<TCheckListBox*>(List);
  for (int i = 0; i < list->Items()->Count(); ++i) {
    if (list->Checked(i)) return;
  }
  data->Sender->SetModalResult(mrCancel);
}

}  // namespace

TCustomForm* TIntegrityCheckSelector::Build(std::vector<TAbstractIntegrityCheckItem*>& Items,
                                            TCheckListBox*& List) {
  Owned<TComponent> frame(LoadComponent(nullptr, kIntegritySelectorFrame));
  List = As<TCheckListBox>(FindComponentByName(frame.get(), "CheckListBox_Items", true));
  auto* control = As<TControl>(frame.get());
  Contract(List != nullptr && control != nullptr, "The selector frame holds its check list");
  for (TAbstractIntegrityCheckItem* item : Items) List->Items()->Add(item->Name());
  TCustomForm* dialog = BuildSimpleDialogWithFrame(control, kIntegrityCheckCaption);
  // Released only after the dialog has been built around it; an exception before this point still
  // frees the frame.
  frame.release();
  InstallEventHandler(dialog, kEvFormCloseQuery, ProcToEventHandler(List, &NothingTickedIsCancel));
  return dialog;
}

bool TIntegrityCheckSelector::Execute(std::vector<TAbstractIntegrityCheckItem*>& Items) {
  TCheckListBox* list = nullptr;
  Owned<TCustomForm> dialog(Build(Items, list));
  const bool ok = dialog->ShowModal() == mrOk;
  // Without OK every flag is cleared, including one set earlier. The list is still valid because
  // the dialog lives until the end of the method.
  for (size_t i = 0; i < Items.size(); ++i) Items[i]->SetChosen(ok && list->Checked(int(i)));
  return ok;
}
