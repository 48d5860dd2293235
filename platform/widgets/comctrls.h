// Page controls with their tab sheets, and status bars.
#pragma once

#include "platform/widgets/controls.h"

class QTabWidget;
class QStatusBar;
class QLabel;
class TPageControl;

// One page of a page control; its caption is the tab's text. A sheet joins
// its page control by being given it as parent (streams do so).
class TTabSheet : public TWinControl {
  KALO_CLASS(TTabSheet, TWinControl)
 public:
  TTabSheet() : TTabSheet(nullptr) {}
  explicit TTabSheet(TComponent* AOwner);
  TPageControl* PageControl() const;
  void SetPageControl(TPageControl* Value);
  int PageIndex() const;

 protected:
  void CaptionChanged() override;
};

class TPageControl : public TWinControl {
  KALO_CLASS(TPageControl, TWinControl)
 public:
  TPageControl() : TPageControl(nullptr) {}
  explicit TPageControl(TComponent* AOwner);

  int PageCount() const;
  TTabSheet* Pages(int Index) const;
  TTabSheet* ActivePage() const;
  void SetActivePage(TTabSheet* Value);
  int32_t ActivePageIndex() const;
  void SetActivePageIndex(int32_t Value);
  TNotifyEvent OnChange() const { return onChange_; }
  void SetOnChange(TNotifyEvent Value) { onChange_ = Value; }

  // The tab's text of a sheet changed.
  void SheetCaptionChanged(TTabSheet* Sheet);

 protected:
  void ChildAdded(TControl* Child) override;

 private:
  QTabWidget* tabs_;
  TNotifyEvent onChange_;
};

class TStatusBar : public TWinControl {
  KALO_CLASS(TStatusBar, TWinControl)
 public:
  TStatusBar() : TStatusBar(nullptr) {}
  explicit TStatusBar(TComponent* AOwner);
  std::string SimpleText() const { return simpleText_; }
  void SetSimpleText(const std::string& Value);

 private:
  QLabel* text_;
  std::string simpleText_;
};
