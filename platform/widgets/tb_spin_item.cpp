#include "platform/widgets/tb_spin_item.h"

#include <QSignalBlocker>
#include <QSpinBox>
#include <QWidgetAction>
#include <algorithm>

#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

namespace {

class TSpinItemAction : public QWidgetAction {
 public:
  TSpinItemAction() : QWidgetAction(nullptr) {}
  TTBXSpinEditItem* Item = nullptr;

  void Show(int32_t Value, int32_t Max) {
    for (QWidget* widget : createdWidgets()) {
      auto* box = static_cast<QSpinBox*>(widget);
      const QSignalBlocker quiet(box);
      box->setMaximum(Max);
      box->setValue(Value);
    }
  }

 protected:
  QWidget* createWidget(QWidget* parent) override {
    auto* box = new QSpinBox(parent);
    box->setMinimum(1);
    box->setMaximum(Item->MaxValue());
    box->setValue(Item->Value());
    box->setMinimumWidth(56);
    box->setToolTip(ToQString(Item->Hint()));
    TTBXSpinEditItem* item = Item;
    QObject::connect(box, &QSpinBox::valueChanged, box, [item](int v) { item->SetValue(v); });
    return box;
  }
};

}  // namespace

TTBXSpinEditItem::TTBXSpinEditItem(TComponent* AOwner)
    : TTBCustomItem(AOwner, new TSpinItemAction) {
  static_cast<TSpinItemAction*>(QtAction())->Item = this;
}

void TTBXSpinEditItem::SetValue(int32_t Value) {
  Value = std::clamp(Value, 1, max_);
  const bool changed = Value != value_;
  value_ = Value;
  static_cast<TSpinItemAction*>(QtAction())->Show(value_, max_);
  if (changed && OnValueChange) OnValueChange(value_);
}

void TTBXSpinEditItem::SetMaxValue(int32_t Value) {
  max_ = std::max(1, Value);
  value_ = std::min(value_, max_);
  static_cast<TSpinItemAction*>(QtAction())->Show(value_, max_);
}

KALO_WIDGET_CLASS(TTBXSpinEditItem);
