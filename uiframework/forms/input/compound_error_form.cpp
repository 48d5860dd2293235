/*
 * Shows the records that share a compound key with the one being posted and turns the user's
 * choice into a decision code. The constructor loads the stored window and adds the browser;
 * Prepare must then fill it from the error before ShowModal. The click handler only sets the modal
 * result, and ShowCompoundErrorForm acts on it after the window closes. The card's dataset is
 * changed there alone, and only after a confirmed go-to.
 */
#include "uiframework/forms/input/compound_error_form.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/input/compound_keys_errors.h"

namespace {

// The classes that the stored form may name. A component of another class added to that form needs
// its name here too.
const TObjectXMLClasses& FormClasses() {
  static const TObjectXMLClasses classes{"TForm",   "TLabel",      "TPanel",     "TButton",
                                         "TAction", "TActionList", "TPopupMenu", "TMenuItem"};
  return classes;
}

void DefaultGoToAllowed(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CompoundGoToAllowed*>(event.Data);
  // A record id taken from the browser is later used in the card's dataset, which makes sense only
  // when both show the same table.
  data->CanGoTo = GetTableName(data->FoundDataSet) == GetTableName(data->EditedDataSet);
}

}  // namespace

TCompoundErrorForm::TCompoundErrorForm(TComponent* AOwner) : TForm(AOwner) {
  // Loading comes first, because the lookups below search the components it creates.
  LoadAllowedComponentFromResource(this, FormsModule(), kCompoundErrorForm, FormClasses());
  label_ = FindComponentOfClass<TLabel>(this, "Label_Message");
  goTo_ = FindComponentOfClass<TButton>(this, "Button_GoTo");
  duplicate_ = FindComponentOfClass<TButton>(this, "Button_Duplicate");
  continue_ = FindComponentOfClass<TButton>(this, "Button_Continue");
  auto* exit = FindComponentOfClass<TAction>(this, "Action_Exit");
  // The browser is made here: the stored form names only the visual
  // library's own classes.
  browser_ = new TTableBrowser(this);
  browser_->SetName("TableBrowser");
  browser_->SetParent(this);
  browser_->SetAlign(alClient);
  for (TButton* button : {goTo_, duplicate_, continue_}) {
    InstallEventHandler(button, kEvControlClick,
                        TComEventHandler::Bind<&TCompoundErrorForm::hnd_Click>(this));
  }
  InstallEventHandler(exit, kEvActionExecute,
                      TComEventHandler::Bind<&TCompoundErrorForm::hnd_Click>(this));
  SetAllowDuplicating(false);
  SetOnShow(TNotifyEvent::Bind<&TCompoundErrorForm::FocusContinue>(this));
}

void TCompoundErrorForm::hnd_Click(TComEvent& event) {
  TSBaseClass* sender = EventObject(event);
  if (sender == goTo_) {
    SetModalResult(kCompoundGoTo);
  } else if (sender == duplicate_) {
    SetModalResult(kCompoundDuplicate);
  } else {
    // Button_Continue and Action_Exit both end here, so leaving by Esc is the same decision as the
    // button.
    SetModalResult(kCompoundContinue);
  }
  event.Handled = true;
}

void TCompoundErrorForm::SetAllowDuplicating(bool Value) { duplicate_->SetEnabled(Value); }

void TCompoundErrorForm::Prepare(const ECompoundError& Error) {
  label_->SetCaption(Error.Message());
  // The whole message shows, however many lines it wraps into.
  label_->SetHeight(label_->TextExtent(label_->Width()).cy);
  TDataSet* edited = Error.GetDataSet();
  // The duplicates are read through the card's own connection.
  browser_->SetConnection(GetIDataSetWithConnection(edited)->GetDBConnection());
  browser_->SetTableName(Error.TableName);
  SendApplyLayout(browser_, "View");
  // The browser's dataset gets its own copy of the request, added before the dataset opens so that
  // only the found records are loaded.
  AddDataSetRequest(browser_->GetDataSet(), CopyReq(static_cast<TObject*>(Error.Request())));
  SetAllowDuplicating(Error.AllowDuplicating);
  browser_->SetActive(true);
  browser_->GetDataSet()->Open();

  TMDBGrid* grid = browser_->Grid();
  const int32_t autoSize = grid->AutoSizeColumnIndex();
  // The stretching column is switched off while the widths are measured, so that it does not take
  // part as a filler; its index is put back below.
  grid->SetAutoSizeColumnIndex(-1);
  const int32_t needed = CalcAndSetColWidthByText(grid, true);
  if (grid->ClientWidth() < needed) {
    // The window grows by exactly what the grid lacks: a client width of 600 with a grid of 500
    // that needs 700 becomes 800. The next line then caps the outer width at the screen's. It is
    // never narrowed to fit smaller columns.
    SetClientWidth(ClientWidth() + needed - grid->ClientWidth());
    SetWidth(std::min(Width(), Screen()->Width()));
  }
  grid->SetAutoSizeColumnIndex(autoSize);

  TEvent_CompoundGoToAllowed ask{browser_->GetDataSet(), edited, false};
  SendEventEx(nullptr, kEvCompoundGoToAllowed, &ask, ProcToEventHandler(&DefaultGoToAllowed));
  goTo_->SetEnabled(ask.CanGoTo);
}

void TCompoundErrorForm::FocusContinue(TObject*) {
  if (continue_->CanFocus()) continue_->SetFocus();
}

int ShowCompoundErrorForm(const ECompoundError& Error) {
  // The form lives until this function returns, so its browser can still be asked for the chosen
  // record after the window has closed.
  Owned<TCompoundErrorForm> form(new TCompoundErrorForm(nullptr));
  form->Prepare(Error);
  const int decision = form->ShowModal();
  // Any result other than go-to or duplicate, such as that of a window closed without a button,
  // counts as continue.
  if (decision != kCompoundGoTo)
    return decision == kCompoundDuplicate ? decision : kCompoundContinue;
  if (MessageBox(os::AnsiToOem(_SGoToRecordQuestion), kMbKindConfirmation | kMbYesNo) ==
      kMbResultYes) {
    const std::string recId = GetDataSetRecId(form->TableBrowser()->GetDataSet());
    TDataSet* edited = Error.GetDataSet();
    // The pending edits are dropped before the move, so that the dataset does not leave the
    // refused record while it is still being edited.
    edited->Cancel();
    GetIDataSetRecId(edited)->AddRecByRecId(recId, true);
  }
  // Answering No also returns kCompoundGoTo, with the card's dataset left as it was.
  return kCompoundGoTo;
}

void InstallCompoundErrorForm(bool Install) {
  SetCompoundErrorDialog(Install ? &ShowCompoundErrorForm : nullptr);
}
