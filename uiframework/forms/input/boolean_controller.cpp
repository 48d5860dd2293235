/*
 * Builds the control of a Boolean field from five settings: two texts, a type, a layout and an
 * order. Each setter of the controller stores its value and calls Update, and DoCreateControl
 * reads the stored settings when the control is made. Afterwards the width goes by the class of
 * the control that exists, not by the type setting. CreateFactory and CreateController are the two
 * halves of a round trip: a default text travels as an empty one, which CreateController skips so
 * that the new controller keeps its default.
 */
#include "uiframework/forms/input/boolean_controller.h"

#include <QWidget>
#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/controls/mdb_radio_group.h"
#include "uiframework/forms/input/mdb_check_box.h"
#include "uiframework/forms/text_measure.h"

namespace {
inline constexpr char _SUnknownBooleanType[] = "Неизвестный тип для TBooleanController";
constexpr int32_t kCheckBoxSide = 16;
// Used twice: added to the text's width in DoCreateControl, and returned alone as a check box's
// default width.
constexpr int32_t kCheckMarkRoom = 20;
constexpr int32_t kScaledTextRoom = 8;
constexpr int32_t kComboArrowRoom = 27;
constexpr int32_t kPairWidth = 85;
constexpr int32_t kPairHeight = 30;
// What a Boolean field stores for true and false, as text.
constexpr char kStoredTrue[] = "True";
constexpr char kStoredFalse[] = "False";
}  // namespace

void TBooleanController::SetTrueValue(const std::string& Value) {
  trueValue_ = Value;
  Update();
}

void TBooleanController::SetFalseValue(const std::string& Value) {
  falseValue_ = Value;
  Update();
}

void TBooleanController::SetControllerType(TBooleanControllerType Value) {
  type_ = Value;
  Update();
}

void TBooleanController::SetControllerLayout(TBooleanControllerLayout Value) {
  // The enum's base type is unsigned, so the upper bound is the only one to test. The test comes
  // before the assignment, so a refused value never reaches layout_.
  Contract(Value <= bclVertical);
  layout_ = Value;
  Update();
}

void TBooleanController::SetControllerOrder(TBooleanControllerOrder Value) {
  Contract(Value <= bcoFalseTrue);
  order_ = Value;
  Update();
}

TWinControl* TBooleanController::DoCreateControl() {
  bool trueFirst = order_ == bcoTrueFalse;
  switch (type_) {
    case bctCheckBox: {
      auto* box = new TMDBCheckBox(nullptr);
      box->SetInverted(!trueFirst);
      std::string text =
          Frame()->CaptionLayout() == CaptionLayout_Absent ? Frame()->Caption() : std::string();
      box->SetCaption(text);
      box->SetBounds(0, 0, kCheckBoxSide, kCheckBoxSide);
      // The style's mark and spacing may take more than the room reckoned,
      // and a text shown in a smaller font later narrows less than the box.
      int32_t width = GetTextWidth(box, text) + kCheckMarkRoom;
      if (!text.empty())
        width = std::max(width, box->Widget()->sizeHint().width()) + kScaledTextRoom;
      // The frame is told the width here because GetDefaultControlWidth answers a flat 20 for a
      // check box, whatever its text. For example, a text 50 wide gives 50 + 20 = 70; with a size
      // hint of 76 the result is 76 + 8 = 84. An empty text gets neither the hint nor the extra 8.
      Frame()->SetControlWidth(width);
      return box;
    }
    case bctComboBox: {
      auto* combo = new TDBComboBox(nullptr);
      combo->SetBounds(0, 0, kPairWidth, kPairHeight);
      const std::string& first = trueFirst ? trueValue_ : falseValue_;
      const std::string& second = trueFirst ? falseValue_ : trueValue_;
      combo->Items()->Add(first);
      combo->Items()->Add(second);
      // Values must be added in the same order as Items, since the two lists are matched by
      // position. With bcoFalseTrue the items are "Нет", "Да" and the values "False", "True", so
      // changing the texts or the order never changes what is stored.
      combo->Values()->Add(trueFirst ? kStoredTrue : kStoredFalse);
      combo->Values()->Add(trueFirst ? kStoredFalse : kStoredTrue);
      return combo;
    }
    case bctRadioGroup: {
      auto* pair = new TMDBRadioGroup(nullptr);
      pair->SetBounds(0, 0, kPairWidth, kPairHeight);
      // The captions are given by meaning, not by position, so they are not swapped for
      // false-first as in the combo box; SetOrder alone decides which comes first.
      pair->SetBooleanCaption(true, trueValue_);
      pair->SetBooleanCaption(false, falseValue_);
      pair->SetLayout(layout_ == bclHorizontal ? mdbrglHorizontal : mdbrglVertical);
      pair->SetOrder(trueFirst ? mdbrgoTrueFalse : mdbrgoFalseTrue);
      return pair;
    }
  }
  // Each enumerator returns from its case above, so only a type_ outside the enum gets here.
  // SetControllerType does not check its value, which makes this the place where a bad one shows.
  Contract(false, _SUnknownBooleanType);
  return nullptr;
}

// Without a control all three casts give null and the base class answers.
int32_t TBooleanController::GetDefaultControlWidth() {
  if (dynamic_cast<TMDBCheckBox*>(Control()) != nullptr) return kCheckMarkRoom;
  // The wider text counts, so that either value fits: texts of 18 and 24 give 24 + 27 = 51.
  if (auto* combo = dynamic_cast<TDBComboBox*>(Control()))
    return std::max(GetTextWidth(combo, trueValue_), GetTextWidth(combo, falseValue_)) +
           kComboArrowRoom;
  if (auto* pair = dynamic_cast<TMDBRadioGroup*>(Control())) return pair->GetDefaultControlWidth();
  return TInputController::GetDefaultControlWidth();
}

void TBooleanController::ReadOnlyStateChanged(bool ReadOnly) {
  TInputController::ReadOnlyStateChanged(ReadOnly);
  if (Control() != nullptr) Control()->SetEnabled(!ReadOnly);
}

TInputControllerFactory* TBooleanController::CreateFactory() const {
  auto* factory = new TBooleanControllerFactory(nullptr);
  if (trueValue_ != kBooleanTrueText) factory->SetTrueValue(trueValue_);
  if (falseValue_ != kBooleanFalseText) factory->SetFalseValue(falseValue_);
  factory->SetControllerType(type_);
  factory->SetControllerOrder(order_);
  // For the other types the factory keeps its initial bclHorizontal, the same value that is
  // declared as the property's default below.
  if (type_ == bctRadioGroup) factory->SetControllerLayout(layout_);
  return factory;
}

TInputController* TBooleanControllerFactory::CreateController(TDBEditFrame* Frame) {
  auto* controller = new TBooleanController(Frame);
  // Each setter calls Update, so without this bracket the control could be rebuilt up to five
  // times, from settings only partly applied.
  controller->BeginUpdate();
  if (!trueValue_.empty()) controller->SetTrueValue(trueValue_);
  if (!falseValue_.empty()) controller->SetFalseValue(falseValue_);
  controller->SetControllerType(type_);
  controller->SetControllerLayout(layout_);
  controller->SetControllerOrder(order_);
  controller->EndUpdate();
  return controller;
}

KALO_PUBLISHED(TBooleanControllerFactory) {
  p.Property("FalseValue", &TBooleanControllerFactory::FalseValue,
             &TBooleanControllerFactory::SetFalseValue);
  p.Property("TrueValue", &TBooleanControllerFactory::TrueValue,
             &TBooleanControllerFactory::SetTrueValue);
  p.Property("ControllerType", &TBooleanControllerFactory::ControllerType,
             &TBooleanControllerFactory::SetControllerType);
  p.Property("ControllerLayout", &TBooleanControllerFactory::ControllerLayout,
             &TBooleanControllerFactory::SetControllerLayout)
      .Default(bclHorizontal);
  p.Property("ControllerOrder", &TBooleanControllerFactory::ControllerOrder,
             &TBooleanControllerFactory::SetControllerOrder);
}

KALO_WIDGET_CLASS(TBooleanControllerFactory);

KALO_WIDGET_CLASS(TBooleanController);
