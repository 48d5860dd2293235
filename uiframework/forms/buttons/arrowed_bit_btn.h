// A bitmap button that keeps the arrow keys for itself: asked what keys it
// wants (WM_GETDLGCODE), it answers the arrows, and an arrow typed on it
// reaches its own key handlers and goes no further (the dialog does not
// move the focus). The ellipsis buttons of choice and file controls use it.
#pragma once

#include <cstdint>

#include "platform/widgets/buttons.h"

inline constexpr uint32_t WM_GETDLGCODE = 135;
inline constexpr intptr_t DLGC_WANTARROWS = 1;

class TArrowedBitBtn : public TBitBtn {
  KALO_CLASS(TArrowedBitBtn, TBitBtn)
 public:
  TArrowedBitBtn() : TArrowedBitBtn(nullptr) {}
  explicit TArrowedBitBtn(TComponent* AOwner) : TBitBtn(AOwner) {}

  void WndProc(TMessage& Message) override;
  bool WidgetEvent(QEvent* Event) override;
};
