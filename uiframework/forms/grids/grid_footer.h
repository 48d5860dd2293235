// A footer row under a data grid: one text per listed field, drawn under
// that field's column with the column's alignment, each asked of the
// footer's owner through OnCalculate when the footer recalculates. Columns
// that are hidden or scrolled out of sight show nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/alignment.h"
#include "platform/rtl/delegate.h"
#include "platform/widgets/extctrls.h"

class TMDBGrid;

// Value starts empty; the handler writes the text of FieldName's footer.
using TGridFooterCalculateEvent = Delegate<void(const std::string& FieldName, std::string& Value)>;

class TGridFooter : public TCustomControl {
  KALO_CLASS(TGridFooter, TCustomControl)
 public:
  TGridFooter() : TGridFooter(nullptr) {}
  explicit TGridFooter(TComponent* AOwner);
  ~TGridFooter() override;

  struct Column {
    std::string FieldName;
    TAlignment Alignment = taLeftJustify;
    std::string Value;
  };

  // Nil unbinds the footer (it shows nothing). The grid must outlive the
  // binding.
  TMDBGrid* Grid() const { return grid_; }
  void SetGrid(TMDBGrid* Value);
  void ClearColumns() { columns_.clear(); }
  void AddColumn(const std::string& FieldName, TAlignment Alignment);
  const std::vector<Column>& Columns() const { return columns_; }
  void SetOnCalculate(TGridFooterCalculateEvent Value) { onCalculate_ = Value; }
  // Asks every column's value again and repaints.
  void Recalculate();

 protected:
  void Paint() override;

 private:
  void hnd_GridChanged(TComEvent& event);

  TMDBGrid* grid_ = nullptr;
  std::vector<Column> columns_;
  TGridFooterCalculateEvent onCalculate_;
};
