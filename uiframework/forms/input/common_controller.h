// The input controller of an ordinary field, by its type: a memo for a
// text field of the schema's memo type (744 x 320, stretched by the frame
// both ways), a date box for a date field, an edit as wide as the field's
// values otherwise; a time field's edit takes no line feed.
#pragma once

#include "uiframework/forms/input/edit_frame.h"

class TCommonController : public TInputController {
  KALO_CLASS(TCommonController, TInputController)
 public:
  TCommonController() : TCommonController(nullptr) {}
  using TInputController::TInputController;

  // A date box: the field's width and its button; an edit: the field's
  // width in the edit's font; otherwise the control's width.
  int32_t GetDefaultControlWidth() override;
  // Only a memo is stretched by the frame, both ways.
  bool AllowSizeX() const override { return IsMemo(); }
  bool AllowSizeY() const override { return IsMemo(); }
  // The date box's button and the Yes/No pair are switched off while the
  // control is read-only.
  void ReadOnlyStateChanged(bool ReadOnly) override;

 protected:
  TWinControl* DoCreateControl() override;

 private:
  bool IsMemo() const;
  void hnd_TimeKeyPress(TComEvent& event);
};

// Whether the field's schema type is the memo type.
bool IsMemoField(TField* Field);
