#include "platform/widgets/comctrls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>

#include "platform/widgets/qt_text.h"

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner, new QWidget) {
  Widget()->setFocusPolicy(Qt::NoFocus);
}

TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }
void TTabSheet::SetPageControl(TPageControl* Value) { SetParent(Value); }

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

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner, new QTabWidget) {
  tabs_ = static_cast<QTabWidget*>(Widget());
  QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_, [this] {
    Guarded([&] {
      if (onChange_) onChange_(this);
    });
  });
}

int TPageControl::PageCount() const { return tabs_->count(); }

TTabSheet* TPageControl::Pages(int Index) const {
  QWidget* page = tabs_->widget(Index);
  for (int i = 0; i < ControlCount(); ++i)
    if (Controls(i)->Widget() == page) return static_cast<TTabSheet*>(Controls(i));
  return nullptr;
}

TTabSheet* TPageControl::ActivePage() const { return Pages(tabs_->currentIndex()); }

void TPageControl::SetActivePage(TTabSheet* Value) {
  if (Value != nullptr && Value->PageControl() == this) tabs_->setCurrentWidget(Value->Widget());
}

int32_t TPageControl::ActivePageIndex() const { return tabs_->currentIndex(); }
void TPageControl::SetActivePageIndex(int32_t Value) { tabs_->setCurrentIndex(Value); }

void TPageControl::ChildAdded(TControl* Child) {
  // Other controls may stand on a page control too; only sheets become tabs.
  if (auto* sheet = dynamic_cast<TTabSheet*>(Child))
    tabs_->addTab(sheet->Widget(), ToQString(sheet->Caption()));
}

void TPageControl::SheetCaptionChanged(TTabSheet* Sheet) {
  int index = tabs_->indexOf(Sheet->Widget());
  if (index >= 0) tabs_->setTabText(index, ToQString(Sheet->Caption()));
}

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner, new QWidget) {
  Widget()->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(Widget());
  layout->setContentsMargins(4, 0, 4, 0);
  text_ = new QLabel;
  layout->addWidget(text_);
}

void TStatusBar::SetSimpleText(const std::string& Value) {
  simpleText_ = Value;
  text_->setText(ToQString(Value));
}
