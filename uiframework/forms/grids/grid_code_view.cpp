/*
 * Draws a code table's hierarchy in the grid's name column and turns clicks, keys and menu actions
 * into command events on the grid. SetupCodeView, run when a browser is prepared, creates the
 * handler, gives it its field names and has the level offset computed once the dataset is open.
 * Drawing and clicking both point the data link at the row concerned, read its code and node kind
 * there, and share the picture width and level offset, so a click is tested against what was
 * painted. Expansion is not stored: it is worked out from the following record, so the rows must
 * be in code order.
 */
#include "uiframework/forms/grids/grid_code_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/bus/bus.h"
#include "dblayer/tables/code_table.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/schema/schema_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/menus.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/pictures/resource_pictures.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"

namespace {

// Indexed by TCodeViewBitmap, so the order must follow that enum: plus, minus, box, dot.
constexpr const char* kPictureNames[] = {"im_buttonplus", "im_buttonminus", "im_buttonBOX",
                                         "im_dot"};
// The keys of the tree and their menu items.
struct TKeyItem {
  const char* Item;
  char Key;
};
// Used only to label the menu items; the keys themselves are acted on in HandleKey, so a change
// here needs the same change there.
constexpr TKeyItem kKeyItems[] = {{"ItemAllDescendants", '*'},
                                  {"ItemShowChildren", '+'},
                                  {"ItemRemoveChildren", '-'},
                                  {"ItemShowLeafs", '/'}};

// The unscaled pictures, loaded once on first use, their bottom-left
// colour clear.
const QImage& Picture(TCodeViewBitmap Kind) {
  static const std::vector<QImage> pictures = [] {
    std::vector<QImage> out;
    for (const char* name : kPictureNames) {
      Owned<TBitmap> glyph = LoadGlyph(name);
      // A glyph that was not found still takes its place as an empty image. Skipping it would
      // shift the later pictures to the wrong index; the drawing code tests for empty images
      // instead.
      out.push_back(glyph != nullptr ? glyph->Image() : QImage());
    }
    return out;
  }();
  return pictures[Kind];
}

// The picture laid over the cell's colour: the grid's canvas may not blend
// a clear background itself.
QImage OnBackground(const QImage& Picture, TColor Background) {
  QImage out(Picture.size(), QImage::Format_RGB32);
  out.fill(ToQColor(Background));
  QPainter painter(&out);
  painter.drawImage(0, 0, Picture);
  return out;
}

tCodeValue CodeOf(TField* Field) {
  tCodeValue code = VariantToCode(Field->Value());
  return code;
}

// The number of levels in a code, 0 for a null one. GoToAncestor relies on 0 meaning the root, and
// the callers that compute dots clamp the result after subtracting the offset.
int32_t LevelOf(const tCodeValue& Code) {
  if (Code.IsNull()) return 0;
  const std::string& bytes = Code.GetAsRawString();
  return ::CodeLevel(reinterpret_cast<const uint8_t*>(bytes.data()),
                     static_cast<int>(bytes.size()));
}

// Any depth of descent counts, not just direct children: a selection may show a deeper code right
// after its ancestor. A null on either side, as when there is no next record, is no heir.
bool IsHeir(const tCodeValue& Next, const tCodeValue& Code) {
  if (Next.IsNull() || Code.IsNull()) return false;
  const CompCodeType relation = CompareCodeValues(Next, Code);
  return relation == ccHeir || relation == ccDirectHeir;
}

}  // namespace

// The frame is inserted into the browser before its joiner and actions are used. The six action
// names listed here are the same strings that hnd_ActionExecute compares, so renaming one in the
// frame means changing both places.
TCodeViewHandler::TCodeViewHandler(TTableBrowser* Browser) : browser_(Browser) {
  InstallEventHandler(Browser, kEvDestroying,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  TMDBGrid* grid = Grid();
  InstallEventHandler(grid, kEvGetCodeViewHandler,
                      TComEventHandler::Bind<&TCodeViewHandler::hnd_GetHandler>(this));
  InstallEventHandler(grid, kEvMDBGridDrawCell,
                      TComEventHandler::Bind<&TCodeViewHandler::hnd_DrawCell>(this));
  InstallEventHandler(grid, kEvControlMessage,
                      TComEventHandler::Bind<&TCodeViewHandler::hnd_Message>(this));
  frame_ = LoadComponent(nullptr, kCodeViewFrame);
  Browser->InsertComponent(frame_);
  As<TTBXJoiner>(FindComponentByName(frame_, "Joiner_CodeView", false))->SetTarget(Browser->Menu());
  for (const char* name : {"ShowChildren", "RemoveChildren", "GoToAncestor", "ShowAllDescendants",
                           "ShowLeafs", "HierarchyView"}) {
    auto* action = As<TAction>(FindComponentByName(frame_, name, true));
    InstallEventHandler(action, kEvActionExecute,
                        TComEventHandler::Bind<&TCodeViewHandler::hnd_ActionExecute>(this));
    InstallEventHandler(action, kEvActionUpdate,
                        TComEventHandler::Bind<&TCodeViewHandler::hnd_ActionUpdate>(this));
  }
  hierarchyAction_ = As<TAction>(FindComponentByName(frame_, "HierarchyView", true));
  // The text after the tab is shown as the item's shortcut, for example a caption followed by <*>.
  // It is display only, and an item absent from the frame is passed over.
  for (const TKeyItem& k : kKeyItems) {
    if (auto* item = As<TMenuItem>(TryFindComponentByName(frame_, k.Item, true)))
      item->SetCaption(item->Caption() + "\t<" + std::string(1, k.Key) + ">");
  }
}

TMDBGrid* TCodeViewHandler::Grid() const { return browser_->Grid(); }

TDataSet* TCodeViewHandler::DataSet() const { return browser_->GetDataSet(); }

// Must be called before any record is read, since every lookup of the code, mark and name goes
// through these names. SetupCodeView does so right after construction.
void TCodeViewHandler::SetFields(const std::string& CodeField, const std::string& SignField,
                                 const std::string& NameField) {
  codeField_ = CodeField;
  signField_ = SignField;
  nameField_ = NameField;
}

// Drawing, keys and clicks check the flag; the menu commands do not and keep sending while the
// view is off. The action's check mark is the inverse of the flag.
void TCodeViewHandler::SetDisabled(bool Value) {
  if (Value == disabled_) return;
  disabled_ = Value;
  hierarchyAction_->SetChecked(!disabled_);
  Grid()->Invalidate();
}

// Builds an all-zero code with as many levels as the current record's code and looks it up in the
// table itself, not in the displayed selection. A current code of two levels gives "000.000"; an
// empty dataset is treated as one level, "000". Without an open dataset the previous offset stays.
void TCodeViewHandler::ComputeLevelOffset() {
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active()) return;
  int32_t levels = ds->IsEmpty() ? 1 : std::max(LevelOf(CurrentCode()), 1);
  std::string zero;
  for (int32_t i = 0; i < levels; ++i) zero += i == 0 ? "000" : ".000";
  tCodeValue code;
  code.SetAsString(zero);
  levelOffset_ = CheckByReqStr(browser_->Connection(), browser_->TableName(),
                               GetSelectStr(codeField_, slEqual, code))
                     ? 0
                     : 1;
}

void TCodeViewHandler::hnd_DataSetOpened(TComEvent& event) {
  // Removed first, so the offset is computed at the first opening only and later reopenings keep
  // it.
  RemoveEventHandler(EventObject(event), kEvAfterOpen,
                     TComEventHandler::Bind<&TCodeViewHandler::hnd_DataSetOpened>(this));
  ComputeLevelOffset();
}

// Gives an empty code when there is no open dataset or no record, so callers need no check of
// their own. Under a TActiveRecordScope it reads the scoped row, which is how drawing and clicking
// get the code of a row other than the current one.
tCodeValue TCodeViewHandler::CurrentCode() {
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active() || ds->IsEmpty()) return {};
  return CodeOf(ds->FieldByName(codeField_));
}

int32_t TCodeViewHandler::CodeLevel() { return LevelOf(CurrentCode()); }

// Needs an open dataset with a record; hnd_DrawCell and HandleClick check that first. The sign
// field alone decides NoChildren. For an owner the next record is compared: "001" followed by
// "001.002" is expanded, while "001" followed by "002", or by nothing, has its children hidden.
tNodeKind TCodeViewHandler::NodeKind() {
  TDataSet* ds = DataSet();
  TField* sign = ds->FieldByName(signField_);
  if (sign->IsNull() || !sgIsOwner(static_cast<uint8_t>(sign->AsInteger()))) return NoChildren;
  const tCodeValue code = CodeOf(ds->FieldByName(codeField_));
  TDataLink* link = Grid()->DataLink();
  const int32_t active = link->ActiveRecord();
  tCodeValue next;
  // The next row is usually in the link's buffer already and can be read without moving the
  // dataset. With 10 buffered records this serves rows 0 to 8; row 9 takes the other branch.
  if (active + 1 < link->RecordCount()) {
    TActiveRecordScope scope(link, active + 1);
    next = CodeOf(ds->FieldByName(codeField_));
  } else {
    // The buffer ends here: the dataset's next record, if any, given back.
    const TBookmark here = ds->GetBookmark();
    // Controls are disabled so that the step forward and back is not shown in the grid; each way
    // out of the block enables them again.
    ds->DisableControls();
    try {
      ds->Next();
      if (!ds->Eof()) next = CodeOf(ds->FieldByName(codeField_));
      ds->GotoBookmark(here);
    } catch (...) {
      ds->EnableControls();
      throw;
    }
    ds->EnableControls();
  }
  return IsHeir(next, code) ? ChildrenExpanded : ChildrenHided;
}

// The data lives on the stack for the length of the call, so a handler that needs the code later
// must copy it.
void TCodeViewHandler::Send(std::string_view Id, const tCodeValue& Code) {
  tEvent_CodeShowChildren data{Code};
  SendEvent(Grid(), Id, &data);
}

void TCodeViewHandler::ShowChildren() { Send(kEvCodeShowChildren, CurrentCode()); }
void TCodeViewHandler::RemoveChildren() { Send(kEvCodeRemoveChildren, CurrentCode()); }
void TCodeViewHandler::ShowAllDescendants() { Send(kEvCodeShowAllDescendants, CurrentCode()); }
void TCodeViewHandler::ShowLeafs() { Send(kEvCodeShowLeafs, CurrentCode()); }

void TCodeViewHandler::GoToAncestor() {
  tCodeValue owner;
  // A top-level code's owner is the root: there is nothing to go to.
  if (TryGetOwnerCode(CurrentCode(), owner) && LevelOf(owner) > 0) Send(kEvCodeGoToOwner, owner);
}

void TCodeViewHandler::hnd_GetHandler(TComEvent& event) {
  *static_cast<TObject**>(event.Data) = this;
  event.Handled = true;
}

void TCodeViewHandler::hnd_ActionExecute(TComEvent& event) {
  const std::string name = As<TComponent>(EventObject(event))->Name();
  // Set before the command runs, and for every action name, so the action counts as handled even
  // when the command has nothing to send.
  event.Handled = true;
  if (name == "ShowChildren") ShowChildren();
  if (name == "RemoveChildren") RemoveChildren();
  if (name == "ShowAllDescendants") ShowAllDescendants();
  if (name == "ShowLeafs") ShowLeafs();
  if (name == "GoToAncestor") GoToAncestor();
  if (name == "HierarchyView") SetDisabled(!disabled_);
}

void TCodeViewHandler::hnd_ActionUpdate(TComEvent& event) {
  auto* action = As<TAction>(EventObject(event));
  if (action->Name() == "GoToAncestor") {
    // While the grid's filter has the focus the command is disabled; without a filter it stays
    // enabled.
    TGridFilter* filter = Grid()->GridFilter();
    action->SetEnabled(filter == nullptr || !filter->IsFilterFocused());
  }
  event.Handled = true;
}

void TCodeViewHandler::SizePictures(int32_t CellHeight) {
  // Scaling is repeated only when the cell height changes; the initial -1 makes the first call go
  // through.
  if (CellHeight == cellHeight_) return;
  cellHeight_ = CellHeight;
  // Two thirds of the cell height, with a sixth left above, centres the square picture: a height
  // of 18 gives a 12 pixel picture starting 3 pixels down.
  pictureHeight_ = CellHeight * 2 / 3;
  pictureWidth_ = pictureHeight_;
  topOffset_ = CellHeight / 6;
  for (int i = 0; i < 4; ++i) {
    const QImage& source = Picture(static_cast<TCodeViewBitmap>(i));
    pictures_[i] = source.isNull() || pictureHeight_ <= 0
                       ? QImage()
                       : source.scaled(pictureWidth_, pictureHeight_, Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
  }
}

void TCodeViewHandler::hnd_DrawCell(TComEvent& event) {
  auto* d = static_cast<TEvent_MDBGrid_DrawCell*>(event.Data);
  TMDBGrid* grid = Grid();
  TDataSet* ds = DataSet();
  const int32_t column = d->ACol - grid->IndicatorOffset();
  const int32_t row = d->ARow - grid->TitleOffset();
  // Cells outside the name column's data rows are left alone here and below: the event goes on
  // unhandled with its rectangle unchanged.
  if (disabled_ || column < 0 || row < 0 || column >= grid->Columns()->Count() || ds == nullptr ||
      !ds->Active() || ds->IsEmpty())
    return;
  TColumn* col = grid->Columns()->Items(column);
  TField* field = col->Field();
  if (!col->Visible() || field == nullptr || !SameText(field->FieldName(), nameField_)) return;
  TDataLink* link = grid->DataLink();
  if (row >= link->RecordCount()) return;
  const TRect saved = d->Rect;
  grid->BeginUpdate();
  try {
    TActiveRecordScope scope(link, row);
    SizePictures(d->Rect.Bottom - d->Rect.Top);
    TCanvas* canvas = grid->Canvas();
    const TColor background = grid->Color() == clDefault ? clWindow : grid->Color();
    canvas->Brush()->SetColor(background);
    canvas->FillRect(d->Rect);
    // With a level of 3 and an offset of 1 there are 2 dots. At a picture width of 12 they stand
    // at 0 and 12 from the cell's left edge, the node picture at 24, and the text begins at 36. A
    // missing picture still takes up its width.
    const int32_t dots = std::max(CodeLevel() - levelOffset_, 0);
    int32_t x = d->Rect.Left;
    const int32_t y = d->Rect.Top + topOffset_;
    for (int32_t i = 0; i < dots; ++i, x += pictureWidth_)
      if (!pictures_[CodeViewBitmap_Dot].isNull())
        canvas->Draw(x, y, pictures_[CodeViewBitmap_Dot]);
    // Indexed by tNodeKind, whose order differs from that of the bitmaps: expanded shows minus,
    // hidden shows plus, no children shows box.
    static constexpr TCodeViewBitmap kNodePicture[] = {CodeViewBitmap_Minus, CodeViewBitmap_Plus,
                                                       CodeViewBitmap_Box};
    const QImage& node = pictures_[kNodePicture[NodeKind()]];
    if (!node.isNull()) canvas->Draw(x, y, OnBackground(node, background));
    d->Rect.Left = x + pictureWidth_;
  } catch (...) {
    grid->EndUpdate();
    d->Rect = saved;
    throw;
  }
  grid->EndUpdate();
  // The remaining handlers receive the rectangle with its left edge moved past the node picture,
  // so they draw beside it. The sender's rectangle is put back afterwards.
  PassEvent(event);
  d->Rect = saved;
}

bool TCodeViewHandler::HandleKey(char Key, bool Keypad) {
  // The keypad's keys only; "/" also on the main keyboard.
  if (!Keypad && Key != '/') return false;
  switch (Key) {
    case '*':
      ShowAllDescendants();
      return true;
    case '+':
      ShowChildren();
      return true;
    case '-':
      RemoveChildren();
      return true;
    case '/':
      ShowLeafs();
      return true;
    default:
      return false;
  }
}

// Returns true only when a command was sent; any other click is left for the grid to process.
bool TCodeViewHandler::HandleClick(int32_t X, int32_t Y) {
  TMDBGrid* grid = Grid();
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active() || ds->IsEmpty()) return false;
  const TGridCoord cell = grid->MouseCoord(X, Y);
  const int32_t column = cell.X - grid->IndicatorOffset();
  const int32_t row = cell.Y - grid->TitleOffset();
  if (column < 0 || row < 0 || column >= grid->Columns()->Count()) return false;
  TField* field = grid->Columns()->Items(column)->Field();
  TDataLink* link = grid->DataLink();
  if (field == nullptr || !SameText(field->FieldName(), nameField_) || row >= link->RecordCount())
    return false;
  tNodeKind kind;
  {
    TActiveRecordScope scope(link, row);
    // The picture is hit when X less the indent is still in the cell but one picture width further
    // left is not. With the cell starting at 100, an indent of 24 and a width of 12, X = 130 gives
    // 106 and 94, a hit; X = 140 gives 116 and 104, a miss. Before the first drawing the width is
    // 0 and nothing can be hit.
    const int32_t indent = std::max(CodeLevel() - levelOffset_, 0) * pictureWidth_;
    const bool onPicture = grid->MouseCoord(X - indent, Y).X == cell.X &&
                           grid->MouseCoord(X - indent - pictureWidth_, Y).X != cell.X;
    if (!onPicture) return false;
    kind = NodeKind();
  }
  if (kind == NoChildren) return false;
  // The clicked row becomes current, then its command goes out.
  ds->MoveBy(row - link->ActiveRecord());
  // The move has to come first, because the commands take their code from the current record.
  // Controls then stay disabled while the handlers of the command change the selection.
  ds->DisableControls();
  try {
    if (kind == ChildrenHided) {
      ShowChildren();
    } else {
      RemoveChildren();
    }
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
  return true;
}

void TCodeViewHandler::hnd_Message(TComEvent& event) {
  auto* m = static_cast<TMessage*>(event.Data);
  if (disabled_ || m->Event == nullptr) return;
  if (m->Msg == WM_KEYDOWN) {
    auto* key = static_cast<QKeyEvent*>(m->Event);
    const std::string text = key->text().toStdString();
    // Only a key that yields a single character is considered. An unused key or click leaves
    // Handled as it was, so ordinary navigation and selection go on.
    if (text.size() == 1 && HandleKey(text[0], key->modifiers() & Qt::KeypadModifier))
      event.Handled = true;
  } else if (m->Msg == WM_LBUTTONDOWN) {
    auto* mouse = static_cast<QMouseEvent*>(m->Event);
    const QPoint p = mouse->position().toPoint();
    if (mouse->button() == Qt::LeftButton && HandleClick(p.x(), p.y())) event.Handled = true;
  }
}

// ---- set-up ---------------------------------------------------------------------

TCodeViewHandler* GeTCodeViewHandler(TMDBGrid* Grid) {
  TObject* answer = nullptr;
  SendEvent(Grid, kEvGetCodeViewHandler, &answer);
  return As<TCodeViewHandler>(answer);
}

void SetupCodeView(TTableBrowser* Browser) {
  TMDBGrid* grid = Browser->Grid();
  TDataSet* ds = Browser->GetDataSet();
  TCodeTableInfo info;
  ComPtr<ITableSpec> table;
  ComPtr<IMeridConnection> connection;
  ComPtr<IDBSchemaSpec> schema;
  // Each step needs the result of the one before, and the chain stops at the first failure; the
  // table then counts as not being a code table.
  const bool codes = ds != nullptr && TryGetIConnection(Browser->Connection(), connection) &&
                     (schema = connection->GetDBSchemaSpec()) &&
                     schema->TryGetTableSpecByName(Browser->TableName(), table) &&
                     TryGetCodeTableInfo(table.get(), info);
  TCodeViewHandler* handler = GeTCodeViewHandler(grid);
  if (!codes) {
    if (handler != nullptr) handler->Free();
    return;
  }
  // An existing handler is kept as it is, with its field names, offset and on/off state, so
  // repeated preparation does not install a second one.
  if (handler != nullptr) return;
  handler = new TCodeViewHandler(Browser);
  handler->SetFields(info.CodeField->GetFieldName(), info.MarkField->GetFieldName(),
                     info.NameField->GetFieldName());
  if (ds->Active()) {
    handler->ComputeLevelOffset();
  } else {
    InstallEventHandler(ds, kEvAfterOpen,
                        TComEventHandler::Bind<&TCodeViewHandler::hnd_DataSetOpened>(handler));
  }
  ComPtr<ISDataSetLayout> layout;
  // Ascending code order puts descendants directly after their ancestor, which NodeKind depends
  // on. A sort that is already set is respected.
  if (TryGetIDataSetLayout(ds, layout) && GetDataSetSortInfo(ds) == nullptr) {
    auto* info2 = new TSortInfo();
    auto* item = new tSortItem(info2);
    item->SetName("Item1");
    item->SetField(info.CodeField->GetFieldName());
    item->SetOrder(stAscend);
    layout->SetSortInfo(info2);
  }
}

namespace {

// A preparation without a connector or a browser is ignored.
void hnd_PrepareBrowser(void*, TComEvent& event) {
  auto* connector = static_cast<TEvent_TableBrowser_Prepare*>(event.Data)->Connector;
  if (connector != nullptr && connector->Browser != nullptr) SetupCodeView(connector->Browser);
}

}  // namespace

void InstallCodeView(bool Install) {
  SetupAppEventHandler(kEvTableBrowserPrepare, ProcToEventHandler(&hnd_PrepareBrowser), Install);
}
