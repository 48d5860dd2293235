// The input controller of a Boolean field: a check box, a combo box of two
// texts or a Yes/No radio pair, and the factory that stores its settings
// with the form. Changing a setting rebuilds the control (unless updates
// are suspended).
#pragma once

#include <cstdint>
#include <string>

#include "uiframework/forms/input/edit_frame.h"

enum TBooleanControllerType : uint8_t { bctCheckBox, bctComboBox, bctRadioGroup };
KALO_ENUM_TYPE(TBooleanControllerType, "TBooleanControllerType",
               {"bctCheckBox", "bctComboBox", "bctRadioGroup"})
enum TBooleanControllerLayout : uint8_t { bclHorizontal, bclVertical };
KALO_ENUM_TYPE(TBooleanControllerLayout, "TBooleanControllerLayout",
               {"bclHorizontal", "bclVertical"})
enum TBooleanControllerOrder : uint8_t { bcoTrueFalse, bcoFalseTrue };
KALO_ENUM_TYPE(TBooleanControllerOrder, "TBooleanControllerOrder", {"bcoTrueFalse", "bcoFalseTrue"})

inline constexpr char kBooleanTrueText[] = "Да";
inline constexpr char kBooleanFalseText[] = "Нет";

class TBooleanController : public TInputController {
  KALO_CLASS(TBooleanController, TInputController)
 public:
  TBooleanController() : TBooleanController(nullptr) {}
  // "Да", "Нет", a radio pair, horizontal, true first.
  explicit TBooleanController(TDBEditFrame* Frame) : TInputController(Frame) {}

  const std::string& TrueValue() const { return trueValue_; }
  void SetTrueValue(const std::string& Value);
  const std::string& FalseValue() const { return falseValue_; }
  void SetFalseValue(const std::string& Value);
  TBooleanControllerType ControllerType() const { return type_; }
  void SetControllerType(TBooleanControllerType Value);
  TBooleanControllerLayout ControllerLayout() const { return layout_; }
  void SetControllerLayout(TBooleanControllerLayout Value);
  TBooleanControllerOrder ControllerOrder() const { return order_; }
  void SetControllerOrder(TBooleanControllerOrder Value);

  // A check box 20; a combo box its wider text + 27; a radio pair its own.
  int32_t GetDefaultControlWidth() override;
  // Also disables the control while read-only.
  void ReadOnlyStateChanged(bool ReadOnly) override;
  // The texts only where they differ from "Да"/"Нет", always the type and
  // order, the layout only for a radio pair.
  TInputControllerFactory* CreateFactory() const override;

 protected:
  // Contract: a known type ("Неизвестный тип для TBooleanController").
  // A check box (inverted for false-first) shows the frame's caption as its
  // text when the frame shows no caption of its own, and sets the frame's
  // ControlWidth to its text's width + 20.
  TWinControl* DoCreateControl() override;

 private:
  std::string trueValue_ = kBooleanTrueText;
  std::string falseValue_ = kBooleanFalseText;
  TBooleanControllerType type_ = bctRadioGroup;
  TBooleanControllerLayout layout_ = bclHorizontal;
  TBooleanControllerOrder order_ = bcoTrueFalse;
};

// The settings of a Boolean controller in a form stream: the texts only
// where they differ from "Да"/"Нет" (empty otherwise).
class TBooleanControllerFactory : public TInputControllerFactory {
  KALO_CLASS(TBooleanControllerFactory, TInputControllerFactory)
 public:
  TBooleanControllerFactory() : TBooleanControllerFactory(nullptr) {}
  explicit TBooleanControllerFactory(TComponent* AOwner) : TInputControllerFactory(AOwner) {}

  const std::string& TrueValue() const { return trueValue_; }
  void SetTrueValue(const std::string& Value) { trueValue_ = Value; }
  const std::string& FalseValue() const { return falseValue_; }
  void SetFalseValue(const std::string& Value) { falseValue_ = Value; }
  TBooleanControllerType ControllerType() const { return type_; }
  void SetControllerType(TBooleanControllerType Value) { type_ = Value; }
  TBooleanControllerLayout ControllerLayout() const { return layout_; }
  void SetControllerLayout(TBooleanControllerLayout Value) { layout_ = Value; }
  TBooleanControllerOrder ControllerOrder() const { return order_; }
  void SetControllerOrder(TBooleanControllerOrder Value) { order_ = Value; }

  // Empty texts leave the controller's own.
  TInputController* CreateController(TDBEditFrame* Frame) override;

 private:
  std::string trueValue_;
  std::string falseValue_;
  TBooleanControllerType type_ = bctRadioGroup;
  TBooleanControllerLayout layout_ = bclHorizontal;
  TBooleanControllerOrder order_ = bcoTrueFalse;
};
