// Buttons with pictures: TBitBtn (a push button of a kind that gives its
// caption and modal answer) and TSpeedButton (a flat button that may stay
// pressed, alone or in a group).
#pragma once

#include "platform/widgets/pictures.h"
#include "platform/widgets/stdctrls.h"

class QToolButton;

enum TBitBtnKind : uint8_t {
  bkCustom,
  bkOK,
  bkCancel,
  bkHelp,
  bkYes,
  bkNo,
  bkClose,
  bkAbort,
  bkRetry,
  bkIgnore,
  bkAll
};
KALO_ENUM_TYPE(TBitBtnKind, "TBitBtnKind",
               {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                "bkRetry", "bkIgnore", "bkAll"})

class TBitBtn : public TButton {
  KALO_CLASS(TBitBtn, TButton)
 public:
  TBitBtn() : TBitBtn(nullptr) {}
  explicit TBitBtn(TComponent* AOwner);

  // A kind other than bkCustom sets the caption and the modal answer (a
  // caption stored later wins).
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind Value);
  TPicture* Glyph() const { return glyph_.get(); }
  void SetGlyph(TPicture* Value) { glyph_->Assign(Value); }
  // bkClose closes the button's form after the click.
  void Click() override;

 private:
  void GlyphChanged(TObject*);
  TBitBtnKind kind_ = bkCustom;
  Owned<TPicture> glyph_;
};

class TSpeedButton : public TControl {
  KALO_CLASS(TSpeedButton, TControl)
 public:
  TSpeedButton() : TSpeedButton(nullptr) {}
  explicit TSpeedButton(TComponent* AOwner);

  // Buttons of one parent with the same GroupIndex (not 0) stay pressed one
  // at a time; AllowAllUp lets the pressed one come up again.
  int32_t GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int32_t Value);
  bool Down() const;
  void SetDown(bool Value);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool Value) { allowAllUp_ = Value; }
  bool Flat() const;
  void SetFlat(bool Value);
  TPicture* Glyph() const { return glyph_.get(); }
  void SetGlyph(TPicture* Value) { glyph_->Assign(Value); }

  // A grouped button goes down (the others of its group up), then the click.
  void Click() override;

 protected:
  void CaptionChanged() override;
  bool ClickOnMouseUp() const override { return false; }

 private:
  void GlyphChanged(TObject*);
  QToolButton* button_;
  int32_t groupIndex_ = 0;
  bool allowAllUp_ = false;
  Owned<TPicture> glyph_;
};
