/*
 * Colours the rows of record browsers and draws their status icons according to stored requests. A
 * bus slot creates a handler for a browser's colorizer, and the handler's constructor calls Start
 * to load its table of requests as list items. When the dataset's data changes, Evaluate runs each
 * request over the current selection and keeps the matching records. Drawing then runs no request:
 * FindItem looks the record up in the kept matches, and the first item that holds it decides the
 * colour or icon. The order of a table's rows is therefore part of its meaning, and an item may
 * also build on the matches of an earlier one.
 */
#include "app/colour/colorizer_handlers.h"

#include <algorithm>

#include "app/colour/colorizer_menu.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/sys/resources.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/factory.h"
#include "platform/classes/dataset.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/coding.h"
#include "platform/widgets/dbgrids.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/requests/req_factories.h"

namespace {

constexpr char kNormal[] = "Успешные регистрации, не требующие никаких действий";
constexpr char kError[] = "Незавершённые регистрации, требующие немедленных действий";
constexpr char kWarning[] = "Незавершённые регистрации, ожидающие штатных действий";
constexpr char kNotExported[] = "Регистрации не были выгружены в УВМ из-за ошибки";
constexpr char kLocked[] = "Регистрации, заблокированные пользователем";
// Windows colour values (blue in the high byte).
constexpr TColor kLightRed = 0xAFAFFF;
// Read as blue C5, green FF and red FF, this is a pale yellow.
constexpr TColor kLightYellow = 0xC5FFFF;

// The order sets the priority, since the first matching row wins. The row with clDefault is not
// idle: a record that matches it keeps its ordinary colour even if a later row would match as
// well.
const std::vector<TColorRequestRow> kRegistryColours = {
    {clDefault, kNormal, "icon_color_normal", "{5A2BA271-8809-49FF-AC3F-114A6994CF19}"},
    {kLightRed, kError, "icon_color_error", "{C9C2C4BE-149B-43FB-B700-44CB5B870E05}"},
    {kLightYellow, kWarning, "icon_color_warning", "{977F6AD5-58F6-4380-8B04-84B34AEB3880}"},
};
const std::vector<TColorRequestRow> kRegRFColours = {
    {clDefault, kNormal, "icon_color_normal", "{31776932-C854-4329-B460-3C2067A5E243}"},
    {kLightRed, kError, "icon_color_error", "{FD3B5602-84A6-412C-9BE5-1A9892B5C1B9}"},
    {kLightYellow, kWarning, "icon_color_warning", "{587A3B64-B2D4-4CA2-8FC1-99975364DB90}"},
};
// These rows have neither caption nor icon, and their handlers do not create the menu that
// TRegRecordColorizerHandler adds.
const std::vector<TColorRequestRow> kRegProtColours = {
    {kLightYellow, "", "", "{CA50CB37-4D1A-4407-9574-E70981E1888F}"},
    {kLightRed, "", "", "{B29E59EB-FD78-48EA-AB52-5436C8C411E0}"},
};
const std::vector<TColorRequestRow> kRegPrRFColours = {
    {kLightYellow, "", "", "{51B1461D-EC45-4B49-8106-C99FA990F012}"},
    {kLightRed, "", "", "{5FF5146A-3D95-4628-BDB5-629F49364232}"},
};
// The colours play no part here; a row's position is also the number of its picture in
// hnd_DrawStatusCell, so rows and pictures must keep the same order.
const std::vector<TColorRequestRow> kRegistryStatus = {
    {clDefault, kNotExported, "icon_registration_haserrors",
     "{B79DB3C6-88D1-4935-950C-1B0583A144B1}"},
    {clDefault, kLocked, "icon_registration_lock", "{3A3A4138-A954-4F43-815B-5091C7B5C81D}"},
};
const std::vector<TColorRequestRow> kRegRFStatus = {
    {clDefault, kNotExported, "icon_registration_haserrors",
     "{D0836E64-1CCA-42A7-895F-7803311839A9}"},
    {clDefault, kLocked, "icon_registration_lock", "{D989910C-C257-4DB6-B184-7D937749CEBC}"},
};

// The physical number of the dataset's current record; 0 when it has none.
int32_t CurrentRecNo(TDataSet* DataSet) {
  const TBookmark bookmark = DataSet->GetBookmark();
  // A bookmark of any other length, an empty one included, gives 0, which Contains rejects.
  return bookmark.size() == 4 ? static_cast<int32_t>(DecodeFixed32(bookmark.data())) : 0;
}

// The stored form of a node; two nodes with the same form are the same
// condition. Empty when the node has none.
std::string StoredForm(tRequest* Node) {
  // The factory classes are registered before a factory is asked for the node.
  RegisterRequestFactoryClasses();
  // Every node is written under the same name, "Node", so that names cannot make equal conditions
  // look different.
  Owned<TComponent> made(factory::CreateFactoryByObject(Node, nullptr, "Node"));
  if (made == nullptr) return std::string();
  TMemoryStream stream;
  WriteComponentToStream(&stream, made.get());
  return std::string(stream.Memory(), static_cast<size_t>(stream.GetSize()));
}

// A root that only ANDs its children over its own table.
bool IsPlainRoot(const tRootReq* Root) {
  // A child may be compared and removed on its own only if the root adds nothing to the meaning of
  // its children. Under OR or a negated root, taking one child away would not leave a wider set
  // from which the earlier records can be subtracted.
  return Root->lOper() == opAnd && !Root->Compl() && !Root->HasPath() &&
         Root->RSList() == nullptr && Root->ParamRec() == nullptr;
}

// The place among Later's children of a negated group "not (Q)" such that
// Earlier's children are Q and conditions that Later has as well (P): then
// Later, "P and not (Q) and R", holds none of Earlier's records, and is
// "P and R" less them. -1 when there is none.
int NegatedEarlierPart(tRootReq* Later, tRootReq* Earlier) {
  // Subtracting one result from another makes sense only for records of the same table, read under
  // the same access rule.
  if (!IsPlainRoot(Later) || !IsPlainRoot(Earlier) || Later->Table() != Earlier->Table() ||
      Later->IgnoreAccess() != Earlier->IgnoreAccess())
    return -1;
  const std::vector<tRequest*>& later = Later->Items();
  std::vector<std::string> forms;
  for (tRequest* node : later) forms.push_back(StoredForm(node));
  std::vector<std::string> own;
  for (tRequest* node : Earlier->Items()) own.push_back(StoredForm(node));
  // Two nodes without a stored form would compare as equal though nothing is known about them, so
  // one such child of Later ends the attempt.
  for (const std::string& form : forms)
    if (form.empty()) return -1;
  // For example, Later has the children P, not (Q) and R, and Earlier has P and Q. At place 1 the
  // group is found, P is shared, Q remains as the rest and equals the group's content, so the
  // result is 1.
  for (size_t at = 0; at < later.size(); ++at) {
    auto* group = dynamic_cast<tLogicReq*>(later[at]);
    // The group must be exactly a tLogicReq, as a derived class could carry conditions not
    // compared here. Its children must be joined by AND, because Earlier joins its own that way;
    // with a single child the operator makes no difference.
    if (group == nullptr || group->ClassType() != tLogicReq::StaticClass() || !group->Compl() ||
        group->HasPath() || group->Items().empty() ||
        (group->lOper() != opAnd && group->Items().size() > 1))
      continue;
    // Earlier's children that Later does not have besides the group.
    std::vector<std::string> rest;
    for (const std::string& form : own) {
      bool shared = false;
      // The group's own place is left out, so that it cannot count as a condition shared with
      // Earlier.
      for (size_t k = 0; k < forms.size() && !shared; ++k) shared = k != at && forms[k] == form;
      if (!shared) rest.push_back(form);
    }
    std::vector<std::string> negated;
    for (tRequest* node : group->Items()) negated.push_back(StoredForm(node));
    // Sorting makes the comparison independent of the order of the conditions, while one that
    // occurs twice must still occur twice on both sides.
    std::sort(rest.begin(), rest.end());
    std::sort(negated.begin(), negated.end());
    if (!negated.empty() && rest == negated) return static_cast<int>(at);
  }
  return -1;
}

template <class Handler>
void AttachColorizerHandler(TComEvent& Event) {
  // The pointer is not kept here; the handler's base class ties its life to the colorizer.
  new Handler(GetRecordColorizer(static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector));
}

// Registers the slots at program start. The strings are the keys under which the slots are found,
// so they must not change along with a class name alone.
const bool kRegistered =
    (RegisterEventSlot("TRegistryRecordColorizerHandler",
                       &AttachColorizerHandler<TRegistryRecordColorizerHandler>),
     RegisterEventSlot("TRegRFRecordColorizerHandler",
                       &AttachColorizerHandler<TRegRFRecordColorizerHandler>),
     RegisterEventSlot("TRegProtRecordColorizerHandler",
                       &AttachColorizerHandler<TRegProtRecordColorizerHandler>),
     RegisterEventSlot("TRegPrRFRecordColorizerHandler",
                       &AttachColorizerHandler<TRegPrRFRecordColorizerHandler>),
     RegisterEventSlot("TRegistryStatusRecordColorizerHandler",
                       &AttachColorizerHandler<TRegistryStatusRecordColorizerHandler>),
     RegisterEventSlot("TRegRFStatusRecordColorizerHandler",
                       &AttachColorizerHandler<TRegRFStatusRecordColorizerHandler>),
     true);

}  // namespace

// --- TBaseRecordColorizerHandler ---

TBaseRecordColorizerHandler::TBaseRecordColorizerHandler(TRecordColorizer* Colorizer)
    : colorizer_(Colorizer) {
  // The handler closes itself when its colorizer is about to be freed, and so does not go on using
  // it.
  InstallEventHandler(Colorizer, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TDataSet* TBaseRecordColorizerHandler::DataSet() const { return Browser()->GetDataSet(); }

TCustomConnection* TBaseRecordColorizerHandler::Connection() const {
  return Browser()->Connection();
}

// --- TRequestListItem ---

TRequestListItem::TRequestListItem(TCustomConnection* Connection, const TColorRequestRow& Row)
    : connection_(Connection),
      color_(Row.Color),
      icon_(Row.Icon),
      caption_(Row.Caption),
      resource_(Row.Request) {
  std::string bytes;
  // A resource that is not found leaves the request null. The item then matches nothing but keeps
  // its place in the list, so the numbers of the items after it, and of their pictures, do not
  // shift.
  if (FindAnyModuleResource(RT_RCDATA, Row.Request, &bytes))
    request_.reset(LoadRequestFromRes(Connection, Row.Request));
}

TRequestListItem::~TRequestListItem() = default;

// The old matches go first, so every early return and every failed request leaves the item empty
// rather than with records of the previous data.
void TRequestListItem::Evaluate(tTabSelect* Selection) {
  matches_.reset();
  if (request_ == nullptr || Selection == nullptr) return;
  // The request narrows a copy; the selection that the browser shows stays untouched.
  Owned<tTabSelect> copy(Selection->CopyTableFull(-1));
  if (copy == nullptr) return;
  tRootReq* request = request_.get();
  // The short form is right only after the earlier matches have been subtracted. If the earlier
  // item has none, because its request failed, the whole request runs instead.
  if (shortened_ != nullptr && excluded_->matches_ != nullptr) {
    // Say the selection holds records 1 to 6 and the earlier item matched 2 and 4. Then 1, 3, 5
    // and 6 remain, and the shortened request tests only these.
    copy->LogicOper(opNot, excluded_->matches_.get());
    request = shortened_.get();
  }
  if (ExecRequest(request, copy.get(), false)) matches_ = std::move(copy);
}

// Prepares a shorter request that leaves out the negated group equal to the earlier item's
// condition. False means that nothing was linked and Evaluate uses the whole request.
bool TRequestListItem::ExcludeEarlier(const TRequestListItem* Earlier) {
  if (request_ == nullptr || Earlier == nullptr || Earlier->request_ == nullptr) return false;
  try {
    const int at = NegatedEarlierPart(request_.get(), Earlier->request_.get());
    if (at < 0) return false;
    // Read again rather than copied: a copy computes its relative dates
    // anew, and its stored form would no longer show the same tree.
    Owned<tRootReq> shortened(LoadRequestFromRes(connection_, resource_));
    if (shortened == nullptr || shortened->Items().size() != request_->Items().size()) return false;
    TObject* negated = shortened->Items()[at];
    // Confirms that the freshly read tree has the same condition at this place before it is
    // removed; removing another one would change the result.
    if (StoredForm(shortened->Items()[at]) != StoredForm(request_->Items()[at])) return false;
    FreeReqHandle(negated);  // leaves its parent's list
    shortened->Enumerate();
    shortened_ = std::move(shortened);
  } catch (const std::exception&) {
    // Without the shorter form the whole request runs, as it always may.
    return false;
  }
  // A plain pointer is enough because the handler's list owns the items separately, so they stay
  // where they are when the list grows. It is set together with the shortened form, and Evaluate
  // relies on that pairing.
  excluded_ = Earlier;
  return true;
}

bool TRequestListItem::Contains(int32_t RecNo) const {
  // Record number 0 stands for no current record and matches nothing, just like an item whose
  // request did not run.
  return matches_ != nullptr && RecNo > 0 && matches_->ConvFizToPoz(RecNo) > 0;
}

// --- TBaseMultiColorRequestHandler ---

TBaseMultiColorRequestHandler::TBaseMultiColorRequestHandler(TRecordColorizer* Colorizer)
    : TBaseRecordColorizerHandler(Colorizer) {
  InstallEventHandler(DataSet(), kEvDataEvent,
                      TComEventHandler::Bind<&TBaseMultiColorRequestHandler::hnd_DataEvent>(this));
}

TBaseMultiColorRequestHandler::~TBaseMultiColorRequestHandler() = default;

// Called from the constructors of the final classes and not from this base. LoadRequests is
// virtual, and during a base constructor C++ would not reach the derived version.
void TBaseMultiColorRequestHandler::Start() {
  LoadRequests();
  AfterLoad();
}

void TBaseMultiColorRequestHandler::LoadRequestTable(const std::vector<TColorRequestRow>& Rows) {
  // All items are created before any are linked. With three rows, item 2 tries item 0 and then
  // item 1, and stops at the first that fits, so an item subtracts at most one other.
  for (const TColorRequestRow& row : Rows)
    items_.push_back(MakeOwned<TRequestListItem>(Connection(), row));
  // A request that excludes an earlier one's condition ("not an error"
  // among the warnings) takes the earlier records away instead of
  // evaluating that condition a second time.
  for (size_t k = 1; k < items_.size(); ++k)
    for (size_t j = 0; j < k; ++j)
      if (items_[k]->ExcludeEarlier(items_[j].get())) break;
}

// Returns the lowest matching index, or -1 when no item holds the current record.
int TBaseMultiColorRequestHandler::FindItem(TDataSet* DataSet) const {
  const int32_t recNo = CurrentRecNo(DataSet);
  for (int i = 0; i < Count(); ++i)
    if (items_[i]->Contains(recNo)) return i;
  return -1;
}

void TBaseMultiColorRequestHandler::Evaluate() {
  auto* table = As<TMeridDB_Table>(DataSet());
  // A dataset of another class has no selection to run on; the items then clear their matches and
  // nothing is coloured.
  tTabSelect* selection = table != nullptr ? table->Selection() : nullptr;
  // The items must run in list order, because one may subtract the matches an earlier one has just
  // found.
  for (const Owned<TRequestListItem>& item : items_) item->Evaluate(selection);
}

void TBaseMultiColorRequestHandler::hnd_DataEvent(TComEvent& Event) {
  const TDataEvent kind = static_cast<TEvent_DataSet_DataEvent*>(Event.Data)->Event;
  // Other kinds of event leave the matches as they are, so they cost no run of the requests.
  if (kind != deDataSetChange && kind != deUpdateState) return;
  PassEvent(Event);
  // A handler whose result cannot be seen skips the requests; the status handlers decide this by
  // the grid's columns.
  if (IsActive()) Evaluate();
}

// --- colours ---

TMultiColorRequestRecordColorizerHandler::TMultiColorRequestRecordColorizerHandler(
    TRecordColorizer* Colorizer)
    : TBaseMultiColorRequestHandler(Colorizer) {
  InstallEventHandler(
      Colorizer, kEvRecordColor,
      TComEventHandler::Bind<&TMultiColorRequestRecordColorizerHandler::hnd_RecordColor>(this));
}

void TMultiColorRequestRecordColorizerHandler::Evaluate() {
  TBaseMultiColorRequestHandler::Evaluate();
  // Colours cached for the old data would outlive it on the row drawn last.
  Colorizer()->ResetColor();
}

void TMultiColorRequestRecordColorizerHandler::hnd_RecordColor(TComEvent& Event) {
  auto* data = static_cast<TEvent_RecordColor*>(Event.Data);
  const int index = FindItem(data->DataSet);
  // A match with clDefault leaves the colour that came with the event, the same as no match at
  // all.
  if (index >= 0 && Items(index)->Color() != clDefault) data->Color = Items(index)->Color();
}

// The menu is created after the requests are loaded, so the handler it receives already has its
// items.
void TRegRecordColorizerHandler::AfterLoad() { new TColorizerHandlerMenu(this); }

TRegistryRecordColorizerHandler::TRegistryRecordColorizerHandler(TRecordColorizer* Colorizer)
    : TRegRecordColorizerHandler(Colorizer) {
  Start();
}
void TRegistryRecordColorizerHandler::LoadRequests() { LoadRequestTable(kRegistryColours); }

TRegRFRecordColorizerHandler::TRegRFRecordColorizerHandler(TRecordColorizer* Colorizer)
    : TRegRecordColorizerHandler(Colorizer) {
  Start();
}
void TRegRFRecordColorizerHandler::LoadRequests() { LoadRequestTable(kRegRFColours); }

TRegProtRecordColorizerHandler::TRegProtRecordColorizerHandler(TRecordColorizer* Colorizer)
    : TMultiColorRequestRecordColorizerHandler(Colorizer) {
  Start();
}
void TRegProtRecordColorizerHandler::LoadRequests() { LoadRequestTable(kRegProtColours); }

TRegPrRFRecordColorizerHandler::TRegPrRFRecordColorizerHandler(TRecordColorizer* Colorizer)
    : TMultiColorRequestRecordColorizerHandler(Colorizer) {
  Start();
}
void TRegPrRFRecordColorizerHandler::LoadRequests() { LoadRequestTable(kRegPrRFColours); }

// --- status icons ---

TRegStatusRecordColorizerHandler::TRegStatusRecordColorizerHandler(TRecordColorizer* Colorizer)
    : TBaseMultiColorRequestHandler(Colorizer) {
  InstallEventHandler(
      Colorizer, kEvDrawStatusCell,
      TComEventHandler::Bind<&TRegStatusRecordColorizerHandler::hnd_DrawStatusCell>(this));
}

// Icons are drawn only in the status column, so without it the requests need not run. A column
// with no field is passed over.
bool TRegStatusRecordColorizerHandler::IsActive() {
  TDBGridColumns* columns = Browser()->Grid()->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    TField* field = columns->Items(i)->Field();
    if (field != nullptr && field->FieldName() == kStatusFieldName) return true;
  }
  return false;
}

// The menu is kept here because the drawing takes its pictures from it.
void TRegStatusRecordColorizerHandler::AfterLoad() { menu_ = new TColorizerHandlerMenu(this); }

void TRegStatusRecordColorizerHandler::hnd_DrawStatusCell(TComEvent& Event) {
  auto* data = static_cast<TEvent_DrawStatusCell*>(Event.Data);
  const int index = FindItem(data->DataSet);
  // The drawing event is hooked before Start creates the menu, hence the test for null.
  if (index < 0 || menu_ == nullptr) return;
  TSImageList* images = menu_->Images();
  // An item without a picture of its own draws nothing.
  if (index >= images->Count()) return;
  // Centres the icon in the cell's height: for a cell from 20 to 40 and a picture 16 high, the top
  // is 20 + (20 - 16) / 2 = 22.
  const int32_t top = data->Rect.Top + (data->Rect.Bottom - data->Rect.Top - images->Height()) / 2;
  images->Draw(data->Canvas, data->X, top, index);
  // Moves the drawing position past the icon and a gap of 4, so whatever is drawn next in the cell
  // does not cover it: a picture 16 wide at 3 moves it to 23.
  data->X += images->Width() + 4;
}

TRegistryStatusRecordColorizerHandler::TRegistryStatusRecordColorizerHandler(
    TRecordColorizer* Colorizer)
    : TRegStatusRecordColorizerHandler(Colorizer) {
  Start();
}
void TRegistryStatusRecordColorizerHandler::LoadRequests() { LoadRequestTable(kRegistryStatus); }

TRegRFStatusRecordColorizerHandler::TRegRFStatusRecordColorizerHandler(TRecordColorizer* Colorizer)
    : TRegStatusRecordColorizerHandler(Colorizer) {
  Start();
}
// The export error stands before the lock in this table, so a record that matches both shows the
// error icon alone.
void TRegRFStatusRecordColorizerHandler::LoadRequests() { LoadRequestTable(kRegRFStatus); }
