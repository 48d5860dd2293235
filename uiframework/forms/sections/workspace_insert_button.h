// The panel that stands in place of an empty nested record card: one
// button "Добавить запись" that inserts a record into the card's dataset
// and shows the card's contents again. Attached to every card a
// linked-record section creates; dies with the card. Whether the user may
// insert is the record-controller guard's to decide when the insert runs.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TButton;
class TDataSet;
class TIdleClient;
class TPanel;
class tCommonViewEditForm;

inline constexpr char _SAddRecord[] = "Добавить запись";

class TFHWorkSpaceInsertButtonHelper : public TSBaseClass {
  KALO_CLASS(TFHWorkSpaceInsertButtonHelper, TSBaseClass)
 public:
  // Hides the card's contents at once when its dataset is empty.
  explicit TFHWorkSpaceInsertButtonHelper(tCommonViewEditForm* Card);

  // Empty and not inserting.
  bool IsDataSetEmpty() const;
  void ShowWorkSpace();
  // At once on a visible card, else at its next idle pass.
  void HideWorkSpace();
  void DoHideWorkSpace();
  TPanel* ButtonPanel() const { return panel_; }
  TButton* Button() const { return button_; }

 protected:
  ~TFHWorkSpaceInsertButtonHelper() override;

 private:
  void CreateButtonPanel();
  void DoAfterScroll();
  void hnd_ButtonClick(TComEvent& event);
  void hnd_DataSet_Changed(TComEvent& event);

  tCommonViewEditForm* card_;
  TIdleClient* idle_ = nullptr;  // owned
  TPanel* panel_ = nullptr;      // owned by the card
  TButton* button_ = nullptr;
};
