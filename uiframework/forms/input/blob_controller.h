// The input controller of binary fields: a document frame (blob_input.h)
// of 744 x 320 that the edit frame stretches both ways. A memo (or a
// character large object) is always text; any other binary field is told
// by its content, or by "Расширение" in a table of stored files, whose file
// fields a loaded file fills.
#pragma once

#include "uiframework/forms/input/edit_frame.h"

class TBLOBController : public TInputController {
  KALO_CLASS(TBLOBController, TInputController)
 public:
  TBLOBController() : TBLOBController(nullptr) {}
  explicit TBLOBController(TDBEditFrame* Frame);
  bool AllowSizeX() const override { return true; }
  bool AllowSizeY() const override { return true; }

 protected:
  TWinControl* DoCreateControl() override;

 private:
  // Entering the edit frame focuses the first control of the document.
  void hnd_FrameEnter(TComEvent& event);
};

// Whether the field is for TBLOBController: a BLOB, memo or graphic field.
bool IsBLOBField(TField* Field);
