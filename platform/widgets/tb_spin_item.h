// The toolbar pack's spin-edit item: a number box with arrows that a
// toolbar shows among its buttons (a page number beside the page arrows).
// The item keeps the value; every box made for it follows the item.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/widgets/tb_items.h"

class TTBXSpinEditItem : public TTBCustomItem {
  KALO_CLASS(TTBXSpinEditItem, TTBCustomItem)
 public:
  TTBXSpinEditItem() : TTBXSpinEditItem(nullptr) {}
  explicit TTBXSpinEditItem(TComponent* AOwner);

  int32_t Value() const { return value_; }
  // Kept within 1..MaxValue; OnValueChange runs when the value changes.
  void SetValue(int32_t Value);
  int32_t MaxValue() const { return max_; }
  // At least 1; a value above it comes down to it.
  void SetMaxValue(int32_t Value);
  // Called with the new value, after the user or SetValue changed it.
  std::function<void(int32_t)> OnValueChange;

 private:
  int32_t value_ = 1;
  int32_t max_ = 1;
};
