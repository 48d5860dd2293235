// The search dialog of the configuration tree editor: the text, where to
// look (node names, key values, key names) and the letter-case and
// whole-string options. Its find button runs the editor's "Найти далее".
#pragma once

#include <string>

#include "dbui/forms/regedit/reg_edit_frame.h"

class TCheckBox;

inline constexpr char kSearchFormLayout[] = "{B0B66528-C04E-40D1-A34E-9DC7B0C9EDDC}";

class tSearchForm : public TForm {
  KALO_CLASS(tSearchForm, TForm)
 public:
  // Loads the layout; raises when a named component is missing.
  explicit tSearchForm(TComponent* AOwner);

  tSearchOptions GetSearchOptions() const;
  std::string GetSearchString() const;
  bool GetSearchWholeString() const;
  // The find button and Enter run FindNext.
  void SetFindNext(TNotifyEvent FindNext);

  TEdit* Edit_SearchString = nullptr;
  TCheckBox* CheckBox_NodeNames = nullptr;
  TCheckBox* CheckBox_KeyValues = nullptr;
  TCheckBox* CheckBox_KeyNames = nullptr;
  TCheckBox* CheckBox_CaseSensitive = nullptr;
  TCheckBox* CheckBox_SearchWholeString = nullptr;

 private:
  void Shown(TObject* Sender);
  void CancelExecute(TObject* Sender);
};
