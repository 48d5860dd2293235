#include "uiframework/forms/input/file_input_control.h"

#include <QFileDialog>

#include "core/sys/paths.h"
#include "platform/os/codepage.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/widget_classes.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/pictures.h"
#include "uiframework/forms/buttons/arrowed_bit_btn.h"
#include "uiframework/forms/pictures/resource_pictures.h"

std::function<bool(const std::string& Start, std::string& Chosen)> SelectFolderProc;

namespace {

// The folder browser of the desktop: new folders may be made and a folder
// typed (and checked); no files are shown.
bool SelectFolder(const std::string& Start, std::string& Chosen) {
  if (SelectFolderProc) return SelectFolderProc(Start, Chosen);
  const QString folder = QFileDialog::getExistingDirectory(
      nullptr, QString(), QString::fromStdString(os::Cp1251ToUtf8(Start)), QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return false;
  Chosen = os::Utf8ToCp1251(folder.toStdString());
  return true;
}

void SetGlyph(TArrowedBitBtn* Button, const char* Name) {
  TPicture picture;
  if (Owned<TBitmap> glyph = LoadGlyph(Name)) picture.SetImage(glyph->Image());
  Button->SetGlyph(&picture);
}

}  // namespace

TDBFileInputControl::TDBFileInputControl(TComponent* AOwner) : TFrame(AOwner) {
  SetName("Frame1");
  SetWidth(155);
  SetHeight(21);
  edit_ = new TDBEdit(this);
  edit_->SetName("DBEditFileName");
  edit_->SetParent(this);
  edit_->SetAlign(alClient);
  button_ = new TArrowedBitBtn(this);
  button_->SetParent(this);
  button_->SetWidth(Height() + 1);
  button_->SetAlign(alRight);
  button_->SetTabStop(TabStop());
  link_ = edit_->DataLink();
  SetModeOpen(Open_File);
  InstallEventHandler(button_, kEvControlClick,
                      TComEventHandler::Bind<&TDBFileInputControl::hnd_OpenFile_Click>(this));
  for (TControl* c : {static_cast<TControl*>(button_), static_cast<TControl*>(edit_)})
    InstallEventHandler(c, kEvControlKeyDown,
                        TComEventHandler::Bind<&TDBFileInputControl::hnd_Edit_KeyDown>(this));
}

void TDBFileInputControl::SetModeOpen(TModeOpen Mode) {
  mode_ = Mode;
  SetGlyph(button_, Mode == Open_Folder ? kOpenFolderGlyph : kOpenFileGlyph);
}

TField* TDBFileInputControl::get_Field() const { return link_->Field(); }

void TDBFileInputControl::GetFileName(const std::string& FullName, std::string& Name) const {
  Name = nameOnly_ ? ExtractFileName(FullName) : FullName;
}

void TDBFileInputControl::SetValueToField(const std::string& Value) {
  if (get_Field() == nullptr || !link_->CanModify() || !link_->Edit()) return;
  get_Field()->SetText(Value);
  link_->UpdateRecord();
  edit_->SetSelStart(static_cast<int32_t>(edit_->Text().size()));
}

void TDBFileInputControl::OpenClick() {
  TEvent_DBFileInputControlOpenClick data;
  data.Control = this;
  SendEventEx(this, kEvDBFileInputControlOpenClick, &data,
              TComEventHandler::Bind<&TDBFileInputControl::default_OpenClick>(this));
}

void TDBFileInputControl::default_OpenClick(TComEvent&) {
  const std::string present = edit_->Text();
  if (mode_ == Open_Folder) {
    std::string folder;
    if (SelectFolder(present, folder)) SetValueToField(folder);
    return;
  }
  TOpenDialog dialog(this);
  dialog.SetTitle(_SOpenFileTitle);
  dialog.SetFilter(filter_);
  dialog.SetDefaultExt(defaultExt_);
  dialog.SetInitialDir(present);
  if (!dialog.Execute()) return;
  std::string name;
  GetFileName(dialog.FileName(), name);
  SetValueToField(name);
}

void TDBFileInputControl::hnd_OpenFile_Click(TComEvent& event) {
  PassEvent(event);
  OpenClick();
}

void TDBFileInputControl::hnd_Edit_KeyDown(TComEvent& event) {
  auto* data = static_cast<TEvent_Control_Key*>(event.Data);
  if (data->Key != VK_DOWN || (data->Shift & (ssShift | ssAlt | ssCtrl)) != 0) return PassEvent(event);
  data->Key = 0;
  event.Handled = true;
  if (link_->IsModified()) link_->UpdateRecord();
  OpenClick();
}

void TDBFileInputControl::WndProc(TMessage& Message) {
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_));
  else
    TFrame::WndProc(Message);
}

// ---- the controller ---------------------------------------------------------

void TFileNameController::Apply(TDBFileInputControl* Control) const {
  Control->SetModeOpen(part_ == fnpPath ? Open_Folder : Open_File);
  Control->SetNameOnly(part_ == fnpName);
  Control->SetFilter(filter_);
  Control->SetDefaultExt(defaultExt_);
}

void TFileNameController::SetFileNamePart(TFileNamePart Value) {
  part_ = Value;
  if (auto* control = dynamic_cast<TDBFileInputControl*>(Control())) Apply(control);
}

void TFileNameController::ReadOnlyStateChanged(bool ReadOnly) {
  TInputController::ReadOnlyStateChanged(ReadOnly);
  if (Control() != nullptr) Control()->SetEnabled(!ReadOnly);
}

TWinControl* TFileNameController::DoCreateControl() {
  auto* control = new TDBFileInputControl(nullptr);
  Apply(control);
  return control;
}

TInputControllerFactory* TFileNameController::CreateFactory() const {
  auto* factory = new TFileNameControllerFactory(nullptr);
  factory->SetFileNamePart(part_);
  factory->SetDefaultExt(defaultExt_);
  factory->SetFilter(filter_);
  return factory;
}

TInputController* TFileNameControllerFactory::CreateController(TDBEditFrame* Frame) {
  auto* controller = new TFileNameController(Frame);
  controller->SetDefaultExt(defaultExt_);
  controller->SetFilter(filter_);
  controller->SetFileNamePart(part_);
  return controller;
}

KALO_PUBLISHED(TFileNameControllerFactory) {
  p.Property("DefaultExt", &TFileNameControllerFactory::DefaultExt,
             &TFileNameControllerFactory::SetDefaultExt);
  p.Property("Filter", &TFileNameControllerFactory::Filter, &TFileNameControllerFactory::SetFilter);
  p.Property("FileNamePart", &TFileNameControllerFactory::FileNamePart,
             &TFileNameControllerFactory::SetFileNamePart)
      .Default(fnpFullName);
}

KALO_WIDGET_CLASS(TFileNameControllerFactory);
KALO_WIDGET_CLASS(TDBFileInputControl);
KALO_WIDGET_CLASS(TFileNameController);
