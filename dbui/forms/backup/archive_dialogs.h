// The four dialogs of backups and restores: the options of one backup, the
// password, the options of a restore and the stored defaults of future
// backups. Each is loaded from its stored layout; the handlers are attached
// here. TFHCompressionMethodSelect couples a method box with a volume-size
// box: an archive without compression is always one volume.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"
#include "platform/widgets/forms.h"

class TComboBox;
class TEdit;
class TButton;
class TOpenDialog;

inline constexpr char kCompressionOptionsLayoutId[] = "{CA9A7A37-F0C5-413A-8405-F789AD330E7D}";
inline constexpr char kPasswordLayoutId[] = "{4252392E-3B3E-43CD-BC41-9761091E78E7}";
inline constexpr char kDecompressionOptionsLayoutId[] = "{381852D3-EF23-419C-A710-D36E79369465}";
inline constexpr char kDefaultOptionsLayoutId[] = "{6F590049-FF2D-4269-8F30-044B29510482}";

// Fills the method box ("Без сжатия", "Скоростной", "Быстрый", "Нормальный";
// the index is the method) with "Быстрый" chosen and the volume box with
// the offered sizes, none chosen; on every choice of a method the volume
// box is enabled for a compressing method only, and cleared when disabled.
// Frees itself with the form.
class TFHCompressionMethodSelect : public TSBaseClass {
  KALO_CLASS(TFHCompressionMethodSelect, TSBaseClass)
 public:
  TFHCompressionMethodSelect(TCustomForm* Form, TComboBox* Method, TComboBox* Volume);
  // The coupling after a method was chosen.
  void MethodSelected(TObject* Sender = nullptr);

 private:
  void hnd_FormFree(TComEvent& event);
  TComboBox* method_;
  TComboBox* volume_;
};

class tCompressionOptionsForm : public TForm {
  KALO_CLASS(tCompressionOptionsForm, TForm)
 public:
  explicit tCompressionOptionsForm(TComponent* AOwner = nullptr);

  std::string GetArchiveName() const;
  void SetArchiveName(const std::string& Name);
  int GetCompressionMethod() const;
  // Also runs the coupling of the volume box.
  void SetCompressionMethod(int Method);
  void SetVolumeSizeText(const std::string& Text);
  // Kept by "Продолжить" and "Установить пароль...".
  int64_t VolumeSize() const { return volumeSize_; }
  const std::string& Password() const { return password_; }

  TEdit* ArchiveNameEdit() const { return name_; }
  TComboBox* MethodBox() const { return method_; }
  TComboBox* VolumeBox() const { return volume_; }
  TButton* OkButton() const { return ok_; }
  // "Продолжить": checks the name and the volume size, then closes.
  void OkClick(TObject* Sender);

 private:
  void BrowseClick(TObject* Sender);
  void SetPasswordClick(TObject* Sender);

  TEdit* name_;
  TComboBox* method_;
  TComboBox* volume_;
  TButton* ok_;
  TFHCompressionMethodSelect* coupling_;
  int64_t volumeSize_ = 0;
  std::string password_;
};

class tPasswordForm : public TForm {
  KALO_CLASS(tPasswordForm, TForm)
 public:
  explicit tPasswordForm(TComponent* AOwner = nullptr);
  std::string GetPassword() const;
  TEdit* First() const { return first_; }
  TEdit* Second() const { return second_; }
  TButton* OkButton() const { return ok_; }

 private:
  // "Продолжить" only while both fields hold the same text (case counts).
  void Compare(TObject* Sender);
  TEdit* first_;
  TEdit* second_;
  TButton* ok_;
};

class tDecompressionOptionsForm : public TForm {
  KALO_CLASS(tDecompressionOptionsForm, TForm)
 public:
  explicit tDecompressionOptionsForm(TComponent* AOwner = nullptr);
  void SetDefaultFileName(const std::string& Name);
  std::string GetArchiveFileName() const;
  std::string GetExtractDir() const;
  std::string GetPassword() const;
  TEdit* ArchiveFileEdit() const { return file_; }
  TEdit* ExtractDirEdit() const { return dir_; }
  void OkClick(TObject* Sender);

 private:
  void BrowseClick(TObject* Sender);
  void BrowseDirClick(TObject* Sender);
  TEdit* file_;
  TEdit* dir_;
  TEdit* password_;
  std::string defaultFileName_;
};

class TDefaultOptionsForm : public TForm {
  KALO_CLASS(TDefaultOptionsForm, TForm)
 public:
  explicit TDefaultOptionsForm(TComponent* AOwner = nullptr);
  std::string GetPath() const;
  void SetPath(const std::string& Path);
  int GetCompressionMethod() const;
  void SetCompressionMethod(int Method);
  std::string GetVolumeSizeText() const;
  void SetVolumeSizeText(const std::string& Text);
  TEdit* PathEdit() const { return path_; }
  TComboBox* MethodBox() const { return method_; }
  TComboBox* VolumeBox() const { return volume_; }
  // "Продолжить": the folder must be absolute, exist and be writable (its
  // canonical form is shown), and the volume size must parse.
  void OkClick(TObject* Sender);

 private:
  void BrowseClick(TObject* Sender);
  TEdit* path_;
  TComboBox* method_;
  TComboBox* volume_;
  TFHCompressionMethodSelect* coupling_;
};

// Prepares an open dialog for archives from `Name`: an existing file is
// chosen in its folder; else the start folder is Name itself (a folder),
// Name's folder, or the program's start folder.
void SetupOpenArchiveDialog(TOpenDialog* Dialog, const std::string& Name);
// False (after telling the user) for an empty name or a folder; for an
// existing file, the user's answer to overwriting it.
bool ValidateNewArchiveFileName(const std::string& Name);
