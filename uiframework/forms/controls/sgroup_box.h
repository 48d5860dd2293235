// The framework's group box: its caption has a font of its own, which
// scales with the box.
#pragma once

#include "core/bus/bus.h"
#include "platform/widgets/stdctrls.h"

class TSGroupBox : public TGroupBox {
  KALO_CLASS(TSGroupBox, TGroupBox)
 public:
  TSGroupBox() : TSGroupBox(nullptr) {}
  explicit TSGroupBox(TComponent* AOwner);

  // Owned; a change redraws the caption.
  TFont* CaptionFont() const { return captionFont_.get(); }
  void SetCaptionFont(TFont* Value) { captionFont_->Assign(Value); }

  // After the box scales, the caption font's size scales by the same ratio.
  void hnd_Scale(TComEvent& event);

 private:
  void CaptionFontChanged(TObject* Sender);
  Owned<TFont> captionFont_;
};
