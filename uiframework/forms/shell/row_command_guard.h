// Applies the row-command access chain (uiframework/shell/row_command_access.h)
// to every record controller of a connected dataset: inserting, changing and
// deleting raise EAccessDenied when refused, and a form that shows a record
// makes it read-only when changing is refused, with the reason as a hint. A
// card whose record may not be viewed hides its work space behind a panel
// that says why, until a new record is inserted in it.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TDataSetRecordController;
class TForm;
class TPanel;

// The card's work-space hider, kept in the card's attribute (a pointer).
inline constexpr char kHiddenWorkSpaceAttr[] = "JY7LUCKL6";

// One per record controller; dies with it.
class TDSHCheckRowCommandAccess : public TSBaseClass {
  KALO_CLASS(TDSHCheckRowCommandAccess, TSBaseClass)
 public:
  explicit TDSHCheckRowCommandAccess(TDataSetRecordController* Controller);
  ~TDSHCheckRowCommandAccess() override;

 private:
  void hnd_BeforeInsert(TComEvent& event);
  void hnd_BeforeEdit(TComEvent& event);
  void hnd_BeforeDelete(TComEvent& event);
  void hnd_RecordInForm(TComEvent& event);

  TDataSetRecordController* controller_;
};

// Hides a card's work space behind a panel with a message; one per card,
// found through kHiddenWorkSpaceAttr, dies with the card (which owns the
// panel).
class TCardWorkSpaceHider : public TSBaseClass {
  KALO_CLASS(TCardWorkSpaceHider, TSBaseClass)
 public:
  // The card's hider, made on first need. Card is a record card
  // (tCommonViewEditForm).
  static TCardWorkSpaceHider* Of(TForm* Card);
  // Shows Message in place of the work space; waits for the card to be
  // shown when it is not visible yet.
  void Hide(const std::string& Message);
  // The work space comes back and the panel goes.
  void ShowWorkSpace();
  // The message panel; nil while the work space shows.
  TPanel* Panel() const { return panel_; }

 private:
  explicit TCardWorkSpaceHider(TForm* Card);
  void hnd_CardShown(TComEvent& event);
  void hnd_BeforeInsert(TComEvent& event);
  void Apply();

  TForm* card_;
  TPanel* panel_ = nullptr;
  std::string message_;
  bool pending_ = false;
};

// True installs the application handler that gives every new record
// controller of a connected dataset (not a data-layer record, not an
// in-memory table) its guard; false removes it.
void InstallRowCommandGuards(bool Install);
