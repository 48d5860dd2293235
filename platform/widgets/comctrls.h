// Page controls with their tab sheets, status bars, tab controls, track
// bars, up-down buttons, hot-key edits and page scrollers.
#pragma once

#include <memory>

#include "platform/classes/collection.h"
#include "platform/widgets/extctrls.h"

class QTabWidget;
class QTabBar;
class QSlider;
class QKeySequenceEdit;
class QHeaderView;
class QStandardItemModel;
class THeaderControl;
class TCoolBar;
class QStatusBar;
class QLabel;
class TImageList;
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
  // The tab's picture in the page control's Images; -1 for none.
  int32_t ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int32_t Value);
  // Whether the page control shows the sheet's tab (a sheet without a page
  // control answers true and ignores the call).
  bool TabVisible() const;
  void SetTabVisible(bool Value);

 protected:
  void CaptionChanged() override;

 private:
  int32_t imageIndex_ = -1;
};

class TPageControl : public TWinControl {
  KALO_CLASS(TPageControl, TWinControl)
 public:
  TPageControl() : TPageControl(nullptr) {}
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;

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
  // The tab's rectangle in the control's coordinates (empty when none).
  TRect TabRect(int Index) const;
  // The pictures of the tabs (not owned; forgotten when freed).
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);
  // The tab of a sheet shows its ImageIndex again.
  void SheetImageChanged(TTabSheet* Sheet);

 protected:
  // For page controls that draw their tabs themselves (a tab widget whose
  // tab bar is their own); the control owns Tabs.
  TPageControl(TComponent* AOwner, QTabWidget* Tabs);
  QTabWidget* Tabs() const { return tabs_; }
  void ChildAdded(TControl* Child) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void ImagesChanged(TObject* Sender);

  friend class TTabSheet;
  QTabWidget* tabs_;
  TNotifyEvent onChange_;
  TImageList* images_ = nullptr;
};

using TStatusPanelDblClickEvent = Delegate<void(TObject* Sender, int Panel)>;

class TStatusBar : public TWinControl {
  KALO_CLASS(TStatusBar, TWinControl)
 public:
  TStatusBar() : TStatusBar(nullptr) {}
  explicit TStatusBar(TComponent* AOwner);
  std::string SimpleText() const { return simpleText_; }
  void SetSimpleText(const std::string& Value);

  // Panels side by side; the simple text shows instead of them while
  // SimplePanel is set or there are none. A panel of width 0 is not shown.
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  // Returns the new panel's index.
  int AddPanel();
  std::string PanelText(int Index) const;
  void SetPanelText(int Index, const std::string& Value);
  int32_t PanelWidth(int Index) const;
  void SetPanelWidth(int Index, int32_t Value);
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool Value);
  // Panels carry a sunken frame unless told otherwise.
  void SetPanelFramed(int Index, bool Value);

  // Panels may show a picture of the bar's image list (not owned; it must
  // outlive its use here); -1 shows none.
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);
  int32_t PanelImageIndex(int Index) const { return panelImages_.at(size_t(Index)); }
  void SetPanelImageIndex(int Index, int32_t Value);
  // The widget of a panel, for tests that click it.
  QLabel* PanelWidget(int Index) const { return panels_.at(size_t(Index)); }

  // A double click on a panel.
  TStatusPanelDblClickEvent OnPanelDblClick() const { return onPanelDblClick_; }
  void SetOnPanelDblClick(TStatusPanelDblClickEvent Value) { onPanelDblClick_ = Value; }
  void PanelDblClick(int Index);

 private:
  void ShowPanels();
  void ShowImage(int Index);
  QLabel* text_;
  std::string simpleText_;
  std::vector<QLabel*> panels_;  // children of the widget
  std::vector<int32_t> panelImages_;
  bool simplePanel_ = false;
  TImageList* images_ = nullptr;
  TStatusPanelDblClickEvent onPanelDblClick_;
};

using TTabChangingEvent = Delegate<void(TObject* Sender, bool& AllowChange)>;

// Tabs over one inside: the controls stay, the program shows what the
// chosen tab (TabIndex) stands for.
class TTabControl : public TWinControl {
  KALO_CLASS(TTabControl, TWinControl)
 public:
  TTabControl() : TTabControl(nullptr) {}
  explicit TTabControl(TComponent* AOwner);

  TStrings* Tabs() const { return tabs_.get(); }
  void SetTabs(TStrings* Value) { tabs_->Assign(Value); }
  // -1 when there is no tab; a change asks OnChanging, then OnChange.
  int32_t TabIndex() const;
  void SetTabIndex(int32_t Value);
  TNotifyEvent OnChange() const { return onChange_; }
  void SetOnChange(TNotifyEvent Value) { onChange_ = Value; }
  TTabChangingEvent OnChanging() const { return onChanging_; }
  void SetOnChanging(TTabChangingEvent Value) { onChanging_ = Value; }

  QWidget* ClientWidget() const override { return inside_; }
  // A stream may give TabIndex before Tabs.
  void Loaded() override;

 protected:
  void BoundsChanged() override;

 private:
  void Layout();
  bool MoveTo(int Index);
  int32_t storedIndex_ = -1;
  QTabBar* bar_;
  QWidget* inside_;
  Owned<TWidgetStrings> tabs_;
  int current_ = -1;
  bool moving_ = false;
  TNotifyEvent onChange_;
  TTabChangingEvent onChanging_;
};

enum TTrackBarOrientation : uint8_t { trHorizontal, trVertical };
KALO_ENUM_TYPE(TTrackBarOrientation, "TTrackBarOrientation", {"trHorizontal", "trVertical"})

class TTrackBar : public TWinControl {
  KALO_CLASS(TTrackBar, TWinControl)
 public:
  TTrackBar() : TTrackBar(nullptr) {}
  explicit TTrackBar(TComponent* AOwner);
  int32_t Min() const;
  void SetMin(int32_t Value);
  int32_t Max() const;
  void SetMax(int32_t Value);
  // Kept within Min and Max; a change raises OnChange.
  int32_t Position() const;
  void SetPosition(int32_t Value);
  // A tick every Frequency steps.
  int32_t Frequency() const;
  void SetFrequency(int32_t Value);
  TTrackBarOrientation Orientation() const;
  void SetOrientation(TTrackBarOrientation Value);
  TNotifyEvent OnChange() const { return onChange_; }
  void SetOnChange(TNotifyEvent Value) { onChange_ = Value; }

 private:
  QSlider* slider_;
  TNotifyEvent onChange_;
};

enum TUDBtnType : uint8_t { btNext, btPrev };
using TUDClickEvent = Delegate<void(TObject* Sender, TUDBtnType Button)>;

// Two arrows that step Position between Min and Max (round when Wrap); the
// Associate control shows the number.
class TUpDown : public TWinControl {
  KALO_CLASS(TUpDown, TWinControl)
 public:
  TUpDown() : TUpDown(nullptr) {}
  explicit TUpDown(TComponent* AOwner);

  int32_t Min() const { return min_; }
  void SetMin(int32_t Value);
  int32_t Max() const { return max_; }
  void SetMax(int32_t Value);
  int32_t Position() const { return position_; }
  void SetPosition(int32_t Value);
  int32_t Increment() const { return increment_; }
  void SetIncrement(int32_t Value) { increment_ = Value; }
  bool Wrap() const { return wrap_; }
  void SetWrap(bool Value) { wrap_ = Value; }
  TWinControl* Associate() const { return associate_; }
  void SetAssociate(TWinControl* Value);
  TUDClickEvent OnClick() const { return onClick_; }
  void SetOnClick(TUDClickEvent Value) { onClick_ = Value; }

  // As the user's press of an arrow: the step, then OnClick.
  void Step(TUDBtnType Button);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void BoundsChanged() override;

 private:
  QWidget* up_;
  QWidget* down_;
  int32_t min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
  bool wrap_ = false;
  TWinControl* associate_ = nullptr;
  TUDClickEvent onClick_;
};

// Takes a key combination as the user presses it.
class THotKey : public TWinControl {
  KALO_CLASS(THotKey, TWinControl)
 public:
  THotKey() : THotKey(nullptr) {}
  explicit THotKey(TComponent* AOwner);
  // As shortcuts are kept (the virtual key, 0x2000 Shift, 0x4000 Ctrl,
  // 0x8000 Alt); 0: none.
  uint16_t HotKey() const;
  void SetHotKey(uint16_t Value);

 private:
  QKeySequenceEdit* edit_;
};

// Scrolls its one control (Control) when it is wider (or taller) than
// itself.
class TPageScroller : public TScrollBox {
  KALO_CLASS(TPageScroller, TScrollBox)
 public:
  TPageScroller() : TPageScroller(nullptr) {}
  explicit TPageScroller(TComponent* AOwner) : TScrollBox(AOwner) {}
  TWinControl* Control() const { return control_; }
  void SetControl(TWinControl* Value);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TWinControl* control_ = nullptr;
};

// --- header controls -------------------------------------------------------------

class THeaderSection : public TCollectionItem {
  KALO_CLASS(THeaderSection, TCollectionItem)
 public:
  std::string Text() const { return text_; }
  void SetText(const std::string& Value);
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value);

 private:
  std::string text_;
  int32_t width_ = 50;
};

class THeaderSections : public TCollection {
  KALO_CLASS(THeaderSections, TCollection)
 public:
  explicit THeaderSections(THeaderControl* Owner);
  THeaderSection* Add() { return static_cast<THeaderSection*>(TCollection::Add()); }
  THeaderSection* Items(int Index) const {
    return static_cast<THeaderSection*>(TCollection::Items(Index));
  }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  THeaderControl* header_;
};

using TSectionNotifyEvent = Delegate<void(TObject* Sender, THeaderSection* Section)>;

// Column headings above something the program draws; the user widens the
// sections and clicks them.
class THeaderControl : public TWinControl {
  KALO_CLASS(THeaderControl, TWinControl)
 public:
  THeaderControl() : THeaderControl(nullptr) {}
  explicit THeaderControl(TComponent* AOwner);
  ~THeaderControl() override;

  THeaderSections* Sections() const { return sections_.get(); }
  void SetSections(THeaderSections* Value) { sections_->Assign(Value); }
  TSectionNotifyEvent OnSectionClick() const { return onSectionClick_; }
  void SetOnSectionClick(TSectionNotifyEvent Value) { onSectionClick_ = Value; }

  // The sections into the Qt header again.
  void SectionsChanged();

 private:
  QHeaderView* header_;
  QStandardItemModel* model_;
  Owned<THeaderSections> sections_;
  bool updating_ = false;
  TSectionNotifyEvent onSectionClick_;
};

// --- cool bars ---------------------------------------------------------------------

class TCoolBand : public TCollectionItem {
  KALO_CLASS(TCoolBand, TCollectionItem)
 public:
  ~TCoolBand() override;
  // The control the band holds (it moves onto the cool bar).
  TWinControl* Control() const { return control_; }
  void SetControl(TWinControl* Value);
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value);
  // The band starts a new row.
  bool Break() const { return break_; }
  void SetBreak(bool Value);
  std::string Text() const { return text_; }
  void SetText(const std::string& Value) { text_ = Value; }
  // The cool bar learns that the control is gone.
  void ControlFreed() { control_ = nullptr; }

 private:
  TCoolBar* Bar() const;
  TWinControl* control_ = nullptr;
  int32_t width_ = 100;
  bool break_ = true;
  std::string text_;
};

class TCoolBands : public TCollection {
  KALO_CLASS(TCoolBands, TCollection)
 public:
  explicit TCoolBands(TCoolBar* Owner);
  TCoolBand* Items(int Index) const { return static_cast<TCoolBand*>(TCollection::Items(Index)); }
  TCoolBar* Bar() const { return bar_; }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TCoolBar* bar_;
};

// Bands of controls (tool bars mostly) in rows: a band with Break starts a
// row, the others follow in it with their widths.
class TCoolBar : public TWinControl {
  KALO_CLASS(TCoolBar, TWinControl)
 public:
  TCoolBar() : TCoolBar(nullptr) {}
  explicit TCoolBar(TComponent* AOwner);
  TCoolBands* Bands() const { return bands_.get(); }
  void SetBands(TCoolBands* Value) { bands_->Assign(Value); }
  void ArrangeBands();
  void Loaded() override;

 protected:
  void BoundsChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  Owned<TCoolBands> bands_;
};
