// The framework's page control with closable tabs: a tab whose sheet is a
// TSTabSheet carries a small close box (an X). Pressing the box shows it
// pressed; releasing over it asks for the close, releasing elsewhere does
// not (moving back over the box before releasing shows it pressed again). A
// middle click closes the tab under it without selecting it first. Tabs are
// reordered by dragging them. The close is announced on the bus so that the
// owner of the tabs decides what it means; by default the sheet is freed.
//
// The box is painted over Qt's tab bar: each closable tab reserves room for
// it on its right side, so the sheet's caption stays as it is. A control
// with a tab-drawing handler draws no boxes and closes nothing by them. A
// double click on a tab is not reported as the control's double click.
#pragma once

#include <string_view>

#include "core/refs/safe_ref.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/graphics.h"

class TCanvas;

// A tab is to be closed (on the page control; data: int*, the tab's index;
// default: the sheet at that index is freed). A handler that closes the tab
// its own way marks the event handled.
inline constexpr std::string_view kEvSPageControlClosePage = "C7MREGIZJ";

class TSTabSheet : public TTabSheet {
  KALO_CLASS(TSTabSheet, TTabSheet)
 public:
  TSTabSheet() : TSTabSheet(nullptr) {}
  explicit TSTabSheet(TComponent* AOwner) : TTabSheet(AOwner) {}

  // The close box in the page control's coordinates, as last painted; empty
  // before the first painting and while the control draws no boxes.
  TRect CloseRect() const { return closeRect_; }

 private:
  friend class TSPageControl;
  TRect closeRect_;
};

// A tab-drawing handler: draws tab TabIndex into Rect (control coordinates)
// on Canvas after Qt drew it.
using TDrawTabEvent =
    Delegate<void(TObject* Control, TCanvas* Canvas, int TabIndex, const TRect& Rect, bool Active)>;

class TSPageControl : public TPageControl {
  KALO_CLASS(TSPageControl, TPageControl)
 public:
  TSPageControl() : TSPageControl(nullptr) {}
  explicit TSPageControl(TComponent* AOwner);
  ~TSPageControl() override;

  // The sheet whose close box is held down, or nil.
  TSTabSheet* GetCloseButtonMouseDownTab() const;
  // Whether that box shows pressed (the mouse is over it).
  bool ClosePressed() const { return pressedLook_; }
  // Asks for the close of tab Index (kEvSPageControlClosePage).
  void SendClosePage(int Index);
  // Makes Page active when the control allows the change, and reports it.
  void ChangeActivePage(TTabSheet* Page);
  // The tab under Point (control coordinates), -1 for none.
  int TabAt(int X, int Y) const;
  TRect TabRect(int Index) const;

  TDrawTabEvent OnDrawTab() const { return onDrawTab_; }
  void SetOnDrawTab(TDrawTabEvent Value);

 protected:
  bool WidgetEvent(QEvent* Event) override;
  void ChildAdded(TControl* Child) override;
  bool ClickOnMouseUp() const override { return false; }

 private:
  class TabBar;
  // Paints the close boxes (or runs the drawing handler) after Qt's tabs.
  void PaintOver(QPainter& Painter);
  void SetPressedLook(bool Value);
  void ReserveBoxRoom(int Index);
  int BoxSize() const;
  bool InCloseRect(TSTabSheet* Sheet, const QPoint& At) const;

  TabBar* bar_;
  Owned<TSafeRef> pressed_ = MakeOwned<TSafeRef>();
  bool pressedLook_ = false;
  TDrawTabEvent onDrawTab_;
};
