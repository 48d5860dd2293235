// The framework's data grid: the visual library's data grid that announces
// its drawing, column and scrolling activity as bus events, owns a filter
// row (grid_filter.h), lets rows be marked (the marks are kept by whoever
// answers the selection events) and sizes its columns to fill its width.
//
// Drawing is hot: the two draw events go through cached bus entries that
// exist only while somebody listens; without listeners the defaults run
// directly.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/widgets/dbgrids.h"

class TGridFilter;

// A cell is drawn (data: TEvent_MDBGrid_DrawCell; default: default_DrawCell).
inline constexpr std::string_view kEvMDBGridDrawCell = "AGGMI6Z7R";
// A data cell of a column is drawn (data: TEvent_MDBGrid_DrawColumnCell;
// default: default_DrawColumnCell).
inline constexpr std::string_view kEvMDBGridDrawColumnCell = "F38WE5I94";
// A column is entered and left (data: the grid; default: the visual
// library's work).
inline constexpr std::string_view kEvMDBGridColEnter = "DJQQ4LDNY";
inline constexpr std::string_view kEvMDBGridColExit = "GQL9O7Y3Y";
// Column attributes are set (no data).
inline constexpr std::string_view kEvMDBGridSetColumnAttributes = "WAS0JE13";
// A column was moved (data: TEvent_MDBGrid_ColumnMoved).
inline constexpr std::string_view kEvMDBGridColumnMoved = "DNOY71NT3";
// The first visible row or column changed (no data).
inline constexpr std::string_view kEvMDBGridTopLeftChanged = "9RKT2JHL3";
// The filter was removed (no data; no default).
inline constexpr std::string_view kEvMDBGridFilterRemoved = "H2GBO8DO6";
// Row marks, answered by the keeper of the marks (no defaults):
// toggle the current row's mark (the link's active record is that row),
inline constexpr std::string_view kEvMDBGridToggleRowMark = "IHDFXRTEW";
// remove all marks (no data),
inline constexpr std::string_view kEvMDBGridRemoveRowMarks = "JYBX1DBWR";
// is the current row marked (data: bool*, in false),
inline constexpr std::string_view kEvMDBGridIsRowMarked = "6UAYDOCKO";
// how many rows are marked (data: int64_t*, in 0),
inline constexpr std::string_view kEvMDBGridMarkedCount = "JVNJJK4ZS";
// set and get the keeper of the marks (data: TObject*, resp. TObject**).
inline constexpr std::string_view kEvMDBGridSetRowMarks = "6VPAVPZ7S";
inline constexpr std::string_view kEvMDBGridGetRowMarks = "BUCTA930O";
// The marks changed (no data; default: repaint).
inline constexpr std::string_view kEvMDBGridRowMarksChanged = "GQC68YT8O";

struct TEvent_MDBGrid_DrawCell {
  int32_t ACol, ARow;
  TRect Rect;
  TGridDrawState State;
};
struct TEvent_MDBGrid_DrawColumnCell {
  TRect Rect;
  int32_t DataCol;
  TColumn* Column;
  TGridDrawState State;
};
struct TEvent_MDBGrid_ColumnMoved {
  int32_t FromIndex, ToIndex;
};

// Auto-sizing modes of AutoSizeColumnIndex beside the visual library's:
// keep the columns' shares of the width, or measure their texts.
inline constexpr int32_t kAutoSizeClosestColumns = -3;
inline constexpr int32_t kAutoSizeByText = -4;
inline constexpr int32_t kMinAutoColumnWidth = 20;

class TMDBGrid : public TDBGrid {
  KALO_CLASS(TMDBGrid, TDBGrid)
 public:
  TMDBGrid() : TMDBGrid(nullptr) {}
  // Creates the filter row; AutoAppend off, mode -3 with automatic sizing,
  // no default drawing, no editing.
  explicit TMDBGrid(TComponent* AOwner);
  ~TMDBGrid() override;

  bool RowSelectionAllowed() const { return rowSelectionAllowed_; }
  void SetRowSelectionAllowed(bool Value);

  // The filter row; nil after FreeAndNilGridFilter.
  TGridFilter* GridFilter() const { return gridFilter_; }
  void FreeAndNilGridFilter();
  // The filter row's RemoveFilter, then kEvMDBGridFilterRemoved.
  void RemoveFilter();

  // Row marks, all through the selection events. Row > 0 is grid row Row
  // (its data record is made active while the event runs); Row <= 0 the
  // current record.
  void ChangeRowSelection(int32_t Row);
  void RemoveSelection();
  bool IsRowSelected();
  int64_t GetSelectedRowsCount();
  void SetRowSelection(TObject* Obj);
  TObject* GetRowSelection();
  void RowSelectionChanged();

  int32_t GetColLineWidth() const;
  int32_t GetIndicatorWidth() const;
  int32_t SizeGridLineVert() const;
  int32_t SizeGridLineHorz() const;
  TRect TitleRect(int32_t ACol) const { return CellRect(ACol, 0); }
  void RefreshTitles() { Invalidate(); }
  int32_t AddedTitleRowHeight() const { return addedTitleRowHeight_; }
  // Grows or shrinks the title row by the difference to the last added
  // height; AutoSizeRows is off while something is added.
  void SetAddedTitleRowHeight(int32_t Height);
  // The width the visible columns need inside the grid; Sum receives
  // their own widths.
  int32_t NeededClientWidth(int32_t& Sum) const;
  // Each visible column's widest text + 5 over the visible rows and the sum
  // of those widths; with IncludeTitles the title starts both. Changes no
  // width.
  void CalcColWidthsByText(bool IncludeTitles, std::vector<int32_t>& Widest,
                           std::vector<int32_t>& Sums);
  // Removes the columns whose field the open dataset lacks.
  void ValidateColumns();
  // Whether the records need the vertical scroll bar.
  bool GetHasScrollBar();
  // Draws a cell text: one line, vertically centred, an ellipsis when it
  // does not fit, never outside the cell.
  void WriteCellText(const TRect& Rect, int32_t DX, int32_t DY, const std::string& Text,
                     TAlignment Alignment);

  void EventListChange(const std::string& id, TEventInfo* entry) override;

 protected:
  void DrawCell(int32_t ACol, int32_t ARow, TRect Rect, TGridDrawState State) override;
  void DrawColumnCell(const TRect& Rect, int32_t DataCol, TColumn* Column,
                      TGridDrawState State) override;
  bool HighlightCell(int32_t ACol, int32_t ARow, TGridDrawState State) override;
  void GetCellProps(TColumn* Column, TFont* AFont, TColor& Background, bool Highlight) override;
  void ColEnter() override;
  void ColExit() override;
  void SetColumnAttributes() override;
  void ColumnMoved(int32_t FromIndex, int32_t ToIndex) override;
  void TopLeftChanged() override;
  void LinkActive(bool Value) override;
  void UpdateScrollBar() override;
  void DoAutoSizeColumns() override;
  bool KeyAction(uint16_t Key, TShiftState Shift) override;
  // Live sizing in mode -3: the sized column follows the line (clamped to
  // the client area) and the columns right of it give way at once.
  void GridMouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  // Marks a row on a click in the indicator column, never on the release
  // that ends a sizing.
  void GridMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  // In mode -3 the release is one more live step (clamped the same way).
  void EndColumnSizing() override;
  void FocusChanged(bool Focused) override;
  // Sorts the records by the column's field through the dataset's layout:
  // ascending, and descending on a second click while sorted ascending by
  // that field alone. Columns of fields the dataset does not store, and
  // datasets without a layout, stay as they are.
  void TitleClick(TColumn* Column) override;

 private:
  void default_DrawCell(TComEvent& event);
  void default_DrawColumnCell(TComEvent& event);
  void default_ColEnter(TComEvent& event);
  void default_ColExit(TComEvent& event);
  void default_SetColumnAttributes(TComEvent& event);
  void default_ColumnMoved(TComEvent& event);
  void default_TopLeftChanged(TComEvent& event);
  void default_SelectionChanged(TComEvent& event);
  void hnd_FilterDestroyed(TComEvent& event);
  void DrawGridCell(int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
  void DrawDataCellText(const TRect& Rect, TColumn* Column);
  // Mode -3: the visible columns fill the client width less 2 pixels,
  // none narrower than kMinAutoColumnWidth; after a resize of the grid by
  // their recorded shares, while the user sizes a column around it.
  void DoResizeClosestColumns();
  void ResizeByRelations(int32_t Avail);
  void ResizeAroundSizedColumn(int32_t Change);
  // From the last column down, columns take up Rest while it is not 0.
  void FinalPass(int32_t Rest);
  bool LiveSizing() const;
  // The sizing line for the mouse at X, kept inside the client area.
  int32_t ClampedSizingPos(int32_t X) const;
  void SizeLive(int32_t X);
  bool DataSetEmptyOrClosed() const;

  TEventInfo* drawCellInfo_ = nullptr;
  TEventInfo* drawColumnCellInfo_ = nullptr;
  TGridFilter* gridFilter_ = nullptr;
  int32_t addedTitleRowHeight_ = 0;
  bool savedAutoSizeRows_ = false;
  bool rowSelectionAllowed_ = false;
  int32_t lastMouseX_ = -1;
};

// The background of the corner and title cells: the button face 30 units
// darker down to white, with a raised edge on the right.
void DrawTitleBackground(TCanvas* Canvas, const TRect& Rect);
// The grid's filter row; nil for a nil grid or a grid without one.
TGridFilter* GetGridFilterHandler(TDBGrid* Grid);
// The caption of the grid's parent form (empty without one).
std::string GetGridCaption(TControl* Grid);
// The outer width the grid needs to show all its visible columns.
int32_t CalcNeedGridTotalWidth(TMDBGrid* Grid);
// Sets each visible column to the width of its texts in the visible rows
// (the widest with UseMax, else their sum) and returns the total width.
int32_t CalcAndSetColWidthByText(TMDBGrid* Grid, bool UseMax);
