/*
 * Keeps a row of edit boxes in a grid's title, one per field, and turns what is typed there into
 * search events sent to the grid. on_FilterTextChange compares a change with the last text and has
 * Plan record a search; DoIdle runs it once the delay is over, Enter or hiding the row at once.
 * Handlers of those events do the searching. lastTexts_ decides whether the row may be hidden and
 * outlives the boxes, which InternalSyncFilterControls creates, places and frees as columns
 * change. Boxes are tied to fields by name.
 */
#include "uiframework/forms/grids/grid_filter.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_intf.h"
#include "lib/masks/str_search.h"
#include "platform/classes/fields.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/sdataset.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// The longest text a box takes; also the length the masks are simplified
// for, so that no alternative is dropped as too long.
constexpr int32_t kMaxFilterText = 2048;

// The separators of the system's number, date and time texts.
constexpr char kDecimalSeparator = '.';
constexpr char kDateSeparator = '.';
constexpr char kTimeSeparator = ':';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsMaskChar(char c) { return c == ' ' || c == '*' || c == '?' || c == '|'; }

bool IsCodeField(TField* Field) {
  ComPtr<IFieldSpec> spec;
  // A failed lookup, a nil spec and a type without ICodeTypeSpec all give false, so AcceptsChar
  // then lets any character through.
  if (!TryExtractFieldSpecFromField(Field, spec) || spec == nullptr) return false;
  ComPtr<IDataTypeSpec> type = spec->GetDataTypeSpec();
  ComPtr<ICodeTypeSpec> code;
  return type != nullptr && Supports(type.get(), ICodeTypeSpec::IID, code);
}

// Whether a typed character suits the field's data type; * ? | and the
// blank are the masks' own and always suit.
bool AcceptsChar(TField* Field, char Key) {
  bool mask = IsMaskChar(Key) || IsDigit(Key);
  switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftAutoInc:
      return mask || Key == '-';
    case ftWord:
      return mask;
    case ftBoolean: {
      if (IsMaskChar(Key)) return true;
      // A letter suits if it occurs anywhere in one of the BoolStr texts, in either case; its
      // place in the typed word is not checked.
      std::string letter = os::UpperCase1251(std::string(1, Key));
      for (const char* text : BoolStr)
        if (os::UpperCase1251(text).find(letter) != std::string::npos && letter != " ") return true;
      return false;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return mask || Key == '-' || Key == kDecimalSeparator;
    case ftDate:
      return mask || Key == kDateSeparator;
    case ftTime:
      return mask || Key == kTimeSeparator;
    case ftDateTime:
      return mask || Key == kDateSeparator || Key == kTimeSeparator;
    case ftBytes:
      if (IsCodeField(Field)) return mask || Key == '.';
      return true;
    default:
      return true;
  }
}

// "|" becomes "*|", a "*" goes at the end, and the mask is simplified: two
// texts that normalise alike search alike.
std::string NormalisedMask(const std::string& Text) {
  // "ab|c" becomes "ab*|c*" before it is simplified, so each alternative matches by its beginning.
  std::string mask;
  for (char c : Text) {
    if (c == '|') mask += '*';
    mask += c;
  }
  mask += '*';
  return OptimizeWildMask(mask, kMaxFilterText);
}

bool NarrowsByText(TField* Field) {
  // For these types typing on can narrow the records already found. For the others
  // GetDoIncrementMode takes a longer text as a new search: an integer box going from 1 to 12
  // searches all columns.
  switch (Field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftDate:
    case ftTime:
    case ftDateTime:
      return true;
    default:
      return false;
  }
}

std::string BoxFieldName(TEdit* Box) {
  Variant name = Box->get_Attr(kFilterFieldAttr);
  return name.IsNull() || name.IsEmpty() ? std::string() : name.ToString();
}

}  // namespace

TGridFilter::TGridFilter(TMDBGrid* Grid) : grid_(Grid) {
  // The grid carries this object's address as an integer; the destructor deletes the attribute so
  // that the address does not outlive the object.
  grid_->set_Attr(kGridFilterAttr, Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(this))));
  InstallEventHandler(grid_, kEvMDBGridDrawCell,
                      TComEventHandler::Bind<&TGridFilter::hnd_DrawCell>(this));
  InstallEventHandler(grid_, kEvMDBGridSetColumnAttributes,
                      TComEventHandler::Bind<&TGridFilter::hnd_SyncAfter>(this));
  InstallEventHandler(grid_, kEvMDBGridColumnMoved,
                      TComEventHandler::Bind<&TGridFilter::hnd_SyncAfter>(this));
  InstallEventHandler(grid_, kEvMDBGridTopLeftChanged,
                      TComEventHandler::Bind<&TGridFilter::hnd_SyncAfter>(this));
  InstallEventHandler(grid_, kEvControlMessage,
                      TComEventHandler::Bind<&TGridFilter::hnd_GridWndProc>(this));
  idleClient_ =
      new TIdleClient(GetIdleManager(grid_), TIdleMethod::Bind<&TGridFilter::DoIdle>(this));
  // Nothing is planned yet: Plan switches the client on, ClearPlan off.
  idleClient_->Enabled = false;
  new TIdleProcBlockerOnAsyncReq(idleClient_, nullptr);
  InstallAppEventHandler(kEvGetDatasetFieldsApp,
                         TComEventHandler::Bind<&TGridFilter::hnd_DatasetFields>(this));
  // The stored value is a 4-byte little-endian integer; the buffer is wide
  // enough for whatever width the configuration gives it.
  int64_t delay = 0;
  // Without a configured value delay_ keeps its initial one.
  if (TryGetDefaults(kIncrementDelayConfig, &delay)) delay_ = static_cast<int32_t>(delay);
}

TGridFilter::~TGridFilter() {
  // The handlers are bound to this object, so they all have to go before it does. A handler added
  // in the constructor needs its removal here.
  RemoveAppEventHandler(kEvGetDatasetFieldsApp,
                        TComEventHandler::Bind<&TGridFilter::hnd_DatasetFields>(this));
  RemoveEventHandler(grid_, kEvMDBGridDrawCell,
                     TComEventHandler::Bind<&TGridFilter::hnd_DrawCell>(this));
  RemoveEventHandler(grid_, kEvMDBGridSetColumnAttributes,
                     TComEventHandler::Bind<&TGridFilter::hnd_SyncAfter>(this));
  RemoveEventHandler(grid_, kEvMDBGridColumnMoved,
                     TComEventHandler::Bind<&TGridFilter::hnd_SyncAfter>(this));
  RemoveEventHandler(grid_, kEvMDBGridTopLeftChanged,
                     TComEventHandler::Bind<&TGridFilter::hnd_SyncAfter>(this));
  RemoveEventHandler(grid_, kEvControlMessage,
                     TComEventHandler::Bind<&TGridFilter::hnd_GridWndProc>(this));
  grid_->DeleteAttr(kGridFilterAttr);
  // The boxes belong to the grid but call back here: they go with the row.
  for (auto& [name, box] : boxes_) FreeObject(box);
  FreeObject(idleClient_);
}

TEdit* TGridFilter::FilterControl(const std::string& FieldName) const {
  auto it = boxes_.find(FieldName);
  return it == boxes_.end() ? nullptr : it->second;
}

TEdit* TGridFilter::getOrCreateFilterControl(TField* Field) {
  if (TEdit* box = FilterControl(Field->FieldName())) return box;
  auto* box = new TEdit(grid_);
  boxes_[Field->FieldName()] = box;
  box->SetVisible(visible_);
  // The box is the grid's sibling, not its child, though the grid owns it; its bounds are
  // therefore in the parent's coordinates.
  box->SetParent(grid_->Parent());
  box->SetMaxLength(kMaxFilterText);
  box->set_Attr(kFilterFieldAttr, Variant(Field->FieldName()));
  box->SetPopupMenu(grid_->PopupMenu());
  box->SetColor(clBtnFace);
  box->Font()->Assign(grid_->Font());
  box->Font()->SetStyle(box->Font()->Style() | fsBold);
  box->AdjustHeight();
  // Set before OnChange is attached, so bringing back an earlier text plans no search.
  box->SetText(GetLastIncrText(Field));
  box->SetOnChange(TNotifyEvent::Bind<&TGridFilter::on_FilterTextChange>(this));
  box->SetOnKeyPress(TKeyPressEvent::Bind<&TGridFilter::on_FilterKeyPress>(this));
  box->SetOnEnter(TNotifyEvent::Bind<&TGridFilter::on_FilterEnter>(this));
  box->SetOnExit(TNotifyEvent::Bind<&TGridFilter::on_FilterExit>(this));
  InstallEventHandler(box, kEvControlMessage,
                      TComEventHandler::Bind<&TGridFilter::hnd_BoxMessage>(this));
  return box;
}

void TGridFilter::SyncFilterControls() {
  // An inactive dataset hides the row, except between BeginUpdate and EndUpdate: a search handler
  // that closes and reopens the dataset would otherwise make the row vanish midway.
  if (visible_ && grid_->DataLink()->Active())
    InternalSyncFilterControls();
  else if (!GetUpdating())
    SetFilterVisible(false);
}

void TGridFilter::InternalSyncFilterControls() {
  TDataSet* ds = grid_->DataLink()->DataSet();
  if (ds == nullptr || !ds->Active()) return;
  columnNumbers_.clear();
  TDBGridColumns* columns = grid_->Columns();
  int32_t ind = grid_->IndicatorOffset();
  for (int i = 0; i < columns->Count(); ++i) {
    TField* field = columns->Items(i)->Field();
    if (field == nullptr) continue;
    // The number counts the indicator column in. If two columns show one field they share a box,
    // and the later column decides its number and place.
    columnNumbers_[field->FieldName()] = i + ind;
    TEdit* box = getOrCreateFilterControl(field);
    // The box goes to the foot of the title cell: with the grid's top at 50, a title bottom of 40
    // and a filter height of 24, its top is 50 + 40 - 24 + 1 = 67.
    TRect title = grid_->CellRect(i + ind, 0);
    // Grid coordinates to the parent's.
    box->SetBounds(grid_->Left() + title.Left, grid_->Top() + title.Bottom - filterHeight_ + 1,
                   title.Right - title.Left, box->Height());
    box->SetTabOrder(i);
  }
  for (auto it = boxes_.begin(); it != boxes_.end();) {
    if (columnNumbers_.count(it->first) != 0) {
      ++it;
      continue;
    }
    // The box goes but its text stays in lastTexts_, and a new box takes it up if the column
    // returns.
    FreeObject(it->second);
    it = boxes_.erase(it);
  }
}

void TGridFilter::SetFilterVisible(bool Value) {
  if (visible_ == Value) return;
  if (!Value && !lastTexts_.empty()) return;  // a row with texts stays
  if (Value) {
    // Set before the title height changes: a nested call with the same value then returns at the
    // first test.
    visible_ = true;
    // The first pass makes the boxes so that their height can be read, the second places them in
    // the taller title. A box 21 high gives a row of 24.
    InternalSyncFilterControls();
    if (!boxes_.empty()) filterHeight_ = boxes_.begin()->second->Height() + 3;
    grid_->SetAddedTitleRowHeight(grid_->AddedTitleRowHeight() + filterHeight_);
    InternalSyncFilterControls();
  } else {
    visible_ = false;
    grid_->SetAddedTitleRowHeight(grid_->AddedTitleRowHeight() - filterHeight_);
    // The focus leaves the box before the loop below makes it invisible.
    if (IsFilterFocused()) FocusGrid();
    // Emptying the last box may have left a search planned; it runs now instead of waiting for the
    // delay.
    DoFilter();
  }
  for (auto& [name, box] : boxes_) box->SetVisible(visible_);
  grid_->Invalidate();
}

bool TGridFilter::ShowFilterAndSetFocus() {
  // Makes the boxes while the row is still hidden, so a selected field without one gives false
  // before anything is shown.
  if (!visible_) InternalSyncFilterControls();
  TField* field = grid_->SelectedField();
  TEdit* box = field != nullptr ? FilterControl(field->FieldName()) : nullptr;
  if (box == nullptr) return false;
  SetFilterVisible(true);
  if (box->CanFocus()) box->SetFocus();
  // The caret goes behind the text with nothing selected, so that a character passed on from the
  // grid is added and replaces nothing.
  box->SetSelStart(static_cast<int32_t>(box->Text().size()));
  box->SetSelLength(0);
  return true;
}

bool TGridFilter::HideFilterAndSetFocus() {
  TEdit* box = GetFocusedFilter();
  if (box == nullptr) return false;
  int32_t col = GetColNumberByControl(box);
  // Column numbers count the indicator, the selected index does not: number 4 with an offset of 1
  // is index 3.
  if (col >= 0) grid_->SetSelectedIndex(col - grid_->IndicatorOffset());
  FocusGrid();
  SetFilterVisible(false);
  return true;
}

void TGridFilter::FocusGrid() {
  if (grid_->CanFocus()) grid_->SetFocus();
}

TEdit* TGridFilter::GetFocusedFilter() const {
  TEdit* found = nullptr;
  for (const auto& [name, box] : boxes_)
    if (box->Focused()) found = box;
  return found;
}

int32_t TGridFilter::GetFilterHeight() const {
  Contract(!boxes_.empty(), "the filter row has no box");
  return filterHeight_;
}

void TGridFilter::ClearPlan() {
  planned_ = false;
  plannedField_ = nullptr;
  idleClient_->Enabled = false;
}

void TGridFilter::RemoveFilter() {
  // Emptying a box fires its change handler, which has to ignore it: each box would otherwise plan
  // a search of its own.
  clearing_ = true;
  try {
    ClearPlan();
    for (auto& [name, box] : boxes_) box->SetText(std::string());
    lastTexts_.clear();
  } catch (...) {
    clearing_ = false;
    throw;
  }
  clearing_ = false;
  // With no texts left the row may be hidden, and with the plan dropped this sends no search
  // event.
  SetFilterVisible(false);
}

void TGridFilter::DoFieldIncrement(TField* Field) {
  TEvent_GridFilter_FieldIncrement data{Field};
  BeginUpdate();
  try {
    SendEvent(grid_, kEvGridFilterFieldIncrement, &data);
  } catch (...) {
    // The update has to end on an exception too, or SyncFilterControls would go on believing that
    // a search is running.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TGridFilter::DoFullIncrement() {
  BeginUpdate();
  try {
    SendEvent(grid_, kEvGridFilterFullIncrement, nullptr);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TGridFilter::DoIdle() {
  // If the delay is not over yet, the client waits for the time still due and the plan stays.
  if (IsComeBackgroundTime(delay_))
    DoFilter();
  else
    idleClient_->Wait(ComeBackgroundTimeDue(delay_));
}

void TGridFilter::DoFilter() {
  if (!planned_) return;
  // Copied because ClearPlan resets it. A nil field with planned_ set means all columns.
  TField* field = plannedField_;
  // The plan is gone whatever the search does.
  ClearPlan();
  if (field != nullptr)
    DoFieldIncrement(field);
  else
    DoFullIncrement();
}

void TGridFilter::Plan(TField* Field, bool AllColumns) {
  // Typing in box A and then in box B before the delay is over turns the plan into one for all
  // columns. Once there it stays so until it runs, since nil differs from any field; more typing
  // in A alone keeps A.
  if (AllColumns || (planned_ && plannedField_ != Field))
    plannedField_ = nullptr;
  else if (!planned_)
    plannedField_ = Field;
  planned_ = true;
  idleClient_->Enabled = true;
}

std::string TGridFilter::GetLastIncrText(TField* Field) const {
  auto it = lastTexts_.find(Field->FieldName());
  return it == lastTexts_.end() ? std::string() : it->second;
}

void TGridFilter::SetLastIncrText(TField* Field, const std::string& Text) {
  // Empty texts are not stored, so lastTexts_.empty() tells SetFilterVisible that no box holds a
  // search.
  if (Text.empty())
    lastTexts_.erase(Field->FieldName());
  else
    lastTexts_[Field->FieldName()] = Text;
}

TField* TGridFilter::GetFieldByFilter(TEdit* Box) const {
  TDataSet* ds = grid_->DataLink()->DataSet();
  return ds != nullptr ? ds->FindField(BoxFieldName(Box)) : nullptr;
}

int32_t TGridFilter::GetColNumberByControl(TEdit* Box) const {
  auto it = columnNumbers_.find(BoxFieldName(Box));
  return it == columnNumbers_.end() ? -1 : it->second;
}

TDoIncrementMode TGridFilter::GetDoIncrementMode(TField* Field, const std::string& NewText,
                                                 const std::string& LastText) {
  // The mark works once: it is deleted as it is read, and the change after it is judged by its
  // text again.
  if (!Field->get_Attr(kForceFullIncrementAttr).IsNull()) {
    Field->DeleteAttr(kForceFullIncrementAttr);
    return imAllColumns;
  }
  // "ab" and "ab*" differ by a trailing star, which the simplified masks do not count as a change.
  if (NormalisedMask(NewText) == NormalisedMask(LastText)) return imNone;
  // "ab" to "abc" can just lose records, so the one column is enough. "ab" to "ab|c" adds an
  // alternative and "ab" to "a" drops a letter; both may bring records back and need all columns.
  // A first text goes by the line below.
  if (NarrowsByText(Field) && NewText.compare(0, LastText.size(), LastText) == 0 &&
      NewText.find('|', LastText.size()) == std::string::npos)
    return imCurrentColumn;
  return LastText.empty() ? imCurrentColumn : imAllColumns;
}

void TGridFilter::on_FilterTextChange(TObject* Sender) {
  auto* box = static_cast<TEdit*>(Sender);
  if (clearing_ || !box->Visible()) return;
  TField* field = GetFieldByFilter(box);
  if (field == nullptr) return;
  std::string text = box->Text();
  TEvent_mdbgrid_IncrementTextChanged data{field, text};
  // Sent before the mode is worked out, so a handler that puts kForceFullIncrementAttr on the
  // field affects this very change.
  SendEvent(grid_, kEvGridFilterTextChanged, &data);
  TDoIncrementMode mode = GetDoIncrementMode(field, text, GetLastIncrText(field));
  // Stored after the comparison above, which needs the former text, and also when the mode is
  // imNone.
  SetLastIncrText(field, text);
  if (mode == imCurrentColumn)
    Plan(field, false);
  else if (mode == imAllColumns)
    Plan(field, true);
}

void TGridFilter::on_FilterKeyPress(TObject* Sender, char& Key) {
  // Control keys such as Backspace (8) pass unchecked. The cast matters where char is signed:
  // Cyrillic letters in code page 1251 are negative there and would pass as well.
  if (static_cast<unsigned char>(Key) < 32) return;
  TField* field = GetFieldByFilter(static_cast<TEdit*>(Sender));
  if (field != nullptr && !AcceptsChar(field, Key)) Key = 0;
}

void TGridFilter::on_FilterEnter(TObject* Sender) {
  int32_t col = GetColNumberByControl(static_cast<TEdit*>(Sender));
  if (col < 0) return;
  int32_t left = grid_->LeftCol();
  // With left column 3 and 5 columns in view the last is 7. Column 8 is reached by scrolling one
  // step; column 2 or 10 becomes the left column itself.
  int32_t last = left + grid_->VisibleColCount() - 1;
  if (col < left || col > last + 1)
    grid_->SetLeftCol(col);
  else if (col == last + 1)
    grid_->SetLeftCol(left + 1);
}

void TGridFilter::on_FilterExit(TObject* Sender) {
  int32_t col = GetColNumberByControl(static_cast<TEdit*>(Sender));
  int32_t current = grid_->Col();
  // Entering the last box may have scrolled the grid's current column out on the left; leaving it
  // brings that column back.
  if (col == grid_->ColCount() - 1 && current < grid_->LeftCol()) grid_->SetLeftCol(current);
}

void TGridFilter::hnd_BoxMessage(TComEvent& event) {
  auto* m = static_cast<TMessage*>(event.Data);
  if (m->Msg != WM_KEYDOWN) return;
  uint16_t key = static_cast<uint16_t>(m->WParam);
  if (key != VK_RETURN && key != VK_ESCAPE && key != VK_UP && key != VK_DOWN) return;
  event.Handled = true;
  m->Result = 1;
  if (key == VK_ESCAPE) {
    // Escape leaves the search: the grid shows all its records again, not
    // what a search on the wrong column left of them.
    grid_->RemoveFilter();
    FocusGrid();
    return;
  }
  // With texts in the boxes the row stays in view and the planned search runs below. Up and Down
  // skip both and leave the plan to the idle client.
  if (key == VK_RETURN) SetFilterVisible(false);
  FocusGrid();
  if (key != VK_RETURN) return;
  DoFilter();
  // Looked at after the search has run: the grid gets the Enter key on the records found, and none
  // if there are none.
  TDataSet* ds = grid_->DataLink()->DataSet();
  if (ds != nullptr && ds->Active() && !ds->IsEmpty()) SendKeyPress(grid_, VK_RETURN, 0);
}

void TGridFilter::hnd_SyncAfter(TComEvent& event) {
  // The other handlers go first, so that the boxes are placed by the column layout they leave
  // behind.
  PassEvent(event);
  SyncFilterControls();
}

void TGridFilter::hnd_GridWndProc(TComEvent& event) {
  auto* m = static_cast<TMessage*>(event.Data);
  if (char typed = TypedChar(*m)) {
    // If no box can be shown for the selected field, the key stays unhandled. If the box could not
    // take the focus, the character still reaches it by its field name.
    if (ShowFilterAndSetFocus()) {
      event.Handled = true;
      m->Result = 1;
      if (TEdit* box = GetFocusedFilter())
        SendKeyPress(box, 0, typed);
      else if (TField* field = grid_->SelectedField())
        SendKeyPress(FilterControl(field->FieldName()), 0, typed);
    }
    return;
  }
  if (m->Msg == kMsgResize) {
    PassEvent(event);
    SyncFilterControls();
    return;
  }
  if (m->Msg == kMsgFontChange && visible_) {
    // The old height is taken off while filterHeight_ still holds it; the new one is added after
    // the boxes have been measured in the new font.
    grid_->SetAddedTitleRowHeight(grid_->AddedTitleRowHeight() - filterHeight_);
    PassEvent(event);
    for (auto& [name, box] : boxes_) {
      box->Font()->Assign(grid_->Font());
      box->Font()->SetStyle(box->Font()->Style() | fsBold);
      box->AdjustHeight();
    }
    if (!boxes_.empty()) filterHeight_ = boxes_.begin()->second->Height() + 3;
    grid_->SetAddedTitleRowHeight(grid_->AddedTitleRowHeight() + filterHeight_);
    SyncFilterControls();
  }
}

void TGridFilter::hnd_DrawCell(TComEvent& event) {
  auto* d = static_cast<TEvent_MDBGrid_DrawCell*>(event.Data);
  if (d->ACol != 0 || d->ARow != 0 || !visible_) return;
  event.Handled = true;
  TCanvas* canvas = grid_->Canvas();
  DrawTitleBackground(canvas, d->Rect);
  // The filter's picture: a funnel in the filter row's part of the corner.
  int32_t side = d->Rect.Right - d->Rect.Left;
  // Centres a square of the corner's width in the filter row. With a width of 12, a bottom of 44
  // and a height of 24, y is 44 + 6 - 24 = 26, and the funnel runs from 29 down to 35.
  int32_t y = d->Rect.Bottom + (filterHeight_ - side) / 2 - filterHeight_;
  canvas->Pen()->SetColor(clBlack);
  canvas->FillTriangle(d->Rect.Left + 1, y + side / 4, d->Rect.Right - 2, y + side / 4,
                       (d->Rect.Left + d->Rect.Right) / 2, y + side * 3 / 4);
}

void TGridFilter::hnd_DatasetFields(TComEvent& event) {
  auto* d = static_cast<TEvent_GetDatasetFields*>(event.Data);
  // Fields with a filter text are named even if their column is gone. The nil test matters because
  // two missing datasets would compare equal.
  if (d->DataSet != grid_->DataLink()->DataSet() || d->DataSet == nullptr) return;
  for (const auto& [name, text] : lastTexts_) d->Fields->Add(name);
}
