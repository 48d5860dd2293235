#include "uiframework/forms/layouts/layout_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "platform/widgets/comctrls.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/controls/captioned_control.h"

namespace {

// A button's text has the button's frame and padding on both sides.
constexpr int32_t kButtonPadding = 8;
// A caption inside a bordered box ends before the box's right border.
constexpr int32_t kBorderRoom = 2;
// A control whose right edge lies this close to its container's right edge
// is the end of its row: it widens with the container.
constexpr int32_t kRowEndSlack = 28;
// Rounds of widening: each makes the texts it measured fit; a caption box
// that arranges itself anew may ask for a little more.
constexpr int kFitRounds = 3;
// The most a fit widens a layout in one go.
constexpr double kMostFitFactor = 1.25;

// The least size of a fitted layout and the font size it was taken at.
constexpr char kLeastWidthAttr[] = "3KQ8ZR1WT";
constexpr char kLeastHeightAttr[] = "3KQ8ZR1WU";
constexpr char kLeastFontAttr[] = "3KQ8ZR1WV";

constexpr TAnchors kRightAnchored = (1 << akLeft) | (1 << akTop) | (1 << akRight);

bool AnchoredRight(TControl* Control) { return (Control->Anchors() & (1 << akRight)) != 0; }

// The containers a layout's controls stand in; a list, a grid or a
// compound input control lays out its own inside.
bool Enterable(TControl* Control) {
  if (dynamic_cast<TTableBrowser*>(Control) != nullptr) return false;
  return dynamic_cast<TPanel*>(Control) != nullptr ||
         dynamic_cast<TGroupBox*>(Control) != nullptr ||
         dynamic_cast<TTabSheet*>(Control) != nullptr ||
         dynamic_cast<TPageControl*>(Control) != nullptr ||
         dynamic_cast<TScrollBox*>(Control) != nullptr || dynamic_cast<TFrame*>(Control) != nullptr;
}

// The width a control's text needs, 0 for a control without a text of its
// own to fit.
int32_t NeededWidth(TControl* Control) {
  QWidget* w = Control->Widget();
  if (w == nullptr || !Control->Visible()) return 0;
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->wordWrap() || label->text().isEmpty()) return 0;
    QString text = label->text();
    text.remove('&');
    // A text of several lines is as wide as its widest line.
    int32_t widest = 0;
    for (const QString& line : text.split('\n'))
      widest = std::max(widest, label->fontMetrics().horizontalAdvance(line.trimmed()));
    return widest;
  }
  if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
    auto* box = static_cast<QAbstractButton*>(w);
    return box->text().isEmpty() ? 0 : box->sizeHint().width();
  }
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    QString text = button->text();
    text.remove('&');
    if (text.isEmpty()) return 0;
    int32_t need = button->fontMetrics().horizontalAdvance(text) + kButtonPadding;
    if (!button->icon().isNull()) need += button->iconSize().width() + 4;
    return need;
  }
  return 0;
}

// The factor a control's text asks for within Room, the width that scales
// with the layout.
double FactorOf(int32_t Need, int32_t Room) {
  return Room > 0 && Need > Room ? static_cast<double>(Need) / Room : 1;
}

void CollectFactor(TWinControl* Container, double& Factor) {
  for (int i = 0; i < Container->ControlCount(); ++i) {
    TControl* c = Container->Controls(i);
    // A control anchored on both sides takes its width from its container
    // (a window not yet at its size squeezes it): it is no measure of the
    // layout.
    if (!c->Visible() || (AnchoredRight(c) && (c->Anchors() & (1 << akLeft)) != 0)) continue;
    if (auto* captioned = dynamic_cast<TCaptionedControl*>(c)) {
      // The caption stands inside the box's border, a little in from its
      // left edge.
      if (TLabel* label = captioned->Label())
        if (int32_t need = NeededWidth(label))
          Factor = std::max(Factor, FactorOf(need + label->Left() + kBorderRoom, c->Width()));
      if (auto* panel = dynamic_cast<TCaptionedPanel*>(c)) {
        CollectFactor(panel->Panel(), Factor);
      } else if (TWinControl* inner = captioned->get_Control()) {
        // A box that shows its own text instead of a caption.
        if (int32_t need = NeededWidth(inner))
          Factor = std::max(Factor, FactorOf(need, inner->Width()));
      }
      continue;
    }
    if (int32_t need = NeededWidth(c)) Factor = std::max(Factor, FactorOf(need, c->Width()));
    if (Enterable(c)) CollectFactor(static_cast<TWinControl*>(c), Factor);
  }
}

int32_t Scaled(int32_t Value, int32_t M, int32_t D) {
  return static_cast<int32_t>(std::lround(static_cast<double>(Value) * M / D));
}

// Whether a control widened by its anchors makes use of the width: a box
// whose inner control keeps its own width would only move it to the right.
bool Widens(TControl* Control) {
  if (auto* captioned = dynamic_cast<TCaptionedControl*>(Control))
    return captioned->AllowControlSizeX();
  return dynamic_cast<TTableBrowser*>(Control) != nullptr || Enterable(Control);
}

// The last control of each row of a full-width container widens with it.
void AnchorRowEnds(TWinControl* Container) {
  const int32_t right = Container->ClientWidth();
  for (int i = 0; i < Container->ControlCount(); ++i) {
    TControl* c = Container->Controls(i);
    if (c->Align() != alNone || AnchoredRight(c)) continue;
    if (Enterable(c)) AnchorRowEnds(static_cast<TWinControl*>(c));
    if (!Widens(c)) continue;
    const int32_t end = c->Left() + c->Width();
    if (end <= right && right - end <= kRowEndSlack)
      c->SetAnchors(static_cast<TAnchors>(c->Anchors() | kRightAnchored));
  }
  for (int i = 0; i < Container->ControlCount(); ++i) {
    TControl* c = Container->Controls(i);
    if (c->Align() != alNone && Enterable(c)) AnchorRowEnds(static_cast<TWinControl*>(c));
  }
}

}  // namespace

double TextFitFactor(TWinControl* Root) {
  double factor = 1;
  CollectFactor(Root, factor);
  return factor;
}

void StretchHorizontally(TWinControl* Control, int32_t M, int32_t D) {
  if (M == D || D <= 0 || M <= 0) return;
  for (int i = 0; i < Control->ControlCount(); ++i) {
    TControl* c = Control->Controls(i);
    const TAlign align = c->Align();
    const bool right = AnchoredRight(c);
    if (align == alNone && right && (c->Anchors() & (1 << akLeft)) == 0) {
      // Moves with the right edge of its container, whenever that grows.
    } else if (align == alNone) {
      auto* captioned = dynamic_cast<TCaptionedControl*>(c);
      if (captioned != nullptr && !captioned->AllowControlSizeX())
        if (TWinControl* inner = captioned->get_Control())
          inner->SetWidth(Scaled(inner->Width(), M, D));
      const int32_t left = Scaled(c->Left(), M, D);
      // One anchored on both sides keeps its right gap: it widens with its
      // container, before or after this.
      const int32_t end = right ? c->Left() + c->Width() : Scaled(c->Left() + c->Width(), M, D);
      c->SetBounds(left, c->Top(), end - left, c->Height());
    } else if (align == alLeft || align == alRight) {
      c->SetWidth(Scaled(c->Width(), M, D));
    }
    if (auto* panel = dynamic_cast<TCaptionedPanel*>(c))
      StretchHorizontally(panel->Panel(), M, D);
    else if (Enterable(c))
      StretchHorizontally(static_cast<TWinControl*>(c), M, D);
  }
}

bool FitToTexts(TWinControl* Control, int32_t MaxWidth) {
  bool widened = false;
  // A layout drawn for a narrower font needs a little more room; a text that
  // asks for much more stands in a control squeezed by something else.
  const int32_t most =
      std::min(MaxWidth, static_cast<int32_t>(std::ceil(Control->Width() * kMostFitFactor)));
  for (int round = 0; round < kFitRounds; ++round) {
    const int32_t width = Control->Width();
    const double factor = TextFitFactor(Control);
    const auto target = std::min(most, static_cast<int32_t>(std::ceil(width * factor)));
    if (width <= 0 || target <= width) break;
    StretchHorizontally(Control, target, width);
    Control->SetWidth(target);
    widened = true;
  }
  return widened;
}

void FitLayoutContents(TWinControl* Contents, int32_t MaxWidth) {
  FitToTexts(Contents, MaxWidth);
  // Kept as attributes, not as size limits: the window may still give the
  // layout less room (a small screen, a strip of tabs below it).
  Contents->set_Attr(kLeastWidthAttr, Contents->Width());
  Contents->set_Attr(kLeastHeightAttr, Contents->Height());
  Contents->set_Attr(kLeastFontAttr, Contents->Font()->Size());
  AnchorRowEnds(Contents);
}

TSize StoredLeastSize(TControl* Control) {
  const Variant font = Control->get_Attr(kLeastFontAttr);
  if (font.IsClear() || font.ToInt64() <= 0) return {0, 0};
  const auto at = static_cast<int32_t>(font.ToInt64());
  const int32_t now = Control->Font()->Size();
  return {Scaled(static_cast<int32_t>(Control->get_Attr(kLeastWidthAttr).ToInt64()), now, at),
          Scaled(static_cast<int32_t>(Control->get_Attr(kLeastHeightAttr).ToInt64()), now, at)};
}
