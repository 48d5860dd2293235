// The last texts entered into a combo box, kept for the process, most
// recent first. The list lives in an owned object attribute of the
// application named by the history's id, so every history with the same id
// shares it (the search dialogs share kSearchTextHistoryID).
#pragma once

#include <string>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/widgets/stdctrls.h"

class TStringList;

// The text searched, in every search dialog and the replace dialog.
inline constexpr char kSearchTextHistoryID[] = "uid_CBA6B82CAA684A699EC9A08D1069EF2F";
// The replacement text of the find-and-replace dialog.
inline constexpr char kReplaceTextHistoryID[] = "uid_0C5195A2F64D4C098A05389F65CA3A37";

class TComboBoxHistory : public TComponent {
  KALO_CLASS(TComboBoxHistory, TComponent)
 public:
  TComboBoxHistory() : TComboBoxHistory(nullptr) {}
  // The id is a new unique one.
  explicit TComboBoxHistory(TComponent* AOwner);

  TComboBox* ComboBox() const { return comboBox_; }
  // The combo box shows the history stored under the id, when there is one.
  void SetComboBox(TComboBox* Value);
  const std::string& HistoryID() const { return historyID_; }
  // Moving away from an id frees the list stored under it.
  void SetHistoryID(const std::string& Value);

  // Puts the combo box's text (when not empty) at the top of the history,
  // once, and shows the history in the combo box. Nothing without the
  // application.
  void UpdateHistory();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TStringList* StoredList() const;

  TComboBox* comboBox_ = nullptr;
  std::string historyID_;
};

// Updates a history when any of the controls is clicked (the OK button of a
// search dialog). Dies with the history.
class TComboBoxHistoryUpdater : public TSBaseClass {
  KALO_CLASS(TComboBoxHistoryUpdater, TSBaseClass)
 public:
  // Contract: History is assigned and so is at least one of Controls
  // (unassigned ones are passed over).
  TComboBoxHistoryUpdater(TComboBoxHistory* History, const std::vector<TControl*>& Controls);

  TComboBoxHistory* History() const { return history_; }

 private:
  void hnd_Click(TComEvent& event);

  TComboBoxHistory* history_;
};
