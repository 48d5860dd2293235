#include "uiframework/forms/browser/sync_layouts.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/menus.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// The slave's automatic sizing and focused column as they stand: from the
// layout it waits for, else from its grid.
void SlaveState(TTableBrowser* Slave, bool& AutoSize, int32_t& Focused) {
  if (TGridLayout* pending = Slave->PendingGridLayout()) {
    AutoSize = pending->AutoSizeColumns();
    Focused = pending->FocusedColumn();
    return;
  }
  AutoSize = Slave->Grid()->AutoSizeColumns();
  Focused = Slave->Grid()->SelectedIndex();
}

// Grids here are drawn without a frame of their own.
constexpr int32_t kGridBorderDepth = 0;

int32_t LineWidth(TMDBGrid* Grid) {
  return Grid->HasOption(dgRowLines) ? Grid->GridLineWidth() : 0;
}

}  // namespace

void CopyGridLayout(TTableBrowser* Master, TTableBrowser* Slave, bool KeepSlaveState) {
  bool autoSize = false;
  int32_t focused = 0;
  if (KeepSlaveState) SlaveState(Slave, autoSize, focused);
  auto* layout = new TGridLayout(nullptr, Master->Grid());
  layout->SetAutoSizeColumns(autoSize);
  if (KeepSlaveState) layout->SetFocusedColumn(focused);
  SetGridLayout(Slave, layout);
}

bool CopyMasterGridLayout(TTableBrowser* Master, TTableBrowser* Slave, bool KeepSlaveState) {
  if (!Master->Active()) return false;
  CopyGridLayout(Master, Slave, KeepSlaveState);
  return true;
}

void CopyTableBrowserLayout(TTableBrowser* Master, TTableBrowser* Slave, bool KeepSlaveState) {
  Owned<TInternalTableBrowserLayout> layout(new TInternalTableBrowserLayout(nullptr, Master));
  bool autoSize = false;
  int32_t focused = 0;
  if (KeepSlaveState) SlaveState(Slave, autoSize, focused);
  if (TGridLayout* grid = layout->GridLayout()) grid->SetAutoSizeColumns(autoSize);
  layout->Apply(Slave);
}

bool CopyMasterTableBrowserLayout(TTableBrowser* Master, TTableBrowser* Slave,
                                  bool KeepSlaveState) {
  CopyTableBrowserLayout(Master, Slave, KeepSlaveState);
  return true;
}

bool CheckSecondBrowser(TTableBrowser* Master, TTableBrowser* Current, TTableBrowser* Slave) {
  Contract(Slave != nullptr, _SNoSecondBrowser);
  Contract(Slave->TableName() == Master->TableName(), _SSecondBrowserTable);
  return Slave != Current;
}

// ---- Widths ----

TSyncWidthLayoutsHandler::TSyncWidthLayoutsHandler(TTableBrowser* Master) : master_(Master) {
  InstallEventHandler(master_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TSyncWidthLayoutsHandler::~TSyncWidthLayoutsHandler() {
  RemoveEventHandler(master_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  if (slave_ != nullptr) Setup(false);
}

void TSyncWidthLayoutsHandler::Setup(bool Install) {
  const auto on = [Install](TObject* target, std::string_view id, const TComEventHandler& h) {
    if (Install)
      InstallEventHandler(target, id, h);
    else
      RemoveEventHandler(target, id, h);
  };
  using H = TSyncWidthLayoutsHandler;
  TMDBGrid* master = master_->Grid();
  TMDBGrid* slave = slave_->Grid();
  for (TMDBGrid* grid : {master, slave}) {
    on(grid, kEvMDBGridColumnMoved, TComEventHandler::Bind<&H::hnd_ColumnMoved>(this));
    on(grid, kEvMDBGridTopLeftChanged, TComEventHandler::Bind<&H::hnd_TopLeft>(this));
    on(grid, kEvMDBGridColEnter, TComEventHandler::Bind<&H::hnd_ColEnter>(this));
  }
  on(master, kEvMDBGridSetColumnAttributes, TComEventHandler::Bind<&H::hnd_ColumnAttributes>(this));
  on(master, kEvControlMessage, TComEventHandler::Bind<&H::hnd_MasterResize>(this));
  for (TTableBrowser* b : {master_, slave_})
    on(b, kEvTableBrowserColumnsRebuilt, TComEventHandler::Bind<&H::hnd_LayoutApplied>(this));
  // The slave dies before the master in a choice window; it takes its
  // handlers along, and the pair is over.
  on(slave_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

bool TSyncWidthLayoutsHandler::AddSecondBrowser(TTableBrowser* Slave) {
  if (!CheckSecondBrowser(master_, slave_, Slave)) return false;
  if (slave_ != nullptr) Setup(false);
  slave_ = Slave;
  CopyTableBrowserLayout(master_, slave_, false);
  slave_->SetAnchors(slave_->Anchors() | (1 << akRight));
  TMDBGrid* grid = slave_->Grid();
  TDBGridOptions options = grid->Options() & ~GridOpt(dgColLines);
  grid->SetOptions(options | (master_->Grid()->Options() & GridOpt(dgColLines)));
  masterHasVScroll_ = master_->Active() && master_->Grid()->GetHasScrollBar();
  CalcAndSetAddBrowserWidth();
  Setup(true);
  return true;
}

void TSyncWidthLayoutsHandler::CalcAndSetAddBrowserWidth() {
  int32_t width = master_->Width() - 2 * kGridBorderDepth;
  if (masterHasVScroll_) width -= Screen()->SystemMetric(smVScrollWidth);
  slave_->SetBounds(kGridBorderDepth, slave_->Top(), std::max(width, 0), slave_->Height());
}

void TSyncWidthLayoutsHandler::InStep(TComEvent& event,
                                      void (*Work)(TTableBrowser* Source, TTableBrowser* Other,
                                                   bool Keep)) {
  TObject* sender = EventObject(event);
  PassEvent(event);
  if (busy_) return;
  const bool fromMaster = sender == master_ || sender == master_->Grid();
  const bool fromSlave = sender == slave_ || sender == slave_->Grid();
  Contract(fromMaster || fromSlave, "TSyncWidthLayoutsHandler: событие не от своих представлений");
  busy_ = true;
  try {
    // The master's own state stays when the slave is the source.
    Work(fromMaster ? master_ : slave_, fromMaster ? slave_ : master_, fromSlave);
  } catch (...) {
    busy_ = false;
    throw;
  }
  busy_ = false;
}

void TSyncWidthLayoutsHandler::hnd_ColumnMoved(TComEvent& event) {
  InStep(event, [](TTableBrowser* source, TTableBrowser* other, bool keep) {
    CopyMasterGridLayout(source, other, keep);
  });
}

void TSyncWidthLayoutsHandler::hnd_ColumnAttributes(TComEvent& event) {
  InStep(event, [](TTableBrowser* source, TTableBrowser* other, bool keep) {
    CopyMasterGridLayout(source, other, keep);
    if (other->Grid()->LeftCol() != source->Grid()->LeftCol())
      other->Grid()->SetLeftCol(source->Grid()->LeftCol());
  });
}

void TSyncWidthLayoutsHandler::hnd_TopLeft(TComEvent& event) {
  InStep(event, [](TTableBrowser* source, TTableBrowser* other, bool) {
    if (other->Grid()->LeftCol() != source->Grid()->LeftCol())
      other->Grid()->SetLeftCol(source->Grid()->LeftCol());
  });
}

void TSyncWidthLayoutsHandler::hnd_ColEnter(TComEvent& event) {
  InStep(event, [](TTableBrowser* source, TTableBrowser* other, bool) {
    if (other->Grid()->SelectedIndex() != source->Grid()->SelectedIndex())
      other->Grid()->SetSelectedIndex(source->Grid()->SelectedIndex());
  });
}

void TSyncWidthLayoutsHandler::hnd_LayoutApplied(TComEvent& event) {
  InStep(event, [](TTableBrowser* source, TTableBrowser* other, bool keep) {
    CopyTableBrowserLayout(source, other, keep);
    if (TDataSet* ds = other->GetDataSet(); ds != nullptr && ds->Active())
      GetIDataSet(ds)->Requery();
    other->Grid()->SetLeftCol(source->Grid()->LeftCol());
    other->Grid()->SetSelectedIndex(source->Grid()->SelectedIndex());
  });
}

void TSyncWidthLayoutsHandler::hnd_MasterResize(TComEvent& event) {
  PassEvent(event);
  if (busy_) return;
  const uint32_t msg = static_cast<TMessage*>(event.Data)->Msg;
  if (msg == kMsgResize) {
    const bool has = master_->Active() && master_->Grid()->GetHasScrollBar();
    if (has == masterHasVScroll_) return;
    masterHasVScroll_ = has;
  } else if (msg == kMsgFontChange) {
    busy_ = true;
    CopyMasterGridLayout(master_, slave_, false);
    busy_ = false;
  } else {
    return;
  }
  CalcAndSetAddBrowserWidth();
}

// ---- Heights ----

TSyncHeightLayoutsHandler::TSyncHeightLayoutsHandler(TTableBrowser* Master) : master_(Master) {
  InstallEventHandler(master_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(master_, kEvTableBrowserCalcHeight,
                      TComEventHandler::Bind<&TSyncHeightLayoutsHandler::hnd_CalcHeight>(this));
}

TSyncHeightLayoutsHandler::~TSyncHeightLayoutsHandler() {
  RemoveEventHandler(master_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  RemoveEventHandler(master_, kEvTableBrowserCalcHeight,
                     TComEventHandler::Bind<&TSyncHeightLayoutsHandler::hnd_CalcHeight>(this));
  if (slave_ != nullptr) {
    RemoveEventHandler(
        master_->Grid(), kEvControlMessage,
        TComEventHandler::Bind<&TSyncHeightLayoutsHandler::hnd_MasterFontChange>(this));
    RemoveEventHandler(slave_, kEvBeforeFree,
                       TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    if (TDataSet* ds = slave_->GetDataSet())
      RemoveEventHandler(
          ds, kEvAfterOpen,
          TComEventHandler::Bind<&TSyncHeightLayoutsHandler::hnd_SlaveAfterOpen>(this));
  }
  SetMasterTitleHeight(0);
}

void TSyncHeightLayoutsHandler::SetMasterTitleHeight(int32_t Height) {
  master_->Grid()->SetAddedTitleRowHeight(Height);
}

void TSyncHeightLayoutsHandler::set_DrivenRowCount(int32_t Value) {
  if (!(AllowZeroRows && Value == 0)) Value = std::clamp(Value, MinRowCount, MaxRowCount);
  drivenRowCount_ = Value;
}

bool TSyncHeightLayoutsHandler::change_DrivenRowCount(int32_t Value) {
  const int32_t before = drivenRowCount_;
  set_DrivenRowCount(Value);
  return drivenRowCount_ != before;
}

int32_t TSyncHeightLayoutsHandler::CalcSecondBrowserHeight(int32_t Rows) const {
  TMDBGrid* grid = slave_->Grid();
  const int32_t line = LineWidth(grid);
  int32_t height = Rows * (grid->DefaultRowHeight() + line) - line;
  if (ShowSlaveStatus && slave_->BottomPanel()->Visible())
    height += slave_->BottomPanel()->Height();
  // A grid without a frame of its own takes the line under its last row.
  return height + 2 * kGridBorderDepth + line;
}

void TSyncHeightLayoutsHandler::CalcAndSetAddBrowserHeight() {
  if (drivenRowCount_ == 0) {
    slave_->SetBounds(slave_->Left(), slave_->Top(), slave_->Width(), 0);
    addedHeight_ = 0;
    return;
  }
  TMDBGrid* master = master_->Grid();
  int32_t top = kGridBorderDepth + master->TitleRowHeight() - master->AddedTitleRowHeight() +
                master->GridLineWidth();
  if (TGridFilter* filter = master->GridFilter(); filter != nullptr && filter->FilterVisible())
    top -= filter->GetFilterHeight();
  const int32_t height = CalcSecondBrowserHeight(drivenRowCount_);
  slave_->SetBounds(slave_->Left(), master->Top() + top, slave_->Width(), height);
  addedHeight_ = height;
}

bool TSyncHeightLayoutsHandler::AddSecondBrowser(TTableBrowser* Slave) {
  if (!CheckSecondBrowser(master_, slave_, Slave)) return false;
  Contract(slave_ == nullptr, "TSyncHeightLayoutsHandler: ведомое представление уже задано");
  slave_ = Slave;
  TMDBGrid* grid = slave_->Grid();
  TDBGridOptions options = grid->Options() & ~(GridOpt(dgTitles) | GridOpt(dgRowLines));
  grid->SetOptions(options | (master_->Grid()->Options() & GridOpt(dgRowLines)));
  if (!ShowSlaveStatus) slave_->HideBottomPanel();
  TFont* font = slave_->Font();
  font->SetStyle(font->Style() | (1 << fsBold));
  CalcAndSetAddBrowserHeight();
  SetMasterTitleHeight(addedHeight_);
  slave_->SetVisible(drivenRowCount_ > 0);
  InstallEventHandler(
      master_->Grid(), kEvControlMessage,
      TComEventHandler::Bind<&TSyncHeightLayoutsHandler::hnd_MasterFontChange>(this));
  InstallEventHandler(slave_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  Contract(slave_->GetDataSet() != nullptr, "TSyncHeightLayoutsHandler: у ведомого нет набора");
  InstallEventHandler(slave_->GetDataSet(), kEvAfterOpen,
                      TComEventHandler::Bind<&TSyncHeightLayoutsHandler::hnd_SlaveAfterOpen>(this));
  return true;
}

void TSyncHeightLayoutsHandler::hnd_CalcHeight(TComEvent& event) {
  auto* data = static_cast<TEvent_TableBrowser_CalcHeight*>(event.Data);
  if (slave_ != nullptr) data->Height = CalcSecondBrowserHeight(MaxRowCount);
  PassEvent(event);
}

void TSyncHeightLayoutsHandler::hnd_MasterFontChange(TComEvent& event) {
  if (static_cast<TMessage*>(event.Data)->Msg != kMsgFontChange) {
    PassEvent(event);
    return;
  }
  SetMasterTitleHeight(0);
  PassEvent(event);
  CalcAndSetAddBrowserHeight();
  SetMasterTitleHeight(addedHeight_);
}

void TSyncHeightLayoutsHandler::hnd_SlaveAfterOpen(TComEvent& event) {
  PassEvent(event);
  TDataSet* ds = slave_->GetDataSet();
  if (!change_DrivenRowCount(ds->IsEmpty() ? 0 : ds->RecordCount())) return;
  SetMasterTitleHeight(0);
  if (drivenRowCount_ == 0) {
    const bool focused = slave_->Grid()->Focused();
    slave_->SetVisible(false);
    if (focused && master_->Grid()->CanFocus()) master_->Grid()->SetFocus();
    master_->Grid()->Invalidate();
  }
  CalcAndSetAddBrowserHeight();
  SetMasterTitleHeight(addedHeight_);
  if (drivenRowCount_ > 0 && !slave_->Visible()) slave_->SetVisible(true);
  // The grid read its records for its old height.
  slave_->Grid()->Refresh();
}

// ---- Commands ----

namespace {

struct TSlaveMenuItem {
  const char* Submenu;
  TTableBrowserCommand Command;
  bool OfMaster;
};
// The slave's record commands, and the master's where they act on the whole
// choice (its view, a new record, its selections).
constexpr TSlaveMenuItem kSlaveMenu[] = {
    {"Внешний вид", tbcChangeView, true},
    {"Внешний вид", tbcAutoSizeColumns, true},
    {"Ввод/корректировка записей", tbcRecordAdd, true},
    {"Ввод/корректировка записей", tbcRecordChange, false},
    {"Ввод/корректировка записей", tbcRecordView, false},
    {"Ввод/корректировка записей", tbcRecordEditField, false},
    {"Выборки (фильтры)", tbcSelectionDoSelect, true},
    {"Выборки (фильтры)", tbcSelectionRequest, true},
    {"Экспорт", tbcCopyToClipboard, false},
    {"Экспорт", tbcCopyToPrinter, false},
};
constexpr uint16_t kRemoveShortCut = VK_DELETE;

}  // namespace

TSyncBrowserActionHandler::TSyncBrowserActionHandler(TTableBrowser* Master, bool ShowRemove)
    : master_(Master), showRemove_(ShowRemove) {
  InstallEventHandler(master_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TSyncBrowserActionHandler::~TSyncBrowserActionHandler() {
  RemoveEventHandler(master_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  if (slave_ != nullptr) {
    RemoveEventHandler(slave_, kEvBeforeFree,
                       TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    RemoveEventHandler(slave_->Grid(), kEvControlKeyPress,
                       TComEventHandler::Bind<&TSyncBrowserActionHandler::hnd_SlaveKeyPress>(this));
  }
}

bool TSyncBrowserActionHandler::AddSecondBrowser(TTableBrowser* Slave) {
  if (!CheckSecondBrowser(master_, slave_, Slave)) return false;
  Contract(slave_ == nullptr, "TSyncBrowserActionHandler: ведомое представление уже задано");
  slave_ = Slave;
  slave_->Grid()->FreeAndNilGridFilter();
  TMenuItem* root = slave_->Menu()->Items();
  while (root->Count() > 0) FreeObject(root->Items(root->Count() - 1));
  for (const TSlaveMenuItem& entry : kSlaveMenu) {
    TCustomAction* action = (entry.OfMaster ? master_ : slave_)->Action(entry.Command);
    if (action == nullptr) continue;
    TMenuItem* submenu = root->Find(entry.Submenu);
    if (submenu == nullptr) {
      submenu = new TMenuItem(slave_);
      submenu->SetCaption(entry.Submenu);
      root->Add(submenu);
    }
    auto* item = new TMenuItem(slave_);
    item->SetAction(action);
    submenu->Add(item);
  }
  auto* remove = new TAction(slave_);
  remove->SetName("Action_remove_RowFromChoice");
  remove->SetCaption(_SRemoveRowFromChoice);
  remove->SetShortCut(kRemoveShortCut);
  remove->SetOnExecute(TNotifyEvent::Bind<&TSyncBrowserActionHandler::RemoveExecute>(this));
  remove->SetOnUpdate(TNotifyEvent::Bind<&TSyncBrowserActionHandler::RemoveUpdate>(this));
  auto* item = new TMenuItem(slave_);
  item->SetAction(remove);
  root->Add(item);
  remove->Update();
  InstallEventHandler(slave_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(slave_->Grid(), kEvControlKeyPress,
                      TComEventHandler::Bind<&TSyncBrowserActionHandler::hnd_SlaveKeyPress>(this));
  return true;
}

void TSyncBrowserActionHandler::RemoveRowFromChoice() {
  SendEvent(slave_->Grid(), kEvRemoveRowFromChoice, nullptr);
}

void TSyncBrowserActionHandler::RemoveExecute(TObject*) { RemoveRowFromChoice(); }

void TSyncBrowserActionHandler::RemoveUpdate(TObject* Sender) {
  auto* action = static_cast<TCustomAction*>(Sender);
  TDataSet* ds = slave_->GetDataSet();
  action->SetVisible(showRemove_);
  action->SetEnabled(showRemove_ && ds != nullptr && ds->Active() && !ds->IsEmpty());
}

void TSyncBrowserActionHandler::hnd_SlaveKeyPress(TComEvent& event) {
  auto* data = static_cast<TEvent_Control_KeyPress*>(event.Data);
  if (data->Key != ' ' || !showRemove_) {
    PassEvent(event);
    return;
  }
  data->Key = 0;
  RemoveRowFromChoice();
}
