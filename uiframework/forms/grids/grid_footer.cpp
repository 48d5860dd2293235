#include "uiframework/forms/grids/grid_footer.h"

#include "core/bus/bus.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/graphics.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// Room between a text and its cell's edge.
constexpr int32_t kTextMargin = 2;
constexpr int32_t kFooterHeight = 19;

}  // namespace

TGridFooter::TGridFooter(TComponent* AOwner) : TCustomControl(AOwner) { SetHeight(kFooterHeight); }

TGridFooter::~TGridFooter() { SetGrid(nullptr); }

void TGridFooter::SetGrid(TMDBGrid* Value) {
  if (Value == grid_) return;
  for (TMDBGrid* grid : {grid_, Value}) {
    if (grid == nullptr) continue;
    const bool install = grid == Value;
    // The texts follow their columns when these scroll, move or resize.
    for (std::string_view id :
         {kEvMDBGridTopLeftChanged, kEvMDBGridColumnMoved, kEvMDBGridSetColumnAttributes})
      SetupEventHandler(grid, id, TComEventHandler::Bind<&TGridFooter::hnd_GridChanged>(this),
                        install);
  }
  grid_ = Value;
  Invalidate();
}

void TGridFooter::AddColumn(const std::string& FieldName, TAlignment Alignment) {
  columns_.push_back({FieldName, Alignment, std::string()});
}

void TGridFooter::Recalculate() {
  for (Column& column : columns_) {
    column.Value.clear();
    if (onCalculate_) onCalculate_(column.FieldName, column.Value);
  }
  Invalidate();
}

void TGridFooter::hnd_GridChanged(TComEvent& event) {
  PassEvent(event);
  Invalidate();
}

void TGridFooter::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(clBtnFace);
  canvas->FillRect(TRect{0, 0, Width(), Height()});
  if (grid_ == nullptr) return;
  canvas->Font()->Assign(grid_->Font());
  const int32_t offset = grid_->IndicatorOffset();
  // The grid's cells stand inside its frame; the footer spans the same width.
  const int32_t dx = grid_->Left() - Left() + (grid_->Width() - grid_->ClientWidth()) / 2;
  TDBGridColumns* gridColumns = grid_->Columns();
  for (const Column& column : columns_) {
    for (int i = 0; i < gridColumns->Count(); ++i) {
      TColumn* gridColumn = gridColumns->Items(i);
      if (gridColumn->FieldName() != column.FieldName || !gridColumn->Visible()) continue;
      TRect cell = grid_->CellRect(i + offset, 0);
      if (cell.Right <= cell.Left) break;
      TRect box{cell.Left + dx, 0, cell.Right + dx, Height()};
      const int32_t width = canvas->TextWidth(column.Value);
      int32_t x = box.Left + kTextMargin;
      if (column.Alignment == taRightJustify) x = box.Right - kTextMargin - width;
      if (column.Alignment == taCenter) x = (box.Left + box.Right - width) / 2;
      canvas->TextRect(box, x, kTextMargin, column.Value);
      canvas->MoveTo(box.Right, 0);
      canvas->LineTo(box.Right, Height());
      break;
    }
  }
}
