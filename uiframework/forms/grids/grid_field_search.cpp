/*
 * Searches the cells of a grid for a text and shows the hit. A command reaches
 * DBGridStartFieldSearch or DBGridSearchNext, which use the searcher stored on the grid;
 * DoSearchNext then has SearchRowByRow drive the row filter over the dataset. Filter and searcher
 * share the hit: SearchInRow writes its column, position and text into the searcher, DoSearchNext
 * adds the row, and PrepareStart reads them to go on from there. StartSearch has to build the
 * alternatives and matchers before a walk can find anything. Painting the hit hangs on an event
 * handler that MarkFound installs and ClearFound removes.
 */
#include "uiframework/forms/grids/grid_field_search.h"

#include <cstring>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "core/text/strings.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/combo_box_history.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/text/srva_dialogs.h"

// The field condition of the search, tested cell by cell from Column to
// EndColumn in the current row.
class tFieldSearchRowFilter : public tAbstractRowFilter {
  KALO_CLASS(tFieldSearchRowFilter, tAbstractRowFilter)
 public:
  explicit tFieldSearchRowFilter(tDBGridFieldSearcher* Searcher) : s_(Searcher) {}

  bool IsEmptySearch() override { return s_->params_.Text.empty(); }
  bool IsBackward() override { return s_->params_.Orientation == foUp; }
  void GetSearchCaption(std::string& Text) override { Text = "Поиск по полям таблицы"; }
  void MarkFound() override;
  void PrepareStart(bool FromStart, int& Row) override;
  bool SearchInRow(int Row, int Step) override;

 private:
  int LastColumn() const { return s_->Grid()->Columns()->Count() - 1; }

  // A column's field, nil for a hidden one, taken at the start of a walk:
  // looking a column's field up by name would cost more than the search in
  // the cell. A plain text field (the text field class itself, no OnGetText)
  // shows its native bytes up to the first zero, so those are read without
  // making its display text.
  struct TCellField {
    TField* Field = nullptr;
    bool Plain = false;
    size_t DataSize = 0;
  };

  bool SearchCell(const TCellField& Cell, int StartPos);
  std::string_view CellText(const TCellField& Cell);

  // The searcher owns this filter through rowFilter_, so the plain pointer back stays valid for
  // the filter's life.
  tDBGridFieldSearcher* s_;
  std::vector<TCellField> fields_;
  std::string cellText_;        // the current cell's display text
  std::vector<char> cellData_;  // a plain field's bytes when they had to be copied
  int cellFoundPos_ = -1;
  std::string cellFoundText_;
  int endColumn_ = 0;
  int column_ = 0;
  // Applies to the first cell of a walk; -1 stands for no start position.
  int cellStartPos_ = -1;
};

void tFieldSearchRowFilter::PrepareStart(bool FromStart, int& Row) {
  fields_.clear();
  for (int i = 0; i <= LastColumn(); ++i) {
    TColumn* column = s_->Grid()->Columns()->Items(i);
    TCellField cell;
    cell.Field = column->Visible() ? column->Field() : nullptr;
    if (cell.Field != nullptr) {
      cell.Plain =
          cell.Field->ClassType() == TStringField::StaticClass() && !cell.Field->OnGetText();
      cell.DataSize = static_cast<size_t>(cell.Field->DataSize());
    }
    fields_.push_back(cell);
    // The buffer grows to the widest field here, so CellText can zero DataSize bytes of it without
    // checking its size.
    if (cell.DataSize > cellData_.size()) cellData_.resize(cell.DataSize);
  }
  cellStartPos_ = -1;
  const bool backward = IsBackward();
  if (!FromStart) {
    // Going on from the last hit: with "ab" found at position 3, forwards starts at 5 and
    // backwards at 2. A backward hit at 0 leaves nothing before it in the cell, so the walk moves
    // to the column before, or from column 0 to the last column of the row before.
    if (Row == s_->foundRow_) {
      column_ = s_->foundColumn_;
      if (!backward) {
        cellStartPos_ = static_cast<int>(s_->foundText_.size()) + s_->foundPos_;
      } else if (s_->foundPos_ != 0) {
        cellStartPos_ = s_->foundPos_ - 1;
      } else if (column_ > 0) {
        --column_;
      } else {
        --Row;
        column_ = LastColumn();
      }
    } else {
      // The starting row is not the hit's row (foundRow_ is 0 without a hit), so it is searched
      // from its edge column.
      column_ = backward ? LastColumn() : 0;
    }
  }
  if (!backward) {
    if (FromStart) column_ = 0;
    endColumn_ = LastColumn();
  } else {
    if (FromStart) column_ = LastColumn();
    endColumn_ = 0;
  }
}

bool tFieldSearchRowFilter::SearchInRow(int /*Row*/, int Step) {
  // Multiplying by Step lets one test serve both directions. Backwards with endColumn_ 0, column 3
  // gives 0 >= -3 and goes on, while column -1 gives 0 >= 1 and stops.
  while (Step * endColumn_ >= Step * column_) {
    const TCellField& cell = fields_[static_cast<size_t>(column_)];
    if (cell.Field != nullptr && SearchCell(cell, cellStartPos_)) {
      s_->foundColumn_ = column_;
      s_->foundPos_ = cellFoundPos_;
      s_->foundText_ = cellFoundText_;
      return true;
    }
    column_ += Step;
    cellStartPos_ = -1;
  }
  // The next row is entered at its edge in the walking direction, so column_ is put back before
  // leaving this one.
  column_ = Step < 0 ? LastColumn() : 0;
  return false;
}

// The walk has made the row current; of the alternatives the one found
// first (forwards) or last (backwards) wins, ties to the earlier one.
bool tFieldSearchRowFilter::SearchCell(const TCellField& Cell, int StartPos) {
  const std::string_view text = CellText(Cell);
  const bool backward = s_->params_.Orientation == foUp;
  cellFoundPos_ = -1;
  for (size_t i = 0; i < s_->alternatives_.size(); ++i) {
    int pos = s_->matchers_[i].Find(text, StartPos);
    if (pos < 0) continue;
    // Strict comparisons keep the earlier alternative on a tie. For "b|ab" in "xab" the positions
    // are 2 and 1: forwards "ab" at 1 wins, backwards "b" at 2.
    if (cellFoundPos_ < 0 || (backward ? pos > cellFoundPos_ : pos < cellFoundPos_)) {
      cellFoundPos_ = pos;
      // The alternative as typed, not the cell's own bytes; its length is used later to step past
      // the hit and to paint it.
      cellFoundText_ = s_->alternatives_[i];
    }
  }
  return cellFoundPos_ >= 0;
}

// The cell's display text: a plain text field's bytes are read where the
// dataset keeps them, or copied into a zeroed buffer as its text would be.
std::string_view tFieldSearchRowFilter::CellText(const TCellField& Cell) {
  // The view returned points into the dataset or into this filter's buffers, so it must be used
  // before the next cell is read.
  if (!Cell.Plain) {
    cellText_ = Cell.Field->DisplayText();
    return cellText_;
  }
  const char* bytes = nullptr;
  if (!Cell.Field->PeekData(bytes)) {
    std::memset(cellData_.data(), 0, Cell.DataSize);
    if (!Cell.Field->GetData(cellData_.data())) return {};
    bytes = cellData_.data();
  }
  if (bytes == nullptr) return {};
  // A value that fills the whole field has no terminating zero, so the length is capped at
  // DataSize.
  return {bytes, strnlen(bytes, Cell.DataSize)};
}

void tFieldSearchRowFilter::MarkFound() {
  s_->Grid()->SetSelectedIndex(s_->foundColumn_);
  InstallEventHandler(s_->Grid(), kEvMDBGridDrawColumnCell,
                      TComEventHandler::Bind<&tDBGridFieldSearcher::hnd_DrawColumnCell>(s_));
  if (TDataSet* ds = s_->DataSet())
    InstallEventHandler(ds, kEvRequeryDataSet,
                        TComEventHandler::Bind<&tDBGridFieldSearcher::hnd_Requery>(s_));
  s_->Grid()->Invalidate();
}

// ---- searchers ------------------------------------------------------------------

TSBaseClass* tDBGridSearcher::AsHolder(TMDBGrid* Grid) { return Grid; }

TDataSet* tDBGridSearcher::DataSet() const {
  TDataSource* source = grid_->DataSource();
  return source != nullptr ? source->DataSet() : nullptr;
}

void tDBGridRowByRowSearcher::DoSearchNext(bool FromStart) {
  // A command that arrives during a walk returns here. TBusy clears the flag on early returns and
  // exceptions too; otherwise one failed walk would block all later ones.
  if (busy_) return;
  busy_ = true;
  struct TBusy {
    bool& flag;
    ~TBusy() { flag = false; }
  } busy{busy_};
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active() || ds->State() == dsInsert || rowFilter_->IsEmptySearch())
    return;
  int row = 0;
  switch (SearchRowByRow(ds, *rowFilter_, FromStart, row)) {
    case TRowSearchResult::Found:
      // Set before ShowFound, which moves the dataset to this record; the paint handler compares
      // with it as well.
      foundRow_ = row;
      ShowFound();
      break;
    case TRowSearchResult::NotFound:
      // With the old hit forgotten, the next continuation starts at a row's edge and not at the
      // former position.
      ClearFound();
      MessageBox(os::AnsiToOem(_STextNotFound), kMbKindInformation | kMbOk);
      break;
    case TRowSearchResult::Cancelled:
      break;
  }
}

void tDBGridRowByRowSearcher::ShowFound() {
  TDataSet* ds = DataSet();
  grid_->BeginUpdate();
  try {
    // With the dataset on record 9 and the hit on 12 this moves by 3, from 15 by -3.
    if (ds->RecNo() != foundRow_) ds->MoveBy(foundRow_ - ds->RecNo());
    rowFilter_->MarkFound();
  } catch (...) {
    grid_->EndUpdate();
    throw;
  }
  grid_->EndUpdate();
}

tDBGridFieldSearcher::tDBGridFieldSearcher(TMDBGrid* Grid) : tDBGridRowByRowSearcher(Grid) {
  rowFilter_.reset(new tFieldSearchRowFilter(this));
}

void tDBGridFieldSearcher::DoStartSearch() {
  if (!AskSearchParams()) return;
  StartSearch(params_);
}

void tDBGridFieldSearcher::StartSearch(const tSearchParams& Params) {
  params_ = Params;
  // Without this PrepareStart could resume from a hit of the former text when the walk starts on
  // that row.
  ClearFound();
  alternatives_ = Split(params_.Text, "|", true);
  matchers_.clear();
  // matchers_[i] belongs to alternatives_[i]; SearchCell relies on both lists having the same
  // order and length.
  for (const std::string& alternative : alternatives_) matchers_.emplace_back(alternative, params_);
  DoSearchNext(params_.StartPos == fpFromStart);
}

bool tDBGridFieldSearcher::AskSearchParams() {
  TSrvaControls c = LoadSrvaForm(kSrvaFindForm, false);
  Owned<TForm> form(c.Form);
  BindSrvaHistory(c.Form, "ComboBoxHistoryFind", "btOk");
  auto* ok = As<TButton>(FindComponentByName(c.Form, "btOk", true));
  auto* cancel = As<TButton>(FindComponentByName(c.Form, "btCancel", true));
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  c.cbText->SetText(params_.Text);
  c.chCaseSensitive->SetChecked((params_.Options & fptCaseSensitive) != 0);
  c.chWholeWord->SetChecked((params_.Options & fptWholeWord) != 0);
  c.rgOrientation->SetItemIndex(params_.Orientation == foUp ? 1 : 0);
  c.rgStartPosition->SetItemIndex(params_.StartPos == fpFromStart ? 1 : 0);
  // On cancel params_ keeps its former values, which the dialog offers again next time.
  if (form->ShowModal() != mrOk) return false;
  params_.Text = c.cbText->Text();
  params_.Options = (c.chCaseSensitive->Checked() ? fptCaseSensitive : 0) |
                    (c.chWholeWord->Checked() ? fptWholeWord : 0);
  params_.Orientation = c.rgOrientation->ItemIndex() == 1 ? foUp : foDown;
  params_.StartPos = c.rgStartPosition->ItemIndex() == 1 ? fpFromStart : fpFromCurrent;
  return true;
}

void tDBGridFieldSearcher::ClearFound() {
  // Read before foundRow_ is zeroed below; the grid needs repainting just when a hit was on show.
  const bool marked = foundRow_ != 0;
  foundText_.clear();
  foundPos_ = 0;
  foundColumn_ = 0;
  foundRow_ = 0;
  RemoveEventHandler(grid_, kEvMDBGridDrawColumnCell,
                     TComEventHandler::Bind<&tDBGridFieldSearcher::hnd_DrawColumnCell>(this));
  if (marked) grid_->Invalidate();
}

void tDBGridFieldSearcher::hnd_Requery(TComEvent& /*event*/) { ClearFound(); }

void tDBGridFieldSearcher::hnd_DrawColumnCell(TComEvent& event) {
  auto* d = static_cast<TEvent_MDBGrid_DrawColumnCell*>(event.Data);
  TDataSet* ds = DataSet();
  // The cell is painted here if it lies in both the hit's column and its record; otherwise the
  // event stays unhandled.
  if (d->Column == nullptr || d->Column->Index() != foundColumn_ || d->Column->Field() == nullptr ||
      ds == nullptr || ds->RecNo() != foundRow_)
    return;
  event.Handled = true;
  TCanvas* canvas = grid_->Canvas();
  const TRect& r = d->Rect;
  canvas->FillRect(r);
  const std::string text = d->Column->Field()->DisplayText();
  // The text may have become shorter since the search. substr throws for a start past the end, so
  // the position is capped and the hit may come out empty.
  const size_t pos = std::min<size_t>(foundPos_, text.size());
  const std::string before = text.substr(0, pos);
  const std::string hit = text.substr(pos, foundText_.size());
  const std::string after = pos + hit.size() < text.size() ? text.substr(pos + hit.size()) : "";
  int32_t x = r.Left + 2;
  switch (d->Column->Alignment()) {
    case taRightJustify:
      x = r.Right - canvas->TextWidth(text) - 3;
      break;
    case taCenter:
      // In a cell from 100 to 200 a text 40 wide starts at 100 + (100 - 40) / 2 = 130.
      x = r.Left + (r.Right - r.Left - canvas->TextWidth(text)) / 2;
      break;
    default:
      break;
  }
  // Kept because the brush turns red for the hit, and the text after it goes on the cell's own
  // colour.
  const TColor background = canvas->Brush()->Color();
  const int32_t y = r.Top + 2;
  canvas->TextOut(x, y, before);
  x += canvas->TextWidth(before);
  canvas->Brush()->SetColor(clRed);
  canvas->TextOut(x, y, hit);
  x += canvas->TextWidth(hit);
  canvas->Brush()->SetColor(background);
  canvas->TextOut(x, y, after);
}

// ---- commands --------------------------------------------------------------------

void DBGridStartFieldSearch(TMDBGrid* Grid) {
  auto* searcher = tDBGridSearcher::GetSelf<tDBGridFieldSearcher>(Grid);
  // False because the grid already owns the searcher under its class name, where GetSelf stored
  // it; this second entry is a mere reference.
  SetAttrAsObject(Grid, kLastGridSearcherAttr, searcher, false);
  searcher->DoStartSearch();
}

void DBGridSearchNext(TMDBGrid* Grid) {
  if (auto* searcher = As<tDBGridSearcher>(GetAttrAsObject(Grid, kLastGridSearcherAttr)))
    searcher->DoSearchNext(false);
}

namespace {

void hnd_GridFieldSearch(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GridFieldSearch*>(event.Data);
  if (data->Grid == nullptr) return;
  if (data->Next) {
    DBGridSearchNext(data->Grid);
  } else {
    DBGridStartFieldSearch(data->Grid);
  }
  event.Handled = true;
}

}  // namespace

void InstallGridFieldSearch(bool Install) {
  SetupAppEventHandler(kEvGridFieldSearch, ProcToEventHandler(&hnd_GridFieldSearch), Install);
}
