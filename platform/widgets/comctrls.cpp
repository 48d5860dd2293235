/*
 * Wraps Qt widgets, or builds composite ones, as controls with properties and events. Where Qt
 * reports a change made by code just as it does one by the user, flags such as moving_ and
 * updating_ stop the report from coming back as a new change. Pointers to other controls and image
 * lists are not owned; most users register for a free notification and clear the pointer in
 * Notification. Sections and bands are collection items whose changes reach their control through
 * the collection's Update, which then lays out the whole control again.
 */
#include "platform/widgets/comctrls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "platform/widgets/imglist.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner, new QWidget) {
  Widget()->setFocusPolicy(Qt::NoFocus);
}

// The parent is the only record of the tie, so a sheet on another kind of parent has no page
// control.
TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }
void TTabSheet::SetPageControl(TPageControl* Value) { SetParent(Value); }

// The position among the tabs, found by search, not the position among the parent's controls; -1
// without a page control.
int TTabSheet::PageIndex() const {
  TPageControl* pc = PageControl();
  if (pc == nullptr) return -1;
  for (int i = 0; i < pc->PageCount(); ++i)
    if (pc->Pages(i) == this) return i;
  return -1;
}

void TTabSheet::CaptionChanged() {
  if (TPageControl* pc = PageControl()) pc->SheetCaptionChanged(this);
}

// The index is kept even without a page control; ChildAdded applies it when the sheet gets its
// tab.
void TTabSheet::SetImageIndex(int32_t Value) {
  imageIndex_ = Value;
  if (TPageControl* pc = PageControl()) pc->SheetImageChanged(this);
}

bool TTabSheet::TabVisible() const {
  TPageControl* pc = PageControl();
  return pc == nullptr || pc->Tabs()->isTabVisible(PageIndex());
}

void TTabSheet::SetTabVisible(bool Value) {
  if (TPageControl* pc = PageControl()) pc->Tabs()->setTabVisible(PageIndex(), Value);
}

TPageControl::TPageControl(TComponent* AOwner) : TPageControl(AOwner, new QTabWidget) {}

// Both constructors end here, so a tab widget passed in by a derived class gets the same change
// handler.
TPageControl::TPageControl(TComponent* AOwner, QTabWidget* Tabs) : TWinControl(AOwner, Tabs) {
  tabs_ = WidgetAs<QTabWidget>();
  Connect(tabs_, &QTabWidget::currentChanged, [this] { Changed(onChange_); });
}

// Unregisters from the image list, which would otherwise keep a delegate to a destroyed control.
TPageControl::~TPageControl() { SetImages(nullptr); }

int TPageControl::PageCount() const { return tabs_->count(); }

// Goes from the tab to its Qt widget and from there to the control that has it. Index cannot be
// used on Controls directly, as other controls may stand between the sheets. The cast relies on
// ChildAdded making tabs of sheets only.
TTabSheet* TPageControl::Pages(int Index) const {
  QWidget* page = tabs_->widget(Index);
  for (int i = 0; i < ControlCount(); ++i)
    if (Controls(i)->Widget() == page) return static_cast<TTabSheet*>(Controls(i));
  return nullptr;
}

TTabSheet* TPageControl::ActivePage() const { return Pages(tabs_->currentIndex()); }

// A null sheet or one of another page control is ignored and the current page stays.
void TPageControl::SetActivePage(TTabSheet* Value) {
  if (Value != nullptr && Value->PageControl() == this) tabs_->setCurrentWidget(Value->Widget());
}

int32_t TPageControl::ActivePageIndex() const { return tabs_->currentIndex(); }
void TPageControl::SetActivePageIndex(int32_t Value) { tabs_->setCurrentIndex(Value); }

void TPageControl::ChildAdded(TControl* Child) {
  // Other controls may stand on a page control too; only sheets become tabs.
  if (auto* sheet = dynamic_cast<TTabSheet*>(Child)) {
    // The tab has to exist before the picture is set, because SheetImageChanged finds it by the
    // sheet's widget.
    tabs_->addTab(sheet->Widget(), ToQString(sheet->Caption()));
    SheetImageChanged(sheet);
  }
}

// Qt gives the rectangle in the tab bar's coordinates, so its corner is mapped to the tab widget.
// Right and bottom lie just past the tab: one at (2, 0), 60 wide and 20 high, gives {2, 0, 62, 20}
// when the bar is at the origin.
TRect TPageControl::TabRect(int Index) const {
  QTabBar* bar = tabs_->tabBar();
  const QRect r = bar->tabRect(Index);
  if (!r.isValid()) return TRect{};
  const QPoint at = bar->mapTo(tabs_, r.topLeft());
  return TRect{at.x(), at.y(), at.x() + r.width(), at.y() + r.height()};
}

void TPageControl::SheetImageChanged(TTabSheet* Sheet) {
  int index = tabs_->indexOf(Sheet->Widget());
  // A sheet can have its parent but no tab yet; ChildAdded sets the picture later.
  if (index < 0) return;
  tabs_->setTabIcon(index, images_ != nullptr ? images_->Icon(Sheet->ImageIndex()) : QIcon());
}

// The old list is released before images_ is replaced, with the same method and object in the
// delegate as when it was registered. Registering brings later changes of the list here; the free
// notification tells when the list goes away.
void TPageControl::SetImages(TImageList* Value) {
  if (Value == images_) return;
  if (images_ != nullptr) {
    images_->UnRegisterChanges(TNotifyEvent::Bind<&TPageControl::ImagesChanged>(this));
    images_->RemoveFreeNotification(this);
  }
  images_ = Value;
  if (images_ != nullptr) {
    images_->RegisterChanges(TNotifyEvent::Bind<&TPageControl::ImagesChanged>(this));
    images_->FreeNotification(this);
  }
  ImagesChanged(this);
}

void TPageControl::ImagesChanged(TObject*) {
  for (int i = 0; i < PageCount(); ++i)
    if (TTabSheet* sheet = Pages(i)) SheetImageChanged(sheet);
}

void TPageControl::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) {
    // Cleared before the icons are set again, so that the dying list is not asked for them.
    images_ = nullptr;
    ImagesChanged(this);
  }
}

void TPageControl::SheetCaptionChanged(TTabSheet* Sheet) {
  int index = tabs_->indexOf(Sheet->Widget());
  if (index >= 0) tabs_->setTabText(index, ToQString(Sheet->Caption()));
}

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner, new QWidget) {
  Widget()->setFocusPolicy(Qt::NoFocus);
  // The layout holds the panels first, then the simple text, then the stretch. ShowPanels decides
  // which of them are visible.
  auto* layout = new QHBoxLayout(Widget());
  layout->setContentsMargins(4, 0, 4, 0);
  text_ = new QLabel;
  // The line takes the bar's free width rather than its text's: a window
  // drawn before the layout runs again would clip a text grown meanwhile.
  layout->addWidget(text_, 1);
  layout->addStretch();  // panels keep to the left
}

void TStatusBar::SetSimpleText(const std::string& Value) {
  simpleText_ = Value;
  text_->setText(ToQString(Value));
}

namespace {

// A panel tells its bar of a double click.
class TStatusPanelLabel : public QLabel {
 public:
  // The index is fixed at creation. It stays right because panels are only ever appended;
  // inserting or removing one would need the later labels renumbered.
  TStatusPanelLabel(TStatusBar* Bar, int Index) : bar_(Bar), index_(Index) {}
  void mouseDoubleClickEvent(QMouseEvent* Event) override {
    Event->accept();
    bar_->PanelDblClick(index_);
  }

 private:
  TStatusBar* bar_;
  int index_;
};

}  // namespace

// A new panel has width 0 and stays hidden until SetPanelWidth gives it more. The first panel
// still hides the simple text, as the bar then has panels.
int TStatusBar::AddPanel() {
  auto* panel = new TStatusPanelLabel(this, PanelCount());
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFixedWidth(0);
  // PanelCount() does not include the new panel yet, so it lands after the existing ones and
  // before the text: with two panels, the third goes in at 2. Inserting after push_back would put
  // it behind the text.
  static_cast<QHBoxLayout*>(Widget()->layout())->insertWidget(PanelCount(), panel);
  panels_.push_back(panel);
  // panels_ and panelImages_ run in parallel and must grow together.
  panelImages_.push_back(-1);
  ShowPanels();
  return PanelCount() - 1;
}

void TStatusBar::SetPanelFramed(int Index, bool Value) {
  panels_.at(size_t(Index))->setFrameShape(Value ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TStatusBar::SetImages(TImageList* Value) {
  images_ = Value;
  for (int i = 0; i < PanelCount(); ++i) ShowImage(i);
}

// at() throws for an index out of range, so the plain access after it is within bounds.
void TStatusBar::SetPanelImageIndex(int Index, int32_t Value) {
  if (panelImages_.at(size_t(Index)) == Value) return;
  panelImages_[size_t(Index)] = Value;
  ShowImage(Index);
}

// A QLabel shows either text or a picture, and setting one drops the other. So the picture is
// cleared only when there is one: an unconditional clear would wipe the text of panels without a
// picture. An index outside the image list counts as no picture.
void TStatusBar::ShowImage(int Index) {
  const int32_t image = panelImages_.at(size_t(Index));
  QLabel* panel = panels_.at(size_t(Index));
  if (images_ != nullptr && image >= 0 && image < images_->Count())
    panel->setPixmap(QPixmap::fromImage(images_->Image(image)));
  else if (!panel->pixmap().isNull())
    panel->setPixmap(QPixmap());
}

void TStatusBar::PanelDblClick(int Index) {
  if (onPanelDblClick_) onPanelDblClick_(this, Index);
}

std::string TStatusBar::PanelText(int Index) const {
  return FromQString(panels_.at(size_t(Index))->text());
}
void TStatusBar::SetPanelText(int Index, const std::string& Value) {
  panels_.at(size_t(Index))->setText(ToQString(Value));
}
int32_t TStatusBar::PanelWidth(int Index) const {
  // setFixedWidth sets the minimum and maximum alike, so the maximum gives back the width that was
  // set, even while the panel is hidden.
  return panels_.at(size_t(Index))->maximumWidth();
}
void TStatusBar::SetPanelWidth(int Index, int32_t Value) {
  panels_.at(size_t(Index))->setFixedWidth(Value);
  // A change from or to 0 also switches the panel's visibility.
  ShowPanels();
}

void TStatusBar::SetSimplePanel(bool Value) {
  simplePanel_ = Value;
  ShowPanels();
}

// The simple text and the panels exclude each other. With SimplePanel off and panels of widths 80
// and 0, only the first panel shows.
void TStatusBar::ShowPanels() {
  const bool simple = simplePanel_ || panels_.empty();
  text_->setVisible(simple);
  for (QLabel* panel : panels_) panel->setVisible(!simple && panel->maximumWidth() > 0);
}

// --- TTabControl ---------------------------------------------------------------

TTabControl::TTabControl(TComponent* AOwner)
    : TWinControl(AOwner, new QWidget),
      bar_(new QTabBar(Widget())),
      inside_(new QWidget(Widget())),
      tabs_(MakeOwned<TWidgetStrings>(TWidgetStrings::Access{
          [this] { return bar_->count(); }, [this](int i) { return FromQString(bar_->tabText(i)); },
          [this](int i, const std::string& s) {
            moving_ = true;  // Qt makes the first tab current by itself
            bar_->insertTab(i, ToQString(s));
            moving_ = false;
            // Read back from Qt, as inserting before the current tab shifts it: with tab 1
            // current, an insertion at 0 makes it 2. The flag keeps this from raising OnChanging
            // and OnChange.
            current_ = bar_->currentIndex();
          },
          [this](int i) {
            // Removing the current tab makes Qt choose another and report it; that is not the
            // user's choice, so nobody is asked.
            moving_ = true;
            bar_->removeTab(i);
            moving_ = false;
            current_ = bar_->currentIndex();
          },
          [this] {
            moving_ = true;
            while (bar_->count() > 0) bar_->removeTab(0);
            moving_ = false;
            current_ = -1;
          }})) {
  // On a click Qt has moved the bar before anyone is asked. If OnChanging refuses, the bar is put
  // back: with tab 0 current and a click on 2, MoveTo(2) returns false, current_ is still 0, and
  // the bar returns to 0. moving_ keeps that return from asking again.
  Connect(bar_, &QTabBar::currentChanged, [this](int index) {
    if (moving_ || MoveTo(index)) return;
    moving_ = true;
    bar_->setCurrentIndex(current_);
    moving_ = false;
  });
  Layout();
}

// Not read from the bar, which is already on the new tab while OnChanging runs after a click; the
// handler gets the old index here.
int32_t TTabControl::TabIndex() const { return current_; }

void TTabControl::Loaded() {
  TWinControl::Loaded();
  // The stored index is reset as it is taken, so it is applied once. SetTabIndex acts on it only
  // when csLoading is off.
  if (storedIndex_ >= 0) SetTabIndex(std::exchange(storedIndex_, -1));
}

// During loading the index is only stored, since the tabs may not be there to check it against.
// Later, an index out of range or equal to the current one is ignored without any event.
void TTabControl::SetTabIndex(int32_t Value) {
  if ((ComponentState() & csLoading) != 0) {
    storedIndex_ = Value;
    return;
  }
  if (Value < -1 || Value >= bar_->count() || Value == current_) return;
  if (!MoveTo(Value)) return;
  // MoveTo has already asked and told; without the flag the bar's signal would do both a second
  // time.
  moving_ = true;
  bar_->setCurrentIndex(Value);
  moving_ = false;
}

// The one place where a change is asked for and announced, for clicks and code alike. allow starts
// true, so without a handler the change goes through. current_ is set before OnChange, whose
// handler thus reads the new index.
bool TTabControl::MoveTo(int Index) {
  bool allow = true;
  if (onChanging_) onChanging_(this, allow);
  if (!allow) return false;
  current_ = Index;
  Changed(onChange_);
  return true;
}

void TTabControl::BoundsChanged() {
  // The inside gets its new size before the inherited handler runs, as it is this control's client
  // widget.
  Layout();
  TWinControl::BoundsChanged();
}

void TTabControl::Layout() {
  int tab = bar_->sizeHint().height();
  bar_->setGeometry(0, 0, Width(), tab);
  // A control lower than its tab row gets an inside of height 0: with height 15 and tabs of 24,
  // the difference would be -9.
  inside_->setGeometry(0, tab, Width(), std::max(Height() - tab, 0));
}

// --- TTrackBar -----------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* AOwner)
    : TWinControl(AOwner, new QSlider(Qt::Horizontal)), slider_(WidgetAs<QSlider>()) {
  // The range and tick interval repeat the published defaults below; keep the two in step.
  slider_->setRange(0, 10);
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setTickInterval(1);
  // Qt reports real changes of the value only, but also those caused by a new range: at position
  // 8, SetMax(5) moves it to 5 and raises OnChange.
  Connect(slider_, &QSlider::valueChanged, [this] { Changed(onChange_); });
}

int32_t TTrackBar::Min() const { return slider_->minimum(); }
void TTrackBar::SetMin(int32_t Value) { slider_->setMinimum(Value); }
int32_t TTrackBar::Max() const { return slider_->maximum(); }
void TTrackBar::SetMax(int32_t Value) { slider_->setMaximum(Value); }
int32_t TTrackBar::Position() const { return slider_->value(); }
void TTrackBar::SetPosition(int32_t Value) { slider_->setValue(Value); }
int32_t TTrackBar::Frequency() const { return slider_->tickInterval(); }
void TTrackBar::SetFrequency(int32_t Value) { slider_->setTickInterval(Value); }

TTrackBarOrientation TTrackBar::Orientation() const {
  return slider_->orientation() == Qt::Horizontal ? trHorizontal : trVertical;
}

void TTrackBar::SetOrientation(TTrackBarOrientation Value) {
  slider_->setOrientation(Value == trHorizontal ? Qt::Horizontal : Qt::Vertical);
}

// --- TUpDown -------------------------------------------------------------------

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner, new QWidget) {
  SetTabStop(false);
  auto arrow = [this](Qt::ArrowType type, TUDBtnType button) {
    auto* b = new QToolButton(Widget());
    b->setArrowType(type);
    // While an arrow is held down, Qt repeats clicked, and each repeat is a full Step with its
    // OnClick.
    b->setAutoRepeat(true);
    // A click on an arrow leaves the focus where it was, for instance in the associated edit.
    b->setFocusPolicy(Qt::NoFocus);
    Connect(b, &QToolButton::clicked, [this, button] { Step(button); });
    AddInputWidget(b);
    return b;
  };
  up_ = arrow(Qt::UpArrow, btNext);
  down_ = arrow(Qt::DownArrow, btPrev);
}

void TUpDown::BoundsChanged() {
  TWinControl::BoundsChanged();
  up_->setGeometry(0, 0, Width(), Height() / 2);
  // The lower arrow takes the odd pixel: a height of 25 gives 12 and 13.
  down_->setGeometry(0, Height() / 2, Width(), Height() - Height() / 2);
}

void TUpDown::SetMin(int32_t Value) {
  min_ = Value;
  SetPosition(position_);
}

void TUpDown::SetMax(int32_t Value) {
  max_ = Value;
  SetPosition(position_);
}

// The limits are sorted because Min may exceed Max between two calls, and std::clamp needs them in
// order. From 0..100 at position 0, SetMin(200) clamps to 100..200 and gives 100; SetMax(300) then
// gives 200. The associate's caption is written even if the number is the same.
void TUpDown::SetPosition(int32_t Value) {
  position_ = std::clamp(Value, std::min(min_, max_), std::max(min_, max_));
  if (associate_ != nullptr) associate_->SetCaption(std::to_string(position_));
}

// The new associate shows the current position at once; the old one keeps its last caption.
void TUpDown::SetAssociate(TWinControl* Value) {
  if (associate_ != nullptr) associate_->RemoveFreeNotification(this);
  associate_ = Value;
  if (Value == nullptr) return;
  Value->FreeNotification(this);
  SetPosition(position_);
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == associate_) associate_ = nullptr;
}

// Wrapping goes to the opposite limit and does not carry the rest: within 0..100, 90 plus an
// increment of 30 gives 0, not 20. Without Wrap, SetPosition stops it at 100. OnClick comes last,
// so its handler reads the new position.
void TUpDown::Step(TUDBtnType Button) {
  int32_t next = position_ + (Button == btNext ? increment_ : -increment_);
  if (wrap_ && next > max_) next = min_;
  if (wrap_ && next < min_) next = max_;
  SetPosition(next);
  if (onClick_) onClick_(this, Button);
}

// --- THotKey -------------------------------------------------------------------

THotKey::THotKey(TComponent* AOwner)
    : TWinControl(AOwner, new QKeySequenceEdit), edit_(WidgetAs<QKeySequenceEdit>()) {
  // The key edit contains a line edit of its own, and it is this inner widget that is registered
  // for input.
  AddInputWidget(edit_->findChild<QLineEdit*>());
}

// The Qt edit holds the only copy, converted on the way in and out; Ctrl+C, for example, is
// 0x4043.
uint16_t THotKey::HotKey() const { return ShortCutOf(edit_->keySequence()); }
void THotKey::SetHotKey(uint16_t Value) { edit_->setKeySequence(KeySequenceOf(Value)); }

// --- TPageScroller -------------------------------------------------------------

void TPageScroller::SetControl(TWinControl* Value) {
  // The former control loses only its notification; it stays a child of its parent.
  if (control_ != nullptr) control_->RemoveFreeNotification(this);
  control_ = Value;
  if (Value == nullptr) return;
  Value->FreeNotification(this);
  // The control must be inside the scroller before FitInside runs.
  if (Value->Parent() != this) Value->SetParent(this);
  FitInside();
}

void TPageScroller::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == control_) control_ = nullptr;
}

// --- THeaderControl ----------------------------------------------------------------

void THeaderSection::SetText(const std::string& Value) {
  text_ = Value;
  Changed(false);
}

void THeaderSection::SetWidth(int32_t Value) {
  width_ = Value;
  Changed(false);
}

THeaderSections::THeaderSections(THeaderControl* Owner)
    : TCollection(THeaderSection::StaticClass(), Owner), header_(Owner) {}

// The item is not looked at: a change of one section fills the whole header again.
void THeaderSections::Update(TCollectionItem*) { header_->SectionsChanged(); }

THeaderControl::THeaderControl(TComponent* AOwner)
    : TWinControl(AOwner, new QHeaderView(Qt::Horizontal)),
      header_(WidgetAs<QHeaderView>()),
      model_(new QStandardItemModel(0, 0)),
      sections_(MakeOwned<THeaderSections>(this)) {
  header_->setModel(model_);
  header_->setSectionsClickable(true);
  // Otherwise Qt would hold narrow sections at the style's minimum width, and Width would differ
  // from what is shown.
  header_->setMinimumSectionSize(0);
  SetTabStop(false);
  Connect(header_, &QHeaderView::sectionClicked, [this](int index) {
    // The signal carries a Qt column, so it is checked against the collection before use.
    if (onSectionClick_ && index < sections_->Count())
      onSectionClick_(this, sections_->Items(index));
  });
  // The user's widening goes back into the section.
  Connect(header_, &QHeaderView::sectionResized, [this](int index, int, int size) {
    // Qt also sends this for the resizeSection calls in SectionsChanged, where updating_ is set.
    // In the other direction, the flag set here makes SectionsChanged return when SetWidth reports
    // its change, so the header is not refilled in the middle of a drag.
    if (updating_ || index >= sections_->Count()) return;
    updating_ = true;
    sections_->Items(index)->SetWidth(size);
    updating_ = false;
  });
}

THeaderControl::~THeaderControl() {
  // The model has no Qt parent and belongs to this control; the view is detached from it before it
  // is deleted.
  header_->setModel(nullptr);
  delete model_;
}

void THeaderControl::SectionsChanged() {
  if (updating_) return;
  updating_ = true;
  // The columns must exist before they can take a title or a width.
  model_->setColumnCount(sections_->Count());
  for (int i = 0; i < sections_->Count(); ++i) {
    model_->setHeaderData(i, Qt::Horizontal, ToQString(sections_->Items(i)->Text()));
    header_->resizeSection(i, sections_->Items(i)->Width());
  }
  updating_ = false;
}

// --- TCoolBar ------------------------------------------------------------------------

TCoolBand::~TCoolBand() { SetControl(nullptr); }

// Null for a band that is not in a TCoolBands collection; SetControl then stores the control but
// neither moves it nor asks for a notification.
TCoolBar* TCoolBand::Bar() const {
  auto* bands = dynamic_cast<TCoolBands*>(Collection());
  return bands != nullptr ? bands->Bar() : nullptr;
}

void TCoolBand::SetControl(TWinControl* Value) {
  TCoolBar* bar = Bar();
  // The bar is registered on the band's behalf, because a collection item is no component and gets
  // no Notification of its own.
  if (control_ != nullptr && bar != nullptr) control_->RemoveFreeNotification(bar);
  control_ = Value;
  if (Value != nullptr && bar != nullptr) {
    Value->FreeNotification(bar);
    if (Value->Parent() != bar) Value->SetParent(bar);
  }
  Changed(false);
}

void TCoolBand::SetWidth(int32_t Value) {
  width_ = Value;
  Changed(false);
}

void TCoolBand::SetBreak(bool Value) {
  break_ = Value;
  Changed(false);
}

TCoolBands::TCoolBands(TCoolBar* Owner)
    : TCollection(TCoolBand::StaticClass(), Owner), bar_(Owner) {}

void TCoolBands::Update(TCollectionItem*) { bar_->ArrangeBands(); }

TCoolBar::TCoolBar(TComponent* AOwner)
    : TWinControl(AOwner, new QFrame), bands_(MakeOwned<TCoolBands>(this)) {
  WidgetAs<QFrame>()->setFrameStyle(QFrame::StyledPanel);
  SetTabStop(false);
}

void TCoolBar::Loaded() {
  TWinControl::Loaded();
  // Lays the bands out again once loading is done, with the sizes the controls have by then.
  ArrangeBands();
}

void TCoolBar::BoundsChanged() {
  TWinControl::BoundsChanged();
  ArrangeBands();
}

// Places the controls from left to right and starts a new row at a band with Break. Bands of width
// 100 and 50, then one with Break, put their controls at (0, 0), (100, 0) and, if the tallest in
// the first row is 30 high, (0, 30). The width comes from the band, the height from the control.
void TCoolBar::ArrangeBands() {
  if (bands_ == nullptr) return;
  int x = 0, y = 0, rowHeight = 0;
  for (int i = 0; i < bands_->Count(); ++i) {
    TCoolBand* band = bands_->Items(i);
    TWinControl* c = band->Control();
    // A band without a control takes no room, and its Break has no effect.
    if (c == nullptr) continue;
    // x is still 0 for the first control, so its Break does not open an empty row above.
    if (band->Break() && x > 0) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
    }
    c->SetBounds(x, y, band->Width(), c->Height());
    x += band->Width();
    rowHeight = std::max(rowHeight, c->Height());
  }
}

void TCoolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove || bands_ == nullptr) return;
  // ControlFreed only clears the pointer; SetControl(nullptr) would still call into the control
  // that is being freed.
  for (int i = 0; i < bands_->Count(); ++i)
    if (bands_->Items(i)->Control() == AComponent) bands_->Items(i)->ControlFreed();
}

KALO_PUBLISHED(TTabSheet) {
  p.Property("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl);
  p.Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(-1);
}

KALO_PUBLISHED(TPageControl) {
  p.Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  p.Property("Images", &TPageControl::Images, &TPageControl::SetImages);
  p.Event<TNotifyEvent>("OnChange", "TNotifyEvent", &TPageControl::OnChange,
                        &TPageControl::SetOnChange);
}

KALO_PUBLISHED(TStatusBar) {
  p.Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
}

KALO_PUBLISHED(TTabControl) {
  p.Property("Tabs", &TTabControl::Tabs, &TTabControl::SetTabs);
  p.Property("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex).Default(-1);
  p.Event<TNotifyEvent>("OnChange", "TNotifyEvent", &TTabControl::OnChange,
                        &TTabControl::SetOnChange);
  p.Event<TTabChangingEvent>("OnChanging", "TTabChangingEvent", &TTabControl::OnChanging,
                             &TTabControl::SetOnChanging);
}

// These defaults repeat what the constructor sets on the slider.
KALO_PUBLISHED(TTrackBar) {
  p.Property("Min", &TTrackBar::Min, &TTrackBar::SetMin).Default(0);
  p.Property("Max", &TTrackBar::Max, &TTrackBar::SetMax).Default(10);
  p.Property("Position", &TTrackBar::Position, &TTrackBar::SetPosition).Default(0);
  p.Property("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency).Default(1);
  p.Property("Orientation", &TTrackBar::Orientation, &TTrackBar::SetOrientation)
      .Default(trHorizontal);
  p.Event<TNotifyEvent>("OnChange", "TNotifyEvent", &TTrackBar::OnChange, &TTrackBar::SetOnChange);
}

KALO_PUBLISHED(TUpDown) {
  p.Property("Associate", &TUpDown::Associate, &TUpDown::SetAssociate);
  p.Property("Min", &TUpDown::Min, &TUpDown::SetMin).Default(0);
  p.Property("Max", &TUpDown::Max, &TUpDown::SetMax).Default(100);
  p.Property("Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0);
  p.Property("Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1);
  p.Property("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(0);
}

KALO_PUBLISHED(THotKey) { p.Property("HotKey", &THotKey::HotKey, &THotKey::SetHotKey).Default(0); }

KALO_PUBLISHED(TPageScroller) {
  p.Property("Control", &TPageScroller::Control, &TPageScroller::SetControl);
}

KALO_PUBLISHED(THeaderSection) {
  p.Property("Text", &THeaderSection::Text, &THeaderSection::SetText);
  p.Property("Width", &THeaderSection::Width, &THeaderSection::SetWidth).Default(50);
}

KALO_PUBLISHED(THeaderControl) {
  p.Property("Sections", &THeaderControl::Sections, &THeaderControl::SetSections);
  p.Event<TSectionNotifyEvent>("OnSectionClick", "TSectionNotifyEvent",
                               &THeaderControl::OnSectionClick, &THeaderControl::SetOnSectionClick);
}

KALO_PUBLISHED(TCoolBand) {
  p.Property("Control", &TCoolBand::Control, &TCoolBand::SetControl);
  p.Property("Width", &TCoolBand::Width, &TCoolBand::SetWidth).Default(100);
  // 1 stands for true, the field's initial value: a new band starts its own row unless told
  // otherwise.
  p.Property("Break", &TCoolBand::Break, &TCoolBand::SetBreak).Default(1);
  p.Property("Text", &TCoolBand::Text, &TCoolBand::SetText);
}

KALO_PUBLISHED(TCoolBar) { p.Property("Bands", &TCoolBar::Bands, &TCoolBar::SetBands); }

KALO_WIDGET_CLASS(TPageControl);
KALO_WIDGET_CLASS(TTabSheet);
KALO_WIDGET_CLASS(TStatusBar);
KALO_WIDGET_CLASS(TTabControl);
KALO_WIDGET_CLASS(TTrackBar);
KALO_WIDGET_CLASS(TUpDown);
KALO_WIDGET_CLASS(THotKey);
KALO_WIDGET_CLASS(TPageScroller);
KALO_WIDGET_CLASS(THeaderControl);
KALO_WIDGET_CLASS(TCoolBar);
