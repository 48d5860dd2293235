/*
 * Puts pictures and extra click behaviour on Qt's push and tool buttons. Each button owns a
 * picture whose change event copies the image into the Qt icon. The push button acts on its kind
 * after the inherited click. The speed button keeps its pressed state in the Qt button alone,
 * which has switched it before Click runs, so Click puts the group in order first and calls the
 * handlers afterwards.
 */
#include "platform/widgets/buttons.h"

#include <QPushButton>
#include <QToolButton>

#include "platform/widgets/forms.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/safe_free.h"
#include "platform/widgets/widget_classes.h"

namespace {

// SetKind reads the table by index, so a new kind needs its row at the same place as in the enum.
struct KindFace {
  const char* caption;
  TModalResult result;
};
// Captions and answers of the kinds, in TBitBtnKind's order.
const KindFace kKindFaces[] = {{"", mrNone},         {"OK", mrOk},    {"Отмена", mrCancel},
                               {"&Справка", mrNone}, {"&Да", 6},      {"&Нет", 7},
                               {"&Закрыть", mrNone}, {"Прервать", 3}, {"&Повторить", 4},
                               {"&Пропустить", 5},   {"&Все", 8}};

}  // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(MakeOwned<TPicture>()) {
  glyph_->OnChange = TNotifyEvent::Bind<&TBitBtn::GlyphChanged>(this);
}

// bkCustom leaves the caption and answer as they are; the other kinds overwrite both.
void TBitBtn::SetKind(TBitBtnKind Value) {
  kind_ = Value;
  if (Value == bkCustom) return;
  SetCaption(kKindFaces[Value].caption);
  SetModalResult(kKindFaces[Value].result);
  if (Value == bkOK || Value == bkYes) SetDefault(true);
}

void TBitBtn::GlyphChanged(TObject*) {
  WidgetAs<QPushButton>()->setIcon(QIcon(QPixmap::fromImage(glyph_->Image())));
}

void TBitBtn::Click() {
  // The scope must span the whole method, as kind_ and the parent form are read after the handler
  // has run.
  TDispatchScope scope(this);  // the handler may free the form with the button
  TButton::Click();
  if (kind_ == bkClose)
    if (TCustomForm* form = GetParentForm(this)) form->Close();
}

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TControl(AOwner, new QToolButton),
      button_(WidgetAs<QToolButton>()),
      glyph_(MakeOwned<TPicture>()) {
  // Clicking does not take the keyboard focus from the control that has it.
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  glyph_->OnChange = TNotifyEvent::Bind<&TSpeedButton::GlyphChanged>(this);
  // Clicks come from Qt's signal, after it has switched a checkable button; ClickOnMouseUp returns
  // false for this class.
  Connect(button_, &QToolButton::clicked, [this] { Click(); });
}

void TSpeedButton::CaptionChanged() { button_->setText(ToQString(caption_)); }

void TSpeedButton::GlyphChanged(TObject*) {
  button_->setIcon(QIcon(QPixmap::fromImage(glyph_->Image())));
}

void TSpeedButton::SetGroupIndex(int32_t Value) {
  groupIndex_ = Value;
  button_->setCheckable(Value != 0);
}

bool TSpeedButton::Down() const { return button_->isChecked(); }

void TSpeedButton::SetDown(bool Value) {
  // Outside a group the Qt button is not checkable, so GroupIndex has to be set before Down.
  if (groupIndex_ == 0) return;
  // Only pressing touches the others. Releasing by code does not consult AllowAllUp, so it can
  // leave a group with none down.
  if (Value && Parent() != nullptr)
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (other != nullptr && other != this && other->groupIndex_ == groupIndex_)
        other->button_->setChecked(false);
    }
  button_->setChecked(Value);
}

bool TSpeedButton::Flat() const { return button_->autoRaise(); }
void TSpeedButton::SetFlat(bool Value) { button_->setAutoRaise(Value); }

// Say A is down and B of the same group is clicked: Qt checks B, and SetDown raises A. A second
// click on B unchecks it, and it is pressed again unless AllowAllUp is set.
void TSpeedButton::Click() {
  if (groupIndex_ != 0) {
    // Qt switched the button already; a group keeps one down, and only
    // AllowAllUp lets the last one come up.
    if (Down())
      SetDown(true);
    else if (!allowAllUp_)
      button_->setChecked(true);
  }
  // Runs last so that the handler sees the settled state of the group.
  TControl::Click();
}

KALO_PUBLISHED(TBitBtn) {
  p.Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
  p.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
}

KALO_PUBLISHED(TSpeedButton) {
  p.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
  p.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(0);
  p.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(0);
  p.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(0);
  p.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
}

KALO_WIDGET_CLASS(TBitBtn);
KALO_WIDGET_CLASS(TSpeedButton);
