/*
 * Shows a dataset as a table that holds just as many rows as fit on the screen, and turns keys,
 * mouse, wheel and scroll bar into moves of the dataset. Dataset events arrive through the data
 * link and lead to a rebuilt layout, a refresh of the rows or a plain repaint. User moves go the
 * other way: they change the dataset's record, and the link's answer puts the table's current cell
 * where the record now is. Table columns are counted with the indicator and table rows with the
 * title, so code converts by IndicatorOffset() and TitleOffset() when it goes from a cell to a
 * column or record. Layout and width changes meet in LayoutChanged, which layoutLock_ can put off,
 * while updateLock_ puts off automatic sizing.
 */
#include "platform/widgets/dbgrids.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

#include "platform/classes/fields.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/published.h"
#include "platform/widgets/widget_classes.h"

void TGridDataLink::ActiveChanged() { grid_->LinkActive(Active()); }
// Records may have come or gone, so the row count and current row are taken anew; RecordChanged
// below gets by with a repaint because the rows stay the same.
void TGridDataLink::DataSetChanged() { grid_->Refresh(); }
void TGridDataLink::LayoutChanged() { grid_->DataSetLayoutChanged(); }
void TGridDataLink::RecordChanged(TField*) { grid_->Invalidate(); }

// An empty caption means "not set": the title then follows the field's label, so setting ""
// returns a column to its default title.
std::string TColumnTitle::Caption() const { return caption_.empty() ? DefaultCaption() : caption_; }

void TColumnTitle::SetCaption(const std::string& Value) {
  caption_ = Value;
  if (TDBGrid* grid = column_->Grid()) grid->Invalidate();
}

// While the dataset is closed there is no field to ask, and the title falls back to the bare field
// name.
std::string TColumnTitle::DefaultCaption() const {
  TField* field = column_->Field();
  return field != nullptr ? field->DisplayLabel() : column_->FieldName();
}

void TColumnTitle::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  if (TDBGrid* grid = column_->Grid()) grid->Invalidate();
}

TColumn::TColumn() : title_(MakeOwned<TColumnTitle>(this)) {}

// A column that belongs to no collection has no grid, so callers check for null. The cast relies
// on columns living in a TDBGridColumns and in no other kind of collection.
TDBGrid* TColumn::Grid() const {
  auto* columns = static_cast<TDBGridColumns*>(Collection());
  return columns != nullptr ? columns->Grid() : nullptr;
}

// Looked up by name at each call and not kept, so no pointer to a field outlives a closed dataset.
// Null without a grid, a field name or an active dataset.
TField* TColumn::Field() const {
  TDBGrid* grid = Grid();
  if (grid == nullptr || fieldName_.empty()) return nullptr;
  TDataSet* ds = grid->DataLink()->DataSet();
  return ds != nullptr && ds->Active() ? ds->FindField(fieldName_) : nullptr;
}

void TColumn::SetFieldName(const std::string& Value) {
  fieldName_ = Value;
  Changed(true);
}

void TColumn::SetWidth(int32_t Value) {
  if (width_ == Value) return;
  width_ = Value;
  // A width alone changes no other column: the grid takes it directly.
  TDBGrid* grid = Grid();
  if (grid == nullptr) return;
  // While the layout is locked the table may not have a column at this index yet. The width is
  // already stored in width_, and the LayoutChanged that follows the lock applies it.
  if (Index() + grid->IndicatorOffset() < grid->ColCount())
    grid->SetColWidths(Index() + grid->IndicatorOffset(), Value);
  grid->ColumnWidthChanged();
}

void TColumn::SetVisible(bool Value) {
  visible_ = Value;
  Changed(true);
}

TAlignment TColumn::Alignment() const {
  // An alignment set explicitly wins over the field's, even when it equals the default; that is
  // why a flag is kept beside the value.
  if (alignmentSet_) return alignment_;
  TField* field = Field();
  return field != nullptr ? field->Alignment() : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  alignmentSet_ = true;
  Changed(false);
}

TDBGridColumns::TDBGridColumns(TDBGrid* Grid)
    : TCollection(TColumn::StaticClass(), Grid), grid_(Grid) {}

TColumn* TDBGridColumns::Add() {
  // A column added from outside RebuildColumns makes the set the user's own: DataSetLayoutChanged
  // then no longer replaces it with the dataset's fields.
  if (!rebuilding_) default_ = false;
  return static_cast<TColumn*>(TCollection::Add());
}

// Replaces all columns with one for each visible field, in field order; with a closed dataset the
// list ends up empty but still counts as default. BeginUpdate holds the collection's notices back
// until the list is complete.
void TDBGridColumns::RebuildColumns() {
  rebuilding_ = true;
  BeginUpdate();
  try {
    Clear();
    TDataSet* ds = grid_->DataLink()->DataSet();
    if (ds != nullptr && ds->Active()) {
      for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* field = ds->Fields()->Fields(i);
        if (field->Visible()) Add()->SetFieldName(field->FieldName());
      }
    }
  } catch (...) {
    // Both the flag and the update count must be put back before the exception goes on: otherwise
    // a later Add would pass for part of a rebuild, and the collection would stay in its update.
    rebuilding_ = false;
    EndUpdate();
    throw;
  }
  rebuilding_ = false;
  // Set before EndUpdate, since that may notify the grid, which should already find the columns
  // marked as default.
  default_ = true;
  EndUpdate();
}

// Whichever item changed, the whole layout is done again; a width takes the shorter way through
// TColumn::SetWidth.
void TDBGridColumns::Update(TCollectionItem*) { grid_->LayoutChanged(); }

TDBGrid::TDBGrid(TComponent* AOwner)
    : TCustomGrid(AOwner),
      link_(new TGridDataLink(this)),
      columns_(MakeOwned<TDBGridColumns>(this)) {
  QTableWidget* table = Table();
  table->setFrameShape(QFrame::NoFrame);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  // The table holds just the link's buffer of rows, so its own vertical bar would say nothing
  // about the dataset; recordBar_ stands for all the records instead.
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Moves over the cells reach GridMouseMove without a button held.
  table->viewport()->setMouseTracking(true);
  recordBar_ = new QScrollBar(Qt::Vertical, table);
  recordBar_->hide();
  Connect(recordBar_, &QAbstractSlider::actionTriggered,
          [this](int action) { ScrollBarAction(action); });
  SetGridLineWidth(1);
  Connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, [this] { TopLeftChanged(); });
  // Comes last because it reaches recordBar_ through Refresh and UpdateScrollBar, and the bar must
  // exist by then.
  LayoutChanged();
}

// The link is made with new in the constructor and held by a plain pointer, so it is freed here.
TDBGrid::~TDBGrid() { FreeObject(link_); }

bool TDBGrid::Loading() const { return (ComponentState() & csLoading) != 0; }

void TDBGrid::SetDataSource(TDataSource* Value) {
  link_->SetDataSource(Value);
  // The buffer size belongs to the link, so it is set again for the new dataset before Refresh
  // counts the rows.
  FitBuffer();
  Refresh();
}

void TDBGrid::SetOptions(TDBGridOptions Value) {
  if (options_ == Value) return;
  options_ = Value;
  LayoutChanged();
}

void TDBGrid::SetTitleRowHeight(int32_t Value) {
  titleRowHeight_ = Value;
  if (TitleOffset() > 0) SetRowHeights(0, Value);
  // A higher title leaves less room for records, so the link's buffer is measured again.
  FitBuffer();
}

void TDBGrid::SetAutoSizeColumns(bool Value) {
  autoSizeColumns_ = Value;
  AutoSize();
}

void TDBGrid::EndLayout() {
  // Only the outermost EndLayout acts, and only when a change came in during the lock. An
  // EndLayout without its begin is ignored, so the count never goes below zero here.
  if (layoutLock_ > 0 && --layoutLock_ == 0 && layoutPending_) LayoutChanged();
}

void TDBGrid::EndUpdate() {
  if (updateLock_ > 0 && --updateLock_ == 0) AutoSize();
}

void TDBGrid::LinkActive(bool Value) {
  (void)Value;
  // Opening and closing take the same path: the link's state is read again further down, so Value
  // is not needed.
  DataSetLayoutChanged();
}

void TDBGrid::DataSetLayoutChanged() {
  if (columns_->DefaultColumns()) {
    // Default columns follow the dataset's fields; rebuilding tells the
    // collection, whose change is told below once.
    ++layoutLock_;
    try {
      columns_->RebuildColumns();
    } catch (...) {
      --layoutLock_;
      throw;
    }
    // Lowered directly, not through EndLayout, which would run the pending layout here and then a
    // second time below. If an outer lock is still held, the call below merely marks the layout as
    // pending.
    --layoutLock_;
  }
  LayoutChanged();
}

void TDBGrid::ColumnWidthChanged() {
  if (layoutLock_ > 0) {
    // The pending full layout covers the width too, so nothing else is done under the lock.
    layoutPending_ = true;
    return;
  }
  // A width set from outside is the user's new share of the width.
  if (!inAutoSize_ && !keepRelations_) RecalcRelationColWidth();
  SetColumnAttributes();
}

// Brings the table in line with columns_: column count, widths, hidden columns, fixed cells, then
// the rows. Under a lock it just leaves a mark for EndLayout.
void TDBGrid::LayoutChanged() {
  if (layoutLock_ > 0) {
    layoutPending_ = true;
    return;
  }
  layoutPending_ = false;
  QTableWidget* table = Table();
  int ind = IndicatorOffset();
  SetColCount(ind + columns_->Count());
  // With neither indicator nor columns, table column 0 is hidden so that no stray empty column
  // shows; the lines below show it again once it is the indicator.
  if (ind + columns_->Count() == 0) table->setColumnHidden(0, true);
  if (ind > 0) {
    table->setColumnHidden(0, false);
    SetColWidths(0, kIndicatorWidth);
  }
  for (int c = 0; c < columns_->Count(); ++c) {
    TColumn* column = columns_->Items(c);
    SetColWidths(c + ind, column->Width());
    table->setColumnHidden(c + ind, !column->Visible());
  }
  table->setShowGrid(HasOption(dgColLines) || HasOption(dgRowLines));
  SetFixedCounts(ind, TitleOffset());
  SetColumnAttributes();
  // Needs the title offset that the fixed counts were just set from, and must precede Refresh,
  // which takes the row count from the link's buffer.
  FitBuffer();
  Refresh();
  // The shares are taken from the new set of columns before AutoSize, so that relations_ has one
  // entry for each column now visible.
  if (!keepRelations_) RecalcRelationColWidth();
  AutoSize();
}

void TDBGrid::SetColumnAttributes() {}

void TDBGrid::ColumnMoved(int32_t FromIndex, int32_t ToIndex) {
  // The indexes here are those of columns_, without the indicator.
  columns_->Items(FromIndex)->SetIndex(ToIndex);
}

// Stores each visible column's share of the total width: widths 100 and 300 give 0.25 and 0.75.
// Hidden columns get no entry, so an index into relations_ counts visible columns only. A total of
// zero gives shares of 0 instead of a division by zero.
void TDBGrid::RecalcRelationColWidth() {
  relations_.clear();
  int32_t sum = 0;
  for (int c = 0; c < columns_->Count(); ++c)
    if (columns_->Items(c)->Visible()) sum += columns_->Items(c)->Width();
  for (int c = 0; c < columns_->Count(); ++c)
    if (columns_->Items(c)->Visible())
      relations_.push_back(sum > 0 ? static_cast<double>(columns_->Items(c)->Width()) / sum : 0);
}

void TDBGrid::AutoSize() {
  // Sizing sets column widths, which can lead back here through the layout; inAutoSize_ stops that
  // recursion. Under updateLock_ nothing runs until EndUpdate calls this once.
  if (autoSizeColumns_ && updateLock_ == 0 && !inAutoSize_) DoAutoSizeColumns();
}

void TDBGrid::BoundsChanged() {
  TCustomGrid::BoundsChanged();
  FitBuffer();
  UpdateScrollBar();
  // After UpdateScrollBar, since showing or hiding the bar changes the viewport's width that the
  // columns can share.
  AutoSize();
}

// Tells the link how many records fit. With a viewport 200 high, a title of 20 and rows of 17 plus
// a line of 1, (200 - 21) / 18 gives 9 whole rows. At least one is kept, so a grid too low for a
// row still has room for the current record.
void TDBGrid::FitBuffer() {
  int32_t rowHeight = DefaultRowHeight() + GridLineWidth();
  int32_t inside = Table()->viewport()->height() - (TitleOffset() > 0 ? titleRowHeight_ + 1 : 0);
  int32_t visible = inside / rowHeight;
  link_->SetBufferCount(visible < 1 ? 1 : visible);
}

int32_t TDBGrid::VisibleRowCount() const { return link_->BufferCount(); }

// Counts columns shown in full: with three columns of 100 in a viewport of 250 the answer is 2, as
// the third is cut off.
int32_t TDBGrid::VisibleColCount() const {
  int32_t count = 0;
  QTableWidget* table = Table();
  int32_t width = table->viewport()->width();
  for (int c = IndicatorOffset(); c < ColCount(); ++c) {
    if (table->isColumnHidden(c)) continue;
    int32_t x = table->columnViewportPosition(c);
    if (x >= 0 && x + table->columnWidth(c) <= width) ++count;
  }
  return count;
}

int32_t TDBGrid::ClientWidth() const { return Table()->viewport()->width(); }

// The first column whose left edge is not scrolled out of view; a column cut off on the left is
// passed over. When none qualifies, the first column after the indicator is the answer.
int32_t TDBGrid::LeftCol() const {
  QTableWidget* table = Table();
  for (int c = IndicatorOffset(); c < ColCount(); ++c)
    if (!table->isColumnHidden(c) && table->columnViewportPosition(c) >= 0) return c;
  return IndicatorOffset();
}

void TDBGrid::SetLeftCol(int32_t Value) {
  if (Value < IndicatorOffset() || Value >= ColCount()) return;
  Table()->horizontalScrollBar()->setValue(Value);
}

TGridCoord TDBGrid::MouseCoord(int32_t X, int32_t Y) const {
  QTableWidget* table = Table();
  QPoint at = table->viewport()->mapFrom(Widget(), QPoint(X, Y));
  int row = table->rowAt(at.y()), col = table->columnAt(at.x());
  if (row < 0 || col < 0) return TGridCoord{};
  return TGridCoord{col, row};
}

// Asks isHidden and not isVisible: a bar that was shown counts as shown even while the grid's
// window is not on the screen, so the comparison in SetVertScrollBarShown holds then too.
bool TDBGrid::VertScrollBarShown() const { return !recordBar_->isHidden(); }

void TDBGrid::SetVertScrollBarShown(bool Value) {
  if (Value == VertScrollBarShown()) return;
  recordBar_->setVisible(Value);
  // The bar is laid over the table, not into its layout; the margin keeps the cells from running
  // under it.
  SetViewportRightMargin(Value ? recordBar_->sizeHint().width() : 0);
  PlaceScrollBar();
}

void TDBGrid::PlaceScrollBar() {
  QTableWidget* table = Table();
  int width = recordBar_->sizeHint().width();
  QScrollBar* across = table->horizontalScrollBar();
  // The bar stops above the horizontal one when that is visible, so the two do not overlap in the
  // corner.
  int bottom = across->isVisible() ? across->height() : 0;
  recordBar_->setGeometry(table->width() - width, 0, width, table->height() - bottom);
}

void TDBGrid::UpdateScrollBar() {
  SetVertScrollBarShown(link_->Active());
  SyncScrollBar();
}

namespace {

// The dataset numbers its records: the bar can stand for the records.
bool Numbered(TDataSet* DataSet) { return DataSet->RecordCount() > 0 && DataSet->RecNo() > 0; }

// Positions of the bar without record numbers.
constexpr int kBarTop = 0, kBarMiddle = 1, kBarBottom = 2;

}  // namespace

void TDBGrid::SyncScrollBar() {
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  // A record being inserted has no place among the numbered ones yet.
  if (ds == nullptr || ds->State() == dsInsert) return;
  // The bar is set from the dataset here, and its signals must not be taken for the user's doing.
  QSignalBlocker quiet(recordBar_);
  if (Numbered(ds)) {
    recordBar_->setRange(1, ds->RecordCount());
    recordBar_->setPageStep(std::max(VisibleRowCount(), 1));
    recordBar_->setValue(ds->RecNo());
  } else {
    recordBar_->setRange(kBarTop, kBarBottom);
    recordBar_->setPageStep(1);
    // Without record numbers the bar has three positions. Bof is asked first, so a dataset at both
    // ends at once, as an empty one, puts the bar at the top.
    recordBar_->setValue(ds->Bof() ? kBarTop : ds->Eof() ? kBarBottom : kBarMiddle);
  }
}

// Qt reports the action before the bar's value changes, with sliderPosition already at the new
// place. The dataset does the moving, and SyncScrollBar then sets the bar to where the dataset
// really stopped.
void TDBGrid::ScrollBarAction(int Action) {
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  if (ds == nullptr) return;
  switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd:
      ds->MoveBy(1);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      ds->MoveBy(-1);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      ds->MoveBy(VisibleRowCount());
      break;
    case QAbstractSlider::SliderPageStepSub:
      ds->MoveBy(-VisibleRowCount());
      break;
    case QAbstractSlider::SliderToMinimum:
      ds->First();
      break;
    case QAbstractSlider::SliderToMaximum:
      ds->Last();
      break;
    case QAbstractSlider::SliderMove: {
      // With numbers the drag becomes a relative move: from record 25 to position 40 it is
      // MoveBy(15). Without them the middle position moves nothing, and the sync below puts the
      // bar back.
      int target = recordBar_->sliderPosition();
      // The ends are the first and last record whatever the count says.
      if (target >= recordBar_->maximum())
        ds->Last();
      else if (target <= recordBar_->minimum())
        ds->First();
      else if (Numbered(ds))
        ds->MoveBy(target - ds->RecNo());
      break;
    }
    default:
      return;
  }
  SyncScrollBar();
}

// Fine wheels and touchpads send parts of a notch, which add up in wheelRest_. Angles of 50 and
// then 80 make 130: one notch is taken and 10 stays for the next event. Division rounds toward
// zero, so -130 likewise gives -1 and leaves -10.
void TDBGrid::WheelTurned(int AngleDelta) {
  constexpr int kNotch = 120;  // Qt's angle of one notch, in eighths of a degree
  wheelRest_ += AngleDelta;
  int notches = wheelRest_ / kNotch;
  wheelRest_ -= notches * kNotch;
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  if (notches == 0 || ds == nullptr) return;
  // Turning away from oneself (a positive angle) goes up the records.
  ds->MoveBy(-notches * QApplication::wheelScrollLines());
}

// Counted without the indicator, and never negative, even if the current cell is in the indicator
// column.
int32_t TDBGrid::SelectedIndex() const { return std::max(Col() - IndicatorOffset(), 0); }

void TDBGrid::SetSelectedIndex(int32_t Value) {
  if (Value >= 0 && Value < columns_->Count())
    MoveTo(Value + IndicatorOffset(), Row() + TitleOffset());
}

TField* TDBGrid::SelectedField() const {
  int32_t i = SelectedIndex();
  return i < columns_->Count() ? columns_->Items(i)->Field() : nullptr;
}

void TDBGrid::Invalidate() { Table()->viewport()->update(); }

void TDBGrid::Refresh() {
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  int rows = ds != nullptr ? link_->RecordCount() : 0;
  // An empty or closed dataset still gets one blank row under the title, so there is a cell for
  // the current one to be on; DrawCell leaves it without text.
  SetRowCount(TitleOffset() + std::max(rows, 1));
  if (TitleOffset() > 0) SetRowHeights(0, titleRowHeight_);
  // The inner max keeps the upper bound from falling below the lower, which std::clamp does not
  // allow: with an indicator and no columns ColCount() - 1 is 0 while the lower bound is 1.
  int col = std::clamp(Col(), IndicatorOffset(), std::max(ColCount() - 1, IndicatorOffset()));
  // ActiveRecord counts within the link's buffer, not the dataset, so adding the title offset
  // gives the table row.
  SetCurrentCell(col, TitleOffset() + (ds != nullptr ? link_->ActiveRecord() : 0));
  UpdateScrollBar();
  Invalidate();
}

// The text of a buffered row by data indexes; anything out of range, and a column without a field,
// gives an empty string.
std::string TDBGrid::Cells(int32_t DataCol, int32_t DataRow) const {
  if (!link_->Active() || DataCol < 0 || DataCol >= columns_->Count() || DataRow < 0 ||
      DataRow >= link_->RecordCount())
    return std::string();
  TField* field = columns_->Items(DataCol)->Field();
  if (field == nullptr) return std::string();
  // A field reads the link's active record, so DataRow is made the active one just while its text
  // is taken.
  TActiveRecordScope scope(link_, DataRow);
  return field->DisplayText();
}

bool TDBGrid::HighlightCell(int32_t ACol, int32_t ARow, TGridDrawState State) {
  (void)ACol, (void)ARow;
  // The view's selection mode is off, so the current cell is known by its position as well as by
  // the state flag.
  return (State & gdSelected) != 0 || (ARow == TCustomGrid::Row() && ACol == Col());
}

void TDBGrid::GetCellProps(TColumn* Column, TFont* AFont, TColor& Background, bool Highlight) {
  (void)Column, (void)AFont, (void)Background, (void)Highlight;
}

void TDBGrid::DrawCell(int32_t ACol, int32_t ARow, TRect Rect, TGridDrawState State) {
  TCanvas* canvas = Canvas();
  // The canvas is shared by the cells, and the highlight and GetCellProps change its font;
  // starting from the grid's font keeps one cell's look out of the next.
  canvas->Font()->Assign(Font());
  int32_t dataCol = ACol - IndicatorOffset();
  bool title = ARow < TitleOffset();
  // Title and indicator cells are drawn here and leave early, so the code below deals with record
  // cells only.
  if (title || ACol < IndicatorOffset()) {
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(Rect);
    if (title && dataCol >= 0 && dataCol < columns_->Count()) {
      TColumnTitle* t = columns_->Items(dataCol)->Title();
      canvas->DrawTextLine(TRect{Rect.Left + 2, Rect.Top, Rect.Right - 2, Rect.Bottom},
                           t->Caption(), t->Alignment());
    } else if (!title && link_->Active() && ARow - TitleOffset() == link_->ActiveRecord()) {
      // The indicator's arrow at the current record.
      int32_t cy = (Rect.Top + Rect.Bottom) / 2;
      canvas->Pen()->SetColor(clBlack);
      canvas->FillTriangle(Rect.Left + 3, cy - 4, Rect.Left + 3, cy + 4, Rect.Left + 7, cy);
    }
    TCustomGrid::DrawCell(ACol, ARow, Rect, State);
    return;
  }
  if (dataCol < 0 || dataCol >= columns_->Count()) return;
  TColumn* column = columns_->Items(dataCol);
  int row = ARow - TitleOffset();
  bool inRange = link_->Active() && row < link_->RecordCount();
  bool highlight = inRange && HighlightCell(ACol, ARow, State);
  TColor background = highlight ? clHighlight : Color() == clDefault ? clWindow : Color();
  if (highlight) canvas->Font()->SetColor(clHighlightText);
  // Called before the fill, so an override can change the background as well as the font. It also
  // runs for blank rows, then with highlight false.
  GetCellProps(column, canvas->Font(), background, highlight);
  canvas->Brush()->SetColor(background);
  canvas->FillRect(Rect);
  // A row past the last record keeps its background but gets no text and no drawing handler, as
  // there is no record to read.
  if (!inRange) return;
  // Kept to the end of the method, so both the default drawing and the handler read the fields of
  // the row being drawn.
  TActiveRecordScope scope(link_, row);
  // The default text goes first, so a handler can draw over it; with defaultDrawing_ off the
  // handler finds just the filled background.
  if (defaultDrawing_) DefaultDrawColumnCell(Rect, dataCol, column, State);
  DrawColumnCell(Rect, dataCol, column, State);
}

void TDBGrid::DrawColumnCell(const TRect& Rect, int32_t DataCol, TColumn* Column,
                             TGridDrawState State) {
  if (onDrawColumnCell_) onDrawColumnCell_(this, Rect, DataCol, Column, State);
}

void TDBGrid::DefaultDrawColumnCell(const TRect& Rect, int32_t DataCol, TColumn* Column,
                                    TGridDrawState State) {
  (void)DataCol, (void)State;
  TField* field = Column->Field();
  if (field == nullptr) return;
  Canvas()->DrawTextLine(TRect{Rect.Left + 2, Rect.Top, Rect.Right - 2, Rect.Bottom},
                         field->DisplayText(), Column->Alignment());
}

bool TDBGrid::SelectCell(int32_t ACol, int32_t ARow) {
  if (!TCustomGrid::SelectCell(ACol, ARow)) return false;
  // Runs while Col() is still the old column, so ColExit can see which one is being left; ColEnter
  // follows from CellMoved once the new one is current.
  if (ACol != Col()) ColExit();
  return true;
}

void TDBGrid::CellMoved(int32_t OldCol, int32_t OldRow) {
  // A click on another row moves the dataset; the dataset's move puts the
  // current row back where the record is.
  int32_t newRow = TCustomGrid::Row();
  // The distance in table rows equals the distance in records: from row 2 to row 5 is MoveBy(3).
  if (newRow != OldRow && link_->Active()) link_->DataSet()->MoveBy(newRow - OldRow);
  if (Col() != OldCol) ColEnter();
}

bool TDBGrid::Navigate(uint16_t Key) {
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  if (ds == nullptr) return false;
  switch (Key) {
    case VK_DOWN:
      // Down on the last record appends a new one. In an empty dataset with both numbers at 0 the
      // test holds too. The browse state is required, so a record still being inserted or edited
      // is not followed by another append.
      if (autoAppend_ && ds->RecNo() >= ds->RecordCount() && ds->CanModify() &&
          !link_->ReadOnly() && ds->State() == dsBrowse) {
        ds->Append();
        return true;
      }
      ds->Next();
      return true;
    case VK_UP:
      ds->Prior();
      return true;
    case VK_NEXT:
      // One page is the number of rows the link buffers, the same as the rows that fit.
      ds->MoveBy(link_->BufferCount());
      return true;
    case VK_PRIOR:
      ds->MoveBy(-link_->BufferCount());
      return true;
    case VK_HOME:
      ds->First();
      return true;
    case VK_END:
      ds->Last();
      return true;
    default:
      return false;
  }
}

bool TDBGrid::KeyAction(uint16_t Key, TShiftState Shift) {
  if (Key == VK_INSERT && !(Shift & ssCtrl)) {
    TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    // False means the key was not used here; WidgetEvent then decides whether the form gets it.
    if (ds == nullptr || !ds->CanModify() || link_->ReadOnly()) return false;
    ds->Insert();
    return true;
  }
  if (Key == VK_LEFT || Key == VK_RIGHT) {
    int32_t c = Col() + (Key == VK_LEFT ? -1 : 1);
    // Steps over hidden columns. At an edge c ends up outside the columns, and MoveTo's answer to
    // that becomes the result.
    while (c >= IndicatorOffset() && c < ColCount() && Table()->isColumnHidden(c))
      c += Key == VK_LEFT ? -1 : 1;
    return MoveTo(c, TCustomGrid::Row());
  }
  return Navigate(Key);
}

// The column whose right border lies under the point, or -1. Borders count only in the title row,
// so a grid without titles offers no sizing by mouse. The search runs from the left, so where the
// zones of narrow columns overlap, the left one is taken.
int32_t TDBGrid::ColumnBorderAt(int32_t X, int32_t Y) const {
  if (TitleOffset() == 0) return -1;
  QTableWidget* table = Table();
  int32_t titleBottom = table->rowViewportPosition(0) + table->rowHeight(0);
  if (Y < 0 || Y >= titleBottom) return -1;
  for (int c = IndicatorOffset(); c < ColCount(); ++c) {
    if (table->isColumnHidden(c)) continue;
    // The line after the cell; a little either side of it counts.
    int32_t line = table->columnViewportPosition(c) + ColWidths(c);
    if (X >= line - kSizingSlack && X <= line + kSizingSlack) return c;
  }
  return -1;
}

int32_t TDBGrid::ColumnLeft(int32_t ACol) const { return Table()->columnViewportPosition(ACol); }

// True when the press starts sizing a column, which tells WidgetEvent to keep it from the view.
// Otherwise a left press on a title is remembered, and GridMouseUp decides whether it becomes a
// click.
bool TDBGrid::GridMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  (void)Shift;
  int32_t border = Button == mbLeft ? ColumnBorderAt(X, Y) : -1;
  titlePressCol_ = -1;
  if (border < 0) {
    const TGridCoord cell = MouseCoord(X, Y);
    if (Button == mbLeft && cell.Y >= 0 && cell.Y < TitleOffset() && cell.X >= IndicatorOffset())
      titlePressCol_ = cell.X;
    return false;
  }
  sizingIndex_ = border;
  sizingPos_ = ColumnLeft(border) + ColWidths(border);
  // Remembers how far from the border the press was, so the border does not jump to the pointer:
  // pressed at 197 with the border at 200 the offset is 3, and a move to 250 puts the border at
  // 253.
  sizingOffset_ = sizingPos_ - X;
  SetGridState(gsColSizing);
  return true;
}

void TDBGrid::GridMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  (void)Shift;
  if (gridState_ == gsColSizing) {
    // Only the position is noted while dragging; the column takes its width at the release.
    sizingPos_ = X + sizingOffset_;
    return;
  }
  bool onBorder = ColumnBorderAt(X, Y) >= 0;
  Table()->viewport()->setCursor(onBorder ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TDBGrid::GridMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  const int32_t pressed = titlePressCol_;
  // Cleared before TitleClick runs, so the press is used up even if the handler throws.
  titlePressCol_ = -1;
  if (gridState_ != gsColSizing && Button == mbLeft && pressed >= 0) {
    const TGridCoord cell = MouseCoord(X, Y);
    const int32_t index = pressed - IndicatorOffset();
    // A click needs the press and the release on the same title. The index is checked again
    // because the columns may have changed in between.
    if (cell.X == pressed && cell.Y >= 0 && cell.Y < TitleOffset() && index < columns_->Count())
      TitleClick(columns_->Items(index));
  }
  if (gridState_ == gsColSizing) {
    sizingPos_ = X + sizingOffset_;
    try {
      EndColumnSizing();
    } catch (...) {
      // The sizing must end even when setting the width fails, or later mouse moves would go on
      // dragging the border.
      SetGridState(gsNormal);
      throw;
    }
    SetGridState(gsNormal);
  }
  MouseUp(Button, Shift, X, Y);
}

void TDBGrid::EndColumnSizing() {
  // Less than two pixels leaves the column as it was.
  int32_t width = sizingPos_ - ColumnLeft(sizingIndex_);
  int32_t index = sizingIndex_ - IndicatorOffset();
  // SetWidth also reaches ColumnWidthChanged, so a dragged column gets a new share of the total
  // width.
  if (width > 1 && index >= 0 && index < columns_->Count()) columns_->Items(index)->SetWidth(width);
}

bool TDBGrid::WidgetEvent(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::Wheel:
      // Taken whatever happens: the wheel never scrolls the parent.
      WheelTurned(static_cast<QWheelEvent*>(Event)->angleDelta().y());
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      // The mouse over the cells (the table's viewport, in the grid's widget
      // coordinates). A press that starts sizing a column, and the moves and
      // the release of the sizing, are the grid's alone: the view must not
      // move its current cell.
      auto* e = static_cast<QMouseEvent*>(Event);
      QPoint at = EventPoint(e->position());
      TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
      TMouseButton button = e->button() == Qt::RightButton    ? mbRight
                            : e->button() == Qt::MiddleButton ? mbMiddle
                                                              : mbLeft;
      // Read before the handlers run, since GridMouseUp ends the sizing and the release would then
      // no longer be recognized as part of it.
      bool sizing = GridState() == gsColSizing;
      if (Event->type() == QEvent::MouseButtonPress) {
        TCustomGrid::WidgetEvent(Event);
        return GridMouseDown(button, shift, at.x(), at.y()) || sizing;
      }
      if (Event->type() == QEvent::MouseMove) {
        GridMouseMove(shift, at.x(), at.y());
        if (sizing) return true;
        break;
      }
      GridMouseUp(button, shift, at.x(), at.y());
      return sizing;
    }
    default:
      break;
  }
  if (Event->type() == QEvent::KeyPress) {
    auto* e = static_cast<QKeyEvent*>(Event);
    uint16_t vk = VirtualKeyOf(e->key());
    if (vk == 0 || vk == VK_TAB) return TWinControl::WidgetEvent(Event);
    // The handlers of the key come before the grid's own work, which takes
    // the key as they left it.
    TShiftState shift = ShiftStateOf(e->modifiers());
    uint16_t key = KeyDown(vk, shift);
    // A handler that sets the key to 0 has dealt with it: neither the grid nor the view acts on
    // it.
    if (key == 0) return true;
    if (KeyAction(key, shift)) return true;
    // Enter and Escape go up to the form; the item view gets no other key,
    // since it would move its current cell by itself (searching its items
    // with a typed key, for one).
    return key != VK_RETURN && key != VK_ESCAPE;
  }
  if (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut) {
    bool consumed = TWinControl::WidgetEvent(Event);
    FocusChanged(Event->type() == QEvent::FocusIn);
    return consumed;
  }
  if (Event->type() == QEvent::Resize) {
    bool consumed = TWinControl::WidgetEvent(Event);
    // The bar is placed by hand, so it has to follow each new size of the table. AutoSize comes
    // last, once the bar's margin is settled.
    PlaceScrollBar();
    FitBuffer();
    UpdateScrollBar();
    AutoSize();
    return consumed;
  }
  return TWinControl::WidgetEvent(Event);
}

void TDBGrid::WndProc(TMessage& Message) {
  // The cast to TDataLink* comes before the one to an integer, because the receiver turns the
  // number back into that type and a base's address may differ from the object's.
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_));
  else
    TCustomGrid::WndProc(Message);
}

KALO_PUBLISHED(TDBGrid) { p.Property("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource); }

KALO_WIDGET_CLASS(TDBGrid);
