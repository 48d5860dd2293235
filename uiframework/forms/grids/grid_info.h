// The description of one grid that the view settings edit: its main table,
// its column layout, copies of its dataset's join and sort descriptions
// and the caption of its form. Built by the table browser for one change
// of view; never streamed.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"
#include "descriptions/schema/schema_intf.h"

class TGridLayout;
class TJoinInfo;
class TSortInfo;

class TGridInfo : public TSBaseClass {
  KALO_CLASS(TGridInfo, TSBaseClass)
 public:
  // Takes Layout, JoinInfo and SortInfo over (each may be nil but Layout).
  TGridInfo(ComPtr<ITableSpec> TableSpec, TGridLayout* Layout, TJoinInfo* JoinInfo,
            TSortInfo* SortInfo, std::string Caption);
  ~TGridInfo() override;
  TGridInfo(const TGridInfo&) = delete;
  TGridInfo& operator=(const TGridInfo&) = delete;

  const ComPtr<ITableSpec>& TableSpec() const { return tableSpec_; }
  TGridLayout* Layout() const { return layout_; }
  // Nil when the dataset has no joins.
  TJoinInfo* JoinInfo() const { return joinInfo_; }
  // Nil when nothing sorts.
  TSortInfo* SortInfo() const { return sortInfo_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string Value) { caption_ = std::move(Value); }

  // Free the held description and take Value (nil allowed).
  void SetJoinInfo(TJoinInfo* Value);
  void SetSortInfo(TSortInfo* Value);
  // The caller owns what it takes; the description holds nil after.
  TGridLayout* ExtractLayout();
  TJoinInfo* ExtractJoinInfo();
  TSortInfo* ExtractSortInfo();

 private:
  ComPtr<ITableSpec> tableSpec_;
  TGridLayout* layout_;
  TJoinInfo* joinInfo_;
  TSortInfo* sortInfo_;
  std::string caption_;
};
