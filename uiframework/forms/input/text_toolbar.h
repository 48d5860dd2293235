// The editing toolbar of the text view: printing, the clipboard, undo,
// find, find next and replace through the framework's search dialogs, and
// spelling.
#pragma once

#include <memory>
#include <string>

#include "uiframework/forms/input/blob_input.h"

class TDBInputMemo;
class TEditorSearch;
class TFindDialog;
class TIdleClient;
class TReplaceDialog;
class TSRVSpellChecker;

class TToolBarForText : public TAbstractToolBar {
  KALO_CLASS(TToolBarForText, TAbstractToolBar)
 public:
  // Control must be a TDBInputMemo.
  TToolBarForText(TDBInputCustomBLOB* BLOBInput, TControl* Control);
  ~TToolBarForText() override;
  TSRVSpellChecker* SpellChecker() const { return spell_; }
  // Live spelling after a document was loaded waits for the user's pause
  // (100 ms without input): this idle task starts it.
  TIdleClient* LiveSpellingTask() const { return liveSpelling_; }
  TFindDialog* FindDialog() const;
  TReplaceDialog* ReplaceDialog() const;

 protected:
  std::string GetKnownActions() override;
  void DoActionExecute(TCustomAction* Action) override;
  void DoActionUpdate(TCustomAction* Action) override;

 private:
  TDBInputMemo* memo_;
  std::unique_ptr<TEditorSearch> search_;
  void hnd_DocumentLoad(TComEvent& event);
  void StartLiveSpelling();
  TSRVSpellChecker* spell_ = nullptr;
  TIdleClient* liveSpelling_ = nullptr;  // owned
};
