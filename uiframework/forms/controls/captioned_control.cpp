/*
 * Places a caption label and one inner control inside a box and places them again when something
 * they depend on changes. The setters store their value and call Arrange, which raises the lock
 * and runs DoArrange. That method works on plain rectangles first and moves the real controls only
 * at its end. Descendants name the inner control through get_Control; TCaptionedPanel answers with
 * a panel of its own and moves the children read from a stream into it.
 */
#include "uiframework/forms/controls/captioned_control.h"

#include <QEvent>
#include <algorithm>
#include <vector>

#include "platform/widgets/forms.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/text_measure.h"

namespace {

// Rectangles as the arrangement reckons them: Right and Bottom lie just
// outside.
int32_t RectWidth(const TRect& r) { return r.Right - r.Left; }
int32_t RectHeight(const TRect& r) { return r.Bottom - r.Top; }
bool IsEmptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

void OffsetRect(TRect& r, int32_t dx, int32_t dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

// The smallest rectangle holding both; an empty one counts for nothing.
TRect UnionRect(const TRect& a, const TRect& b) {
  // Two empty rectangles give the zero rectangle, so the position of an empty one is lost.
  if (IsEmptyRect(a)) return IsEmptyRect(b) ? TRect{} : b;
  if (IsEmptyRect(b)) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

TRect SizedRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {left, top, left + width, top + height};
}

void PlaceAt(TControl* control, const TRect& r) {
  control->SetBounds(r.Left, r.Top, RectWidth(r), RectHeight(r));
}

}  // namespace

// --- TCaptionedControl -------------------------------------------------------

TCaptionedControl::TCaptionedControl(TComponent* AOwner) : TCustomControl(AOwner) {
  // Stays raised until the constructor is done: the size below and what
  // descendants add arrange nothing yet.
  DisableArrange();
  SetBounds(0, 0, 155, 21);
  // Set directly rather than through EnableArrange, which would arrange at once and call
  // get_Control, still pure virtual while the descendant is not built.
  arrangeLock_ = 0;
}

void TCaptionedControl::SetBordered(bool Value) {
  if (bordered_ == Value) return;
  bordered_ = Value;
  Invalidate();
  // The frame takes a pixel from each side of the client area, so repainting alone would leave the
  // contents misplaced.
  Arrange();
}

void TCaptionedControl::SetCaption(const std::string& Value) {
  if (Value == caption_) return;
  caption_ = Value;
  // The text stays in caption_ even when no label shows it, so that SetCaptionLayout can bring it
  // back later.
  UpdateCaption(captionLayout_ == CaptionLayout_Absent ? std::string() : Value);
  Arrange();
}

void TCaptionedControl::UpdateCaption(const std::string& Text) {
  if (Text.empty()) {
    if (label_ != nullptr) FreeAndNil(label_);
    return;
  }
  if (label_ == nullptr) {
    label_ = new TLabel(this);
    label_->SetFont(Font());  // the caption starts in the box's font
    label_->SetParent(this);
  }
  // Set on every update, so a label kept from an earlier text also follows the present inner
  // control.
  label_->SetFocusControl(get_Control());
  label_->SetCaption(Text);
}

void TCaptionedControl::SetCaptionLayout(TCaptionLayout Value) {
  if (captionLayout_ == Value) return;
  bool wasAbsent = captionLayout_ == CaptionLayout_Absent;
  captionLayout_ = Value;
  // The label is made or freed only when the layout enters or leaves CaptionLayout_Absent; between
  // the other layouts it is kept and just moved.
  if (Value == CaptionLayout_Absent)
    UpdateCaption(std::string());
  else if (wasAbsent)
    UpdateCaption(caption_);
  Arrange();
}

// Stores the caption width as a share of the box. A width of 50 in a box of 200 gives 0.25, and
// DoArrange then gives a left caption 100 when the box grows to 400.
void TCaptionedControl::UpdateRatio() {
  int32_t w = captionWidth_ != 0 ? captionWidth_ : GetRealCaptionWidth();
  // A control without width keeps no share (the share is a quotient).
  captionRatio_ = Width() > 0 ? static_cast<double>(w) / Width() : 0;
}

void TCaptionedControl::SetCaptionWidth(int32_t Value) {
  captionWidth_ = Value;
  UpdateRatio();
  // DoArrange uses the share and the fixed width for left captions only, so other layouts need no
  // new arrangement.
  if (LeftCaption()) Arrange();
}

void TCaptionedControl::SetControlLayout(TControlLayout Value) {
  if (controlLayout_ == Value) return;
  controlLayout_ = Value;
  Arrange();
}

void TCaptionedControl::SetLabelWordWrap(bool Value) {
  if (labelWordWrap_ == Value) return;
  labelWordWrap_ = Value;
  Arrange();
}

void TCaptionedControl::SetAutoSize(bool Value) {
  if (autoSize_ == Value) return;
  autoSize_ = Value;
  Arrange();
}

int32_t TCaptionedControl::GetRealCaptionWidth() const {
  if (captionWidth_ != 0) return captionWidth_;
  return GetTextWidth(const_cast<TCaptionedControl*>(this), caption_);
}

bool TCaptionedControl::LeftCaption() const {
  return captionLayout_ == CaptionLayout_LeftTop || captionLayout_ == CaptionLayout_LeftCenter ||
         captionLayout_ == CaptionLayout_LeftBottom;
}

void TCaptionedControl::Arrange() {
  if ((ComponentState() & csLoading) != 0 || arrangeLock_ > 0) return;
  // The raised lock makes calls that come back through SetBounds and BoundsChanged return at once.
  // It must come down on an exception too, or the box would stay unarranged for good.
  ++arrangeLock_;
  try {
    DoArrange();
  } catch (...) {
    --arrangeLock_;
    throw;
  }
  --arrangeLock_;
}

void TCaptionedControl::EnableArrange() {
  if (arrangeLock_ > 0) --arrangeLock_;
  if (arrangeLock_ == 0) Arrange();
}

// Works in steps that depend on their order: measure the caption, put the control beside or below
// it, settle the client area, fit the control's width and height, share out the spare room, then
// move the real controls.
void TCaptionedControl::DoArrange() {
  TRect client{0, 0, Width(), Height()};
  if (bordered_) client = {1, 1, client.Right - 1, client.Bottom - 1};
  TWinControl* control = get_Control();
  bool left = LeftCaption();

  // Without a label this stays empty, and UnionRect then ignores it in the height and size sums
  // below.
  TRect cap{client.Left, client.Top, client.Left, client.Top};
  bool wraps = false;
  if (label_ != nullptr) {
    TSize size;
    if (left) {
      auto w = static_cast<int32_t>(Width() * captionRatio_);
      wraps = labelWordWrap_;
      label_->SetWordWrap(wraps);
      size = label_->TextExtent(w);
      // A fixed caption width holds for short and long texts alike, so boxes with equal widths and
      // shares start their controls at the same place.
      if (!wraps && captionWidth_ > 0) size.cx = w;
    } else {
      label_->SetWordWrap(false);
      size = label_->TextExtent(0);
    }
    cap = SizedRect(client.Left + 3, client.Top, size.cx, size.cy);
  }

  TRect ctl{client.Left, client.Top, client.Left, client.Top};
  if (control != nullptr) {
    ctl = SizedRect(client.Left, client.Top, control->Width(), control->Height());
    // The gap of 5 is added only when the text itself sets the width. In a bordered box a text 60
    // wide spans 4 to 64 and the control starts at 69; with a fixed width of 60 it starts at 64.
    if (label_ != nullptr) {
      if (left)
        OffsetRect(ctl, cap.Right + (!wraps && captionWidth_ == 0 ? 5 : 0) - ctl.Left, 0);
      else
        OffsetRect(ctl, 0, cap.Bottom - ctl.Top);
    }
  }

  // Must come before the fitting below, so that a control which takes all the room stretches to
  // the joint size and not to the old size of the box.
  if (autoSize_) client = UnionRect(cap, ctl);

  if (control != nullptr) {
    // A control that is too wide is cut at the client edge, so the free width is never negative.
    // With 40 pixels free, ControlLayout_Right moves the control by 40 and ControlLayout_Center by
    // 20.
    if (ctl.Right > client.Right || AllowControlSizeX()) ctl.Right = client.Right;
    if (AllowControlSizeY()) ctl.Bottom = client.Bottom;
    int32_t free = client.Right - ctl.Right;
    if (controlLayout_ == ControlLayout_Right)
      OffsetRect(ctl, free, 0);
    else if (controlLayout_ == ControlLayout_Center)
      OffsetRect(ctl, free / 2, 0);
  }

  if (label_ != nullptr || control != nullptr) {
    int32_t free = RectHeight(client) - RectHeight(UnionRect(cap, ctl));
    if (!left && label_ != nullptr && control != nullptr) {
      // The spare height is split in three: above the caption, between the two, and below the
      // control. With 30 spare, the caption moves down 10 and the control 20, which leaves 10
      // under it.
      free /= 3;
      if (free > 0) {
        OffsetRect(cap, 0, free);
        OffsetRect(ctl, 0, 2 * free);
      }
      // The 6 stands for a margin of 3 on both sides. In a client area from 1 to 154, a caption 47
      // wide has 100 to move, and at the right it ends at 151.
      int32_t room = RectWidth(client) - RectWidth(cap) - 6;
      if (room > 0 && captionLayout_ == CaptionLayout_TopRight) OffsetRect(cap, room, 0);
      if (room > 0 && captionLayout_ == CaptionLayout_TopCenter) OffsetRect(cap, room / 2, 0);
    } else {
      // Reached for a left caption, or when only one of the two exists. Half the spare height
      // centres the content.
      free /= 2;
      if (control != nullptr && label_ != nullptr) {
        int32_t diff = RectHeight(ctl) - RectHeight(cap);
        // The control is at least as high as the caption: it is centred and the caption lines up
        // with it. With a control 10 higher, the caption starts 0, 5 or 10 below the control's top
        // for the top, centre and bottom layouts.
        if (diff >= 0) {
          OffsetRect(ctl, 0, free);
          int32_t extra = captionLayout_ == CaptionLayout_LeftCenter   ? diff / 2
                          : captionLayout_ == CaptionLayout_LeftBottom ? diff
                                                                       : 0;
          OffsetRect(cap, 0, free + extra);
        } else if (cap.Bottom <= client.Bottom) {
          // A caption higher than its control stays at the top and the control's bottom edge meets
          // the caption's. If the caption does not fit the client area, both stay at the top.
          OffsetRect(ctl, 0, cap.Bottom - ctl.Bottom);
        }
      } else if (control != nullptr) {
        // The value is negative for a control higher than the client area, which then sticks out
        // above and below by about the same amount.
        OffsetRect(ctl, 0, free);
      } else if (free > 0) {
        OffsetRect(cap, 0, free);
      }
    }
  }

  if (label_ != nullptr) PlaceAt(label_, cap);
  if (control != nullptr) PlaceAt(control, ctl);
  if (autoSize_) {
    TRect all = UnionRect(cap, ctl);
    int32_t edge = bordered_ ? 1 : 0;
    // Both rectangles are measured from the box's own corner, so their far edges plus the frame
    // pixel give the new size. The lock is still raised, so this resize starts no second
    // arrangement.
    SetBounds(Left(), Top(), all.Right + edge, all.Bottom + edge);
  }
}

void TCaptionedControl::Paint() {
  if (!bordered_) return;
  Canvas()->Pen()->SetColor(clBtnShadow);
  // The clear brush leaves the inside unpainted and draws just the outline.
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->Rectangle(0, 0, Width(), Height());
}

void TCaptionedControl::BoundsChanged() {
  // A move alone changes nothing inside: cards move many boxes at once.
  if (Width() == arrangedSize_.cx && Height() == arrangedSize_.cy) return;
  // Stored before the calls below, so a nested notice with the same size ends at the test above.
  // The start value of -1 lets the first real size through.
  arrangedSize_ = {Width(), Height()};
  TCustomControl::BoundsChanged();
  // In the designer the share follows the new width; at run time it stays,
  // so a left caption scales with the control.
  if ((ComponentState() & csDesigning) != 0) UpdateRatio();
  Arrange();
}

void TCaptionedControl::Loaded() {
  TCustomControl::Loaded();
  // Arrange does nothing while the control is loading; this call makes up for the requests dropped
  // until then.
  Arrange();
}

bool TCaptionedControl::WidgetEvent(QEvent* Event) {
  if (Event->type() == QEvent::FontChange) {
    if (label_ != nullptr) label_->SetFont(Font());
    // The size of the caption text depends on the font, so the places must be reckoned again after
    // the label has it.
    Arrange();
  }
  return TCustomControl::WidgetEvent(Event);
}

void TCaptionedControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // The label can be destroyed by other code; clearing the pointer keeps DoArrange and
  // UpdateCaption from using it afterwards.
  if (Operation == opRemove && AComponent == label_) label_ = nullptr;
}

// --- TCaptionedPanel ---------------------------------------------------------

TCaptionedPanel::TCaptionedPanel(TComponent* AOwner) : TCaptionedControl(AOwner) {
  // panel_ has no initial value, so get_Control must not be called before this line.
  panel_ = new TPanel(this);
  panel_->SetBevelOuter(bvNone);
  panel_->SetParent(this);
  Arrange();
}

void TCaptionedPanel::Loaded() {
  TCaptionedControl::Loaded();
  // Collected first, because SetParent changes the list that Controls reads.
  std::vector<TWinControl*> moved;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(Controls(i)); w != nullptr && w != panel_)
      moved.push_back(w);
  // Compared as unsigned numbers, a tab order of -1 becomes the largest value and goes last; the
  // stable sort keeps equal ones in child order.
  std::stable_sort(moved.begin(), moved.end(), [](TWinControl* a, TWinControl* b) {
    return static_cast<uint32_t>(a->TabOrder()) < static_cast<uint32_t>(b->TabOrder());
  });
  for (size_t i = 0; i < moved.size(); ++i) {
    moved[i]->SetParent(panel_);
    moved[i]->SetTabOrder(static_cast<int32_t>(i));
  }
}

void TCaptionedPanel::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TCaptionedControl::GetChildren(Proc, Root);
  // Loaded has moved the children into the panel, so the inherited call alone would not report
  // them.
  panel_->GetChildren(Proc, Root);
}

// --- SelectFirst -------------------------------------------------------------

bool SelectFirst(TWinControl* Container) {
  for (TWinControl* w : TabOrderList(Container)) {
    if (w->TabStop() && w->CanFocus()) {
      w->SetFocus();
      return true;
    }
  }
  return false;
}

KALO_PUBLISHED(TCaptionedControl) {
  p.Property("Bordered", &TCaptionedControl::Bordered, &TCaptionedControl::SetBordered).Default(1);
  p.Property("CaptionLayout", &TCaptionedControl::CaptionLayout,
             &TCaptionedControl::SetCaptionLayout)
      .Default(CaptionLayout_TopLeft);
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

KALO_WIDGET_CLASS(TCaptionedPanel);
