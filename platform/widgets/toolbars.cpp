#include "platform/widgets/toolbars.h"

#include <QToolButton>

#include "platform/widgets/imglist.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

// --- TToolButton -------------------------------------------------------------

TToolButton::TToolButton(TComponent* AOwner)
    : TControl(AOwner, new QToolButton), button_(WidgetAs<QToolButton>()) {
  button_->setAutoRaise(true);
  button_->setFocusPolicy(Qt::NoFocus);
  Connect(button_, &QToolButton::clicked, [this] { Click(); });
}

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetStyle(TToolButtonStyle Value) {
  style_ = Value;
  button_->setCheckable(Value == tbsCheck);
  button_->setPopupMode(Value == tbsDropDown ? QToolButton::MenuButtonPopup
                                             : QToolButton::DelayedPopup);
  button_->setEnabled(Value != tbsSeparator && Value != tbsDivider);
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
  Refresh();
}

void TToolButton::SetImageIndex(int32_t Value) {
  imageIndex_ = Value;
  Refresh();
}

bool TToolButton::Down() const { return button_->isChecked(); }

void TToolButton::SetDown(bool Value) {
  if (Value && grouped_ && Parent() != nullptr)
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TToolButton*>(Parent()->Controls(i));
      if (other != nullptr && other != this && other->grouped_ && other->style_ == tbsCheck)
        other->button_->setChecked(false);
    }
  button_->setChecked(Value);
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
  if (dropdownMenu_ != nullptr) dropdownMenu_->RemoveFreeNotification(this);
  dropdownMenu_ = Value;
  if (Value != nullptr) Value->FreeNotification(this);
  button_->setMenu(Value != nullptr ? Value->Items()->QtMenu() : nullptr);
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
  TControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dropdownMenu_) {
    dropdownMenu_ = nullptr;
    button_->setMenu(nullptr);
  }
}

void TToolButton::Click() {
  // Qt switched a check button already; a grouped one switches the others.
  if (style_ == tbsCheck && grouped_ && Down()) SetDown(true);
  TControl::Click();
}

void TToolButton::Refresh() {
  TToolBar* bar = ToolBar();
  TImageList* images = bar != nullptr ? bar->Images() : nullptr;
  bool separator = style_ == tbsSeparator || style_ == tbsDivider;
  button_->setIcon(images != nullptr && !separator ? images->Icon(imageIndex_) : QIcon());
  bool captions = bar != nullptr && bar->ShowCaptions() && !separator;
  button_->setText(captions ? ToQString(Caption()) : QString());
  button_->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
  if (!captions && !separator) button_->setToolTip(ToQString(Hint().empty() ? Caption() : Hint()));
}

// --- TToolBar ----------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner, new QWidget) {
  Widget()->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
}

TToolBar::~TToolBar() { SetImages(nullptr); }

int TToolBar::ButtonCount() const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i) n += dynamic_cast<TToolButton*>(Controls(i)) != nullptr;
  return n;
}

TToolButton* TToolBar::Buttons(int Index) const {
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i)); b != nullptr && Index-- == 0) return b;
  return nullptr;
}

void TToolBar::SetButtonWidth(int32_t Value) {
  buttonWidth_ = Value;
  ArrangeButtons();
}

void TToolBar::SetButtonHeight(int32_t Value) {
  buttonHeight_ = Value;
  ArrangeButtons();
}

void TToolBar::SetShowCaptions(bool Value) {
  showCaptions_ = Value;
  for (int i = 0; i < ButtonCount(); ++i) Buttons(i)->Refresh();
}

void TToolBar::SetImages(TImageList* Value) {
  if (Value == images_) return;
  SetImageList(images_, Value, this, TNotifyEvent::Bind<&TToolBar::ImagesChanged>(this));
  ImagesChanged(this);
}

void TToolBar::ImagesChanged(TObject*) {
  for (int i = 0; i < ButtonCount(); ++i) Buttons(i)->Refresh();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) {
    images_ = nullptr;
    ImagesChanged(this);
  }
}

void TToolBar::Loaded() {
  TWinControl::Loaded();
  ArrangeButtons();
}

void TToolBar::ChildAdded(TControl* Child) {
  if (auto* button = dynamic_cast<TToolButton*>(Child)) button->Refresh();
  ArrangeButtons();
}

void TToolBar::ArrangeButtons() {
  int32_t x = 0;
  for (int i = 0; i < ButtonCount(); ++i) {
    TToolButton* b = Buttons(i);
    if (!b->Visible()) continue;
    bool separator = b->Style() == tbsSeparator || b->Style() == tbsDivider;
    int32_t w = separator ? 8 : buttonWidth_;
    b->SetBounds(x, 0, w, buttonHeight_);
    x += w;
  }
}

KALO_PUBLISHED(TToolButton) {
  p.Property("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
  p.Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
  p.Property("Down", &TToolButton::Down, &TToolButton::SetDown).Default(0);
  p.Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(0);
  p.Property("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
}

KALO_PUBLISHED(TToolBar) {
  p.Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
  p.Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
  p.Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(0);
  p.Property("Images", &TToolBar::Images, &TToolBar::SetImages);
}

KALO_WIDGET_CLASS(TToolBar);
KALO_WIDGET_CLASS(TToolButton);
