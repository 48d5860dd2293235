#include "uiframework/forms/input/read_only_look.h"

#include "core/exceptions/exceptions.h"

namespace {

bool HasMark(TWinControl* Control) { return !Control->get_Attr(kTabStopTakenAttr).IsNull(); }

}  // namespace

void ChangeTabStop(TWinControl* Control, bool ReadOnly) {
  if (Control == nullptr) return;
  if (ReadOnly) {
    if (Control->TabStop()) {
      Control->AddAttr(kTabStopTakenAttr);
      Control->SetTabStop(false);
    }
  } else if (HasMark(Control)) {
    Control->SetTabStop(true);
  }
  for (int i = 0; i < Control->ControlCount(); ++i)
    ChangeTabStop(dynamic_cast<TWinControl*>(Control->Controls(i)), ReadOnly);
}

void TReadOnlyColour::Apply(TControl* Control, bool ReadOnly) {
  Contract(Control != nullptr);
  if (ReadOnly) {
    if (!isSaved_) {
      saved_ = Control->Color();
      isSaved_ = true;
    }
    Control->SetColor(clBtnFace);
  } else if (isSaved_) {
    Control->SetColor(saved_);
    isSaved_ = false;
  }
}
