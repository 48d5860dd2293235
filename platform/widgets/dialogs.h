// The common dialogs: open and save a file, choose a font or a colour, set
// the printer up, find and replace text. Each is a component that shows a
// Qt dialog: Execute waits for the user and answers whether the choice was
// made (then the dialog's properties hold it); the find and replace dialogs
// stay open beside their window and report through their events.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classes/lists.h"
#include "platform/widgets/graphics.h"

class QDialog;
class QLineEdit;
class QCheckBox;

class TCommonDialog : public TComponent {
  KALO_CLASS(TCommonDialog, TComponent)
 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  // The title of the dialog's window; empty: Qt's own.
  std::string Title() const { return title_; }
  void SetTitle(const std::string& Value) { title_ = Value; }
  virtual bool Execute() = 0;

 private:
  std::string title_;
};

// Options of the file dialogs (a set; the bits in the order of
// kOpenOptionNames, the names stored forms use).
using TOpenOptions = uint32_t;
inline constexpr TOpenOptions ofOverwritePrompt = 1u << 1;
inline constexpr TOpenOptions ofAllowMultiSelect = 1u << 6;
inline constexpr TOpenOptions ofPathMustExist = 1u << 8;
inline constexpr TOpenOptions ofFileMustExist = 1u << 9;
extern const TTypeInfo kOpenOptionsType;

class TOpenDialog : public TCommonDialog {
  KALO_CLASS(TOpenDialog, TCommonDialog)
 public:
  TOpenDialog() : TOpenDialog(nullptr) {}
  explicit TOpenDialog(TComponent* AOwner);

  std::string FileName() const { return fileName_; }
  void SetFileName(const std::string& Value) { fileName_ = Value; }
  // The files chosen, one a line (one unless ofAllowMultiSelect).
  TStrings* Files() const { return files_.get(); }
  // Pairs of description and patterns, all separated by "|":
  // "Рисунки|*.jpg;*.png|Все файлы|*.*".
  std::string Filter() const { return filter_; }
  void SetFilter(const std::string& Value) { filter_ = Value; }
  // 1-based, the pair chosen; written back by Execute.
  int32_t FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int32_t Value) { filterIndex_ = Value; }
  std::string InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& Value) { initialDir_ = Value; }
  // Appended (after a dot) to a chosen name without an extension.
  std::string DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& Value) { defaultExt_ = Value; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions Value) { options_ = Value; }

  bool Execute() override;

 protected:
  virtual bool Saving() const { return false; }

 private:
  std::string fileName_, filter_, initialDir_, defaultExt_;
  int32_t filterIndex_ = 1;
  TOpenOptions options_ = 0;
  Owned<TStringList> files_;
};

class TSaveDialog : public TOpenDialog {
  KALO_CLASS(TSaveDialog, TOpenDialog)
 public:
  TSaveDialog() : TSaveDialog(nullptr) {}
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

 protected:
  bool Saving() const override { return true; }
};

// The same dialogs, offered for pictures.
class TOpenPictureDialog : public TOpenDialog {
  KALO_CLASS(TOpenPictureDialog, TOpenDialog)
 public:
  TOpenPictureDialog() : TOpenPictureDialog(nullptr) {}
  explicit TOpenPictureDialog(TComponent* AOwner);
};

class TSavePictureDialog : public TSaveDialog {
  KALO_CLASS(TSavePictureDialog, TSaveDialog)
 public:
  TSavePictureDialog() : TSavePictureDialog(nullptr) {}
  explicit TSavePictureDialog(TComponent* AOwner);
};

class TFontDialog : public TCommonDialog {
  KALO_CLASS(TFontDialog, TCommonDialog)
 public:
  TFontDialog() : TFontDialog(nullptr) {}
  explicit TFontDialog(TComponent* AOwner);
  // The font offered, and chosen after Execute (its colour stays).
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* Value) { font_->Assign(Value); }
  bool Execute() override;

 private:
  Owned<TFont> font_;
};

class TColorDialog : public TCommonDialog {
  KALO_CLASS(TColorDialog, TCommonDialog)
 public:
  TColorDialog() : TColorDialog(nullptr) {}
  explicit TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; }
  bool Execute() override;

 private:
  TColor color_ = clBlack;
};

// Chooses the printer of the process (Printer()) and its page.
class TPrinterSetupDialog : public TCommonDialog {
  KALO_CLASS(TPrinterSetupDialog, TCommonDialog)
 public:
  TPrinterSetupDialog() : TPrinterSetupDialog(nullptr) {}
  explicit TPrinterSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  bool Execute() override;
};

// The input box: Caption as the window's title, Prompt above an edit
// holding Value; true with Value changed to the text typed when the user
// confirms ("OK"), false and Value unchanged when the user cancels.
bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value);

// Options of the find and replace dialogs (a set, as kFindOptionsType
// names its bits).
using TFindOptions = uint32_t;
inline constexpr TFindOptions frDown = 1u << 0;
inline constexpr TFindOptions frFindNext = 1u << 1;
inline constexpr TFindOptions frHideMatchCase = 1u << 2;
inline constexpr TFindOptions frHideWholeWord = 1u << 3;
inline constexpr TFindOptions frHideUpDown = 1u << 4;
inline constexpr TFindOptions frMatchCase = 1u << 5;
inline constexpr TFindOptions frDisableMatchCase = 1u << 6;
inline constexpr TFindOptions frDisableUpDown = 1u << 7;
inline constexpr TFindOptions frDisableWholeWord = 1u << 8;
inline constexpr TFindOptions frReplace = 1u << 9;
inline constexpr TFindOptions frReplaceAll = 1u << 10;
inline constexpr TFindOptions frWholeWord = 1u << 11;
extern const TTypeInfo kFindOptionsType;

// A window beside the text being searched: Execute shows it and returns at
// once; "Найти далее" sets frFindNext and calls OnFind.
class TFindDialog : public TCommonDialog {
  KALO_CLASS(TFindDialog, TCommonDialog)
 public:
  TFindDialog() : TFindDialog(nullptr) {}
  explicit TFindDialog(TComponent* AOwner);
  ~TFindDialog() override;

  std::string FindText() const;
  void SetFindText(const std::string& Value);
  // The state of the dialog's check boxes and what the user asked last.
  TFindOptions Options() const;
  void SetOptions(TFindOptions Value);
  TNotifyEvent OnFind() const { return onFind_; }
  void SetOnFind(TNotifyEvent Value) { onFind_ = Value; }
  TNotifyEvent OnClose() const { return onClose_; }
  void SetOnClose(TNotifyEvent Value) { onClose_ = Value; }

  bool Execute() override;
  void CloseDialog();
  bool Visible() const;
  // The user's buttons; tests call them too.
  void Find();

 protected:
  explicit TFindDialog(TComponent* AOwner, bool Replacing);
  QDialog* Dialog() const { return dialog_; }
  // Runs a handler of the dialog; an exception goes to the application.
  void Guarded(const TNotifyEvent& Handler);
  TFindOptions asked_ = frDown;

 private:
  QDialog* dialog_;
  QLineEdit* findText_;
  QCheckBox* matchCase_;
  QCheckBox* wholeWord_;
  TNotifyEvent onFind_;
  TNotifyEvent onClose_;
};

// Adds the replacement: "Заменить" and "Заменить все" set frReplace or
// frReplaceAll and call OnReplace.
class TReplaceDialog : public TFindDialog {
  KALO_CLASS(TReplaceDialog, TFindDialog)
 public:
  TReplaceDialog() : TReplaceDialog(nullptr) {}
  explicit TReplaceDialog(TComponent* AOwner);

  std::string ReplaceText() const;
  void SetReplaceText(const std::string& Value);
  TNotifyEvent OnReplace() const { return onReplace_; }
  void SetOnReplace(TNotifyEvent Value) { onReplace_ = Value; }
  void Replace(bool All);

 private:
  QLineEdit* replaceText_;
  TNotifyEvent onReplace_;
};
