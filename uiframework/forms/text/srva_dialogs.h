// The find and replace dialogs of rich and plain text editors: windows
// beside the text (never modal) built from the framework's search forms,
// with the history of searched and replacing texts. Each keeps its text and
// options in the dialog object; the window is made on Execute and
// forgotten when the user closes it, so the next Execute makes a fresh one.
//
// Editors ask for the dialogs over the bus: "5OBEPVDIZ" and "4QI5KOVEJ" on
// the editor, answered by the handlers below.
#pragma once

#include <string_view>

#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TForm;
class TRadioGroup;
class TComponent;

inline constexpr char kSrvaFindForm[] = "{7FF5FEED-B7A3-476F-9258-822DADCC0807}";
inline constexpr char kSrvaReplaceForm[] = "{4F8F40C0-AA59-4463-BB15-04CB98C6202A}";

// An editor needs its find or replace dialog (on the editor; data:
// TEvent_CreateSrvaDialog). The handler makes the dialog, owned by Owner.
inline constexpr std::string_view kEvCreateFindDialog = "5OBEPVDIZ";
inline constexpr std::string_view kEvCreateReplaceDialog = "4QI5KOVEJ";
struct TEvent_CreateSrvaDialog {
  TComponent* Owner = nullptr;
  TFindDialog* Dialog = nullptr;
};

// The controls of a loaded search form, by name.
struct TSrvaControls {
  TForm* Form = nullptr;
  TComboBox* cbText = nullptr;
  TCheckBox* chCaseSensitive = nullptr;
  TCheckBox* chWholeWord = nullptr;
  TRadioGroup* rgOrientation = nullptr;
  TRadioGroup* rgStartPosition = nullptr;
  TComboBox* cbNewText = nullptr;  // the replace form's
};

// Loads a search form (kSrvaFindForm, or kSrvaReplaceForm when Replacing)
// and finds its controls; raises the loader's error when one is missing.
// The form is the caller's.
TSrvaControls LoadSrvaForm(const char* Resource, bool Replacing);
// Feeds the form's combo-box history named History when Button is pressed.
void BindSrvaHistory(TForm* Form, const char* History, const char* Button);

class TSrvaFindDialog : public TFindDialog {
  KALO_CLASS(TSrvaFindDialog, TFindDialog)
 public:
  TSrvaFindDialog() : TSrvaFindDialog(nullptr) {}
  explicit TSrvaFindDialog(TComponent* AOwner);
  ~TSrvaFindDialog() override;
  // Shows the window (made on the first call after a close); always true.
  bool Execute() override;
  // The shown window's controls (Form nil while none is shown).
  const TSrvaControls& Controls() const { return c_; }

  void OkClick(TObject*);
  void CancelClick(TObject*);
  void FormClose(TObject*, TCloseAction& Action);
  // Options to controls and back.
  void SetupDialogBox();
  void GetOptionsFromDialog();

 protected:
  TSrvaControls c_;
};

class TSrvaReplaceDialog : public TReplaceDialog {
  KALO_CLASS(TSrvaReplaceDialog, TReplaceDialog)
 public:
  TSrvaReplaceDialog() : TSrvaReplaceDialog(nullptr) {}
  explicit TSrvaReplaceDialog(TComponent* AOwner);
  ~TSrvaReplaceDialog() override;
  bool Execute() override;
  const TSrvaControls& Controls() const { return c_; }

  void FindClick(TObject*);
  void ReplaceClick(TObject*);
  void ReplaceAllClick(TObject*);
  void CancelClick(TObject*);
  void FormClose(TObject*, TCloseAction& Action);
  void SetupDialogBox();
  void GetOptionsFromDialog();

 private:
  TSrvaControls c_;
};

// The bus handlers of kEvCreateFindDialog and kEvCreateReplaceDialog, for
// an editor to install on itself.
void hnd_CreateSrvaFindDialog(void*, TComEvent& event);
void hnd_CreateSrvaReplaceDialog(void*, TComEvent& event);
void InstallSrvaDialogs(TObject* Editor);
