// The full spelling check's dialog: from the caret on it shows each
// misspelled word (selected in the editor) with the speller's suggestions,
// and the user replaces it (by the chosen suggestion or a typed word),
// skips it, ignores it from then on, or adds it to the dictionary; after
// the last word it says the check is done.
#pragma once

#include <QString>

#include "platform/widgets/forms.h"

class TButton;
class TEdit;
class TLabel;
class TListBox;
class TSRVSpellChecker;

inline constexpr char _SSpellCheckCaption[] = "Орфография";

class TSpellCheckForm : public TForm {
  KALO_CLASS(TSpellCheckForm, TForm)
 public:
  TSpellCheckForm(TComponent* AOwner, TSRVSpellChecker* Checker);
  // Shows the first misspelled word and the dialog (modal); without one
  // only the message that the check is done.
  void Run();
  // The misspelled word shown; what replaces it (the first suggestion at
  // first).
  const QString& Word() const { return word_; }
  TEdit* edWord = nullptr;
  TListBox* lbSuggestions = nullptr;

 private:
  TButton* NewButton(const char* Name, const char* Caption, int32_t Top, TNotifyEvent Click);
  // The next misspelled word from the selection's end, or the end of the
  // check (the dialog closes, the message comes).
  void Next();
  void on_Replace(TObject*);
  void on_Skip(TObject*);
  void on_IgnoreAll(TObject*);
  void on_Add(TObject*);
  void on_Suggestion(TObject*);
  TLabel* notFound_;
  TSRVSpellChecker* checker_;
  QString word_;
  bool done_ = false;
};
