// The standard text editor: a frame with the syntax editor, its file,
// editing and search commands and a status bar, and a dockable window
// around it that asks before closing a changed text.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/widgets/forms.h"

class TAction;
class TEditorSearch;
class TSyncEdit;
class TStatusBar;
class TSyntaxMemo;
class TWinControl;

inline constexpr char _SNoName[] = "(Без имени)";
inline constexpr char _SCantOpenFile[] = "Не удаётся открыть файл: %s";
inline constexpr char _SCantSaveFile[] = "Не удаётся сохранить файл: %s";
inline constexpr char _SFileError[] = "Ошибка работы с файлом";
inline constexpr char _SSaveChanges[] = "Сохранить изменения?";
inline constexpr char _SFileChanged[] = "Файл изменён";
inline constexpr char _SOverwriteMode[] = "ЗАМ";
inline constexpr char _SEditorTextNotFound[] = "Строка '%s' не найдена";

// A file error in a message box: the title, then Format_ ("...%s...", 1251)
// with the file's name.
void ShowFileError(const char* Format_, const std::string& Name);
// Whether a document may go: unchanged, or "Сохранить изменения?"
// answered No, or Yes and Save succeeded; Cancel keeps it.
bool MayCloseChanged(bool Modified, const std::function<bool()>& Save);

// Makes the form dockable, puts it on the current desktop when the program
// has desktops, and shows it.
void ShowOnCurrentDesktop(TForm* Form);

class TFrame_ecEditor : public TFrame {
  KALO_CLASS(TFrame_ecEditor, TFrame)
 public:
  explicit TFrame_ecEditor(TComponent* AOwner);
  ~TFrame_ecEditor() override;

  TSyntaxMemo* SyntaxMemo() const { return memo_; }
  TStatusBar* StatusBar() const { return status_; }
  const std::string& CurrentFileName() const { return fileName_; }
  void SetCurrentFileName(const std::string& Name);
  std::function<void()> OnFileNameChanged;

  // Load or store the text; a failure is told in a message box and gives
  // false (the editor stays as it was).
  bool OpenFile(const std::string& FileName);
  bool SaveFile(const std::string& FileName);
  // Whether the text may go: unchanged, or the user's No, or Yes and the
  // text saved; Cancel and a save that failed or was given up keep it.
  bool AskCloseFile();
  void UpdateStatusBar();

  void on_Action_New_Execute(TObject*);
  void on_Action_Open_Execute(TObject*);
  // Save as for a text without a name; true when the text was saved.
  bool Save();
  bool SaveAs();

 protected:
  void WndProc(TMessage& Message) override;

 private:
  void on_Action(TObject* Sender);
  void on_Update(TObject* Sender);
  void UpdateActions();
  // A tab put before (In) or taken from the selected lines.
  void Indent(bool In);
  // The selected lines (all without a selection) in order.
  void SortLines(bool Ascending);
  TSyntaxMemo* memo_;
  std::unique_ptr<TEditorSearch> search_;
  TSyncEdit* sync_ = nullptr;
  TStatusBar* status_;
  TWinControl* dock_;
  std::string fileName_;
};

class TForm_ecEditor : public TForm {
  KALO_CLASS(TForm_ecEditor, TForm)
 public:
  explicit TForm_ecEditor(TComponent* AOwner);
  TFrame_ecEditor* Editor() const { return editor_; }
  // The open dialog, then the frame's OpenFile.
  bool OpenFile();

 private:
  void on_FormCloseQuery(TObject*, bool& CanClose);
  TFrame_ecEditor* editor_;
};

// Made, dockable, on the current desktop and shown (after the open dialog
// when OpenFile; shown also when that is cancelled).
TForm_ecEditor* CreateStandardEditorForm(TComponent* Owner, bool OpenFile);
