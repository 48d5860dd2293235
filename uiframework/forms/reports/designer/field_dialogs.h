// The small dialogs of the report field editor: the print font of a field
// and its position on the line, both over the editor's working copy, and
// the check box that switches a group of controls off while it is checked.
#pragma once

#include <vector>

#include "core/bus/sbase_class.h"
#include "descriptions/components/component_utils.h"
#include "platform/rtl/object.h"
#include "uiframework/reports/report_fields.h"

class TCheckBox;
class TControl;
class TForm;

inline constexpr char kFieldFontDialogLayout[] = "{9EC0A5FC-E745-4400-B43E-42CA5A3E8639}";
inline constexpr char kFieldPositionDialogLayout[] = "{95462875-B304-471C-AAAF-7847FE53FBDD}";

// The component Name (no case) among Root's, searched deep, as a T;
// EInvalidCast when there is none of that class.
template <class T>
T* DesignerPart(TComponent* Root, const char* Name) {
  T* part = Root != nullptr ? As<T>(FindComponentByName(Root, Name, true)) : nullptr;
  if (part == nullptr) throw EInvalidCast();
  return part;
}

// A new dialog window (the caller's) from the stored Layout of this library:
// forms of labels, edits, check boxes, combos, buttons, groups, radio
// groups and actions.
Owned<TForm> LoadDesignerDialog(const char* Layout);

// Controls disabled while Box is checked and enabled while it is not, at
// once and after every click; dies with Box.
class tComponentSwitcher : public TSBaseClass {
  KALO_CLASS(tComponentSwitcher, TSBaseClass)
 public:
  tComponentSwitcher(TCheckBox* Box, std::vector<TControl*> Controls);

 private:
  void Switch();
  void hnd_Click(TComEvent& Event);
  TCheckBox* box_;
  std::vector<TControl*> controls_;
};

// Shows Font; on "Принять" the record is made anew from the controls (no
// font name, no colour; the default font alone when "UseDefaultFont" is
// checked) and true is returned. Cancelling changes nothing.
bool EditFieldFont(tRepFont& Font);

// Shows the offsets, "do not move the current position" and the kind of
// positioning of Field; on "Принять" stores them (offsets that are no whole
// number become 0, no chosen kind the first) and returns true.
bool EditFieldPosition(tARFieldData& Field);
