/*
 * Runs the find and replace dialogs on forms loaded from resources. Execute loads the form when
 * there is none, binds its buttons and fills it from the stored texts and options; the find and
 * replace buttons store the fields again and then call Find or Replace of the dialog. Closing
 * drops the form but not the dialog object, so a later Execute loads a fresh form with what was
 * stored last. Two event handlers, installed on an editor object, create these dialogs on request.
 */
#include "uiframework/forms/text/srva_dialogs.h"

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/combo_box_history.h"
#include "uiframework/forms/forms_module.h"

namespace {

const TObjectXMLClasses& FormClasses() {
  static const TObjectXMLClasses classes{"TForm",     "TLabel",          "TComboBox",
                                         "TGroupBox", "TCheckBox",       "TRadioGroup",
                                         "TButton",   "TComboBoxHistory"};
  return classes;
}

template <class T>
T* Find(TForm* Form, const char* Name) {
  return As<T>(FindComponentByName(Form, Name, true));
}

TButton* Button(TForm* Form, const char* Name) { return Find<TButton>(Form, Name); }

// The start position stays hidden: these dialogs search on from the cursor.
TSrvaControls LoadForm(const char* Resource, bool Replacing) {
  TSrvaControls c = LoadSrvaForm(Resource, Replacing);
  c.rgStartPosition->SetVisible(false);
  return c;
}

void Updater(TForm* Form, const char* History, std::vector<const char*> Buttons) {
  std::vector<TControl*> controls;
  for (const char* b : Buttons) controls.push_back(Button(Form, b));
  new TComboBoxHistoryUpdater(Find<TComboBoxHistory>(Form, History), controls);
}

void Setup(const TSrvaControls& c, TFindOptions o, const std::string& Text) {
  // One flag hides a control, one disables it and one gives its value. They are independent: a
  // hidden or disabled box still holds its value, and Read takes it back unchanged.
  c.chCaseSensitive->SetVisible(!(o & frHideMatchCase));
  c.chCaseSensitive->SetEnabled(!(o & frDisableMatchCase));
  c.chCaseSensitive->SetChecked(o & frMatchCase);
  c.rgOrientation->SetVisible(!(o & frHideUpDown));
  c.rgOrientation->SetEnabled(!(o & frDisableUpDown));
  // Item 0 is down and item 1 is up; Read relies on the same order.
  c.rgOrientation->SetItemIndex((o & frDown) ? 0 : 1);
  c.chWholeWord->SetVisible(!(o & frHideWholeWord));
  c.chWholeWord->SetEnabled(!(o & frDisableWholeWord));
  c.chWholeWord->SetChecked(o & frWholeWord);
  c.cbText->SetText(Text);
}

TFindOptions Read(const TSrvaControls& c, TFindOptions o) {
  // Only the three flags the user can set are made anew, and the others pass through. With frDown
  // and frMatchCase coming in, and the user choosing up with the case box still checked,
  // frMatchCase alone of the three is left.
  o &= ~(frDown | frMatchCase | frWholeWord);
  if (c.rgOrientation->ItemIndex() == 0) o |= frDown;
  if (c.chCaseSensitive->Checked()) o |= frMatchCase;
  if (c.chWholeWord->Checked()) o |= frWholeWord;
  return o;
}

// The flags that ask for an action, as against those that describe the search. They are cleared
// when a form closes, so that no old request stays in the options.
constexpr TFindOptions kRequests = frFindNext | frReplace | frReplaceAll;

}  // namespace

TSrvaControls LoadSrvaForm(const char* Resource, bool Replacing) {
  TSrvaControls c;
  // The form has no owner: whoever calls this has to free it or let it free itself on closing, as
  // the dialogs below do.
  c.Form = new TForm;
  try {
    LoadAllowedComponentFromResource(c.Form, FormsModule(), Resource, FormClasses());
    c.cbText = Find<TComboBox>(c.Form, "cbText");
    c.chCaseSensitive = Find<TCheckBox>(c.Form, "chCaseSensitive");
    c.chWholeWord = Find<TCheckBox>(c.Form, "chWholeWord");
    c.rgOrientation = Find<TRadioGroup>(c.Form, "rgOrientation");
    c.rgStartPosition = Find<TRadioGroup>(c.Form, "rgStartPosition");
    // Looked up only for replacing, so code that serves both forms must not touch it.
    if (Replacing) c.cbNewText = Find<TComboBox>(c.Form, "cbNewText");
  } catch (...) {
    // The caller gets no pointer when an exception passes, so the half-loaded form has to be freed
    // here.
    FreeObject(c.Form);
    throw;
  }
  return c;
}

void BindSrvaHistory(TForm* Form, const char* History, const char* Button) {
  Updater(Form, History, {Button});
}

// ---- find ------------------------------------------------------------------------

TSrvaFindDialog::TSrvaFindDialog(TComponent* AOwner) : TFindDialog(AOwner) {}

// Frees a form that is still there; one that was closed has already been let go in FormClose.
TSrvaFindDialog::~TSrvaFindDialog() { FreeObject(c_.Form); }

bool TSrvaFindDialog::Execute() {
  // A form that is still open is used again, so its handlers are bound once per form.
  if (c_.Form == nullptr) {
    c_ = LoadForm(kSrvaFindForm, false);
    c_.Form->SetOnClose(TCloseEvent::Bind<&TSrvaFindDialog::FormClose>(this));
    Button(c_.Form, "btOk")->SetOnClick(TNotifyEvent::Bind<&TSrvaFindDialog::OkClick>(this));
    Button(c_.Form, "btCancel")
        ->SetOnClick(TNotifyEvent::Bind<&TSrvaFindDialog::CancelClick>(this));
    Updater(c_.Form, "ComboBoxHistoryFind", {"btOk"});
  }
  // Done for an open form too: it shows texts and options set since, and overwrites what was typed
  // but not yet searched for.
  SetupDialogBox();
  c_.Form->Show();
  return true;
}

void TSrvaFindDialog::SetupDialogBox() { Setup(c_, Options(), FindText()); }

void TSrvaFindDialog::GetOptionsFromDialog() {
  SetFindText(c_.cbText->Text());
  SetOptions(Read(c_, Options()));
}

void TSrvaFindDialog::OkClick(TObject*) {
  // Find takes no arguments, so the stored text and options must be brought up to date from the
  // form first.
  GetOptionsFromDialog();
  Find();
}

void TSrvaFindDialog::CancelClick(TObject*) { c_.Form->Close(); }

void TSrvaFindDialog::FormClose(TObject*, TCloseAction& Action) {
  // The form frees itself after this handler, so the pointers to it are dropped here; otherwise
  // the destructor would free it again and Execute would show a form that is gone. They go before
  // OnClose is called, so a handler that calls Execute gets a new form.
  Action = caFree;
  c_ = TSrvaControls();
  if (OnClose()) OnClose()(this);
  SetOptions(Options() & ~kRequests);
}

// ---- replace -----------------------------------------------------------------------

TSrvaReplaceDialog::TSrvaReplaceDialog(TComponent* AOwner) : TReplaceDialog(AOwner) {}

TSrvaReplaceDialog::~TSrvaReplaceDialog() { FreeObject(c_.Form); }

bool TSrvaReplaceDialog::Execute() {
  if (c_.Form == nullptr) {
    c_ = LoadForm(kSrvaReplaceForm, true);
    c_.Form->SetOnClose(TCloseEvent::Bind<&TSrvaReplaceDialog::FormClose>(this));
    Button(c_.Form, "btReplace")
        ->SetOnClick(TNotifyEvent::Bind<&TSrvaReplaceDialog::ReplaceClick>(this));
    Button(c_.Form, "btReplaceAll")
        ->SetOnClick(TNotifyEvent::Bind<&TSrvaReplaceDialog::ReplaceAllClick>(this));
    Button(c_.Form, "btCancel")
        ->SetOnClick(TNotifyEvent::Bind<&TSrvaReplaceDialog::CancelClick>(this));
    Button(c_.Form, "btFindNext")
        ->SetOnClick(TNotifyEvent::Bind<&TSrvaReplaceDialog::FindClick>(this));
    // Each of the two histories is tied to all three buttons, as each of those stores both texts.
    for (const char* history : {"ComboBoxHistoryFind", "ComboBoxHistoryReplace"})
      Updater(c_.Form, history, {"btReplace", "btReplaceAll", "btFindNext"});
  }
  SetupDialogBox();
  c_.Form->Show();
  return true;
}

void TSrvaReplaceDialog::SetupDialogBox() {
  Setup(c_, Options(), FindText());
  // Set here and not in Setup, which also serves the find form.
  c_.cbNewText->SetText(ReplaceText());
}

void TSrvaReplaceDialog::GetOptionsFromDialog() {
  SetFindText(c_.cbText->Text());
  SetReplaceText(c_.cbNewText->Text());
  SetOptions(Read(c_, Options()));
}

void TSrvaReplaceDialog::FindClick(TObject*) {
  GetOptionsFromDialog();
  Find();
}

void TSrvaReplaceDialog::ReplaceClick(TObject*) {
  GetOptionsFromDialog();
  // False asks for a single replacement; the replace-all button passes true.
  Replace(false);
}

void TSrvaReplaceDialog::ReplaceAllClick(TObject*) {
  GetOptionsFromDialog();
  Replace(true);
}

void TSrvaReplaceDialog::CancelClick(TObject*) { c_.Form->Close(); }

void TSrvaReplaceDialog::FormClose(TObject*, TCloseAction& Action) {
  // The same order as in the find dialog: the form's pointers go first, then OnClose is told, and
  // the request flags are cleared last.
  Action = caFree;
  c_ = TSrvaControls();
  if (OnClose()) OnClose()(this);
  SetOptions(Options() & ~kRequests);
}

// ---- the bus ---------------------------------------------------------------------

void hnd_CreateSrvaFindDialog(void*, TComEvent& event) {
  // The data goes both ways: Owner comes in and Dialog goes out. The cast is not checked, so this
  // handler may be installed only for events that carry this struct.
  auto* data = static_cast<TEvent_CreateSrvaDialog*>(event.Data);
  data->Dialog = new TSrvaFindDialog(data->Owner);
  event.Handled = true;
}

void hnd_CreateSrvaReplaceDialog(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CreateSrvaDialog*>(event.Data);
  // The new dialog has no form yet; that is loaded at its first Execute.
  data->Dialog = new TSrvaReplaceDialog(data->Owner);
  event.Handled = true;
}

void InstallSrvaDialogs(TObject* Editor) {
  // The handlers are plain functions without state of their own, so the same two serve every
  // editor they are installed on.
  InstallEventHandler(Editor, kEvCreateFindDialog, ProcToEventHandler(&hnd_CreateSrvaFindDialog));
  InstallEventHandler(Editor, kEvCreateReplaceDialog,
                      ProcToEventHandler(&hnd_CreateSrvaReplaceDialog));
}
