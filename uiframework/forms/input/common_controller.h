// The input controller of an ordinary field: a data-aware edit as wide as
// the field's values, which in a time field takes no line feed.
#pragma once

#include "uiframework/forms/input/edit_frame.h"

class TCommonController : public TInputController {
  KALO_CLASS(TCommonController, TInputController)
 public:
  using TInputController::TInputController;

  // For an edit: the field's width in the edit's font.
  int32_t GetDefaultControlWidth() override;

 protected:
  TWinControl* DoCreateControl() override;

 private:
  void hnd_TimeKeyPress(TComEvent& event);
};
