// The date box of edit frames: the visual library's date edit with the
// framework's keys. Down (without modifiers) opens the calendar as
// Alt+Down does, and Ctrl+K opens it and is swallowed. A short field
// (display width below 9) shows a two-digit year.
#pragma once

#include <cstdint>

#include "platform/widgets/dbedits.h"

class TDBInputDate : public TDBDateEdit {
  KALO_CLASS(TDBInputDate, TDBDateEdit)
 public:
  TDBInputDate() : TDBInputDate(nullptr) {}
  explicit TDBInputDate(TComponent* AOwner);

  // "dd/MM/yy" below display width 9, else "dd/MM/yyyy".
  void FitFormatTo(int32_t DisplayWidth);
  // The drop-down button's width: 20 pixels at the smallest form font,
  // growing with the box's font.
  int32_t ButtonWidth() const;

 private:
  void hnd_KeyDown(TComEvent& event);
  void hnd_KeyPress(TComEvent& event);
};
