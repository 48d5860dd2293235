// Presentation forms and the presentation choice; see presentation.h.
#include "uiframework/forms/browser/presentation.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_dataset.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/browser/table_choice.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/grids/dataset_incr_search.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/layouts/control_loader.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/forms/layouts/load_form_by_layout.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/forms/shell/standard_menus.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/desktop_file.h"

namespace {

constexpr int32_t kEditorHeight = 480;
constexpr int32_t kEditorMinWidth = 520;

const TObjectXMLClasses& EditFrameClasses() {
  static const TObjectXMLClasses classes{"TFrame", "TPanel", "TStaticText", "TEdit", "TButton"};
  return classes;
}

const TObjectXMLClasses& ChoiceFormClasses() {
  static const TObjectXMLClasses classes{"TForm",   "TMDBGrid",    "TSplitter",     "TPanel",
                                         "TButton", "TDataSource", "TControlLoader"};
  return classes;
}

template <class T>
T* Part(TComponent* Root, const char* Name) {
  return FindComponentOfClass<T>(Root, Name);
}

// The window that holds Control, when it is a browser window.
TTableBrowserForm* WindowOf(TControl* Control) {
  for (TControl* c = Control; c != nullptr; c = c->Parent())
    if (auto* window = As<TTableBrowserForm>(c)) return window;
  return nullptr;
}

TCustomForm* CreatePresentationChoice(TCustomConnection* Connection, const std::string& TableName,
                                      const std::string& LayoutKind) {
  Owned<TPresentationChoice> form = MakeOwned<TPresentationChoice>(nullptr, Connection);
  form->SetTableName(TableName);
  form->LoadFromFactory(GetTableLayout(Connection, TableName, LayoutKind));
  return form.release();
}

TTableBrowser* PresentationBrowser(TCustomForm* Form) {
  auto* choice = As<TPresentationChoice>(Form);
  return choice != nullptr ? choice->TableBrowser() : nullptr;
}

void EditDesktop(TCustomConnection* Connection, TDesktop* Desktop) {
  auto* docking = As<TDockingDesktop>(Desktop);
  if (docking == nullptr) return;
  // A description taken from live windows would hand those windows over:
  // the editor gets its own, read back from the description's stream.
  std::string bytes;
  {
    Owned<TDesktopFactory> live(docking->GetDesktopFactory());
    bytes = DesktopFactoryToBinary(live.get());
  }
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.SetPosition(0);
  Owned<TPresentationEdit> editor = MakeOwned<TPresentationEdit>(nullptr, Connection);
  editor->LoadFromFactory(DesktopFactoryFromBinary(stream));
  editor->ShowModal();
}

// The store does not say whether it kept a layout (nobody may answer at
// all, or a store may pass over a connection it does not serve), so the
// desktop counts as saved only when the store now gives back the same one:
// an older presentation of that name left in place is no success either.
bool StoredAs(TCustomConnection* Connection, const std::string& TableName, const std::string& Name,
              TDesktopFactory* Saved) {
  Owned<TComponent> back(GetTableLayout(Connection, TableName, Name));
  auto* desktop = As<TDesktopFactory>(back.get());
  return desktop != nullptr && DesktopFactoryToBinary(desktop) == DesktopFactoryToBinary(Saved);
}

void EditStoredLayout() { TPresentationEdit::EditLayout(GetDataBaseConnection()); }

}  // namespace

// --- TPresentation ---

TPresentation::TPresentation(TComponent* AOwner, TCustomConnection* Connection)
    : TForm(AOwner), connection_(Connection) {
  dockPanel_ = new TDockSite(this);
  dockPanel_->SetName("DockPanel");
  dockPanel_->SetParent(this);
  dockPanel_->SetAlign(alClient);
  desktop_ = MakeOwned<TDockingDesktop>(dockPanel_);
  SetOnShow(TNotifyEvent::Bind<&TPresentation::on_Show>(this));
}

TPresentation::~TPresentation() {
  SetOnShow({});
  desktop_.reset();
}

std::vector<TTableBrowserForm*> TPresentation::BrowserWindows() const {
  std::vector<TTableBrowserForm*> windows;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* window = As<TTableBrowserForm>(Components(i))) windows.push_back(window);
  return windows;
}

void TPresentation::LoadFromFactory(TComponent* Factory) {
  factory_.reset(Factory);
  auto* desktop = As<TDesktopFactory>(Factory);
  if (desktop == nullptr) return;
  SetClientHeight(desktop->Height());
  SetClientWidth(desktop->Width());
  desktop_->LoadFromFactory(connection_, desktop, true);
  if (Visible()) {
    LoadDockInfoFromFactory();
    factory_.reset();
  }
}

void TPresentation::LoadDockInfoFromFactory() {
  auto* desktop = As<TDesktopFactory>(factory_.get());
  if (desktop == nullptr) return;
  TWinControl* active = ActiveControl();
  try {
    desktop_->LoadDockInfo(desktop);
  } catch (...) {
    if (active != nullptr && active->CanFocus()) active->SetFocus();
    throw;
  }
  if (active != nullptr && active->CanFocus()) active->SetFocus();
}

void TPresentation::on_Show(TObject*) {
  if (factory_ == nullptr) return;
  LoadDockInfoFromFactory();
  factory_.reset();
}

// --- TPresentationEdit ---

TPresentationEdit::TPresentationEdit(TComponent* AOwner, TCustomConnection* Connection)
    : TPresentation(AOwner, Connection) {
  auto* frame = As<TWinControl>(LoadAllowedComponentFromResource(
      nullptr, FormsModule(), kPresentationEditFrame, EditFrameClasses()));
  if (frame == nullptr) throw EInvalidCast();
  InsertComponent(frame);
  frame->SetParent(this);
  frame->SetAlign(alTop);
  btnOk_ = Part<TButton>(frame, "btnOk");
  tableNameEdit_ = Part<TEdit>(frame, "TableName");
  presentationName_ = Part<TEdit>(frame, "PresentationName");
  btnOk_->SetOnClick(TNotifyEvent::Bind<&TPresentationEdit::on_OkClick>(this));
  SetHeight(kEditorHeight);
  Constraints()->SetMinWidth(kEditorMinWidth);
  SetCaption(_SPresentationCaption);
}

void TPresentationEdit::LoadFromFactory(TComponent* Factory) {
  auto* desktop = As<TDesktopFactory>(Factory);
  const std::string focused = desktop != nullptr ? desktop->FocusedWindowName() : std::string();
  TPresentation::LoadFromFactory(Factory);
  // The focus lands on a window's grid, the one control of a browser
  // window that takes it.
  for (TTableBrowserForm* window : BrowserWindows()) {
    InstallEventHandler(window->Browser()->Grid(), kEvControlEnter,
                        TComEventHandler::Bind<&TPresentationEdit::hnd_BrowserEnter>(this));
    if (!focused.empty() && window->Name() == focused) SetTableFrom(window);
  }
}

void TPresentationEdit::SetTableFrom(TTableBrowserForm* Window) {
  tableName_ = Window->Browser()->TableName();
  tableNameEdit_->SetText(Format("%s (%s)", Window->Caption().c_str(), tableName_.c_str()));
}

void TPresentationEdit::hnd_BrowserEnter(TComEvent& Event) {
  PassEvent(Event);
  auto* sender = *static_cast<TObject**>(Event.Data);
  if (TTableBrowserForm* window = WindowOf(As<TControl>(sender))) SetTableFrom(window);
}

void TPresentationEdit::on_OkClick(TObject*) { Save(); }

void TPresentationEdit::Save() {
  const std::string name = presentationName_->Text();
  if (name.empty()) throw EError(_SEmptyPresentationName);
  // Stored under no table, a presentation would be listed by no choice (and
  // a store keeps it beside the tables' own layouts).
  if (tableName_.empty()) throw EError(_SPresentationWithoutTable);
  TClass before = GetPersistentClassFromDB(Connection(), tableName_, name);
  if (before != nullptr && before->InheritsFrom(TDesktopFactory::StaticClass()) &&
      MessageBox(os::AnsiToOem(Format(_SReplacePresentation, name.c_str(), tableName_.c_str())),
                 kMbKindConfirmation | kMbYesNo) != kMbResultYes)
    return;
  btnOk_->SetModalResult(mrOk);
  for (TTableBrowserForm* window : BrowserWindows())
    if (window->Browser()->TableName() == tableName_ && FocusDockedForm(window)) break;
  Owned<TDesktopFactory> factory(Desktop()->GetDesktopFactory());
  SaveTableLayout(Connection(), tableName_, name, factory.get());
  const bool kept = StoredAs(Connection(), tableName_, name, factory.get());
  factory.reset();
  if (!kept) throw EError(Format(_SPresentationNotStored, name.c_str(), tableName_.c_str()));
  if (Modal())
    SetModalResult(mrOk);
  else
    Close();
}

void TPresentationEdit::EditLayout(TCustomConnection* Connection) {
  TEvent_CreateChoicePresentationForm data{Connection, nullptr};
  SendEvent(GetAppEventList(), kEvCreateChoicePresentationForm, &data);
  Owned<TCustomForm> made(data.Form);
  auto* choice = As<TCommonChoicePresentationForm>(made.get());
  if (choice == nullptr) return;
  for (;;) {
    if (choice->ShowModal() != mrOk) return;
    Owned<TComponent> layout(
        GetTableLayout(Connection, choice->ChosenTableName, choice->ChosenPresentationName));
    if (layout == nullptr) continue;
    if (As<TDesktopFactory>(layout.get()) == nullptr) {
      MessageBox(os::AnsiToOem(_SPresentationKindNotSupported), kMbKindError | kMbOk);
      continue;
    }
    Owned<TPresentationEdit> editor = MakeOwned<TPresentationEdit>(nullptr, Connection);
    editor->LoadFromFactory(layout.release());
    editor->presentationName_->SetText(choice->ChosenPresentationName);
    editor->tableNameEdit_->SetText(
        Format("%s (%s)", choice->ChosenTableTitle.c_str(), choice->ChosenTableName.c_str()));
    editor->ShowModal();
    return;
  }
}

// --- TPresentationChoice ---

void TPresentationChoice::LoadFromFactory(TComponent* Factory) {
  auto* desktop = As<TDesktopFactory>(Factory);
  const std::string focused = desktop != nullptr ? desktop->FocusedWindowName() : std::string();
  TPresentation::LoadFromFactory(Factory);
  if (!focused.empty())
    for (TTableBrowserForm* window : BrowserWindows())
      if (window->Name() == focused) SetCaption(window->Caption());
  if (TTableBrowser* browser = TableBrowser())
    InstallFormClosers(this, browser->Grid(), CloserModes({cmKeyboard, cmDblClick}));
}

void TPresentationChoice::LoadDockInfoFromFactory() {
  TPresentation::LoadDockInfoFromFactory();
  DockPanel()->FixArrangement();
}

TTableBrowser* TPresentationChoice::TableBrowser() const {
  for (TTableBrowserForm* window : BrowserWindows())
    if (window->Browser() != nullptr && window->Browser()->TableName() == tableName_)
      return window->Browser();
  return nullptr;
}

// --- TCommonChoicePresentationForm ---

TCommonChoicePresentationForm::TCommonChoicePresentationForm(TCustomConnection* Connection)
    : TForm(nullptr), connection_(Connection) {
  LoadAllowedComponentFromResource(this, FormsModule(), kChoicePresentationForm,
                                   ChoiceFormClasses());
  dataSource_ = Part<TDataSource>(this, "DataSource1");
  grid_ = Part<TMDBGrid>(this, "MDBGrid1");
  loader_ = Part<TControlLoader>(this, "ControlLoader_Layout");
}

TCommonChoicePresentationForm::~TCommonChoicePresentationForm() {
  FreeObject(idleClient_);
  idleClient_ = nullptr;
  dataSource_->SetDataSet(nullptr);
  tableList_.reset();
}

void TCommonChoicePresentationForm::Prepare() {
  auto* connection = As<TComponent>(connection_);
  Contract(connection != nullptr && GlobalNameSpace() != nullptr,
           "TCommonChoicePresentationForm: a connection component and the component loader");
  GlobalNameSpace()->Add(connection, "DBC");
  try {
    loader_->set_Id(GetLayoutFrameId());
    loader_->set_Active(true);
  } catch (...) {
    GlobalNameSpace()->Delete(connection);
    throw;
  }
  GlobalNameSpace()->Delete(connection);

  layoutBrowser_ = FindComponentOfClass<TTableBrowser>(this, kLayoutBrowserName);
  InstallEventHandler(
      layoutBrowser_->Grid(), kEvControlKeyDown,
      TComEventHandler::Bind<&TCommonChoicePresentationForm::hnd_BrowserKeyDown>(this));
  InstallEventHandler(layoutBrowser_->GetDataSet(), kEvAfterOpen,
                      TComEventHandler::Bind<&TCommonChoicePresentationForm::hnd_FirstOpen>(this));

  idleClient_ = new TIdleClient(
      GetIdleManager(grid_), TIdleMethod::Bind<&TCommonChoicePresentationForm::IdleRequery>(this));
  idleClient_->Enabled = false;
  new TIdleProcBlockerOnAsyncReq(idleClient_, connection_);

  tablesWithLayouts_ = CreateTablesWithLayouts();
  try {
    tableList_.reset(CreateDataSetWithTableNames(
        ExtractSchemaDef(connection_),
        TTableFilter::Bind<&TCommonChoicePresentationForm::HasLayouts>(this)));
  } catch (...) {
    FreeObject(tablesWithLayouts_);
    tablesWithLayouts_ = nullptr;
    throw;
  }
  FreeObject(tablesWithLayouts_);
  tablesWithLayouts_ = nullptr;
  tableList_->SetActive(true);
  dataSource_->SetDataSet(tableList_.get());
  InstallEventHandler(
      tableList_.get(), kEvAfterScroll,
      TComEventHandler::Bind<&TCommonChoicePresentationForm::hnd_ListScrolled>(this));
  InstallEventHandler(
      tableList_.get(), kEvDataEvent,
      TComEventHandler::Bind<&TCommonChoicePresentationForm::hnd_ListDataEvent>(this));
  new TDatasetIncrSearch(grid_);
}

bool TCommonChoicePresentationForm::HasLayouts(TSubSchema* Table) {
  return tablesWithLayouts_ != nullptr &&
         tablesWithLayouts_->IndexOf(Table->GetSubSchemaName()) >= 0;
}

void TCommonChoicePresentationForm::IdleRequery() {
  idleClient_->Enabled = false;
  RequeryLayouts();
}

void TCommonChoicePresentationForm::hnd_BrowserKeyDown(TComEvent& Event) {
  auto* key = static_cast<TEvent_Control_Key*>(Event.Data);
  if (key->Key != VK_RETURN) return;
  SetModalResult(mrOk);
  Event.Handled = true;
}

void TCommonChoicePresentationForm::hnd_FirstOpen(TComEvent& Event) {
  PassEvent(Event);
  RemoveEventHandler(layoutBrowser_->GetDataSet(), kEvAfterOpen,
                     TComEventHandler::Bind<&TCommonChoicePresentationForm::hnd_FirstOpen>(this));
  RequeryLayouts();
}

void TCommonChoicePresentationForm::hnd_ListScrolled(TComEvent&) { idleClient_->Enabled = true; }

void TCommonChoicePresentationForm::hnd_ListDataEvent(TComEvent& Event) {
  if (static_cast<TEvent_DataSet_DataEvent*>(Event.Data)->Event == deDataSetChange)
    idleClient_->Enabled = true;
}

// --- Registration ---

void InstallPresentations(bool Install) {
  TPresentationHooks hooks;
  if (Install) {
    hooks.CreatePresentation = &CreatePresentationChoice;
    hooks.PresentationBrowser = &PresentationBrowser;
  }
  SetPresentationHooks(hooks);
  TMenuEntryPoints& entries = MenuEntryPoints();
  entries.PresentationEdit = Install ? &EditDesktop : nullptr;
  entries.EditLayout = Install ? &EditStoredLayout : nullptr;
}
