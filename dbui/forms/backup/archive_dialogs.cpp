#include "dbui/forms/backup/archive_dialogs.h"

#include <QComboBox>
#include <QFileDialog>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "dbui/backup/archive_options.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "platform/os/real_path.h"
#include "platform/rtl/format.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/capitalization.h"

namespace {

const TObjectXMLClasses& DialogClasses() {
  static const TObjectXMLClasses classes{"tCompressionOptionsForm",
                                         "tPasswordForm",
                                         "tDecompressionOptionsForm",
                                         "TDefaultOptionsForm",
                                         "TLabel",
                                         "TEdit",
                                         "TButton",
                                         "TComboBox"};
  return classes;
}

const char* const kMethods[] = {"Без сжатия", "Скоростной", "Быстрый", "Нормальный"};
const char* const kVolumeSizes[] = {"650 Mb", "700 Mb", "4.65 Gb", "4.7 Gb"};
constexpr int kFastMethod = 2;

// The field to correct gets the focus (a form not shown has none to give).
void Focus(TWinControl* Control) {
  if (Control->CanFocus()) Control->SetFocus();
}

void ShowError(const std::string& Text) { MessageBox(os::AnsiToOem(Text), kMbKindError | kMbOk); }

template <class T>
T* Part(TComponent* Form, const char* Name) {
  return FindComponentOfClass<T>(Form, Name);
}

void Load(TForm* Form, const char* Layout) {
  LoadAllowedComponentFromResource(Form, TarqksFormsModule(), Layout, DialogClasses());
}

// Parses the volume box; an error is shown once and the box gets the focus.
bool ParseVolume(TComboBox* Volume, int64_t& Size) {
  try {
    Size = ParseVolumeSize(Volume->Text());
    return true;
  } catch (const EConvertError& e) {
    ShowError(e.Message());
  } catch (const EWrongVolumeSize& e) {
    ShowError(e.Message());
  }
  Focus(Volume);
  return false;
}

}  // namespace

// ---- TFHCompressionMethodSelect ----

TFHCompressionMethodSelect::TFHCompressionMethodSelect(TCustomForm* Form, TComboBox* Method,
                                                       TComboBox* Volume)
    : method_(Method), volume_(Volume) {
  if (auto* combo = qobject_cast<QComboBox*>(method_->Widget())) combo->setEditable(false);
  method_->Items()->Clear();
  for (const char* m : kMethods) method_->Items()->Add(m);
  method_->SetItemIndex(kFastMethod);
  volume_->Items()->Clear();
  for (const char* v : kVolumeSizes) volume_->Items()->Add(v);
  volume_->SetItemIndex(-1);
  volume_->SetText("");
  method_->SetOnChange(TNotifyEvent::Bind<&TFHCompressionMethodSelect::MethodSelected>(this));
  InstallEventHandler(Form, kEvBeforeFree,
                      TComEventHandler::Bind<&TFHCompressionMethodSelect::hnd_FormFree>(this));
  MethodSelected();
}

void TFHCompressionMethodSelect::MethodSelected(TObject*) {
  const bool compressing = method_->ItemIndex() > 0;
  volume_->SetEnabled(compressing);
  if (!compressing) {
    volume_->SetItemIndex(-1);
    volume_->SetText("");
  }
}

void TFHCompressionMethodSelect::hnd_FormFree(TComEvent& event) {
  method_->SetOnChange({});
  CloseSelf(event);
}

// ---- tCompressionOptionsForm ----

tCompressionOptionsForm::tCompressionOptionsForm(TComponent* AOwner) : TForm(AOwner) {
  Load(this, kCompressionOptionsLayoutId);
  name_ = Part<TEdit>(this, "Edit_ArchiveName");
  method_ = Part<TComboBox>(this, "ComboBox_CompressionMethod");
  volume_ = Part<TComboBox>(this, "ComboBox_VolumeSize");
  ok_ = Part<TButton>(this, "Button_Ok");
  Part<TButton>(this, "Button_Browse")
      ->SetOnClick(TNotifyEvent::Bind<&tCompressionOptionsForm::BrowseClick>(this));
  Part<TButton>(this, "Button_SetPassword")
      ->SetOnClick(TNotifyEvent::Bind<&tCompressionOptionsForm::SetPasswordClick>(this));
  ok_->SetOnClick(TNotifyEvent::Bind<&tCompressionOptionsForm::OkClick>(this));
  KeepInputCase(name_);
  coupling_ = new TFHCompressionMethodSelect(this, method_, volume_);
}

std::string tCompressionOptionsForm::GetArchiveName() const { return TrimSp(name_->Text()); }
void tCompressionOptionsForm::SetArchiveName(const std::string& Name) { name_->SetText(Name); }
int tCompressionOptionsForm::GetCompressionMethod() const { return method_->ItemIndex(); }

void tCompressionOptionsForm::SetCompressionMethod(int Method) {
  method_->SetItemIndex(Method);
  coupling_->MethodSelected();
}

void tCompressionOptionsForm::SetVolumeSizeText(const std::string& Text) {
  if (volume_->Enabled()) volume_->SetText(Text);
}

void tCompressionOptionsForm::BrowseClick(TObject*) {
  TSaveDialog dialog(nullptr);
  dialog.SetDefaultExt("mdba");
  dialog.SetFilter("Резервные копии БД|*.mdba");
  dialog.SetFileName(GetArchiveName());
  dialog.SetInitialDir(ExtractFilePath(GetArchiveName()));
  if (dialog.Execute()) name_->SetText(dialog.FileName());
}

void tCompressionOptionsForm::SetPasswordClick(TObject*) {
  tPasswordForm form;
  if (form.ShowModal() == mrOk) password_ = form.GetPassword();
}

void tCompressionOptionsForm::OkClick(TObject*) {
  if (!ValidateNewArchiveFileName(GetArchiveName())) {
    Focus(name_);
    return;
  }
  if (!ParseVolume(volume_, volumeSize_)) return;
  SetModalResult(mrOk);
}

// ---- tPasswordForm ----

tPasswordForm::tPasswordForm(TComponent* AOwner) : TForm(AOwner) {
  Load(this, kPasswordLayoutId);
  first_ = Part<TEdit>(this, "Edit_Password1");
  second_ = Part<TEdit>(this, "Edit_Password2");
  ok_ = Part<TButton>(this, "Button_Ok");
  for (TEdit* e : {first_, second_})
    e->SetOnChange(TNotifyEvent::Bind<&tPasswordForm::Compare>(this));
  Compare(nullptr);
}

std::string tPasswordForm::GetPassword() const { return first_->Text(); }

void tPasswordForm::Compare(TObject*) { ok_->SetEnabled(first_->Text() == second_->Text()); }

// ---- tDecompressionOptionsForm ----

tDecompressionOptionsForm::tDecompressionOptionsForm(TComponent* AOwner) : TForm(AOwner) {
  Load(this, kDecompressionOptionsLayoutId);
  file_ = Part<TEdit>(this, "Edit_ArchiveFileName");
  dir_ = Part<TEdit>(this, "JvDirectoryEdit_ExtractDir");
  password_ = Part<TEdit>(this, "Edit_Password");
  KeepInputCase(file_);
  KeepInputCase(dir_);
  Part<TButton>(this, "Button_Browse")
      ->SetOnClick(TNotifyEvent::Bind<&tDecompressionOptionsForm::BrowseClick>(this));
  Part<TButton>(this, "Button_BrowseDir")
      ->SetOnClick(TNotifyEvent::Bind<&tDecompressionOptionsForm::BrowseDirClick>(this));
  Part<TButton>(this, "Button_Ok")
      ->SetOnClick(TNotifyEvent::Bind<&tDecompressionOptionsForm::OkClick>(this));
}

void tDecompressionOptionsForm::SetDefaultFileName(const std::string& Name) {
  defaultFileName_ = Name;
  if (SFileExistsE(Name)) file_->SetText(Name);
}

std::string tDecompressionOptionsForm::GetArchiveFileName() const { return TrimSp(file_->Text()); }
std::string tDecompressionOptionsForm::GetExtractDir() const { return TrimSp(dir_->Text()); }
std::string tDecompressionOptionsForm::GetPassword() const { return password_->Text(); }

void tDecompressionOptionsForm::BrowseClick(TObject*) {
  TOpenDialog dialog(nullptr);
  SetupOpenArchiveDialog(&dialog,
                         GetArchiveFileName().empty() ? defaultFileName_ : GetArchiveFileName());
  if (dialog.Execute()) file_->SetText(dialog.FileName());
}

void tDecompressionOptionsForm::BrowseDirClick(TObject*) {
  const std::string start = GetExtractDir().empty() ? StartDirectory : GetExtractDir();
  const QString chosen = QFileDialog::getExistingDirectory(Widget(), QString(), ToQString(start));
  if (!chosen.isEmpty()) dir_->SetText(FromQString(chosen));
}

void tDecompressionOptionsForm::OkClick(TObject*) {
  if (GetArchiveFileName().empty()) {
    ShowError("Необходимо указать файл резервной копии.");
    Focus(file_);
    return;
  }
  if (GetExtractDir().empty()) {
    ShowError("Необходимо указать каталог восстановления БД из резервной копии.");
    Focus(dir_);
    return;
  }
  SetModalResult(mrOk);
}

// ---- TDefaultOptionsForm ----

TDefaultOptionsForm::TDefaultOptionsForm(TComponent* AOwner) : TForm(AOwner) {
  Load(this, kDefaultOptionsLayoutId);
  path_ = Part<TEdit>(this, "Edit_ArchiveDefaultPath");
  KeepInputCase(path_);
  method_ = Part<TComboBox>(this, "ComboBox_CompressionMethod");
  volume_ = Part<TComboBox>(this, "ComboBox_VolumeSize");
  Part<TButton>(this, "Button_Browse")
      ->SetOnClick(TNotifyEvent::Bind<&TDefaultOptionsForm::BrowseClick>(this));
  Part<TButton>(this, "Button_Ok")
      ->SetOnClick(TNotifyEvent::Bind<&TDefaultOptionsForm::OkClick>(this));
  coupling_ = new TFHCompressionMethodSelect(this, method_, volume_);
}

std::string TDefaultOptionsForm::GetPath() const { return TrimSp(path_->Text()); }
void TDefaultOptionsForm::SetPath(const std::string& Path) { path_->SetText(Path); }
int TDefaultOptionsForm::GetCompressionMethod() const { return method_->ItemIndex(); }

void TDefaultOptionsForm::SetCompressionMethod(int Method) {
  method_->SetItemIndex(Method);
  coupling_->MethodSelected();
}

std::string TDefaultOptionsForm::GetVolumeSizeText() const { return volume_->Text(); }

void TDefaultOptionsForm::SetVolumeSizeText(const std::string& Text) {
  if (volume_->Enabled()) volume_->SetText(Text);
}

void TDefaultOptionsForm::BrowseClick(TObject*) {
  const QString chosen = QFileDialog::getExistingDirectory(
      Widget(), ToQString("Каталог резервных копий"), ToQString(GetPath()));
  if (chosen.isEmpty()) return;
  const std::string path = FromQString(chosen);
  path_->SetText(SFileExistsE(path) ? ExtractFilePath(path) : path);
}

void TDefaultOptionsForm::OkClick(TObject*) {
  const std::string path = GetPath();
  std::string real;
  // Only an absolute path names the same folder on every station.
  if (path.empty() || path.front() != '/' || !PathExists(path) || os::RealPath(path, &real) != 0) {
    ShowError("Каталог не существует или недоступен.");
    Focus(path_);
    return;
  }
  path_->SetText(real);
  try {
    CheckTargetDirectoryAccess(real);
  } catch (const EArchiverTargetInaccessible& e) {
    ShowError(e.Message());
    Focus(path_);
    return;
  }
  int64_t size = 0;
  if (!ParseVolume(volume_, size)) return;
  SetModalResult(mrOk);
}

// ---- free routines ----

void SetupOpenArchiveDialog(TOpenDialog* Dialog, const std::string& Name) {
  std::string folder;
  if (!Name.empty() && SFileExistsE(Name)) {
    Dialog->SetFileName(Name);
    folder = ExtractFilePath(Name);
  } else {
    Dialog->SetFileName("");
    if (!Name.empty() && PathExists(Name)) {
      folder = Name;
    } else if (!ExtractFilePath(Name).empty() && PathExists(ExtractFilePath(Name))) {
      folder = ExtractFilePath(Name);
    }
  }
  Dialog->SetInitialDir(folder.empty() ? StartDirectory : folder);
  Dialog->SetFilter(Format("Файлы архива |*%s", kArchiveExtension));
  Dialog->SetDefaultExt("mdba");
}

bool ValidateNewArchiveFileName(const std::string& Name) {
  switch (GetNewArchiveFileNameCheckStatus(Name)) {
    case afncEmpty:
    case afncIsDirectory:
      ShowError("Необходимо указать имя файла резервной копии.");
      return false;
    case afncAlreadyExists:
      return MessageBox(
                 os::AnsiToOem(Format("Файл %s уже существует. Перезаписать?", Name.c_str())),
                 kMbKindConfirmation | kMbYesNo) == kMbResultYes;
    case afncNormal:
      break;
  }
  return true;
}
