// What the framework's controls publish, and their registration by name, so
// that stored forms and frames can hold them.
#include "uiframework/forms/controls/captioned_control.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/controls/mdb_radio_group.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/controls/sgroup_box.h"

// The defaults equal the members' initial values in the class declaration, such as 1 for bordered_
// = true and 0 for captionWidth_. Change the two together.
KALO_PUBLISHED(TCaptionedControl) {
  p.Property("Bordered", &TCaptionedControl::Bordered, &TCaptionedControl::SetBordered).Default(1);
  p.Property("CaptionLayout", &TCaptionedControl::CaptionLayout,
             &TCaptionedControl::SetCaptionLayout)
      .Default(CaptionLayout_TopLeft);
  // The setter also reckons the caption's share from the width the control has at that moment; the
  // share itself is not published.
  p.Property("CaptionWidth", &TCaptionedControl::CaptionWidth, &TCaptionedControl::SetCaptionWidth)
      .Default(0);
  p.Property("ControlLayout", &TCaptionedControl::ControlLayout,
             &TCaptionedControl::SetControlLayout)
      .Default(ControlLayout_Right);
  p.Property("LabelWordWrap", &TCaptionedControl::LabelWordWrap,
             &TCaptionedControl::SetLabelWordWrap)
      .Default(0);
  p.Property("AutoSize", &TCaptionedControl::AutoSize, &TCaptionedControl::SetAutoSize).Default(0);
}

KALO_PUBLISHED(TSGroupBox) {
  p.Property("CaptionFont", &TSGroupBox::CaptionFont, &TSGroupBox::SetCaptionFont);
}

KALO_PUBLISHED(TMDBRadioGroup) {
  // The source and the field name may be set in either order, since both setters show the field
  // again and a missing field shows as false.
  p.Property("DataSource", &TMDBRadioGroup::DataSource, &TMDBRadioGroup::SetDataSource);
  p.Property("DataField", &TMDBRadioGroup::DataField, &TMDBRadioGroup::SetDataField);
  // Setting Layout or Order arranges the buttons in full, which also sets the group's size from
  // its captions.
  p.Property("Layout", &TMDBRadioGroup::Layout, &TMDBRadioGroup::SetLayout)
      .Default(mdbrglHorizontal);
  p.Property("Order", &TMDBRadioGroup::Order, &TMDBRadioGroup::SetOrder).Default(mdbrgoTrueFalse);
}

KALO_PUBLISHED(TSAction) { p.Property("ID", &TSAction::ID, &TSAction::SetID); }

namespace {

// Nothing reads the constant; it exists so that its initializer runs the registration during
// static initialization.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterClasses({TCaptionedPanel::StaticClass(), TMDBEdit::StaticClass(),
                   TSGroupBox::StaticClass(), TMDBRadioGroup::StaticClass(),
                   TSActionList::StaticClass(), TSAction::StaticClass()});
  return true;
}();

}  // namespace
