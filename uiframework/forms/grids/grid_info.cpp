#include "uiframework/forms/grids/grid_info.h"

#include <utility>

#include "descriptions/components/fields_layout.h"
#include "uiframework/forms/grids/grid_layout.h"

TGridInfo::TGridInfo(ComPtr<ITableSpec> TableSpec, TGridLayout* Layout, TJoinInfo* JoinInfo,
                     TSortInfo* SortInfo, std::string Caption)
    : tableSpec_(std::move(TableSpec)),
      layout_(Layout),
      joinInfo_(JoinInfo),
      sortInfo_(SortInfo),
      caption_(std::move(Caption)) {}

TGridInfo::~TGridInfo() {
  if (layout_ != nullptr) FreeObject(layout_);
  SetJoinInfo(nullptr);
  SetSortInfo(nullptr);
}

void TGridInfo::SetJoinInfo(TJoinInfo* Value) {
  if (Value == joinInfo_) return;
  if (joinInfo_ != nullptr) FreeObject(joinInfo_);
  joinInfo_ = Value;
}

void TGridInfo::SetSortInfo(TSortInfo* Value) {
  if (Value == sortInfo_) return;
  if (sortInfo_ != nullptr) FreeObject(sortInfo_);
  sortInfo_ = Value;
}

TGridLayout* TGridInfo::ExtractLayout() { return std::exchange(layout_, nullptr); }
TJoinInfo* TGridInfo::ExtractJoinInfo() { return std::exchange(joinInfo_, nullptr); }
TSortInfo* TGridInfo::ExtractSortInfo() { return std::exchange(sortInfo_, nullptr); }
