/*
 * Runs the modal designer window that shows one or more request trees as sentences with clickable
 * links, and edits, loads, saves and exports them. A click on a link is turned into an edit code
 * and handed to the request editor; tool bar buttons and menu commands meet in one handler that
 * dispatches by action name. Both paths then redraw the root concerned. The list of roots, the
 * tree view and the editor hold the same request pointers, so swapping a root has to update all
 * three. A separate set records which requests the form must free, and the entry functions at the
 * end take the roots back out before the form dies.
 */
#include "uiframework/forms/requests/req_tree_form.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_api_params.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/classes/actions.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/toolbars.h"
#include "platform/widgets/views.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/requests/int_record_designer.h"
#include "uiframework/forms/requests/req_editor.h"
#include "uiframework/forms/requests/req_tree_view.h"
#include "uiframework/forms/requests/sample_param.h"
#include "uiframework/forms/requests/tree_links.h"
#include "uiframework/forms/task_dialog.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/reports/export_master.h"
#include "uiframework/reports/export_targets.h"
#include "uiframework/requests/item_rights.h"
#include "uiframework/requests/req_utils.h"
#include "uiframework/requests/request_storage.h"
#include "uiframework/requests/tree_ops.h"
#include "uiframework/shell/desk_menu_storage.h"
#include "uiframework/shell/open_save_dialog.h"

// Shared by all designers in the process. It is read when a form is built and again whenever the
// form asks for its Oracle state, so a later change reaches open designers at their next refresh.
TReqDesignerDbTypes ReqDesignerDbType = rKestar;

namespace {

constexpr char kRootTitle[] = "Ограничение";
constexpr int32_t kCascadeStep = 25;

// The map is built on the first call, so a title registered during the static initialisation of
// another unit finds it ready.
std::map<std::string, std::string>& Titles() {
  static std::map<std::string, std::string> titles{{"UserRequest", kRootTitle},
                                                   {"AdminRequest", "Ограничение администратора"}};
  return titles;
}

// Each name must match an action in the form's layout and, to have an effect, a branch in
// hnd_Command, which compares the same strings.
constexpr const char* kActions[] = {"actOpen",     "actOpenFromStorage",
                                    "actSave",     "actSaveToStorage",
                                    "actParams",   "actAdd",
                                    "actDel",      "actCopy",
                                    "actLevel",    "actItemUp",
                                    "actItemDown", "actExpToText",
                                    "actHelp",     "actShowOracleOptions"};

// The tool bar's buttons and the commands they run.
constexpr std::pair<const char*, const char*> kButtons[] = {
    {"button_Open", "actOpen"},     {"button_Save", "actSaveToStorage"},
    {"button_Params", "actParams"}, {"button_Add", "actAdd"},
    {"button_Del", "actDel"},       {"button_Up", "actItemUp"},
    {"button_Down", "actItemDown"}};

// The parameter record belongs to the root request, so it is reached through GetRoot even when the
// request passed in is an inner one. A missing request, root or record counts as no parameters.
bool HasParamFields(tRequest* Request) {
  tRootReq* root = Request != nullptr ? Request->GetRoot() : nullptr;
  return root != nullptr && root->ParamRec() != nullptr && root->ParamRec()->FieldNum() > 0;
}

// A read error throws with the system's code, so an empty result means that the file itself is
// empty.
std::string ReadFile(const std::string& Name) {
  std::string bytes;
  if (int err = os::ReadWholeFile(*os::CurrentFileSystem(), Name, &bytes))
    throw EOSError(Name, err);
  return bytes;
}

TOpenSaveDialog RequestFileDialog(bool Save, TCustomConnection* Connection) {
  TOpenSaveDialog dialog;
  dialog.Save = Save;
  dialog.OverwritePrompt = Save;
  SetupOpenSaveDialog(dialog, kRequestFileOptions);
  dialog.InitialDir = GetStorageDir("WRQ", Connection);
  return dialog;
}

}  // namespace

void RegisterRequestTitle(const std::string& Name, const std::string& Title) {
  Titles()[Name] = Title;
}

// A name without a title, or with an empty one, is shown as it stands. ExecReqForm relies on this:
// it passes the display text itself as the name.
std::string GetRequestTitle(const std::string& Name) {
  auto it = Titles().find(Name);
  return it != Titles().end() && !it->second.empty() ? it->second : Name;
}

tReqTreeForm::tReqTreeForm(uint16_t Flags, const std::string& Caption,
                           TCustomConnection* Connection)
    : flags_(Flags), connection_(Connection), form_(new TForm), roots_(new TStringList) {
  // A designer opened from a designer goes a step lower over it.
  TCustomForm* above = Screen()->FocusedForm();
  static const TObjectXMLClasses classes{"TForm",       "TTreeView",   "TButton", "TPopupMenu",
                                         "TMenuItem",   "TActionList", "TAction", "TToolBar",
                                         "TToolButton", "TSImageList"};
  LoadAllowedComponentFromResource(form_, FormsModule(), kReqTreeFormLayout, classes);
  // The cascade test below recognises another designer by this name, so it has to be set on every
  // form built here.
  form_->SetName(kReqTreeFormName);
  if (!Caption.empty()) form_->SetCaption(Caption);
  form_->SetClientWidth(600);
  form_->SetClientHeight(300);
  if (above != nullptr && above != form_ && above->Name() == kReqTreeFormName) {
    form_->SetPosition(poDesigned);
    // The left edge stays and the top moves down: over a designer at top 100 the new one opens at
    // 125. The size is the one just set, not that of the form below.
    form_->SetBounds(above->Left(), above->Top() + kCascadeStep, form_->Width(), form_->Height());
  }
  SetFormIcon(form_, FindComponentOfClass<TSImageList>(form_, "ImageList1"), "imConstructor");
  tree_ = FindComponentOfClass<TTreeView>(form_, "ReqTree");
  // A header over the one column of sentences, which only the form sizes:
  // to its texts once it is shown.
  QTreeWidget* sentences = tree_->QtTree();
  sentences->setHeaderLabel(QString());
  sentences->setHeaderHidden(false);
  sentences->header()->setSectionResizeMode(QHeaderView::Fixed);
  InstallEventHandler(form_, kEvFormShow, TComEventHandler::Bind<&tReqTreeForm::hnd_Shown>(this));
  view_ = new tReqTreeLinkHandler(tree_);
  oracle_ = ReqDesignerDbType == rOracle;
  view_->OracleOptions = oracle_;
  editor_ = new tReqEditor(tree_, Flags);
  editor_->SetConnection(Connection);
  InstallEventHandler(view_->Links(), kEvLinkClicked,
                      TComEventHandler::Bind<&tReqTreeForm::hnd_LinkClicked>(this));
  InstallEventHandler(form_, kEvFormCloseQuery,
                      TComEventHandler::Bind<&tReqTreeForm::hnd_CloseQuery>(this));
  for (const char* name : kActions) {
    // Above access level 0 the storage command gets no handlers, is hidden and is left out of the
    // storage setup below.
    if (std::string_view(name) == "actSaveToStorage" && UserAccessLevel > 0) continue;
    InstallEventHandler(Action(name), kEvActionExecute,
                        TComEventHandler::Bind<&tReqTreeForm::hnd_Command>(this));
    InstallEventHandler(Action(name), kEvActionUpdate,
                        TComEventHandler::Bind<&tReqTreeForm::hnd_Update>(this));
  }
  if (UserAccessLevel > 0) Action("actSaveToStorage")->SetVisible(false);
  SetupStorageActions(Action("actOpen"), Action("actOpenFromStorage"), Action("actSave"),
                      UserAccessLevel == 0 ? Action("actSaveToStorage") : nullptr);
  for (const auto& [button, action] : kButtons) {
    // The save button must still run something when the storage command is withdrawn: for access
    // level 0 it saves to the storage, for higher levels to a file.
    const char* command =
        std::string_view(action) == "actSaveToStorage" && UserAccessLevel > 0 ? "actSave" : action;
    buttons_[FindComponentOfClass<TToolButton>(form_, button)] = Action(command);
  }
  for (const auto& [button, action] : buttons_)
    button->SetOnClick(TNotifyEvent::Bind<&tReqTreeForm::ButtonClick>(this));
}

// The editor and the form go first because they point at the requests. Only then are the requests
// still in owned_ freed; a root passed out by TakeRoot is no longer among them and survives.
tReqTreeForm::~tReqTreeForm() {
  FreeObject(editor_);
  FreeObject(form_);  // frees the tree and its link handler
  for (tRequest* r : owned_) FreeObject(r);
  FreeObject(roots_);
}

void tReqTreeForm::SetLinkSources(const tLinkSources& Links) { editor_->SetLinkSources(Links); }

void tReqTreeForm::SetDataSet(TDataSet* DataSet) {
  editor_->SetDataSet(DataSet);
  // Without a connection of its own the form borrows the one the editor finds through the dataset,
  // for its files, storage and parameter dialog. One given to the constructor is kept.
  if (connection_ == nullptr) connection_ = editor_->GetDBConnection();
}

TAction* tReqTreeForm::Action(const char* Name) const {
  return FindComponentOfClass<TAction>(form_, Name);
}

// While the global type is rOracle the answer is true whatever oracle_ holds, so the menu switch
// shows an effect only for the other types.
bool tReqTreeForm::OracleOptions() const { return oracle_ || ReqDesignerDbType == rOracle; }

// With Owned the form frees the request unless TakeRoot claims it. Without it the caller keeps the
// request, but ReplaceRoot may still free it and put another in its place, so the caller must
// fetch the final pointer with TakeRoot.
void tReqTreeForm::AddRoot(const std::string& Name, tRequest* Request, bool Owned) {
  roots_->AddObject(Name, Request);
  if (Owned) owned_.insert(Request);
  view_->AddReqTree(Request, GetRequestTitle(Name));
  // The first root becomes the edited one; later ones take their turn when a link in their tree is
  // clicked.
  if (roots_->Count() == 1) editor_->SetRootRequest(Request);
  UpdateActions();
}

int tReqTreeForm::RootCount() const { return roots_->Count(); }

tRequest* tReqTreeForm::Root(int Index) const {
  return static_cast<tRequest*>(roots_->GetObject(Index));
}

// Passes the ownership to the caller but leaves the entry in the list, so the indexes of the other
// roots do not shift and a loop may take them one by one.
tRequest* tReqTreeForm::TakeRoot(int Index) {
  tRequest* r = Root(Index);
  owned_.erase(r);
  return r;
}

tRequest* tReqTreeForm::SelectedNode() const {
  TTreeNode* node = tree_->Selected();
  return node != nullptr ? view_->GetNodeReq(node) : nullptr;
}

// Climbs from the selected node to the top of its tree and looks that request up among the roots.
// It answers 0 when nothing is selected or found, even with no roots at all, so callers check
// RootCount before using the index.
int tReqTreeForm::CurrentRoot() const {
  TTreeNode* node = tree_->Selected();
  while (node != nullptr && node->Parent() != nullptr) node = node->Parent();
  const int at = node != nullptr ? roots_->IndexOfObject(view_->GetNodeReq(node)) : -1;
  return at >= 0 ? at : 0;
}

// The Oracle state is copied to the view on each refresh because both of its sources can change
// while the form is open. An index out of range is ignored.
void tReqTreeForm::Refresh(int Index) {
  if (Index < 0 || Index >= RootCount()) return;
  view_->OracleOptions = OracleOptions();
  view_->RefreshReqTree(Root(Index));
  UpdateActions();
}

// Takes over Request and frees the old root, even one the form did not own. Any other pointer to
// the old root or its nodes is dead afterwards.
void tReqTreeForm::ReplaceRoot(int Index, tRequest* Request) {
  tRequest* old = Root(Index);
  roots_->PutObject(Index, Request);
  owned_.insert(Request);
  // The view finds the tree to change by the old pointer and the editor is compared with it, so
  // the old request must outlive both steps and is freed last.
  view_->ResetReqTree(old, Request);
  if (editor_->EditedRoot() == old) editor_->SetRootRequest(Request);
  owned_.erase(old);
  FreeObject(old);
  Refresh(Index);
}

// Turns the link's position in the sentence into an edit code, points the editor at the root that
// holds the node, and runs the edit.
void tReqTreeForm::ClickLink(tRequest* Node, int Index, TPoint Point) {
  if (Node == nullptr || RootCount() == 0) return;
  std::string codes;
  GetEditParam(Node, OracleOptions(), codes);
  const size_t at = static_cast<size_t>(Index) + 1;  // position Index + 2, counted from 1
  // For Index 0 the code is the second byte, codes[1]. Past the end of the string a code is made
  // from the position: with two bytes and Index 1, at is 2 and the code is 128 + 1 + 2 = 131. The
  // cast keeps bytes above 127 from turning negative.
  const int code = at < codes.size() ? static_cast<uint8_t>(codes[at]) : 128 + Index + 2;
  TTreeNode* node = view_->GetReqNode(Node);
  while (node != nullptr && node->Parent() != nullptr) node = node->Parent();
  // The root's index is settled before the edit, since the edit may remove Node and nothing could
  // then be looked up from it.
  int root = node != nullptr ? roots_->IndexOfObject(view_->GetNodeReq(node)) : CurrentRoot();
  if (root < 0) root = CurrentRoot();
  editor_->SetRootRequest(Root(root));
  try {
    editor_->EditItem(Node, code, Point);
  } catch (const EAbort&) {
  }
  // Reached after an abort too, so the tree is redrawn whether the edit was finished or cancelled.
  Refresh(root);
}

// A missing or childless root is not worth a question and gives Add at once. Otherwise any answer
// but the first two buttons counts as Cancel.
tLoadMode tReqTreeForm::AskLoadMode(tRequest* Current) const {
  if (Current == nullptr || GetReqProperty(Current).FirstChild == nullptr) return tLoadMode::Add;
  const TModalResult answer = ShowTaskDialog(
      _SLoadRequestTitle, _SReplaceOrAddRequest, "",
      {{"&Заменить", "", mrYes}, {"&Добавить", "", mrNo}, {"&Отменить", "", mrAbort}}, 0);
  if (answer == mrYes) return tLoadMode::Replace;
  if (answer == mrNo) return tLoadMode::Add;
  return tLoadMode::Cancel;
}

// The loaded request replaces the current root, or joins a copy of it by
// its own operation; an empty root is always added to. Refused: a result
// with parameters without the parameter flag, one for another table with
// the own-table flag.
void tReqTreeForm::LoadRequest(TStream& Stream) {
  if (RootCount() == 0) return;
  const int index = CurrentRoot();
  tRequest* current = Root(index);
  const tLoadMode mode = AskLoadMode(current);
  if (mode == tLoadMode::Cancel) return;
  tRootReq* loaded = LoadRequestFromXMLStream(connection_, Stream);
  // The holder keeps the fitted request until it is accepted, so the refusals below can return or
  // throw without passing it on.
  Owned<TObject> result(FitLoadedRequest(current, loaded, mode == tLoadMode::Add, true));
  auto* request = dynamic_cast<tRequest*>(result.get());
  if (request == nullptr) return;
  if ((flags_ & kReqParams) == 0 && HasParamFields(request)) throw EError(_SRequestHasParams);
  if ((flags_ & kReqOwnTable) != 0 && request->GetTable() != current->GetTable()) {
    // Unlike the parameter refusal, which throws, this one tells the user itself and returns; the
    // current root is untouched in both cases.
    MessageBox(os::AnsiToOem(_SRequestForOtherTable), kMbKindError | kMbOk);
    return;
  }
  // From here the request belongs to the form: ReplaceRoot enters it in owned_. Keeping it in the
  // holder as well would free it twice.
  result.release();
  ReplaceRoot(index, request);
}

void tReqTreeForm::LoadFromFile() {
  TOpenSaveDialog dialog = RequestFileDialog(false, connection_);
  if (!ExecuteOpenSaveDialog(dialog)) return;
  Owned<TMemoryStream> s(new TMemoryStream);
  const std::string bytes = ReadFile(dialog.FileName);
  if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position at the end; the loader has to start reading at the beginning.
  s->SetPosition(0);
  LoadRequest(*s);
}

void tReqTreeForm::SaveToFile() {
  if (RootCount() == 0) return;
  tRequest* root = Root(CurrentRoot());
  // Unused parameters are dealt with before a file name is asked for, and a cancel there gives up
  // the whole save.
  if (RemoveUnusedParam(root, true) == kRemoveCancelled) return;
  TOpenSaveDialog dialog = RequestFileDialog(true, connection_);
  if (!ExecuteOpenSaveDialog(dialog)) return;
  SaveRequestToXML(root, dialog.FileName);
}

void tReqTreeForm::LoadFromStorage() {
  TStream* stream = nullptr;
  if (!GetDataFromStorage(connection_, sfRequest, stream)) return;
  Owned<TStream> owned(stream);
  owned->SetPosition(0);
  LoadRequest(*owned);
}

void tReqTreeForm::SaveToStorage() {
  // The access level is tested here as well as in the constructor, so a direct call by a user
  // above level 0 also does nothing.
  if (RootCount() == 0 || UserAccessLevel > 0) return;
  tRequest* root = Root(CurrentRoot());
  if (RemoveUnusedParam(root, true) == kRemoveCancelled) return;
  TMemoryStream s;
  SaveRequestToXML(root, s);
  s.SetPosition(0);
  SaveDataToStorage(connection_, sfRequest, &s);
}

// Moves the selected node one place among its siblings. A root, a node whose parent is no list,
// and a node already at the end it is moved towards stay where they are.
void tReqTreeForm::MoveItem(bool Up) {
  tRequest* node = SelectedNode();
  if (node == nullptr) return;
  auto* parent = dynamic_cast<tLogicReq*>(GetReqProperty(node).Parent);
  if (parent == nullptr) return;
  const auto& items = parent->Items();
  const auto at = std::find(items.begin(), items.end(), node) - items.begin();
  if (Up && at > 0) {
    parent->InsertBefore(node, items[static_cast<size_t>(at - 1)]);
  } else if (!Up && static_cast<size_t>(at + 1) < items.size()) {
    // Moving down means going before the sibling after the next. In A, B, C, moving A (at = 0)
    // inserts it before C and gives B, A, C; moving B (at = 1) finds no item 3 and passes null,
    // which stands for the end.
    parent->InsertBefore(node, static_cast<size_t>(at + 2) < items.size()
                                   ? items[static_cast<size_t>(at + 2)]
                                   : nullptr);
  } else {
    return;
  }
  const int root = CurrentRoot();
  ReSetRequest(Root(root));
  Refresh(root);
  // The tree node is looked up anew by its request, since the refresh may have rebuilt the nodes.
  // This keeps the selection on the moved item, so the command can be repeated.
  if (TTreeNode* moved = view_->GetReqNode(node)) tree_->SetSelected(moved);
}

void tReqTreeForm::EditParams() {
  if ((flags_ & kReqParams) == 0 || RootCount() == 0) return;
  const int index = CurrentRoot();
  auto* root = dynamic_cast<tRootReq*>(Root(index));
  if (root == nullptr) return;
  // The copy is taken before the dialog opens, so that a cancel can bring back the whole request
  // and not just its parameter record.
  Owned<TObject> undo(CopyReq(root));
  const std::string caption =
      Format("Параметры запроса (%s)", GetRequestTitle(roots_->Get(index)).c_str());
  tIntRecordDesigner designer(connection_, root->ParamRec(), caption, ParamSchema(root));
  // Lets hnd_ParamChanging know whose parameters are being edited. It is set just for the time of
  // the dialog, and the handler ignores events while it is null.
  paramsRoot_ = root;
  InstallEventHandler(&designer, kEvRecordChanging,
                      TComEventHandler::Bind<&tReqTreeForm::hnd_ParamChanging>(this));
  const bool ok = designer.ShowForm();
  paramsRoot_ = nullptr;
  if (ok) {
    root->SetParamRec(designer.BuildRecord());
    ReSetRequest(root);
    Refresh(index);
  } else {
    // The copy becomes the root and the request that was being edited is freed, so the local root
    // must not be used after this.
    ReplaceRoot(index, static_cast<tRequest*>(undo.release()));
  }
}

// Answers the parameter dialog's question whether a field may be changed or deleted, by checking
// it against the request that uses it.
void tReqTreeForm::hnd_ParamChanging(TComEvent& Event) {
  auto* data = static_cast<tEvent_rdRecordChanging*>(Event.Data);
  if (data == nullptr || paramsRoot_ == nullptr) return;
  tRFDescr descr;
  // The new description is read from field 1 of the event's record. If there is no record or it is
  // empty, descr keeps its default state.
  if (data->Record != nullptr && data->Record->FieldNum() > 0) GetRFDescr(data->Record, 1, descr);
  const bool deleted = data->Action == acFieldDel;
  // A deletion passes no new description, just the old name; a change passes both, so that the
  // uses of the old name can be checked against the new field.
  data->Answer = CanChangeReqParam(paramsRoot_, data->OldName, deleted ? nullptr : &descr,
                                   deleted ? kParamDelete : kParamChange);
}

// One line a node in tree order, collapsed ones too, with the collapse
// marks drawn; the switch goes back and the export closes on every exit.
void tReqTreeForm::ExportToText() {
  tExport* target = GetExpMaster()->GetImportObj(tree_);
  if (target == nullptr || !target->PrepareForImport(tree_)) return;
  struct Restore {
    tExport* target;
    TTreeView* tree;
    ~Restore() {
      VisibleCollapseSymbol = false;
      target->CloseImport(tree);
    }
  } restore{target, tree_};
  // The switch is global, so it is turned on only once the guard that turns it off exists. An
  // exception while drawing then cannot leave it on.
  VisibleCollapseSymbol = true;
  target->SetVisible(false);
  const bool oracle = OracleOptions();
  std::function<bool(TTreeNode*)> line = [&](TTreeNode* node) {
    std::string text;
    DrawReq(view_->GetNodeReq(node), oracle, text);
    // Bytes 1 to 3 in the drawn sentence are replaced one for one by spaces, so the text keeps its
    // length.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c >= '\x01' && c <= '\x03'; }, ' ');
    // A refusal by the target stops everything: false travels up through the parent nodes and also
    // ends the loop over the roots.
    if (!target->Import(text, false)) return false;
    for (int i = 0; i < node->Count(); ++i)
      if (!line(node->Item(i))) return false;
    return true;
  };
  for (TTreeNode* n = tree_->Items()->GetFirstNode(); n != nullptr; n = n->GetNextSibling())
    if (!line(n)) break;
}

// Leaving by cancel asks nothing. Otherwise the unused parameters of all the roots are gone
// through, and the answer decides whether the form may close.
bool tReqTreeForm::MayClose(bool Confirmed) { return !Confirmed || RemoveUnusedParams(roots_); }

void tReqTreeForm::UpdateActions() {
  const bool files = (flags_ & kReqNoFiles) == 0;
  Action("actOpen")->SetEnabled(files);
  Action("actSave")->SetEnabled(files);
  Action("actParams")->SetEnabled((flags_ & kReqNewParams) != 0);
  tRequest* node = SelectedNode();
  // Roots are left out here because they cannot be deleted, copied or moved within a parent; the
  // access level can be set on them too.
  const bool inner = node != nullptr && roots_->IndexOfObject(node) < 0;
  Action("actDel")->SetEnabled(inner);
  Action("actCopy")->SetEnabled(inner);
  Action("actLevel")->SetEnabled(node != nullptr);
  Action("actItemUp")->SetEnabled(inner);
  Action("actItemDown")->SetEnabled(inner);
  Action("actShowOracleOptions")->SetChecked(OracleOptions());
}

// Buttons hold no logic of their own: the map built in the constructor gives the action to run,
// and a sender not found there is ignored.
void tReqTreeForm::ButtonClick(TObject* Sender) {
  auto it = buttons_.find(dynamic_cast<TToolButton*>(Sender));
  if (it != buttons_.end()) it->second->Execute();
}

// Whichever action asks, the state of all of them is recomputed, since most depend on the same
// selection.
void tReqTreeForm::hnd_Update(TComEvent& Event) {
  Event.Handled = true;
  UpdateActions();
}

void tReqTreeForm::hnd_LinkClicked(TComEvent& Event) {
  auto* data = static_cast<tEvent_LinkClicked*>(Event.Data);
  if (data == nullptr || data->Link == nullptr) return;
  Event.Handled = true;
  // The popup point is the link's lower left corner, so menus open below the words clicked.
  ClickLink(view_->GetNodeReq(data->Link->Owner()->Node()), data->Link->Index(),
            TPoint{data->Left, data->Bottom});
}

void tReqTreeForm::hnd_Shown(TComEvent& Event) {
  PassEvent(Event);
  tree_->QtTree()->resizeColumnToContents(0);
}

void tReqTreeForm::hnd_CloseQuery(TComEvent& Event) {
  auto* data = static_cast<TEvent_Form_CloseQuery*>(Event.Data);
  // A refusal already given by another handler stands and no question is asked.
  if (data == nullptr || !data->CanClose) return;
  data->CanClose = MayClose(form_->ModalResult() != mrCancel);
}

void tReqTreeForm::hnd_Command(TComEvent& Event) {
  Event.Handled = true;
  const std::string name = static_cast<TComponent*>(EventObject(Event))->Name();
  // Root and node are read before the command runs, because a deletion takes away the node from
  // which the root could be found.
  const int root = CurrentRoot();
  tRequest* node = SelectedNode();
  try {
    if (name == "actOpen") {
      LoadFromFile();
    } else if (name == "actSave") {
      SaveToFile();
    } else if (name == "actOpenFromStorage") {
      LoadFromStorage();
    } else if (name == "actSaveToStorage") {
      SaveToStorage();
    } else if (name == "actAdd") {
      // With nothing selected the first node is chosen, so that adding works in a freshly opened
      // form. The add itself is a click on the node's first link and goes the way of any other
      // link.
      if (tree_->Selected() == nullptr && tree_->Items()->GetFirstNode() != nullptr)
        tree_->SetSelected(tree_->Items()->GetFirstNode());
      view_->Links()->SelectFirstLink();
      view_->Links()->ClickLink();
    } else if (name == "actExpToText") {
      ExportToText();
    } else if (name == "actParams") {
      EditParams();
    } else if (name == "actItemUp" || name == "actItemDown") {
      MoveItem(name == "actItemUp");
    } else if (name == "actShowOracleOptions") {
      oracle_ = !oracle_;
      Refresh(root);
    } else if (node != nullptr && RootCount() > 0) {
      const bool inner = roots_->IndexOfObject(node) < 0;
      if (name == "actDel" && inner) {
        DeleteList(node);
      } else if (name == "actCopy" && inner) {
        DoCopyReq(node);
      } else if (name == "actLevel") {
        EditItemRights(node);
      } else {
        // A command with no branch here, or a deletion or copy asked for on a root, changes
        // nothing and so skips the reset and redraw below.
        return;
      }
      // The reset comes before the redraw so that the sentences are drawn from the request in its
      // final state.
      ReSetRequest(Root(root));
      Refresh(root);
    }
  } catch (const EAbort&) {
  }
}

bool tReqTreeForm::Execute() {
  UpdateActions();
  return form_->ShowModal() == mrOk;
}

// Edits one request. With kReqEditCopy the work is done on a copy and a cancel leaves the caller's
// request as it was. Without it the edits go straight into the request and stay there even when
// the result is false.
bool ExecReqForm(uint16_t Flags, const std::string& Caption, TCustomConnection* Connection,
                 const tLinkSources& Links, TDataSet* DataSet, tRequest*& Request) {
  if (Request == nullptr) return false;
  std::string caption = Caption;
  if (caption.empty()) {
    std::string file;
    GetDefaultName(file, caption, Request);
  }
  tReqTreeForm form(Flags, caption, Connection);
  form.SetLinkSources(Links);
  form.SetDataSet(DataSet);
  const bool copy = (Flags & kReqEditCopy) != 0;
  tRequest* edited = copy ? static_cast<tRequest*>(CopyReq(Request)) : Request;
  form.AddRoot(kRootTitle, edited, copy);
  const bool ok = form.Execute();
  if (copy && !ok) return false;  // the copies go with the form
  // Also done after a cancel without a copy: loading or a cancelled parameter dialog may have
  // replaced and freed the original, so the caller needs the current pointer.
  tRequest* now = form.TakeRoot(0);
  // An accepted copy takes the place of the original, which is freed here; the caller must hold no
  // other pointer to it.
  if (copy && now != Request) FreeObject(Request);
  Request = now;
  return ok;
}

// Edits several requests in one form, always in place: the copy flag is not consulted here, so a
// cancel does not undo edits.
bool ExecListReqForm(TStringList* Requests, const std::string& Caption,
                     TCustomConnection* Connection, uint16_t Flags, TDataSet* DataSet,
                     const tLinkSources& Links) {
  if (Requests == nullptr || Requests->Count() == 0) return false;
  std::string caption = Caption;
  if (caption.empty()) {
    std::string file;
    GetDefaultName(file, caption, Requests->GetObject(0));
  }
  tReqTreeForm form(Flags, caption, Connection);
  form.SetLinkSources(Links);
  form.SetDataSet(DataSet);
  for (int i = 0; i < Requests->Count(); ++i)
    form.AddRoot(Requests->Get(i), static_cast<tRequest*>(Requests->GetObject(i)), false);
  const bool ok = form.Execute();
  // Each root goes back to its own entry whatever the result, as any of them may have been
  // replaced. Taking it out also stops the form from freeing a replacement that the list now
  // holds.
  for (int i = 0; i < Requests->Count(); ++i) Requests->PutObject(i, form.TakeRoot(i));
  return ok;
}

namespace {

// The browser's "select by a request" command and the report designer's.
void AnswerExecReqForm(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_ExecReqForm*>(Event.Data);
  if (data == nullptr) return;
  auto* request = dynamic_cast<tRequest*>(data->Request);
  // An object that is no request leaves the event unhandled.
  if (request == nullptr) return;
  Event.Handled = true;
  data->Result = ExecReqForm(static_cast<uint16_t>(data->Mode), data->Name, data->Connection,
                             data->LinkSources != nullptr ? *data->LinkSources : tLinkSources{},
                             data->DataSet, request);
  // ExecReqForm may have exchanged the request, so the pointer is written back even when the
  // result is false.
  data->Request = request;
}

}  // namespace

void InstallRequestDesigner(bool Install) {
  // Built the same way for both directions, so that the removal names the handler that was
  // installed.
  const TComEventHandler handler = ProcToEventHandler(&AnswerExecReqForm);
  if (Install)
    InstallAppEventHandler(kEvExecReqForm, handler);
  else
    RemoveAppEventHandler(kEvExecReqForm, handler);
}
