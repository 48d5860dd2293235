// Items of the framework's own for joined menus: the titled separator (its
// caption centred between two separator lines in popup menus) and an item
// without behaviour of its own.
#pragma once

#include "platform/widgets/tb_items.h"

class TSTBXLabelItem : public TTBXLabelItem {
  KALO_CLASS(TSTBXLabelItem, TTBXLabelItem)
 public:
  TSTBXLabelItem() : TSTBXLabelItem(nullptr) {}
  explicit TSTBXLabelItem(TComponent* AOwner) : TTBXLabelItem(AOwner) { SetTitled(true); }
};

class TSTBXEmptyItem : public TTBXCustomItem {
  KALO_CLASS(TSTBXEmptyItem, TTBXCustomItem)
 public:
  TSTBXEmptyItem() : TSTBXEmptyItem(nullptr) {}
  explicit TSTBXEmptyItem(TComponent* AOwner) : TTBXCustomItem(AOwner) {}
};
