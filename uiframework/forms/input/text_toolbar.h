// The editing toolbar of the text view: printing, the clipboard, undo,
// find, find next and replace through the framework's search dialogs, and
// spelling.
#pragma once

#include <string>

#include "uiframework/forms/input/blob_input.h"

class TDBInputMemo;
class TFindDialog;
class TSRVSpellChecker;

class TToolBarForText : public TAbstractToolBar {
  KALO_CLASS(TToolBarForText, TAbstractToolBar)
 public:
  // Control must be a TDBInputMemo.
  TToolBarForText(TDBInputCustomBLOB* BLOBInput, TControl* Control);
  TSRVSpellChecker* SpellChecker() const { return spell_; }
  TFindDialog* FindDialog() const { return find_; }
  TFindDialog* ReplaceDialog() const { return replace_; }

 protected:
  std::string GetKnownActions() override;
  void DoActionExecute(TCustomAction* Action) override;
  void DoActionUpdate(TCustomAction* Action) override;

 private:
  void ShowDialog(bool Replacing);
  void DialogFind(TObject*);
  void DialogReplace(TObject*);
  TDBInputMemo* memo_;
  TFindDialog* find_ = nullptr;     // owned through the components
  TFindDialog* replace_ = nullptr;  // owned through the components
  bool lastWasReplace_ = false;
  TSRVSpellChecker* spell_ = nullptr;
};
