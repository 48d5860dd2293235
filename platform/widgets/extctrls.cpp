#include "platform/widgets/extctrls.h"

#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

TProgressBar::TProgressBar(TComponent* AOwner)
    : TWinControl(AOwner, new QProgressBar), bar_(static_cast<QProgressBar*>(Widget())) {
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  SetTabStop(false);
}

int32_t TProgressBar::Min() const { return bar_->minimum(); }
void TProgressBar::SetMin(int32_t Value) { bar_->setMinimum(Value); }
int32_t TProgressBar::Max() const { return bar_->maximum(); }
void TProgressBar::SetMax(int32_t Value) { bar_->setMaximum(Value); }
int32_t TProgressBar::Position() const { return bar_->value(); }
void TProgressBar::SetPosition(int32_t Value) {
  bar_->setValue(std::clamp(Value, bar_->minimum(), bar_->maximum()));
}

TScrollBox::TScrollBox(TComponent* AOwner)
    : TWinControl(AOwner, new QScrollArea),
      area_(static_cast<QScrollArea*>(Widget())),
      inside_(new QWidget) {
  area_->setWidget(inside_);
  area_->setWidgetResizable(false);
}

bool TScrollBox::HasVertScroll() const { return area_->verticalScrollBar()->isVisible(); }

void TScrollBox::FitInside() {
  QSize size = area_->viewport()->size();
  int w = size.width(), h = size.height();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Align() != alNone) continue;
    w = std::max(w, c->Left() + c->Width());
    h = std::max(h, c->Top() + c->Height());
  }
  inside_->resize(w, h);
}

void TScrollBox::ScrollInView(TControl* AControl) {
  FitInside();
  area_->ensureWidgetVisible(AControl->Widget(), 0, 0);
}

void TScrollBox::ChildAdded(TControl*) { FitInside(); }

void TScrollBox::Loaded() {
  TWinControl::Loaded();
  FitInside();
}

void TScrollBox::BoundsChanged() {
  FitInside();
  TWinControl::BoundsChanged();
}
