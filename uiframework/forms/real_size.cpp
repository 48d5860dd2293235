#include "uiframework/forms/real_size.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include <vector>

#include "platform/widgets/comctrls.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "uiframework/forms/controls/captioned_control.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/layouts/layout_fit.h"

namespace {

// What a form gets beyond its content: room for the bottom edge.
constexpr int32_t kFormHeightSlack = 3;
// What a form taller than the work area leaves below itself.
constexpr int32_t kWorkAreaGap = 16;
// Below this much spare height scroll boxes are not shrunk.
constexpr int32_t kDistributeSlack = 50;
constexpr int kCaptionButtons = 5;

bool IsVertical(TAlign a) { return a == alTop || a == alBottom; }
bool IsHorizontal(TAlign a) { return a == alLeft || a == alRight; }

bool Excluded(TControl* Control) { return !Control->get_Attr(kNoRealSizeAttr).IsNull(); }

TSize ContentSize(TWinControl* Control) {
  int32_t extW = 0, extH = 0, tbW = 0, tbH = 0, lrW = 0, lrH = 0, clW = 0, clH = 0;
  for (int i = 0; i < Control->ControlCount(); ++i) {
    TControl* child = Control->Controls(i);
    if (!child->Visible() || Excluded(child)) continue;
    TAlign align = child->Align();
    if (align == alNone) {
      extW = std::max(extW, child->Left() + child->Width());
      extH = std::max(extH, child->Top() + child->Height());
      continue;
    }
    TSize s = CalcRealSize(child);
    if (IsVertical(align)) {
      tbW = std::max(tbW, s.cx);
      tbH += s.cy;
    } else if (IsHorizontal(align)) {
      lrW += s.cx;
      lrH = std::max(lrH, s.cy);
    } else {
      clW = std::max(clW, s.cx);
      clH = std::max(clH, s.cy);
    }
  }
  if (auto* box = dynamic_cast<TScrollBox*>(Control)) {
    extW += box->HorzScrollPos();
    extH += box->VertScrollPos();
  }
  TSize nc = GetNCSize(Control);
  TSize size{std::max(std::max(extW, clW) + lrW, tbW) + nc.cx,
             std::max({extH, lrH, clH}) + tbH + nc.cy};
  // A group's aligned children stand inside its frame, below its title;
  // the others' extents count that room already (they stand where they are
  // drawn). Without it the section list's strip came out lower than its
  // buttons by the title's height.
  if (dynamic_cast<TGroupBox*>(Control) != nullptr && (tbH > 0 || lrW > 0 || clH > 0)) {
    const QRect inside = Control->Widget()->contentsRect();
    size.cx =
        std::max(size.cx, std::max(clW + lrW, tbW) + Control->Width() - inside.width() + nc.cx);
    size.cy =
        std::max(size.cy, std::max(lrH, clH) + tbH + Control->Height() - inside.height() + nc.cy);
  }
  return size;
}

TSize FrameRealSize(TDBEditFrame* Frame) {
  TSizeConstraints* limits = Frame->Constraints();
  switch (Frame->Align()) {
    case alClient:
      if (limits->MinWidth() != 0 && limits->MinHeight() != 0)
        return {limits->MinWidth(), limits->MinHeight()};
      return {Frame->Width(), Frame->Height()};
    case alTop:
    case alBottom:
      return {std::max(0, limits->MinWidth()), Frame->Height()};
    case alLeft:
    case alRight:
      return {Frame->Width(), std::max(0, limits->MinHeight())};
    default:
      return {};
  }
}

void DefaultRealSize(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ControlSize*>(event.Data);
  TControl* c = data->Control;
  TSize size{c->Width(), c->Height()};
  auto* win = dynamic_cast<TWinControl*>(c);
  if (auto* frame = dynamic_cast<TDBEditFrame*>(c)) {
    size = FrameRealSize(frame);
  } else if (win != nullptr && win->ControlCount() > 0) {
    size = ContentSize(win);
    // A layout counts at least the size it was stored with: a group's own
    // height is more than what stands in it.
    const TSize least = StoredLeastSize(c);
    size.cx = std::max(size.cx, least.cx);
    size.cy = std::max(size.cy, least.cy);
    if (c->Constraints()->MinWidth() != 0)
      size.cx = std::max(size.cx, c->Constraints()->MinWidth());
    if (c->Constraints()->MinHeight() != 0)
      size.cy = std::max(size.cy, c->Constraints()->MinHeight());
  }
  data->Width = size.cx;
  data->Height = size.cy;
}

// The shell's answers for controls whose content says little of their size.
void ShellRealSize(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ControlSize*>(event.Data);
  TControl* c = data->Control;
  if (auto* pages = dynamic_cast<TPageControl*>(c)) {
    for (int i = 0; i < pages->PageCount(); ++i) {
      TSize s = CalcRealSize(pages->Pages(i));
      data->Width = std::max(data->Width, s.cx);
      data->Height = std::max(data->Height, s.cy);
    }
    TSize nc = GetNCSize(pages);
    data->Width += nc.cx;
    data->Height += nc.cy;
  } else if (dynamic_cast<TSplitter*>(c) != nullptr) {
    if (IsVertical(c->Align()))
      data->Height = c->Height();
    else
      data->Width = c->Width();
  } else if (auto* panel = dynamic_cast<TCaptionedPanel*>(c)) {
    TSize s = CalcRealSize(panel->Panel());
    TLabel* label = panel->Label();
    data->Width = std::max(s.cx, label != nullptr ? label->Left() + label->Width() : 0);
    data->Height = std::max(s.cy, label != nullptr ? label->Top() + label->Height() : 0);
  } else if (dynamic_cast<TListView*>(c) != nullptr || dynamic_cast<TTreeView*>(c) != nullptr) {
    data->Width = c->Width();
    data->Height = c->Height();
  } else {
    return;  // the next handler, or the default, answers
  }
  event.Handled = true;
}

void DefaultNCSize(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ControlSize*>(event.Data);
  TControl* c = data->Control;
  if (auto* box = dynamic_cast<TScrollBox*>(c)) {
    if (box->SingleBorder()) {
      data->Width += 4;
      data->Height += 4;
    }
    if (box->HasVertScroll()) data->Width += Screen()->SystemMetric(smVScrollWidth);
  } else if (auto* pages = dynamic_cast<TPageControl*>(c)) {
    if (pages->PageCount() > 0) {
      data->Width += std::abs(pages->Width() - pages->Pages(0)->Width());
      data->Height += std::abs(pages->Height() - pages->Pages(0)->Height());
    }
  } else {
    data->Width += std::abs(c->Width() - c->ClientWidth());
    data->Height += std::abs(c->Height() - c->ClientHeight());
  }
}

// Whether the control is a scroll box aligned top, bottom or client, or
// holds one somewhere inside.
bool HoldsScrollBox(TControl* Control) {
  TAlign a = Control->Align();
  if (dynamic_cast<TScrollBox*>(Control) != nullptr && (IsVertical(a) || a == alClient))
    return true;
  auto* win = dynamic_cast<TWinControl*>(Control);
  if (win == nullptr) return false;
  for (int i = 0; i < win->ControlCount(); ++i)
    if (HoldsScrollBox(win->Controls(i))) return true;
  return false;
}

int32_t MulDivTrunc(int32_t value, int32_t m, int32_t d) {
  return static_cast<int32_t>(static_cast<int64_t>(value) * m / d);
}

struct Share {
  TControl* Control;
  int32_t Real;
  int32_t Height = 0;
  bool AtMinimum = false;
};

// Shares Avail among the resizable children in proportion to their real
// heights; a child that would end below its minimum keeps its minimum and
// the others make room for it. Each pass fixes at least one more child at
// its minimum, so the passes are bounded by their count; a share that comes
// out 0 ends the distribution (no proportion can be taken of it).
void ShareHeights(std::vector<Share>& shares, int32_t Avail, int32_t Sum) {
  for (size_t pass = 0; pass <= shares.size(); ++pass) {
    int32_t grew = 0;
    bool ended = false;
    for (Share& s : shares) {
      if (s.AtMinimum) continue;
      s.Height = Sum > 0 ? MulDivTrunc(s.Real, Avail, Sum) : s.Real;
      int32_t minimum = s.Control->Constraints()->MinHeight();
      if (minimum <= 0 || s.Height >= minimum) continue;
      s.AtMinimum = true;
      int32_t share = s.Height;
      s.Height = minimum;
      if (share <= 0) {
        ended = true;
        continue;
      }
      grew += MulDivTrunc(s.Real, minimum - share, share);
      s.Real = minimum;
    }
    if (ended || grew < 1) return;
    Sum += grew;
  }
}

// Distributes the heights from Control down; Bars grows by the width of
// each vertical bar that a box scrolling its height only took on the way.
void DistributeHeights(TWinControl* Control, int32_t& Bars) {
  if (auto* pages = dynamic_cast<TPageControl*>(Control)) {
    for (int i = 0; i < pages->PageCount(); ++i) DistributeHeights(pages->Pages(i), Bars);
    return;
  }
  if (Control->ControlCount() == 0) return;
  if (auto* box = dynamic_cast<TScrollBox*>(Control); box != nullptr && box->ScrollsHeightOnly()) {
    // What stands in it gets its whole real height, and the box scrolls
    // when it is lower than that.
    const bool hadBar = box->HasVertScroll();
    box->SetLeastInsideHeight(CalcRealSize(box).cy - GetNCSize(box).cy);
    if (box->HasVertScroll() && !hadBar) Bars += Screen()->SystemMetric(smVScrollWidth);
    for (int i = 0; i < box->ControlCount(); ++i)
      if (auto* child = dynamic_cast<TWinControl*>(box->Controls(i)))
        DistributeHeights(child, Bars);
    return;
  }
  std::vector<Share> shares;
  int32_t sum = 0;
  for (int i = 0; i < Control->ControlCount(); ++i) {
    TControl* child = Control->Controls(i);
    TAlign a = child->Align();
    if (!child->Visible() || !(IsVertical(a) || a == alClient)) continue;
    if (dynamic_cast<TSplitter*>(child) != nullptr) continue;
    int32_t real = CalcRealSize(child).cy;
    sum += real;
    if (HoldsScrollBox(child)) shares.push_back({child, real});
  }
  int32_t avail = Control->ClientHeight();
  if (!shares.empty()) {
    if (sum > avail - kDistributeSlack) {
      ShareHeights(shares, avail, sum);
    } else {
      for (Share& s : shares) s.Height = s.Real;
    }
    for (Share& s : shares) s.Control->SetHeight(s.Height);
  }
  for (int i = 0; i < Control->ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(Control->Controls(i)))
      DistributeHeights(child, Bars);
}

void RestoreEmptied(TWinControl* Control) {
  for (int i = 0; i < Control->ControlCount(); ++i) {
    TControl* child = Control->Controls(i);
    TAlign a = child->Align();
    if ((IsVertical(a) || a == alClient) && child->Height() == 0)
      child->SetHeight(kEmptiedPanelHeight);
    if (auto* win = dynamic_cast<TWinControl*>(child)) RestoreEmptied(win);
  }
}

TSize FormSizeDifference(TCustomForm* Form) {
  if ((Form->GetResizeFlags() & kResizeRealSize) == 0) return {};
  TSize real = CalcRealSize(Form);
  QFontMetrics metrics(QApplication::font());
  int32_t captionWidth = metrics.horizontalAdvance(ToQString(Form->Caption())) +
                         kCaptionButtons * Screen()->SystemMetric(smCaptionButton);
  real.cx = std::max(real.cx, captionWidth);
  return {real.cx - Form->Width(), real.cy - Form->Height() + kFormHeightSlack};
}

}  // namespace

TSize CalcRealSize(TControl* Control) {
  TEvent_ControlSize data{Control, 0, 0};
  SendEventEx(GetAppEventList(), kEvCalcRealSize, &data, ProcToEventHandler(&DefaultRealSize));
  return {data.Width, data.Height};
}

TSize GetNCSize(TControl* Control) {
  TEvent_ControlSize data{Control, 0, 0};
  SendEvent(GetAppEventList(), kEvNCSize, &data);
  return {data.Width, data.Height};
}

void ResizeForm(TCustomForm* Form) {
  if ((Form->GetResizeFlags() & kResizeRealSize) == 0) return;
  TRect work = Screen()->WorkAreaRect();
  // Texts measured in the font the form shows now: a layout drawn for a
  // narrower font widens until they fit, as far as the work area goes.
  const bool widened = FitToTexts(Form, std::max(Form->Width(), work.Right - work.Left));
  TSize diff = FormSizeDifference(Form);
  // The extents of the controls do not count the room the last field of a
  // row took in the widening.
  if (widened) diff.cx = std::max(diff.cx, 0);
  // The form's height is its client area's: the window manager's title bar
  // and edges must fit as well, or a tall card's caption is off the screen.
  int32_t workHeight = work.Bottom - work.Top - Screen()->SystemMetric(smDecorationTop) -
                       Screen()->SystemMetric(smDecorationBottom);
  if (Form->Height() + diff.cy > workHeight) diff.cy = workHeight - Form->Height() - kWorkAreaGap;
  Form->SetClientWidth(Form->ClientWidth() + diff.cx);
  Form->SetClientHeight(Form->ClientHeight() + diff.cy);
  Form->AlignControls();
  int32_t bars = 0;
  DistributeHeights(Form, bars);
  // A page that scrolls now takes its bar beside what it shows, which
  // keeps its width, as far as the work area goes.
  bars = std::min(bars, std::max(0, work.Right - work.Left - Form->Width()));
  if (bars > 0) Form->SetClientWidth(Form->ClientWidth() + bars);
  RestoreEmptied(Form);
  Form->AlignControls();
}

void RepositionForm(TCustomForm* Form) {
  TScreen* screen = Screen();
  // Centred with the window manager's decorations, whose title bar stays
  // on the screen.
  const int32_t above = screen->SystemMetric(smDecorationTop);
  const int32_t below = screen->SystemMetric(smDecorationBottom);
  Form->SetTop(std::max(screen->WorkAreaRect().Top + above,
                        (screen->SystemMetric(smMaximizedHeight) -
                         2 * screen->SystemMetric(smSizeFrameY) - Form->Height() - above - below) /
                                2 +
                            above));
  Form->SetLeft((screen->SystemMetric(smMaximizedWidth) - 2 * screen->SystemMetric(smSizeFrameX) -
                 Form->Width()) /
                2);
}

void SendResizeResetNotification(TControl* Control) {
  if (Control->Perform(CM_RESIZERESET, 0, 0) != 0) return;
  if (auto* win = dynamic_cast<TWinControl*>(Control))
    for (int i = 0; i < win->ControlCount(); ++i)
      if (auto* child = dynamic_cast<TWinControl*>(win->Controls(i)))
        SendResizeResetNotification(child);
}

void InstallRealSizeDefaults(bool Install) {
  auto nc = ProcToEventHandler(&DefaultNCSize);
  auto shell = ProcToEventHandler(&ShellRealSize);
  if (Install) {
    InstallAppEventHandler(kEvNCSize, nc);
    InstallAppEventHandler(kEvCalcRealSize, shell);
  } else {
    RemoveAppEventHandler(kEvNCSize, nc);
    RemoveAppEventHandler(kEvCalcRealSize, shell);
  }
}
