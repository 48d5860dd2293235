#include "uiframework/forms/input/blob_input.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QImageReader>
#include <QMimeDatabase>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "core/refs/event_router.h"
#include "core/refs/safe_ref.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/ticks.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/toolbars.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/browsing/content_loaders.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/picture_pages.h"
#include "uiframework/forms/input/scan_utils.h"
#include "uiframework/forms/input/text_memo.h"
#include "uiframework/forms/input/text_views.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/preview/open_file.h"
#include "uiframework/forms/text/editor_frames.h"
#include "uiframework/forms/text/text_box.h"
#include "uiframework/forms/text/text_editor.h"
#include "uiframework/forms/toolbars/action_button.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"
#include "uiframework/reports/export_protocol.h"
#include "uiframework/reports/export_targets.h"
#include "uiframework/shell/temp_file_deleter.h"

namespace {

struct TCommandLook {
  const char* Name;
  const char* Caption;
  const char* Hint;
  int32_t Image;
  uint16_t ShortCut;
};
constexpr uint16_t kShortCutF5 = 0x74;
constexpr TCommandLook kCommands[] = {
    {"Load", "Загрузить из файла...", "Загрузить в поле из файла", 0, 0},
    {"Scan", "Сканировать...", "Сканировать в поле", 6, 0},
    {"Save", "Сохранить в файл...", "Сохранить содержимое поля в файл", 1, 0},
    {"Clear", "Очистить поле", "Очистить содержимое поля", 2, 0},
    {"ShellOpen", "Открыть во внешней программе", "Открыть во внешней программе", 3, 0},
    {"ShellEdit", "Редактировать во внешней программе", "Редактировать во внешней программе", 4, 0},
    {"FullScreen", "Развернуть на весь экран", "Развернуть на весь экран", 5, kShortCutF5},
};
constexpr const char* kImageIds[] = {"im_Open", "im_Save",       "im_Delete", "im_Run",
                                     "im_Edit", "im_FullScreen", "im_Scan"};
// How long a document opened outside keeps its temporary copy.
constexpr uint32_t kOpenedCopyDelayMs = 60000;
// How often the command buttons follow their actions' state.
constexpr uint64_t kCommandRefreshMs = 250;

std::string CommandOf(TComEvent& event) {
  auto* action = As<TComponent>(*static_cast<TObject**>(event.Data));
  const std::string& name = action != nullptr ? action->Name() : std::string();
  return name.rfind("Action_", 0) == 0 ? name.substr(7) : std::string();
}

// A toolbar whose buttons run actions and show their state.
TToolBar* NewCommandBar(TComponent* Owner, TWinControl* Parent, TImageList* Images,
                        const std::vector<TAction*>& Actions) {
  auto* bar = new TToolBar(Owner);
  bar->SetParent(Parent);
  bar->SetImages(Images);
  for (TAction* action : Actions) {
    auto* button = new TToolButton(Owner);
    button->SetParent(bar);
    button->SetImageIndex(action->ImageIndex());
    button->SetHint(action->Hint());
    button->SetCaption(action->Caption());
    button->set_Attr("Action", Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(action))));
    InstallEventHandler(button, kEvControlClick,
                        ProcToEventHandler(action, [](void* a, TComEvent&) {
                          static_cast<TAction*>(a)->Execute();
                        }));
  }
  return bar;
}

// The buttons of Bar enabled as their actions are.
void FollowActions(TToolBar* Bar) {
  for (int i = 0; i < Bar->ButtonCount(); ++i) {
    TToolButton* button = Bar->Buttons(i);
    Variant a = button->get_Attr("Action");
    if (a.IsNull()) continue;
    auto* action = reinterpret_cast<TAction*>(static_cast<intptr_t>(a.ToInt64()));
    button->SetEnabled(action->Enabled());
  }
}

void MenuItemFor(TComponent* Owner, TMenuItem* Root, TAction* Action) {
  auto* item = new TMenuItem(Owner);
  item->SetName("TBXItem_" + Action->Name().substr(7));
  item->SetAction(Action);
  Root->Add(item);
}

// Bytes into a new file (an old one is replaced).
void WriteFileBytes(const std::string& FileName, const std::string& Bytes) {
  TFileStream stream(FileName, fmCreate);
  stream.WriteBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

}  // namespace

// ---- the frame -------------------------------------------------------------

TDBInputCustomBLOB::TDBInputCustomBLOB(TComponent* AOwner) : TFrame(AOwner) {
  SetWidth(280);
  SetHeight(184);
  BuildComponents();
  link_ = MakeOwned<TFieldDataLink>();
  link_->SetControl(this);
  InstallEventHandler(
      link_.get(), kEvLinkReadOnlyChange,
      TComEventHandler::Bind<&TDBInputCustomBLOB::hnd_DataLink_ReadOnlyStateChanged>(this));
  showing_ = new TIdleClient(GetIdleManager(this),
                             TIdleMethod::Bind<&TDBInputCustomBLOB::IdleShowingControl>(this));
  showing_->Enabled = false;
  new TIdleProcBlockerOnAsyncReq(showing_, nullptr);
  updating_ = new TIdleClient(GetIdleManager(this),
                              TIdleMethod::Bind<&TDBInputCustomBLOB::IdleUpdateControl>(this));
  updating_->Enabled = false;
  // The buttons follow their actions a few times a second.
  commands_ = new TIdleClient(GetIdleManager(this),
                              TIdleMethod::Bind<&TDBInputCustomBLOB::IdleUpdateCommands>(this));
}

TDBInputCustomBLOB::~TDBInputCustomBLOB() {
  FreeObject(commands_);
  FreeObject(showing_);
  FreeObject(updating_);
  provider_.reset();
}

void TDBInputCustomBLOB::BuildComponents() {
  SetName("FrameInputCustomBLOB");
  images_ = new TSImageList(this);
  images_->SetName("SImageList1");
  for (const char* id : kImageIds) images_->ResourceIds()->Add(id);
  actions_ = new TActionList(this);
  actions_->SetName("SActionList1");
  std::vector<TAction*> all;
  for (const TCommandLook& c : kCommands) {
    auto* action = new TAction(this);
    action->SetName(std::string("Action_") + c.Name);
    action->SetActionList(actions_);
    action->SetCaption(c.Caption);
    action->SetHint(c.Hint);
    action->SetImageIndex(c.Image);
    if (c.ShortCut != 0) action->SetShortCut(c.ShortCut);
    InstallEventHandler(action, kEvActionExecute,
                        TComEventHandler::Bind<&TDBInputCustomBLOB::hnd_Action_Execute>(this));
    InstallEventHandler(action, kEvActionUpdate,
                        TComEventHandler::Bind<&TDBInputCustomBLOB::hnd_Action_Update>(this));
    all.push_back(action);
  }
  dock_ = new TTBXDock(this);
  dock_->SetName("TBXDock");
  dock_->SetParent(this);
  dock_->SetAlign(alTop);
  dock_->SetHeight(26);
  TToolBar* bar1 = NewCommandBar(this, dock_, images_, {all[0], all[1], all[2], all[3]});
  bar1->SetName("TBXToolbar1");
  bar1->SetBounds(0, 0, 4 * 23 + 4, 26);
  TToolBar* bar2 = NewCommandBar(this, dock_, images_, {all[4], all[5], all[6]});
  bar2->SetName("TBXToolbar2");
  bar2->SetBounds(4 * 23 + 8, 0, 3 * 23 + 4, 26);
  panel_ = new TPanel(this);
  panel_->SetName("ComponentPanel");
  panel_->SetParent(this);
  panel_->SetAlign(alClient);
  popup_ = new TTBXPopupMenu(this);
  popup_->SetName("TBXPopupMenu");
  popup_->SetImages(images_);
  for (size_t i = 0; i < all.size(); ++i) {
    if (i == 4) {
      auto* separator = new TMenuItem(this);
      separator->SetCaption("-");
      popup_->Items()->Add(separator);
    }
    MenuItemFor(this, popup_->Items(), all[i]);
  }
  SetPopupMenu(popup_);
}

void TDBInputCustomBLOB::IdleUpdateCommands() {
  for (int i = 0; i < actions_->ActionCount(); ++i) actions_->Actions(i)->Update();
  for (const char* name : {"TBXToolbar1", "TBXToolbar2"})
    if (auto* bar = As<TToolBar>(FindComponent(name))) FollowActions(bar);
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* bar = As<TAbstractToolBar>(Components(i))) bar->UpdateActions();
  commands_->Wait(os::TickCount() + kCommandRefreshMs);
}

TDataSource* TDBInputCustomBLOB::DataSource() const { return link_->DataSource(); }

void TDBInputCustomBLOB::SetDataSource(TDataSource* Value) {
  if (Value == link_->DataSource()) return;
  link_->SetDataSource(Value);
  if (!link_->FieldName().empty() && Value != nullptr) UpdateControl();
}

const std::string& TDBInputCustomBLOB::FieldName() const { return link_->FieldName(); }

void TDBInputCustomBLOB::SetFieldName(const std::string& Value) {
  if (Value == link_->FieldName()) return;
  link_->SetFieldName(Value);
  if (!Value.empty() && link_->DataSource() != nullptr) UpdateControl();
}

TField* TDBInputCustomBLOB::GetField() const { return link_->Field(); }

void TDBInputCustomBLOB::SetProvider(TContentTypeProvider* Provider) { provider_.reset(Provider); }

TAction* TDBInputCustomBLOB::CommandAction(const std::string& Command) const {
  return As<TAction>(FindComponent("Action_" + Command));
}

void TDBInputCustomBLOB::UpdateControl() { updating_->Enabled = true; }

bool TDBInputCustomBLOB::CanModify() const { return link_->CanModify(); }

void TDBInputCustomBLOB::ShowPanelText(const std::string& Text) { panel_->SetCaption(Text); }

void TDBInputCustomBLOB::ComputeContentType(std::string& ContentType) {
  ContentType.clear();
  if (provider_ == nullptr || GetField() == nullptr) return;
  TContentOptions options;
  provider_->GetContentType(GetField(), options, ContentType);
  for (const std::string& line : options) ContentType += "\r\n" + line;
}

void TDBInputCustomBLOB::IdleUpdateControl() {
  if (showing_->Enabled) return;
  updating_->Enabled = false;
  std::string type;
  ComputeContentType(type);
  if (control_ == nullptr || type != contentType_) {
    SetInputControl(CreateControl());
    contentType_ = type;
    return;
  }
  TWinControl* fresh = CreateControl();
  if (fresh == nullptr) {
    SetInputControl(nullptr);
  } else if (fresh->ClassType() != control_->ClassType()) {
    SetInputControl(fresh);
  } else {
    FreeObject(fresh);
    if (control_->Visible()) SetControlFieldName(FieldName());
  }
}

TWinControl* TDBInputCustomBLOB::CreateControl() {
  if (link_->DataSource() == nullptr) {
    ShowPanelText(_SNoData);
    return nullptr;
  }
  TEvent_CreatePreviewControlForBLOB data;
  data.Field = GetField();
  data.ReadOnly = data.Field != nullptr && !IsFieldEnabled(data.Field);
  data.Provider = provider_.get();
  data.BLOBInput = this;
  SendEvent(GetAppEventList(), kEvCreatePreviewControlForBLOB, &data);
  readOnlyByController_ = data.ReadOnly;
  return data.Control;
}

void TDBInputCustomBLOB::SetInputControl(TWinControl* Control) {
  if (control_ != nullptr) {
    TWinControl* old = control_;
    control_ = nullptr;
    FreeObject(old);
  }
  control_ = Control;
  if (Control == nullptr) return;
  ShowPanelText("");
  InstallEventHandler(Control, kEvControlDblClick,
                      TComEventHandler::Bind<&TDBInputCustomBLOB::hnd_DblClick>(this));
  if (Control->Owner() != this) {
    if (Control->Owner() != nullptr) Control->Owner()->RemoveComponent(Control);
    InsertComponent(Control);
  }
  Control->SetVisible(false);
  Control->SetParent(panel_);
  Control->SetAlign(alClient);
  TMessage message;
  message.Msg = CM_GETDATALINK;
  Control->WndProc(message);
  if (auto* link = reinterpret_cast<TDataLink*>(message.Result)) {
    if (auto* fieldLink = dynamic_cast<TFieldDataLink*>(link)) {
      fieldLink->SetDataSource(DataSource());
      fieldLink->SetFieldName(FieldName());
    }
    link->SetReadOnly(readOnlyByController_ || link_->ReadOnly());
  }
  showing_->Enabled = true;
  InstallEventRouter(this, Control, kEvFindProtocolContext, kEvFindProtocolContext);
}

void TDBInputCustomBLOB::SetControlFieldName(const std::string& Name) {
  if (control_ == nullptr) return;
  TMessage message;
  message.Msg = CM_GETDATALINK;
  control_->WndProc(message);
  if (auto* fieldLink = dynamic_cast<TFieldDataLink*>(reinterpret_cast<TDataLink*>(message.Result)))
    fieldLink->SetFieldName(Name);
}

void TDBInputCustomBLOB::IdleShowingControl() {
  showing_->Enabled = false;
  if (control_ == nullptr) return;
  const bool logged = IsExceptionLog();
  SetExceptionLog(false);
  try {
    control_->SetVisible(true);
    // Hidden, it took no part in the panel's last layout.
    panel_->AlignControls();
    if (Focused() || ContainsFocus()) {
      if (control_->ControlCount() > 0) {
        if (auto* first = dynamic_cast<TWinControl*>(control_->Controls(0))) first->SetFocus();
      } else {
        control_->SetFocus();
      }
    }
  } catch (Exception&) {
    control_->SetVisible(false);
    std::string ext;
    TryGetExtention(ext);
    ShowPanelText(Format(_SCantShowDataAs, ext.c_str()));
  }
  SetExceptionLog(logged);
}

void TDBInputCustomBLOB::hnd_DataLink_ReadOnlyStateChanged(TComEvent& event) {
  PassEvent(event);
  if (control_ != nullptr) {
    TMessage message;
    message.Msg = CM_GETDATALINK;
    control_->WndProc(message);
    if (auto* link = reinterpret_cast<TDataLink*>(message.Result))
      link->SetReadOnly(readOnlyByController_ || link_->ReadOnly());
  }
  if (link_->ReadOnly() != readOnlyByController_) UpdateControl();
}

void TDBInputCustomBLOB::hnd_DblClick(TComEvent& event) {
  PassEvent(event);
  CommandAction("ShellOpen")->Execute();
}

void TDBInputCustomBLOB::WndProc(TMessage& Message) {
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_.get()));
  else
    TFrame::WndProc(Message);
}

// ---- commands ----------------------------------------------------------------

void TDBInputCustomBLOB::hnd_Action_Update(TComEvent& event) {
  auto* action = As<TCustomAction>(*static_cast<TObject**>(event.Data));
  const std::string command = CommandOf(event);
  TField* field = GetField();
  const bool hasValue = field != nullptr && !field->IsNull();
  bool enabled = false;
  if (command == "Load") {
    enabled = CanModify();
  } else if (command == "Scan") {
    const std::string stored = contentType_.substr(0, contentType_.find('\r'));
    enabled = CanModify() && (stored.empty() || stored == kContentTypeImage);
  } else if (command == "Save") {
    enabled = hasValue;
  } else if (command == "Clear") {
    enabled = CanModify() && hasValue;
  } else if (command == "ShellOpen" || command == "ShellEdit") {
    enabled = provider_ != nullptr && hasValue;
  } else if (command == "FullScreen") {
    enabled = control_ != nullptr;
  }
  action->SetEnabled(enabled);
  event.Handled = true;
}

void TDBInputCustomBLOB::hnd_Action_Execute(TComEvent& event) {
  const std::string command = CommandOf(event);
  event.Handled = true;
  if (command == "Load")
    DoLoad();
  else if (command == "Scan")
    DoScan();
  else if (command == "Save")
    DoSave();
  else if (command == "Clear")
    DoClear();
  else if (command == "ShellOpen")
    DoShellOpen(false);
  else if (command == "ShellEdit")
    DoShellOpen(true);
  else if (command == "FullScreen")
    DoFullScreen();
}

bool TDBInputCustomBLOB::GetDialogFilter(std::string& Filter) {
  TEvent_DBInputBLOB_GetDialogFilter data;
  data.BLOBInput = this;
  SendEventEx(this, kEvDBInputBLOBGetDialogFilter, &data,
              TComEventHandler::Bind<&TDBInputCustomBLOB::default_GetDialogFilter>(this));
  Filter = data.Filter;
  return !Filter.empty();
}

void TDBInputCustomBLOB::default_GetDialogFilter(TComEvent& event) {
  auto* data = static_cast<TEvent_DBInputBLOB_GetDialogFilter*>(event.Data);
  std::string ext;
  data->Filter = TryGetExtention(ext) ? Format(kBLOBDialogFilterFormat, ext.c_str(), ext.c_str())
                                      : std::string();
}

std::string TDBInputCustomBLOB::GetDialogFileName() {
  TEvent_DBInputBLOB_GetDialogFileName data;
  data.BLOBInput = this;
  SendEvent(this, kEvDBInputBLOBGetDialogFileName, &data);
  return data.FileName;
}

std::string TDBInputCustomBLOB::GetDialogDefaultExt() {
  std::string ext;
  TryGetExtention(ext);
  return ext;
}

bool TDBInputCustomBLOB::TryGetExtention(std::string& Extension) {
  Extension.clear();
  if (provider_ == nullptr || GetField() == nullptr) return false;
  provider_->GetExtention(GetField(), Extension);
  return !Extension.empty();
}

void TDBInputCustomBLOB::CheckFileType(const std::string& FileName) {
  TEvent_DBInputBLOB_CheckFileType data;
  data.FileName = FileName;
  SendEvent(this, kEvDBInputBLOBCheckFileType, &data);
  if (!data.Accepted) throw EError(_SFileTypeNotSupported);
}

void TDBInputCustomBLOB::LoadFromFile(const std::string& FileName) {
  TEvent_DBInputBLOB_LoadFromFile data;
  data.BLOBInput = this;
  data.FileName = FileName;
  SendEventEx(this, kEvDBInputBLOBLoadFromFile, &data,
              TComEventHandler::Bind<&TDBInputCustomBLOB::default_LoadFromFile>(this));
}

void TDBInputCustomBLOB::default_LoadFromFile(TComEvent& event) {
  auto* data = static_cast<TEvent_DBInputBLOB_LoadFromFile*>(event.Data);
  auto* blob = dynamic_cast<TBlobField*>(GetField());
  if (blob == nullptr) return;
  TFileStream stream(data->FileName, fmOpenRead | fmShareDenyWrite);
  blob->LoadFromStream(&stream);
}

bool TDBInputCustomBLOB::DoLoad() {
  if (!CanModify()) return false;
  TOpenDialog dialog(this);
  std::string filter;
  GetDialogFilter(filter);
  dialog.SetFilter(filter);
  if (!dialog.Execute()) return false;
  CheckFileType(dialog.FileName());
  if (!link_->Edit()) return false;
  LoadFromFile(dialog.FileName());
  return true;
}

bool TDBInputCustomBLOB::DoScan() {
  if (!CanModify()) return false;
  const std::string name =
      IsDefault("ИмяСканера") > 0 ? GetStrDefault("ИмяСканера") : std::string();
  Owned<TBitmap> bitmap;
  TwainCaptureByName(name, GetParentForm(this), {}, true, bitmap);
  if (!link_->Edit() || bitmap == nullptr) return false;
  LoadBitmapFromScanner(bitmap.get());
  return true;
}

void TDBInputCustomBLOB::LoadBitmapFromScanner(TBitmap* Bitmap) {
  TEvent_DBInputBLOB_LoadBitmap data;
  data.Bitmap = Bitmap;
  SendEventEx(this, kEvDBInputBLOBLoadBitmap, &data,
              TComEventHandler::Bind<&TDBInputCustomBLOB::default_LoadBitmapFromScanner>(this));
}

void TDBInputCustomBLOB::default_LoadBitmapFromScanner(TComEvent& event) {
  auto* data = static_cast<TEvent_DBInputBLOB_LoadBitmap*>(event.Data);
  const std::string jpeg = CompressJpegBytes(data->Bitmap, cnf_var_ScanJPEGQuality, false);
  if (jpeg.empty()) return;
  const std::string temp = GetTempFileName("", "scan");
  if (temp.empty()) throw EError(std::strerror(errno));
  const std::string file = temp + ".JPG";
  if (std::rename(temp.c_str(), file.c_str()) != 0) {
    std::remove(temp.c_str());
    throw EError(std::strerror(errno));
  }
  struct Remove {
    std::string name;
    ~Remove() { std::remove(name.c_str()); }
  } remove{file};
  WriteFileBytes(file, jpeg);
  CheckFileType(file);
  LoadFromFile(file);
}

bool TDBInputCustomBLOB::DoSave() {
  TSaveDialog dialog(this);
  std::string filter;
  GetDialogFilter(filter);
  dialog.SetFilter(filter);
  dialog.SetFileName(GetDialogFileName());
  dialog.SetDefaultExt(GetDialogDefaultExt());
  dialog.SetOptions(dialog.Options() | ofOverwritePrompt);
  if (!dialog.Execute()) return false;
  ExportFieldToFile(dialog.FileName());
  return true;
}

void TDBInputCustomBLOB::ExportFieldToFile(const std::string& FileName) {
  const std::string bytes = ReadBlobBytes(GetField());
  ExportToExportClassForProtocol(this, tSimpleFileExport::StaticClass(), [&](tExport*) {
    WriteFileBytes(FileName, bytes);
    return true;
  });
}

void TDBInputCustomBLOB::DoClear() {
  if (MessageBox(os::AnsiToOem(_SConfirmClearField), kMbKindConfirmation | kMbYesNo) !=
      kMbResultYes)
    return;
  if (!CanModify() || !link_->Edit()) return;
  if (TField* field = GetField()) field->Clear();
}

// A fresh temporary file named with Ext; raises the system's error.
static std::string FreshTempFile(const std::string& Ext) {
  const std::string temp = GetTempFileName("", "doc");
  if (temp.empty()) throw EError(std::strerror(errno));
  const std::string file = temp + "." + Ext;
  if (std::rename(temp.c_str(), file.c_str()) != 0) {
    std::remove(temp.c_str());
    throw EError(std::strerror(errno));
  }
  return file;
}

void TDBInputCustomBLOB::DoShellOpen(bool Edit) {
  // An OEM page preview goes outside as the RTF of its pages.
  auto* preview = dynamic_cast<TMDBPreview*>(control_);
  std::string bytes, safe = "RTF";
  if (preview == nullptr) {
    Contract(provider_ != nullptr, "provider");
    std::string ext;
    TryGetExtention(ext);
    Contract(!ext.empty(), _SNoExtensionForContent);
    bytes = ReadBlobBytes(GetField());
    // Whatever the record says, a copy that the desktop would run is never
    // made or opened.
    safe = SafeDocumentExtension(ext);
    if (safe.empty() || IsExecutableDocument(safe, bytes)) throw EError(_SExecutableNotOpened);
  }
  const std::string file = FreshTempFile(safe);
  try {
    if (preview != nullptr)
      SendExportToRTF(preview, file);
    else
      ExportFieldToFile(file);
    chmod(file.c_str(), S_IRUSR | S_IWUSR);
    EditOrOpenFile(file, Edit, "");
  } catch (...) {
    std::remove(file.c_str());
    throw;
  }
  AddTempFileToDelete(file, kOpenedCopyDelayMs);
}

void TDBInputCustomBLOB::DoFullScreen() {
  if (control_ == nullptr) return;
  if (dynamic_cast<TDBInputMemo*>(control_) != nullptr) {
    DoFullScreenText();
    return;
  }
  TForm window(nullptr);
  window.SetCaption(Application()->MainForm() != nullptr ? Application()->MainForm()->Caption()
                                                         : std::string());
  auto* frame = new TDBEditFrame(&window);
  frame->SetParent(&window);
  frame->SetAlign(alClient);
  frame->SetDataSource(DataSource());
  frame->SetFieldName(FieldName());
  window.SetBounds(0, 0, Screen()->Width(), Screen()->Height());
  InstallFormClosers(&window, nullptr, CloserModes({cmKeyboard}));
  if (link_->Editing()) link_->UpdateRecord();
  window.ShowModal();
}

// A text opens in a text window, the caret going there and back.
void TDBInputCustomBLOB::DoFullScreenText() {
  TTextForm window(nullptr, DataSource());
  window.SetFieldName(FieldName());
  window.SetCaption(Application()->MainForm() != nullptr ? Application()->MainForm()->Caption()
                                                         : std::string());
  window.SetBounds(0, 0, Screen()->Width(), Screen()->Height());
  InstallFormClosers(&window, nullptr, CloserModes({cmKeyboard}));
  auto* target = dynamic_cast<TDBInputCustomBLOB*>(
      window.GetTextFrame()->DBEditFrame()->Controller()->Control());
  // Watched: it goes by itself when either frame goes.
  Owned<TSafeRef> sync = MakeOwned<TSafeRef>(
      target != nullptr ? new TCursorPositionSynchronizer(this, target) : nullptr, true);
  if (link_->Editing()) link_->UpdateRecord();
  window.ShowModal();
  auto* synchronizer = sync->InstanceAs<TCursorPositionSynchronizer>();
  if (synchronizer != nullptr && synchronizer->Synchronized()) synchronizer->ReverseSynchronize();
}

// ---- the multi variant -----------------------------------------------------

TDBInputMultiCustomBLOB::TDBInputMultiCustomBLOB(TComponent* AOwner) : TDBInputCustomBLOB(AOwner) {
  DataLink()->SetOnActiveChange(
      TNotifyEvent::Bind<&TDBInputMultiCustomBLOB::LinkActiveChanged>(this));
}

TDBInputMultiCustomBLOB::~TDBInputMultiCustomBLOB() {
  DataLink()->SetOnActiveChange({});
  LinkActiveChanged(nullptr);
}

void TDBInputMultiCustomBLOB::LinkActiveChanged(TObject* Sender) {
  TDataSet* ds = Sender != nullptr && DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  if (ds == watched_) return;
  if (watched_ != nullptr) {
    RemoveEventHandler(watched_, kEvBeforeScroll,
                       TComEventHandler::Bind<&TDBInputMultiCustomBLOB::hnd_BeforeScroll>(this));
    if (watchedController_ != nullptr)
      RemoveEventHandler(watchedController_, kEvPrepareRecord,
                         TComEventHandler::Bind<&TDBInputMultiCustomBLOB::hnd_PrepareRecord>(this));
  }
  watched_ = ds;
  watchedController_ = nullptr;
  if (ds == nullptr) return;
  InstallEventHandler(ds, kEvBeforeScroll,
                      TComEventHandler::Bind<&TDBInputMultiCustomBLOB::hnd_BeforeScroll>(this));
  watchedController_ = GetRecordController(ds);
  InstallEventHandler(watchedController_, kEvPrepareRecord,
                      TComEventHandler::Bind<&TDBInputMultiCustomBLOB::hnd_PrepareRecord>(this));
}

void TDBInputMultiCustomBLOB::hnd_BeforeScroll(TComEvent& event) {
  PassEvent(event);
  SetControlFieldName("");
}

void TDBInputMultiCustomBLOB::hnd_PrepareRecord(TComEvent& event) {
  PassEvent(event);
  ResetControl();
}

bool TDBInputMultiCustomBLOB::DoLoad() {
  if (!TDBInputCustomBLOB::DoLoad()) return false;
  ResetControl();
  return true;
}

bool TDBInputMultiCustomBLOB::DoScan() {
  if (!TDBInputCustomBLOB::DoScan()) return false;
  ResetControl();
  return true;
}

void TDBInputMultiCustomBLOB::ResetControl() {
  if (DataLink()->Active() && DataSource() != nullptr && !FieldName().empty())
    UpdateControl();
  else
    SetInputControl(nullptr);
}

// ---- toolbars of views -------------------------------------------------------

TAbstractToolBar::TAbstractToolBar(TDBInputCustomBLOB* BLOBInput, TControl* Control)
    : TFrame(BLOBInput), blobInput_(BLOBInput), control_(Control) {
  InstallEventHandler(Control, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TAbstractToolBar::Build(const char* Resource) { Build(Resource, FormsModule()); }

void TAbstractToolBar::Build(const char* Resource, TModuleHandle Module) {
  static const TObjectXMLClasses classes{"TFrame",        "TSActionList",     "TSAction",
                                         "TTBXToolbar",   "TTBXItem",         "TTBXSeparatorItem",
                                         "TTBXLabelItem", "TTBXSpinEditItem", "TTBXJoiner",
                                         "TSImageList",   "TContentLoader"};
  LoadAllowedComponentFromResource(this, Module, Resource, classes);
  const std::string known = GetKnownActions();
  std::vector<const TComponent*> required;
  for (size_t start = known.find('\r'), end; start != std::string::npos; start = end) {
    end = known.find('\r', start + 1);
    if (end == std::string::npos) break;
    auto* action = As<TCustomAction>(
        TryFindComponentByName(this, "Action_" + known.substr(start + 1, end - start - 1), true));
    required.push_back(action);
    if (action != nullptr) BindAction(action);
  }
  toolBar_ = As<TTBXToolbar>(TryFindComponentByName(this, "TBXToolbar", true));
  auto* joiner = As<TTBXJoiner>(TryFindComponentByName(this, "TBXJoiner", true));
  required.push_back(toolBar_);
  required.push_back(joiner);
  ValidateComponentRefs(required);
  TTBXDock* dock = blobInput_->Dock();
  int32_t left = 0;
  for (int i = 0; i < dock->ControlCount(); ++i)
    left = std::max(left, dock->Controls(i)->Left() + dock->Controls(i)->Width());
  toolBar_->SetParent(dock);
  PlaceTextBar(toolBar_, left + 4);
  joiner->SetTarget(blobInput_->PopupMenu());
}

void TAbstractToolBar::BindAction(TCustomAction* Action) {
  InstallEventHandler(Action, kEvActionExecute,
                      TComEventHandler::Bind<&TAbstractToolBar::hnd_Action_Execute>(this));
  InstallEventHandler(Action, kEvActionUpdate,
                      TComEventHandler::Bind<&TAbstractToolBar::hnd_Action_Update>(this));
}

void TAbstractToolBar::UpdateActions() {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* action = As<TCustomAction>(Components(i))) action->Update();
}

void TAbstractToolBar::hnd_Action_Execute(TComEvent& event) {
  event.Handled = true;
  DoActionExecute(As<TCustomAction>(*static_cast<TObject**>(event.Data)));
}

void TAbstractToolBar::hnd_Action_Update(TComEvent& event) {
  event.Handled = true;
  DoActionUpdate(As<TCustomAction>(*static_cast<TObject**>(event.Data)));
}

// ---- outside programs --------------------------------------------------------

std::string SafeDocumentExtension(const std::string& Extension) {
  std::string ext = Extension;
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  if (ext.empty() || ext.size() > 8) return {};
  for (char c : ext)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
  return ext;
}

bool IsExecutableDocument(const std::string& Extension, const std::string& Bytes) {
  static const char* const kRunnable[] = {"EXE", "BAT",     "CMD", "COM",      "SCR", "PIF",
                                          "MSI", "DESKTOP", "SH",  "BASH",     "CSH", "KSH",
                                          "ZSH", "RUN",     "BIN", "APPIMAGE", "PY",  "PL",
                                          "RB",  "JAR",     "ELF", "OUT",      "SO",  "X86_64"};
  const std::string upper =
      os::UpperCase1251(Extension.rfind('.', 0) == 0 ? Extension.substr(1) : Extension);
  for (const char* r : kRunnable)
    if (upper == r) return true;
  QMimeDatabase mimes;
  const QByteArray data =
      QByteArray::fromRawData(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
  const QMimeType byContent = mimes.mimeTypeForData(data);
  const QMimeType byName = mimes.mimeTypeForFile(
      QString::fromStdString("x." + os::Cp1251ToUtf8(Extension)), QMimeDatabase::MatchExtension);
  for (const QMimeType& type : {byContent, byName}) {
    for (const char* runnable :
         {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
          "application/x-desktop", "application/x-ms-dos-executable", "application/x-msdownload",
          "application/x-pie-executable", "application/x-elf"})
      if (type.inherits(runnable)) return true;
    const QString name = type.name();
    if (name.contains("script") || name.contains("executable")) return true;
  }
  // A "#!" line makes any file a program for the desktop's launchers.
  return Bytes.rfind("#!", 0) == 0;
}

bool DoViewBlobFile(const std::string& FileName) {
  const std::string name = ExtractFileName(FileName);
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  std::string head;
  if (FILE* f = std::fopen(FileName.c_str(), "rb")) {
    char buffer[4096];
    head.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
    std::fclose(f);
  }
  if (IsExecutableDocument(ext, head)) return false;
  try {
    EditOrOpenFile(FileName, true, "");
    return true;
  } catch (Exception&) {
    return false;
  }
}

void InstallBLOBContentDetection(bool Install) {
  if (!Install) {
    ImageFormatDetectProc = nullptr;
    return;
  }
  ImageFormatDetectProc = [](const std::string& Bytes) -> std::string {
    QByteArray data = QByteArray::fromRawData(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    // Pages of scans come as TIFF, which the picture view reads itself.
    if (format.isEmpty() && TPicturePages(Bytes).Count() > 0) return std::string("TIF");
    if (format.isEmpty()) return {};
    std::string ext = os::UpperCase1251(format.toStdString());
    if (ext == "JPEG") ext = "JPG";
    if (ext == "TIFF") ext = "TIF";
    return IsGraphicExtension(ext) ? ext : std::string();
  };
}

KALO_WIDGET_CLASS(TDBInputCustomBLOB);
KALO_WIDGET_CLASS(TDBInputMultiCustomBLOB);
// The views' stored toolbars name it (the text bar brings in its actions).
KALO_WIDGET_CLASS(TContentLoader);
