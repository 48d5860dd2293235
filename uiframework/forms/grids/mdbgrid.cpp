/*
 * Extends the database grid with row marks, an optional filter row, its own drawing and automatic
 * column widths. Marks are not stored here: the grid asks for and changes them through events that
 * other objects answer, and RowSelectionChanged then announces the change. Several overridden
 * methods send an event whose default handler calls the base class, so listeners can step in.
 * Column sizing meets in DoResizeClosestColumns, which spreads the client width by recorded shares
 * or, while the user drags a line, around the sized column. The InAutoSize flag keeps these width
 * changes from starting another round.
 */
#include "uiframework/forms/grids/mdbgrid.h"

#include <algorithm>
#include <cmath>

#include "core/bus/bus.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/qualified_name.h"
#include "platform/classes/fields.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/sort_table.h"
#include "uiframework/forms/grids/grid_filter.h"

// The system colour is first turned into plain channel values, since the bit arithmetic needs real
// colours. Each channel is then darkened by 30 and stops at 0: 240 becomes 210, 20 becomes 0.
void DrawTitleBackground(TCanvas* Canvas, const TRect& Rect) {
  TColor face = FromQColor(ToQColor(clBtnFace));
  auto darker = [](int c) { return std::max(c - 30, 0); };
  TColor shadow =
      darker(face & 0xFF) | (darker((face >> 8) & 0xFF) << 8) | (darker((face >> 16) & 0xFF) << 16);
  Canvas->GradientFill(Rect, shadow, clWhite, false);
  Canvas->RaisedRightEdge(Rect);
}

namespace {

// The mark of a row: a tick in a square as wide as the cell.
void DrawTick(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Side) {
  // With Side 20 the stroke runs from (4, 10) over (8, 16) to (16, 4), relative to X and Y. The
  // pen goes back to width 1 at the end, so later lines on the same canvas stay thin.
  Canvas->Pen()->SetColor(clBlack);
  Canvas->Pen()->SetWidth(2);
  Canvas->MoveTo(X + Side / 5, Y + Side / 2);
  Canvas->LineTo(X + Side * 2 / 5, Y + Side * 4 / 5);
  Canvas->LineTo(X + Side * 4 / 5, Y + Side / 5);
  Canvas->Pen()->SetWidth(1);
}

// The mean of one colour channel, left at its place in the colour so that three results can be
// joined with a bitwise or. Channels 255 and 0 give 127.
int ChannelMean(TColor a, TColor b, int shift) {
  return ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
}

}  // namespace

TMDBGrid::TMDBGrid(TComponent* AOwner) : TDBGrid(AOwner) {
  gridFilter_ = new TGridFilter(this);
  InstallEventHandler(gridFilter_, kEvDestroying,
                      TComEventHandler::Bind<&TMDBGrid::hnd_FilterDestroyed>(this));
  SetAutoAppend(false);
  // While this flag is set DoAutoSizeColumns returns at once, so the two settings take effect
  // together without a resize in between.
  SetInAutoSize(true);
  SetAutoSizeColumnIndex(kAutoSizeClosestColumns);
  SetAutoSizeColumns(true);
  SetInAutoSize(false);
  // The cell text is drawn by default_DrawColumnCell instead.
  SetDefaultDrawing(false);
  SetOptions(Options() & ~GridOpt(dgEditing));
}

// The filter row goes first: its boxes are the grid's components.
TMDBGrid::~TMDBGrid() { FreeAndNilGridFilter(); }

// Forgets the filter when it is destroyed from elsewhere, so the grid's destructor does not free
// it a second time.
void TMDBGrid::hnd_FilterDestroyed(TComEvent& event) {
  if (static_cast<TObject*>(event.Data) == gridFilter_) gridFilter_ = nullptr;
}

// Keeps the entries of the two drawing events at hand. DrawCell and DrawColumnCell run for every
// painted cell and can then tell without a search by name whether anyone listens.
void TMDBGrid::EventListChange(const std::string& id, TEventInfo* entry) {
  if (id == kEvMDBGridDrawCell) drawCellInfo_ = entry;
  if (id == kEvMDBGridDrawColumnCell) drawColumnCellInfo_ = entry;
  TDBGrid::EventListChange(id, entry);
}

// The handler is removed and the pointer cleared before the filter is freed, so code that runs
// during the free no longer reaches it through gridFilter_.
void TMDBGrid::FreeAndNilGridFilter() {
  TGridFilter* filter = gridFilter_;
  if (filter == nullptr) return;
  RemoveEventHandler(filter, kEvDestroying,
                     TComEventHandler::Bind<&TMDBGrid::hnd_FilterDestroyed>(this));
  gridFilter_ = nullptr;
  FreeObject(filter);
}

// The filter is kept in a grid attribute as an integer holding its address, which lets this work
// on a plain TDBGrid too. An unset attribute gives null.
TGridFilter* GetGridFilterHandler(TDBGrid* Grid) {
  if (Grid == nullptr) return nullptr;
  Variant kept = Grid->get_Attr(kGridFilterAttr);
  if (kept.IsNull() || kept.IsEmpty()) return nullptr;
  return reinterpret_cast<TGridFilter*>(static_cast<intptr_t>(kept.ToInt64()));
}

// The event goes out even when the grid has no filter object, so listeners must not take it as
// proof that a filter was active.
void TMDBGrid::RemoveFilter() {
  if (gridFilter_ != nullptr) gridFilter_->RemoveFilter();
  SendEvent(this, kEvMDBGridFilterRemoved, nullptr);
}

// Only the display and the input change; existing marks are not removed when marking is switched
// off.
void TMDBGrid::SetRowSelectionAllowed(bool Value) {
  if (rowSelectionAllowed_ == Value) return;
  rowSelectionAllowed_ = Value;
  Invalidate();
}

// Row counts the displayed records from 1, and 0 or less means the current record. Handlers of the
// toggle event work on the active record, so for Row 3 the scope makes the record with buffer
// index 2 active while the event runs. The change is announced only after the scope has ended.
void TMDBGrid::ChangeRowSelection(int32_t Row) {
  if (Row > 0) {
    TActiveRecordScope scope(DataLink(), Row - 1);
    SendEvent(this, kEvMDBGridToggleRowMark, nullptr);
  } else {
    SendEvent(this, kEvMDBGridToggleRowMark, nullptr);
  }
  RowSelectionChanged();
}

void TMDBGrid::RemoveSelection() {
  SendEvent(this, kEvMDBGridRemoveRowMarks, nullptr);
  RowSelectionChanged();
}

// The handler writes its answer through the pointer in the event. When nobody answers, the row
// counts as not marked.
bool TMDBGrid::IsRowSelected() {
  bool result = false;
  SendEvent(this, kEvMDBGridIsRowMarked, &result);
  return result;
}

int64_t TMDBGrid::GetSelectedRowsCount() {
  int64_t count = 0;
  SendEvent(this, kEvMDBGridMarkedCount, &count);
  return count;
}

void TMDBGrid::SetRowSelection(TObject* Obj) {
  SendEvent(this, kEvMDBGridSetRowMarks, Obj);
  RowSelectionChanged();
}

TObject* TMDBGrid::GetRowSelection() {
  TObject* obj = nullptr;
  SendEvent(this, kEvMDBGridGetRowMarks, &obj);
  return obj;
}

// The repaint is the default action of this event, so the ticks are redrawn after a change of the
// marks.
void TMDBGrid::RowSelectionChanged() {
  SendEventEx(this, kEvMDBGridRowMarksChanged, nullptr,
              TComEventHandler::Bind<&TMDBGrid::default_SelectionChanged>(this));
}

void TMDBGrid::default_SelectionChanged(TComEvent&) { Invalidate(); }

int32_t TMDBGrid::GetColLineWidth() const { return HasOption(dgColLines) ? GridLineWidth() : 0; }
int32_t TMDBGrid::GetIndicatorWidth() const { return HasOption(dgIndicator) ? ColWidths(0) : 0; }
int32_t TMDBGrid::SizeGridLineVert() const { return GetColLineWidth(); }
int32_t TMDBGrid::SizeGridLineHorz() const { return HasOption(dgRowLines) ? GridLineWidth() : 0; }

// Makes room below the captions, for instance for the filter row. Automatic row heights are
// switched off while the extra height is there and restored when it returns to 0. The old extra is
// taken out before the new one is added: a title of 20 becomes 44 with 24, then 50 with 30, then
// 20 again with 0. The member is updated last because the tests need its old value.
void TMDBGrid::SetAddedTitleRowHeight(int32_t Height) {
  if (addedTitleRowHeight_ == 0 && Height != 0) {
    savedAutoSizeRows_ = AutoSizeRows();
    SetAutoSizeRows(false);
  }
  SetTitleRowHeight(TitleRowHeight() - addedTitleRowHeight_ + Height);
  if (addedTitleRowHeight_ != 0 && Height == 0) SetAutoSizeRows(savedAutoSizeRows_);
  addedTitleRowHeight_ = Height;
}

// Sum gets the widths of the visible columns alone, while the result also includes the indicator
// and the lines between them. An indicator of 12, lines of 1 and columns of 100 and 50 give 13 + 1
// + 1 - 1 + 150 = 164, with Sum 150. The subtraction drops the line behind the last column.
int32_t TMDBGrid::NeededClientWidth(int32_t& Sum) const {
  int32_t line = GetColLineWidth();
  int32_t w = HasOption(dgIndicator) ? GetIndicatorWidth() + line : 0;
  Sum = 0;
  for (int c = 0; c < Columns()->Count(); ++c) {
    TColumn* column = Columns()->Items(c);
    if (!column->Visible()) continue;
    Sum += column->Width();
    w += line;
  }
  return (w > 0 ? w - line : w) + Sum;
}

// The difference between Width and ClientWidth is the space taken by the frame and any scroll bar,
// which comes on top of the client width.
int32_t CalcNeedGridTotalWidth(TMDBGrid* Grid) {
  int32_t sum = 0;
  return Grid->Width() - Grid->ClientWidth() + Grid->NeededClientWidth(sum);
}

std::string GetGridCaption(TControl* Grid) {
  TCustomForm* form = Grid != nullptr ? GetParentForm(Grid) : nullptr;
  return form != nullptr ? form->Caption() : std::string();
}

// Removes the columns whose field the open dataset lacks. The loop counts down because a deletion
// shifts the columns behind it, and the layout bracket is closed on the error path too. With a
// closed dataset the columns stay, as there is nothing to compare them with.
void TMDBGrid::ValidateColumns() {
  TDataSet* ds = DataLink()->DataSet();
  if (ds == nullptr || !ds->Active()) return;
  BeginLayout();
  try {
    for (int c = Columns()->Count() - 1; c >= 0; --c)
      if (ds->FindField(Columns()->Items(c)->FieldName()) == nullptr) Columns()->Delete(c);
  } catch (...) {
    EndLayout();
    throw;
  }
  EndLayout();
}

// A grid with a data source but a closed dataset reports a scroll bar; with open data one is
// needed only when there are more records than visible rows.
bool TMDBGrid::GetHasScrollBar() {
  TDataLink* link = DataLink();
  if (link->DataSource() == nullptr) return false;
  TDataSet* ds = link->DataSet();
  if (!link->Active() || ds == nullptr || !ds->Active()) return true;
  return ds->RecordCount() > VisibleRowCount();
}

void TMDBGrid::UpdateScrollBar() {
  if (!GetHasScrollBar()) {
    SetVertScrollBarShown(false);
    return;
  }
  TDBGrid::UpdateScrollBar();
}

void TMDBGrid::LinkActive(bool Value) {
  // A grid reopened on another dataset starts without stale columns.
  if (!Value) {
    BeginLayout();
    Columns()->Clear();
    EndLayout();
  }
  TDBGrid::LinkActive(Value);
}

bool TMDBGrid::KeyAction(uint16_t Key, TShiftState Shift) {
  // The visual library would insert or delete a record on these.
  if ((Key == VK_INSERT && (Shift & ssShift)) || (Key == VK_DELETE && (Shift & ssCtrl)))
    return true;
  return TDBGrid::KeyAction(Key, Shift);
}

void TMDBGrid::GridMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // Read before the base call, which may end a column sizing; the release of a dragged line must
  // not toggle a mark.
  bool sizing = GridState() != gsNormal;
  TDBGrid::GridMouseUp(Button, Shift, X, Y);
  if (!rowSelectionAllowed_ || sizing || Button != mbLeft || !HasOption(dgIndicator)) return;
  // Only the indicator column of the data rows counts. With one title row, cell.Y 3 passes row 3,
  // which ChangeRowSelection turns into buffer index 2.
  TGridCoord cell = MouseCoord(X, Y);
  if (cell.X == 0 && cell.Y >= TitleOffset() && cell.Y - TitleOffset() < RowCount())
    ChangeRowSelection(cell.Y - TitleOffset() + 1);
}

// Sorts by the clicked column. The order turns to descending only if this field is already the
// sole sort item and ascends; after a sort by two fields, a click on the first one starts again
// with ascending. Fields other than fkData ones do not sort.
void TMDBGrid::TitleClick(TColumn* Column) {
  TField* field = Column->Field();
  TDataSet* ds = DataLink()->DataSet();
  if (field == nullptr || field->FieldKind() != fkData || ds == nullptr || !ds->Active()) return;
  ComPtr<ISDataSetLayout> layout;
  if (!TryGetIDataSetLayout(ds, layout)) return;
  const std::string name = field->FieldName();
  bool ascending = true;
  if (TSortInfo* info = layout->GetSortInfo()) {
    const std::vector<tSortItem*> items = info->Items();
    ascending = !(items.size() == 1 && items[0]->Field() == name && items[0]->Order() == stAscend);
  }
  SortTable(ds, {name, ascending ? "ascend" : "descend"});
}

// The corner's arrow shows the focus of a grid without records.
void TMDBGrid::FocusChanged(bool) {
  if (DataSetEmptyOrClosed()) Invalidate();
}

bool TMDBGrid::DataSetEmptyOrClosed() const {
  TDataSet* ds = DataLink()->DataSet();
  return ds == nullptr || !ds->Active() || ds->IsEmpty();
}

// Bus events of the column and scrolling activity.

void TMDBGrid::ColEnter() {
  // Here and in the methods below, the inherited behaviour is the event's default handler. The
  // separate default_ methods call TDBGrid by name; calling the virtual method there would send
  // the event again without end.
  SendEventEx(this, kEvMDBGridColEnter, this,
              TComEventHandler::Bind<&TMDBGrid::default_ColEnter>(this));
}
void TMDBGrid::default_ColEnter(TComEvent&) { TDBGrid::ColEnter(); }

void TMDBGrid::ColExit() {
  SendEventEx(this, kEvMDBGridColExit, this,
              TComEventHandler::Bind<&TMDBGrid::default_ColExit>(this));
}
void TMDBGrid::default_ColExit(TComEvent&) { TDBGrid::ColExit(); }

void TMDBGrid::SetColumnAttributes() {
  SendEventEx(this, kEvMDBGridSetColumnAttributes, nullptr,
              TComEventHandler::Bind<&TMDBGrid::default_SetColumnAttributes>(this));
}
void TMDBGrid::default_SetColumnAttributes(TComEvent&) { TDBGrid::SetColumnAttributes(); }

void TMDBGrid::ColumnMoved(int32_t FromIndex, int32_t ToIndex) {
  TEvent_MDBGrid_ColumnMoved data{FromIndex, ToIndex};
  SendEventEx(this, kEvMDBGridColumnMoved, &data,
              TComEventHandler::Bind<&TMDBGrid::default_ColumnMoved>(this));
}
void TMDBGrid::default_ColumnMoved(TComEvent& event) {
  // The indexes are read back from the event data, so a handler that changes them also changes
  // what the base class gets.
  auto* d = static_cast<TEvent_MDBGrid_ColumnMoved*>(event.Data);
  TDBGrid::ColumnMoved(d->FromIndex, d->ToIndex);
}

void TMDBGrid::TopLeftChanged() {
  SendEventEx(this, kEvMDBGridTopLeftChanged, nullptr,
              TComEventHandler::Bind<&TMDBGrid::default_TopLeftChanged>(this));
}
void TMDBGrid::default_TopLeftChanged(TComEvent&) { TDBGrid::TopLeftChanged(); }

// Drawing.

void TMDBGrid::DrawCell(int32_t ACol, int32_t ARow, TRect Rect, TGridDrawState State) {
  TEvent_MDBGrid_DrawCell data{ACol, ARow, Rect, State};
  TComEventHandler def = TComEventHandler::Bind<&TMDBGrid::default_DrawCell>(this);
  // Without listeners the default drawing is called directly with a local event, which saves the
  // dispatch for each cell.
  if (drawCellInfo_ == nullptr) {
    TComEvent event;
    event.Data = &data;
    default_DrawCell(event);
  } else {
    SendEventDirectlyEx(drawCellInfo_, &data, def);
  }
}

void TMDBGrid::default_DrawCell(TComEvent& event) {
  auto* d = static_cast<TEvent_MDBGrid_DrawCell*>(event.Data);
  DrawGridCell(d->ACol, d->ARow, d->Rect, d->State);
}

// Paints in a fixed order: the corner, then the empty grid, then the title row, and last the data
// and indicator cells through the base class with the tick on top. The corner returns early in
// either state, so the base class never draws over it.
void TMDBGrid::DrawGridCell(int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State) {
  TCanvas* canvas = Canvas();
  bool titles = HasOption(dgTitles);
  bool corner = ACol == 0 && ARow == 0 && titles && HasOption(dgIndicator);
  if (corner) DrawTitleBackground(canvas, Rect);
  if (DataSetEmptyOrClosed()) {
    if (ARow == TitleOffset()) {
      canvas->Brush()->SetColor(Color() == clDefault ? clWindow : Color());
      // Reaches one pixel beyond the cell on each side, so the grid lines of the first data row
      // vanish when there are no records.
      canvas->FillRect(TRect{Rect.Left - 1, Rect.Top - 1, Rect.Right + 1, Rect.Bottom + 1});
    }
    bool filterShown = gridFilter_ != nullptr && gridFilter_->FilterVisible();
    if (corner && !filterShown && Focused()) {
      // The focus arrow keeps to the caption part of the corner. A height of 20 without extra
      // gives side 7 and a triangle 14 high and 7 wide; a corner too low for that gets no arrow.
      int32_t side = (Rect.Bottom - Rect.Top - addedTitleRowHeight_) / 2 - 3;
      int32_t x = Rect.Left + 2, y = Rect.Top + 2;
      canvas->Pen()->SetColor(clBlack);
      if (side > 0) canvas->FillTriangle(x, y, x, y + 2 * side, x + side, y + side);
    }
    if (corner) return;
  }
  if (corner) return;
  if (ACol >= IndicatorOffset() && ARow == 0 && titles) {
    // The background fills the whole title cell, but the caption is kept out of the added height
    // at the bottom.
    TRect cell{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom - addedTitleRowHeight_};
    DrawTitleBackground(canvas, TRect{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom});
    if (Loading()) return;
    int32_t dataCol = ACol - IndicatorOffset();
    if (dataCol >= Columns()->Count()) return;
    TColumn* column = Columns()->Items(dataCol);
    TColumnTitle* title = column->Title();
    canvas->Font()->Assign(title->Font());
    std::string caption = title->Caption();
    TField* field = column->Field();
    if (caption == title->DefaultCaption() && field != nullptr &&
        IsMergeField(field->FieldName()) &&
        cell.Right - cell.Left < canvas->TextWidth(caption) + 4) {
      // A joined field's qualified caption gives way to the plain name when
      // it does not fit.
      caption = StringToQualifiedName(field->FieldName()).FieldName;
    }
    canvas->DrawTextLine(TRect{cell.Left + 2, cell.Top + 1, cell.Right - 1, cell.Bottom - 1},
                         caption, title->Alignment());
    return;
  }
  TDBGrid::DrawCell(ACol, ARow, Rect, State);
  if (rowSelectionAllowed_ && ACol == 0 && ARow >= TitleOffset() && HasOption(dgIndicator) &&
      DataLink()->Active() && ARow - TitleOffset() < DataLink()->RecordCount()) {
    bool marked;
    {
      // The mark query concerns the active record, so the painted row is made active just for the
      // question. The test against RecordCount above keeps rows without a record out.
      TActiveRecordScope scope(DataLink(), ARow - TitleOffset());
      marked = IsRowSelected();
    }
    int32_t side = Rect.Right - Rect.Left;
    if (marked) DrawTick(canvas, Rect.Left, Rect.Top + (Rect.Bottom - Rect.Top) / 4, side);
  }
}

void TMDBGrid::DrawColumnCell(const TRect& Rect, int32_t DataCol, TColumn* Column,
                              TGridDrawState State) {
  TEvent_MDBGrid_DrawColumnCell data{Rect, DataCol, Column, State};
  TComEventHandler def = TComEventHandler::Bind<&TMDBGrid::default_DrawColumnCell>(this);
  if (drawColumnCellInfo_ == nullptr) {
    TComEvent event;
    event.Data = &data;
    default_DrawColumnCell(event);
  } else {
    SendEventDirectlyEx(drawColumnCellInfo_, &data, def);
  }
}

void TMDBGrid::default_DrawColumnCell(TComEvent& event) {
  auto* d = static_cast<TEvent_MDBGrid_DrawColumnCell*>(event.Data);
  // The text has to be drawn here because default drawing is off; the base call follows with the
  // values from the event data, which a handler may have changed.
  if (d->Column->Field() != nullptr) DrawDataCellText(d->Rect, d->Column);
  TDBGrid::DrawColumnCell(d->Rect, d->DataCol, d->Column, d->State);
}

void TMDBGrid::DrawDataCellText(const TRect& Rect, TColumn* Column) {
  TField* field = Column->Field();
  TDataSet* ds = field->DataSet();
  // An empty dataset has no record to take a value from, so the cell stays blank.
  std::string text = ds != nullptr && ds->IsEmpty() ? std::string() : field->DisplayText();
  TAlignment alignment = Column->Alignment();
  // A number cut short must show its beginning.
  if (alignment != taLeftJustify && Rect.Right - Rect.Left < Canvas()->TextWidth(text) + 10)
    alignment = taLeftJustify;
  // The inset of 5 on the left and right is the 10 added to the text width in the test above.
  WriteCellText(Rect, 5, 2, text, alignment);
}

void TMDBGrid::WriteCellText(const TRect& Rect, int32_t DX, int32_t DY, const std::string& Text,
                             TAlignment Alignment) {
  // The painter clips to the rectangle, so a long text never paints
  // outside its cell.
  Canvas()->DrawTextLine(TRect{Rect.Left + DX, Rect.Top + DY, Rect.Right - DX, Rect.Bottom - 1},
                         Text, Alignment);
}

// The whole current row is reported as highlighted, not just the selected cell; GetCellProps then
// tones down the rest of the row. The value -1 matches no row when the link is inactive.
bool TMDBGrid::HighlightCell(int32_t ACol, int32_t ARow, TGridDrawState State) {
  int32_t currentRow = DataLink()->Active() ? DataLink()->ActiveRecord() + TitleOffset() : -1;
  if (ARow == currentRow) return true;
  return TDBGrid::HighlightCell(ACol, ARow, State);
}

// Only the cell in the selected column keeps the highlight colours, and only while the grid has
// the focus or always shows its selection. The other highlighted cells get the normal background
// and a font colour halfway towards it: black on white becomes 127 in each channel.
void TMDBGrid::GetCellProps(TColumn* Column, TFont* AFont, TColor& Background, bool Highlight) {
  TDBGrid::GetCellProps(Column, AFont, Background, Highlight);
  if (Background != clHighlight) return;
  bool selected =
      Column ==
      (SelectedIndex() < Columns()->Count() ? Columns()->Items(SelectedIndex()) : nullptr);
  if (selected && (Focused() || HasOption(dgAlwaysShowSelection))) return;
  TColor back = FromQColor(ToQColor(Color() == clDefault ? clWindow : Color()));
  TColor fore = FromQColor(ToQColor(Font()->Color()));
  Background = back;
  AFont->SetColor(ChannelMean(back, fore, 0) | ChannelMean(back, fore, 8) |
                  ChannelMean(back, fore, 16));
}

// Column sizing.

void TMDBGrid::DoAutoSizeColumns() {
  if (!AutoSizeColumns() || InAutoSize() || Columns()->Count() == 0 || GridState() == gsColSizing)
    return;
  if (AutoSizeColumnIndex() == kAutoSizeClosestColumns) {
    DoResizeClosestColumns();
  } else if (AutoSizeColumnIndex() == kAutoSizeByText) {
    SetInAutoSize(true);
    std::vector<int32_t> widest, sums;
    try {
      CalcColWidthsByText(false, widest, sums);
    } catch (...) {
      SetInAutoSize(false);
      throw;
    }
    SetInAutoSize(false);
  }
}

// Fits the visible columns to the client width. The first visible column is remembered and set
// again, because changing widths can scroll the grid. Each way out clears the InAutoSize flag;
// left set, it would stop automatic sizing for good.
void TMDBGrid::DoResizeClosestColumns() {
  SetInAutoSize(true);
  int32_t leftCol = LeftCol();
  // With the indicator the relations are recorded anew after a sizing by
  // the user; without it one layout change at the end keeps them.
  const bool fixed = IndicatorOffset() > 0;
  const bool sizing = GridState() == gsColSizing;
  if (!fixed) BeginLayout();
  try {
    int32_t sumW = 0;
    int32_t needed = NeededClientWidth(sumW);
    if (sumW == 0) sumW = 1;
    // The room left for the columns: the client width without indicator and lines, less 2 spare
    // pixels. With a client width of 400, a need of 164 and a column sum of 150, it is 400 - 14 -
    // 2 = 384.
    int32_t avail = ClientWidth() - (needed - sumW) - 2;
    if (avail != sumW) {
      if (sizing)
        ResizeAroundSizedColumn(avail - sumW);
      else
        ResizeByRelations(avail);
    }
  } catch (...) {
    if (!fixed) EndLayout();
    SetInAutoSize(false);
    throw;
  }
  if (!fixed) {
    // Closing the layout must not record new shares from the rounded widths, so the flag covers
    // exactly this call and is cleared if it throws.
    SetKeepRelations(true);
    try {
      EndLayout();
    } catch (...) {
      SetKeepRelations(false);
      SetInAutoSize(false);
      throw;
    }
    SetKeepRelations(false);
  } else if (sizing) {
    RecalcRelationColWidth();
  }
  SetLeftCol(leftCol);
  SetInAutoSize(false);
}

namespace {

// Column Index takes up to Rest pixels (never below the minimum width);
// what it could not take is left in Rest.
void TakeUp(TColumn* Column, int32_t& Rest) {
  // Rest may be negative. With a minimum of 40, say, a column of 50 and a Rest of -30 gives width
  // 40 and leaves -20 for the next column. A positive Rest is taken up whole by a column that is
  // not below the minimum.
  if (!Column->Visible()) return;
  int32_t old = Column->Width();
  int32_t w = std::max(kMinAutoColumnWidth, old + Rest);
  Column->SetWidth(w);
  Rest += old - w;
}

}  // namespace

// The shares belong to the visible columns in order, so k advances only for those. With Avail 101
// and two shares of 0.5 each column rounds to 51, r becomes -1, and FinalPass takes that pixel
// from the last column if the minimum permits.
void TMDBGrid::ResizeByRelations(int32_t Avail) {
  const std::vector<double> relations = ColumnRelations();
  int32_t r = Avail;
  size_t k = 0;
  for (int c = 0; c < Columns()->Count(); ++c) {
    TColumn* column = Columns()->Items(c);
    if (!column->Visible()) continue;
    // Columns without a recorded share stay as they are.
    if (k >= relations.size()) return;
    int32_t w =
        std::max(kMinAutoColumnWidth, static_cast<int32_t>(std::lround(Avail * relations[k])));
    ++k;
    column->SetWidth(w);
    r -= w;
  }
  FinalPass(r);
}

// Change is negative when the columns are too wide for the grid.
void TMDBGrid::ResizeAroundSizedColumn(int32_t Change) {
  // The sizing index is a grid column number taken as an index into the
  // columns: with the indicator that is the column right of the dragged
  // line, which takes up the change.
  const int32_t s = SizingIndex();
  const int32_t count = Columns()->Count();
  int32_t r = 0;
  if (s >= 0 && s < count) {
    TColumn* column = Columns()->Items(s);
    int32_t w = column->Width() + Change;
    if (w < kMinAutoColumnWidth) {
      // With a minimum of 40, a width of 60 and a Change of -50, the column stops at 40 and r
      // keeps the missing -30.
      r = w - kMinAutoColumnWidth;
      w = kMinAutoColumnWidth;
    }
    column->SetWidth(w);
  } else {
    // The index lies outside the columns, for example when the last line is dragged, so the
    // nearest visible column to the left takes the change.
    for (int c = std::min(s, count) - 1; c >= 0; --c) {
      TColumn* column = Columns()->Items(c);
      if (!column->Visible()) continue;
      column->SetWidth(column->Width() + Change);
      break;
    }
  }
  if (r < 0 && s >= 0 && s < count) {
    // What the column could not give up passes to the columns right of it.
    for (int c = s + 1; c < count; ++c) TakeUp(Columns()->Items(c), r);
  } else {
    // Even with r at 0 this raises columns below the minimum, and the pixels this costs are taken
    // from the columns further left. What remains at the end goes to the first visible column at
    // or left of s, without regard to the minimum. FinalPass then has nothing left to do.
    for (int c = std::min(s, count) - 1; c >= 0; --c) TakeUp(Columns()->Items(c), r);
    for (int c = std::min(s, count - 1); c >= 0; --c) {
      TColumn* column = Columns()->Items(c);
      if (!column->Visible()) continue;
      column->SetWidth(column->Width() + r);
      break;
    }
    r = 0;
  }
  FinalPass(r);
}

void TMDBGrid::FinalPass(int32_t Rest) {
  // What rounding and the minimum left over goes to the last columns that
  // can take it.
  for (int c = Columns()->Count() - 1; c >= 0 && Rest != 0; --c) {
    TColumn* column = Columns()->Items(c);
    // A column already at the minimum is passed over, so a shortage moves on to the left until
    // Rest is 0 or the columns run out.
    if (!column->Visible() || column->Width() == kMinAutoColumnWidth) continue;
    TakeUp(column, Rest);
  }
}

void TMDBGrid::GridMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TDBGrid::GridMouseMove(Shift, X, Y);
  // Purely vertical moves change no width, so the costly resize is skipped for them.
  if (X == lastMouseX_) return;
  lastMouseX_ = X;
  if (LiveSizing()) SizeLive(X);
}

int32_t TMDBGrid::ClampedSizingPos(int32_t X) const {
  // The inner maximum keeps the upper bound at 0 or more when the client area has no width;
  // std::clamp requires that it is not below the lower bound.
  return std::clamp(X + SizingOffset(), 0, std::max(ClientWidth() - 1, 0));
}

void TMDBGrid::SizeLive(int32_t X) {
  // The sized column follows the line at once; the columns right of the
  // line give way.
  int32_t sized = SizingIndex() - IndicatorOffset();
  // With an indicator, SizingIndex 2 means the second data column, index 1, whose right line is
  // being dragged. Its width is the distance from its left edge to the line.
  if (sized >= 0 && sized < Columns()->Count())
    Columns()->Items(sized)->SetWidth(std::max(ClampedSizingPos(X) - ColumnLeft(SizingIndex()), 0));
  const int32_t saved = SizingIndex();
  int32_t s = saved;
  while (s < Columns()->Count() && !Columns()->Items(s)->Visible()) ++s;
  // Hidden columns cannot give way, so the index moves on to the next visible one for the resize.
  // The base class still needs the real index for the rest of the drag, so it is restored on both
  // paths.
  SetSizingIndex(s);
  try {
    DoResizeClosestColumns();
  } catch (...) {
    SetSizingIndex(saved);
    throw;
  }
  SetSizingIndex(saved);
  // Paints at once instead of waiting for the event loop, so the columns keep up with the mouse.
  Widget()->repaint();
}

void TMDBGrid::EndColumnSizing() {
  if (!LiveSizing()) return TDBGrid::EndColumnSizing();
  // SizeLive and ClampedSizingPos add the sizing offset again, so it is subtracted here to end at
  // the same position.
  int32_t x = SizingPos() - SizingOffset();
  SizeLive(x);
  // The line let go at the column's left edge or one pixel right of it:
  // the column is that narrow (the visual library leaves such widths).
  int32_t width = ClampedSizingPos(x) - ColumnLeft(SizingIndex());
  int32_t index = SizingIndex() - IndicatorOffset();
  if (width <= 1 && index >= 0 && index < Columns()->Count())
    Columns()->Items(index)->SetWidth(std::max(width, 0));
}

bool TMDBGrid::LiveSizing() const {
  return GridState() == gsColSizing && AutoSizeColumns() &&
         AutoSizeColumnIndex() == kAutoSizeClosestColumns;
}

// Measures without setting any width. Both vectors hold an entry for every column, and hidden
// columns stay at 0, so the indexes match those of Columns. Only the records currently in the data
// link's buffer are measured, each text with 5 pixels of padding.
void TMDBGrid::CalcColWidthsByText(bool IncludeTitles, std::vector<int32_t>& Widest,
                                   std::vector<int32_t>& Sums) {
  int count = Columns()->Count();
  Widest.assign(count, 0);
  Sums.assign(count, 0);
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  if (IncludeTitles) {
    for (int c = 0; c < count; ++c) {
      TColumn* column = Columns()->Items(c);
      if (!column->Visible()) continue;
      Widest[c] = canvas->TextWidth(column->Title()->Caption()) + 5;
      // A title weighs as much as half the visible rows: with 20 rows and a padded title of 70
      // pixels it adds 700 to the sum.
      Sums[c] = (VisibleRowCount() / 2) * Widest[c];
    }
  }
  TDataLink* link = DataLink();
  if (!link->Active()) return;
  BeginLayout();
  try {
    for (int row = 0; row < link->RecordCount(); ++row) {
      // Field texts come from the active record, so each buffered row is made active while it is
      // measured.
      TActiveRecordScope scope(link, row);
      for (int c = 0; c < count; ++c) {
        TColumn* column = Columns()->Items(c);
        TField* field = column->Field();
        if (!column->Visible() || field == nullptr) continue;
        int32_t w = canvas->TextWidth(field->DisplayText()) + 5;
        Widest[c] = std::max(Widest[c], w);
        Sums[c] += w;
      }
    }
  } catch (...) {
    EndLayout();
    throw;
  }
  EndLayout();
  RecalcRelationColWidth();
}

// UseMax gives every visible column its widest text; otherwise it gets the sum of all its text
// widths. The result counts one line after the indicator and one after each column: an indicator
// of 12, lines of 1 and widths of 100 and 50 give 13 + 101 + 51 = 165.
int32_t CalcAndSetColWidthByText(TMDBGrid* Grid, bool UseMax) {
  std::vector<int32_t> widest, sums;
  Grid->CalcColWidthsByText(false, widest, sums);
  int32_t line = Grid->GetColLineWidth();
  int32_t total = Grid->GetIndicatorWidth() + line;
  Grid->BeginUpdate();
  for (int c = 0; c < Grid->Columns()->Count(); ++c) {
    TColumn* column = Grid->Columns()->Items(c);
    if (!column->Visible()) continue;
    int32_t w = UseMax ? widest[c] : sums[c];
    column->SetWidth(w);
    total += w + line;
  }
  Grid->EndUpdate();
  return total;
}

KALO_WIDGET_CLASS(TMDBGrid);
