// Captioned controls: a caption label and one inner control placed
// together in a box, kept arranged when the caption, its layout, the font or
// the size change. The input frame of a record field is one (its inner
// control comes from its input controller); `TCaptionedPanel` is a captioned
// group of any controls.
//
// Arranging is suspended while the control is read from a stream and while
// `DisableArrange` brackets a burst of changes, and it never re-enters
// itself (moving the label or the control would ask for it again).
#pragma once

#include <cstdint>
#include <string>

#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"

// Where the caption stands: above the control (left, centred, right), to
// its left (aligned with the control's top, middle or bottom), or nowhere.
enum TCaptionLayout : uint8_t {
  CaptionLayout_TopLeft,
  CaptionLayout_TopCenter,
  CaptionLayout_TopRight,
  CaptionLayout_LeftTop,
  CaptionLayout_LeftCenter,
  CaptionLayout_LeftBottom,
  CaptionLayout_Absent
};
KALO_ENUM_TYPE(TCaptionLayout, "TCaptionLayout",
               {"CaptionLayout_TopLeft", "CaptionLayout_TopCenter", "CaptionLayout_TopRight",
                "CaptionLayout_LeftTop", "CaptionLayout_LeftCenter", "CaptionLayout_LeftBottom",
                "CaptionLayout_Absent"})

// Where the control sits in the width that is left to it.
enum TControlLayout : uint8_t { ControlLayout_Left, ControlLayout_Center, ControlLayout_Right };
KALO_ENUM_TYPE(TControlLayout, "TControlLayout",
               {"ControlLayout_Left", "ControlLayout_Center", "ControlLayout_Right"})

// The box of a caption and one inner control. 155 × 21 pixels when made,
// bordered, caption on top at the left, control to the right.
class TCaptionedControl : public TCustomControl {
  KALO_CLASS(TCaptionedControl, TCustomControl)
 public:
  explicit TCaptionedControl(TComponent* AOwner);

  // A one-pixel frame in the button-shadow colour round the client area,
  // which shrinks by one pixel on each side.
  bool Bordered() const { return bordered_; }
  void SetBordered(bool Value);
  std::string Caption() const override { return caption_; }
  // A different text goes to the label (none with CaptionLayout_Absent),
  // then the control arranges.
  void SetCaption(const std::string& Value) override;
  // Nil while there is no caption text or the layout is CaptionLayout_Absent.
  // It takes the box's font when made and whenever the box's font changes;
  // a colour given to it in between (a required field's) lasts till then.
  TLabel* Label() const { return label_; }
  TCaptionLayout CaptionLayout() const { return captionLayout_; }
  virtual void SetCaptionLayout(TCaptionLayout Value);
  // 0: the width of the caption's text. Setting it fixes the caption's
  // share of the control's width (CaptionRatio), which a left caption
  // keeps when the control is resized or scaled.
  int32_t CaptionWidth() const { return captionWidth_; }
  void SetCaptionWidth(int32_t Value);
  double CaptionRatio() const { return captionRatio_; }
  TControlLayout ControlLayout() const { return controlLayout_; }
  void SetControlLayout(TControlLayout Value);
  // A left caption wraps within its width.
  bool LabelWordWrap() const { return labelWordWrap_; }
  void SetLabelWordWrap(bool Value);
  // The box takes the size of its caption and control.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  int32_t ArrangeLock() const { return arrangeLock_; }

  // Places caption and control; nothing while loading or while the lock is
  // raised.
  void Arrange();
  void DisableArrange() { ++arrangeLock_; }
  // Lowers the lock (never below 0) and arranges when it reaches 0.
  void EnableArrange();
  // CaptionWidth, or the caption's text width in the control's font.
  int32_t GetRealCaptionWidth() const;

  // Whether the control takes the whole width, and the whole height, that
  // is left to it.
  virtual bool AllowControlSizeX() const = 0;
  virtual bool AllowControlSizeY() const = 0;
  // The inner windowed control, or nil.
  virtual TWinControl* get_Control() const = 0;

  void Loaded() override;
  bool WidgetEvent(QEvent* Event) override;

 protected:
  virtual void DoArrange();
  // Empty text frees the label; otherwise the label is made when missing
  // and shows Text, its accelerator focusing the inner control.
  virtual void UpdateCaption(const std::string& Text);
  void Paint() override;
  void BoundsChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool LeftCaption() const;
  void UpdateRatio();

  bool bordered_ = true;
  TLabel* label_ = nullptr;
  double captionRatio_ = 0;
  TCaptionLayout captionLayout_ = CaptionLayout_TopLeft;
  int32_t captionWidth_ = 0;
  int32_t arrangeLock_ = 0;
  TControlLayout controlLayout_ = ControlLayout_Right;
  bool labelWordWrap_ = false;
  bool autoSize_ = false;
  // The size at the last change of bounds.
  TSize arrangedSize_{-1, -1};
};

// A captioned group of controls: its control is an inner panel without an
// outer bevel that fills the width and height left to it. Controls read
// into the captioned panel from a stream move into the inner panel, and the
// inner panel's controls are written as the captioned panel's own.
class TCaptionedPanel : public TCaptionedControl {
  KALO_CLASS(TCaptionedPanel, TCaptionedControl)
 public:
  TCaptionedPanel() : TCaptionedPanel(nullptr) {}
  explicit TCaptionedPanel(TComponent* AOwner);

  TPanel* Panel() const { return panel_; }
  bool AllowControlSizeX() const override { return true; }
  bool AllowControlSizeY() const override { return true; }
  TWinControl* get_Control() const override { return panel_; }

  // Arranges, then moves every windowed child but the inner panel into the
  // inner panel in tab order and numbers their tab orders from 0.
  void Loaded() override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 private:
  TPanel* panel_;
};

// Focuses the first control under Container, in tab order, that can take
// the focus; false when there is none.
bool SelectFirst(TWinControl* Container);
