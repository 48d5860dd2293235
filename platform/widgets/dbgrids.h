// The data grid: the records of a dataset, as many as the grid shows, read
// through its data link; the grid follows the dataset's moves and moves it
// with the keys.
//
// The vertical bar belongs to the grid, not to the item view (whose rows are
// only the records in sight): it stands for the whole dataset. With record
// numbers its position is RecNo out of RecordCount; without them it has
// three positions (top, middle, bottom). Its actions and the wheel move
// the dataset with MoveBy, so the rows, and the memory, stay as many as
// fit.
//
// Grid coordinates count the headings: with titles on, row 0 is the title
// row and data row r is grid row r + 1; with the indicator on, column 0 is
// the indicator and column c of `Columns` is grid column c + 1. The grid
// draws every cell itself (DrawCell); descendants take part through the
// protected virtuals, which are where the grid's own work happens.
#pragma once

#include <vector>

#include "platform/classes/alignment.h"
#include "platform/classes/collection.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/grids.h"

class TDBGrid;
class TColumn;
class TField;
class QScrollBar;

// Makes record Row of the link's buffer the active one for a scope (to read
// the fields of a row that is not the current record) and puts the old one
// back at its end.
class TActiveRecordScope {
 public:
  TActiveRecordScope(TDataLink* Link, int Row) : link_(Link), saved_(Link->ActiveRecord()) {
    link_->SetActiveRecord(Row);
  }
  ~TActiveRecordScope() { link_->SetActiveRecord(saved_); }
  TActiveRecordScope(const TActiveRecordScope&) = delete;
  TActiveRecordScope& operator=(const TActiveRecordScope&) = delete;

 private:
  TDataLink* link_;
  int saved_;
};

class TGridDataLink : public TDataLink {
  KALO_CLASS(TGridDataLink, TDataLink)
 public:
  explicit TGridDataLink(TDBGrid* Grid) : grid_(Grid) {}

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;

 private:
  TDBGrid* grid_;
};

// The title of a column: its caption (the field's label unless set) and
// the caption's alignment.
class TColumnTitle : public TPersistent {
  KALO_CLASS(TColumnTitle, TPersistent)
 public:
  explicit TColumnTitle(TColumn* Column) : column_(Column) {}
  std::string Caption() const;
  // An empty caption gives the default back.
  void SetCaption(const std::string& Value);
  // The field's display label, else the field name.
  std::string DefaultCaption() const;
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  TFont* Font() const { return font_.get(); }
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; }

 private:
  TColumn* column_;
  std::string caption_;
  TAlignment alignment_ = taLeftJustify;
  Owned<TFont> font_ = MakeOwned<TFont>();
  TColor color_ = clBtnFace;
};

class TColumn : public TCollectionItem {
  KALO_CLASS(TColumn, TCollectionItem)
 public:
  TColumn();
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& Value);
  // The field of that name in the grid's open dataset; nil otherwise.
  TField* Field() const;
  TDBGrid* Grid() const;
  // Pixels, without the line after the column.
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  // The field's alignment unless set.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  TColumnTitle* Title() const { return title_.get(); }

 private:
  std::string fieldName_;
  int32_t width_ = 64;
  bool visible_ = true;
  bool alignmentSet_ = false;
  TAlignment alignment_ = taLeftJustify;
  Owned<TColumnTitle> title_;
};

// The columns of a grid. Columns the grid made itself from the dataset's
// fields are its default columns: they go with the dataset; adding a column
// by hand makes them the user's.
class TDBGridColumns : public TCollection {
  KALO_CLASS(TDBGridColumns, TCollection)
 public:
  explicit TDBGridColumns(TDBGrid* Grid);
  TDBGrid* Grid() const { return grid_; }
  TColumn* Items(int Index) const { return static_cast<TColumn*>(TCollection::Items(Index)); }
  TColumn* Add();
  // True also without columns: an empty grid takes the dataset's fields.
  bool DefaultColumns() const { return default_ || Count() == 0; }
  // Replaces the columns by one per visible field of the dataset.
  void RebuildColumns();

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TDBGrid* grid_;
  bool default_ = true;
  bool rebuilding_ = false;
};

enum TDBGridOption : uint8_t {
  dgEditing,
  dgTitles,
  dgIndicator,
  dgColLines,
  dgRowLines,
  dgAlwaysShowSelection,
};
using TDBGridOptions = uint16_t;
constexpr TDBGridOptions GridOpt(TDBGridOption Option) { return 1u << Option; }
inline constexpr TDBGridOptions kDefaultDBGridOptions = GridOpt(dgEditing) | GridOpt(dgTitles) |
                                                        GridOpt(dgIndicator) | GridOpt(dgColLines) |
                                                        GridOpt(dgRowLines);

// What the grid is doing with the mouse.
enum TGridState : uint8_t { gsNormal, gsColSizing, gsRowSizing };

using TDrawColumnCellEvent = Delegate<void(TObject* Sender, const TRect& Rect, int32_t DataCol,
                                           TColumn* Column, TGridDrawState State)>;

// The cell under a point.
struct TGridCoord {
  int32_t X = -1, Y = -1;
};

class TDBGrid : public TCustomGrid {
  KALO_CLASS(TDBGrid, TCustomGrid)
 public:
  TDBGrid() : TDBGrid(nullptr) {}
  explicit TDBGrid(TComponent* AOwner);
  ~TDBGrid() override;

  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TGridDataLink* DataLink() const { return link_; }
  TDBGridColumns* Columns() const { return columns_.get(); }
  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions Value);
  bool HasOption(TDBGridOption Option) const { return (options_ & GridOpt(Option)) != 0; }
  // 1 with the indicator column, else 0; 1 with titles, else 0.
  int32_t IndicatorOffset() const { return HasOption(dgIndicator) ? 1 : 0; }
  int32_t TitleOffset() const { return HasOption(dgTitles) ? 1 : 0; }
  static constexpr int32_t kIndicatorWidth = 11;

  // The column of the current cell (index into Columns), and its field.
  int32_t SelectedIndex() const;
  void SetSelectedIndex(int32_t Value);
  TField* SelectedField() const;

  // Draw data cells with the grid's own text before OnDrawColumnCell.
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool Value) { defaultDrawing_ = Value; }
  TDrawColumnCellEvent OnDrawColumnCell() const { return onDrawColumnCell_; }
  void SetOnDrawColumnCell(TDrawColumnCellEvent Value) { onDrawColumnCell_ = Value; }

  int32_t TitleRowHeight() const { return titleRowHeight_; }
  void SetTitleRowHeight(int32_t Value);
  // Kept for the grids that size their rows by their texts; rows keep the
  // default height here.
  bool AutoSizeRows() const { return autoSizeRows_; }
  void SetAutoSizeRows(bool Value) { autoSizeRows_ = Value; }
  // Columns are sized by DoAutoSizeColumns whenever the grid's width or
  // columns change.
  bool AutoSizeColumns() const { return autoSizeColumns_; }
  void SetAutoSizeColumns(bool Value);
  int32_t AutoSizeColumnIndex() const { return autoSizeColumnIndex_; }
  void SetAutoSizeColumnIndex(int32_t Value) { autoSizeColumnIndex_ = Value; }
  // Appends a record when the user moves past the last row.
  bool AutoAppend() const { return autoAppend_; }
  void SetAutoAppend(bool Value) { autoAppend_ = Value; }

  // The first data column in sight (a grid column number).
  int32_t LeftCol() const;
  void SetLeftCol(int32_t Value);
  // Data rows that fit and grid columns (not headings) wholly in sight.
  int32_t VisibleRowCount() const;
  int32_t VisibleColCount() const;
  int32_t ClientWidth() const override;
  // The cell at a point of the control (-1, -1 outside the cells).
  TGridCoord MouseCoord(int32_t X, int32_t Y) const;
  TGridState GridState() const { return gridState_; }
  bool VertScrollBarShown() const;
  // The vertical bar (shown by UpdateScrollBar); its range and position
  // follow the dataset.
  QScrollBar* VertScrollBar() const { return recordBar_; }

  // Layout changes inside a bracket are told once, at its end.
  void BeginLayout() { ++layoutLock_; }
  void EndLayout();
  // Columns do not follow the grid while updating.
  void BeginUpdate() { ++updateLock_; }
  void EndUpdate();

  // The display text of a field in a data row shown (empty outside).
  std::string Cells(int32_t DataCol, int32_t DataRow) const;
  // The data rows shown and the data row of the current record.
  int32_t RowCount() const { return link_->Active() ? link_->RecordCount() : 0; }
  int32_t Row() const { return link_->Active() ? link_->ActiveRecord() : -1; }
  // Reads the link's records into the rows again.
  void Refresh();
  void Invalidate();
  bool WidgetEvent(QEvent* Event) override;
  // Answers CM_GETDATALINK with the grid's data link.
  void WndProc(TMessage& Message) override;

  // Each visible column's share of the visible columns' width, as last
  // recorded; auto-sizing keeps the shares.
  const std::vector<double>& ColumnRelations() const { return relations_; }
  void RecalcRelationColWidth();

 protected:
  friend class TGridDataLink;
  friend class TColumn;
  friend class TDBGridColumns;

  void BoundsChanged() override;
  void DrawCell(int32_t ACol, int32_t ARow, TRect Rect, TGridDrawState State) override;
  bool SelectCell(int32_t ACol, int32_t ARow) override;
  void CellMoved(int32_t OldCol, int32_t OldRow) override;
  // A data cell: the default text when DefaultDrawing, then OnDrawColumnCell.
  virtual void DrawColumnCell(const TRect& Rect, int32_t DataCol, TColumn* Column,
                              TGridDrawState State);
  void DefaultDrawColumnCell(const TRect& Rect, int32_t DataCol, TColumn* Column,
                             TGridDrawState State);
  // Whether the cell is drawn as selected.
  virtual bool HighlightCell(int32_t ACol, int32_t ARow, TGridDrawState State);
  // The colours of a data cell, chosen with Highlight from HighlightCell.
  virtual void GetCellProps(TColumn* Column, TFont* AFont, TColor& Background, bool Highlight);
  virtual void ColEnter() {}
  virtual void ColExit() {}
  // The columns were laid out anew (widths, visibility, order).
  virtual void SetColumnAttributes();
  // Moves a column; ColumnMoved tells of it.
  virtual void ColumnMoved(int32_t FromIndex, int32_t ToIndex);
  virtual void TopLeftChanged() {}
  // The link became active or inactive.
  virtual void LinkActive(bool Value);
  // Shows the vertical scroll bar while the link is active and puts it
  // where the current record stands.
  virtual void UpdateScrollBar();
  virtual void DoAutoSizeColumns() {}
  // The grid's own work on a key: Insert (without Ctrl) inserts a record,
  // the moving keys move the dataset. Whether the key was used.
  virtual bool KeyAction(uint16_t Key, TShiftState Shift);
  // The mouse pressed over the grid's cells: a left press on the line after
  // a column in the title row starts sizing that column (GridState
  // gsColSizing). Whether the grid took the press for itself.
  virtual bool GridMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // The mouse moved over the grid: while sizing, the sizing line follows
  // (X + SizingOffset); the sized column keeps its width until the release.
  virtual void GridMouseMove(TShiftState Shift, int32_t X, int32_t Y);
  // The mouse released over the grid's cells; a sizing ends with the sized
  // column as wide as from its left edge to the line.
  virtual void GridMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // The release of a sizing (still gsColSizing, SizingPos where the line
  // was let go): the sized column ends at the line.
  virtual void EndColumnSizing();
  // A left click (press and release) on the title of a column, away from
  // the lines that size the columns.
  virtual void TitleClick(TColumn* Column) { (void)Column; }
  // The grid got or lost the focus.
  virtual void FocusChanged(bool Focused) { (void)Focused; }
  // Rebuilds the grid's columns from Columns.
  virtual void LayoutChanged();
  // The dataset's fields changed: default columns are made anew.
  void DataSetLayoutChanged();
  // A column's width changed (tells SetColumnAttributes, or the end of the
  // layout bracket).
  void ColumnWidthChanged();

  void SetVertScrollBarShown(bool Value);
  // The bar's range and position from the dataset.
  void SyncScrollBar();
  // Set while the grid sizes its columns, so that the sizing does not
  // start another.
  bool InAutoSize() const { return inAutoSize_; }
  void SetInAutoSize(bool Value) { inAutoSize_ = Value; }
  // Keeps EndLayout from recording the columns' shares anew.
  bool KeepRelations() const { return keepRelations_; }
  void SetKeepRelations(bool Value) { keepRelations_ = Value; }
  void SetGridState(TGridState Value) { gridState_ = Value; }
  // While sizing: the grid column being sized (the one left of the line),
  // the line's position and its distance from the mouse at the press.
  // Coordinates are the control's.
  int32_t SizingIndex() const { return sizingIndex_; }
  void SetSizingIndex(int32_t Value) { sizingIndex_ = Value; }
  int32_t SizingPos() const { return sizingPos_; }
  int32_t SizingOffset() const { return sizingOffset_; }
  // The grid column whose line a point of the title row is on, else -1.
  int32_t ColumnBorderAt(int32_t X, int32_t Y) const;
  // The left edge of a grid column in sight.
  int32_t ColumnLeft(int32_t ACol) const;
  // How far from a column's line a press still takes the line.
  static constexpr int32_t kSizingSlack = 2;
  bool Loading() const;

 private:
  bool Navigate(uint16_t Key);
  void FitBuffer();
  void AutoSize();
  void PlaceScrollBar();
  // What the user did with the bar (a QAbstractSlider action).
  void ScrollBarAction(int Action);
  // Turned wheel: whole notches move the dataset; what is left of a
  // notch waits for the next turn.
  void WheelTurned(int AngleDelta);

  TGridDataLink* link_;
  Owned<TDBGridColumns> columns_;
  QScrollBar* recordBar_;  // a child of the widget
  int wheelRest_ = 0;
  TDBGridOptions options_ = kDefaultDBGridOptions;
  bool defaultDrawing_ = true;
  bool autoSizeRows_ = false;
  bool autoSizeColumns_ = false;
  bool autoAppend_ = true;
  bool inAutoSize_ = false;
  bool keepRelations_ = false;
  int32_t autoSizeColumnIndex_ = -1;
  int32_t titleRowHeight_ = 24;
  int32_t layoutLock_ = 0;
  int32_t updateLock_ = 0;
  bool layoutPending_ = false;
  TGridState gridState_ = gsNormal;
  int32_t sizingIndex_ = -1;
  int32_t titlePressCol_ = -1;  // the grid column whose title the left button went down on
  int32_t sizingPos_ = 0;
  int32_t sizingOffset_ = 0;
  std::vector<double> relations_;
  TDrawColumnCellEvent onDrawColumnCell_;
};
