// The standard rich-text editor: a frame with the editor of an RTF
// document, its menus and toolbars (files, editing, search, font, colours,
// alignment, tables, spelling), the font-name and font-size boxes and a
// status bar, and a dockable window around it that asks before a changed
// document goes.
#pragma once

#include <QTextListFormat>
#include <functional>
#include <memory>
#include <string>

#include "platform/widgets/forms.h"

class QTextDocument;
class QTextEdit;
class TAction;
class TComboBox;
class TEditorSearch;
class TPopupMenu;
class TRichView;
class TSRVSpellChecker;
class TStatusBar;
class TTableSizeChooser;
class TTBXDock;
class TTBXToolbar;
class TWinControl;

inline constexpr char _SRTFModified[] = "Изменено";
inline constexpr char _SRTFCaretAt[] = "Строка %d, символ %d";
inline constexpr char _SRTFTextNotFound[] = "Строка '%s' не найдена";

// Bytes as a document: RTF, or else their text (code page 1251) as it is.
void ReadRTFOrText(const std::string& Bytes, QTextDocument* Document);

// The sound of a font name the list does not hold (QApplication::beep
// unless replaced).
using TRTFEditorBeepProc = void (*)();
extern TRTFEditorBeepProc RTFEditorBeepProc;

class TFrame_rvEditor : public TFrame {
  KALO_CLASS(TFrame_rvEditor, TFrame)
 public:
  explicit TFrame_rvEditor(TComponent* AOwner);
  ~TFrame_rvEditor() override;

  TRichView* RichViewEdit() const { return editor_; }
  // The grid of table sizes in the insert-table submenu.
  TTableSizeChooser* TableSizeChooser() const { return tableSizes_; }
  QTextEdit* Edit() const;
  TStatusBar* StatusBar() const { return status_; }
  TComboBox* FontNameBox() const { return fontName_; }
  TComboBox* FontSizeBox() const { return fontSize_; }
  TPopupMenu* PopupMenu() const { return popup_; }
  TTBXDock* Dock() const { return dock_; }
  TSRVSpellChecker* SpellChecker() const { return spell_; }
  // The frame's action of that name (nil when none).
  TAction* ActionNamed(const std::string& Name) const;

  const std::string& CurrentFileName() const { return fileName_; }
  void SetCurrentFileName(const std::string& Name);
  std::function<void()> OnFileNameChanged;
  // The close item; without it the close item starts a new document once
  // the old one may go (AskCloseFile).
  std::function<void()> OnClose;

  // The open action: the open dialog, then LoadFile.
  bool OpenFile();
  // An RTF file (other bytes as their 1251 text); a failure is told in a
  // message box and gives false, the document stays as it was.
  bool LoadFile(const std::string& FileName);
  // The document as RTF; a failure is told and gives false.
  bool SaveFile(const std::string& FileName);
  // Save as for a document without a name; true once saved.
  bool Save();
  bool SaveAs();
  // Whether the document may go: unchanged, or the user's No, or Yes and
  // the document saved; Cancel and a save that failed or was given up
  // keep it.
  bool AskCloseFile();
  void UpdateStatusBar();
  // A font name from the box (the typed one when none is chosen): one the
  // list does not hold beeps and changes nothing; else the selection (or
  // what is typed next) takes it, and the editor has the focus back.
  void ApplyFontName();
  // The size typed or chosen in the size box, likewise.
  void ApplyFontSize();

 protected:
  void WndProc(TMessage& Message) override;

 private:
  void BuildFontBoxes(TTBXToolbar* Bar);
  // The bars of the dock in rows that fit its width.
  void ArrangeBars();
  void NewDocument();
  // Runs on the editor in use (text/rich_text_target.h), its own unless
  // the look-up names another.
  void on_Action(TObject* Sender);
  void on_FontCombo_KeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  // The boxes show the font at the caret.
  void on_RichViewEdit_CurTextStyleChanged();
  void ChangeLooks(TObject* Sender, QTextEdit* Target);
  // The selected paragraphs into a list of the style, or out of it when
  // they are in one of that style already.
  void ToggleList(QTextEdit* Target, QTextListFormat::Style Style);

  TRichView* editor_;
  TStatusBar* status_;
  TTBXDock* dock_;
  TComboBox* fontName_ = nullptr;
  TComboBox* fontSize_ = nullptr;
  TPopupMenu* popup_ = nullptr;
  TSRVSpellChecker* spell_ = nullptr;
  TTableSizeChooser* tableSizes_ = nullptr;  // in the insert-table submenu
  std::unique_ptr<TEditorSearch> search_;
  std::string fileName_;
  bool updating_ = false;
};

class TForm_rvEditor : public TForm {
  KALO_CLASS(TForm_rvEditor, TForm)
 public:
  explicit TForm_rvEditor(TComponent* AOwner);
  TFrame_rvEditor* Editor() const { return editor_; }
  bool OpenFile() { return editor_->OpenFile(); }

 private:
  void on_FormCloseQuery(TObject*, bool& CanClose);
  TFrame_rvEditor* editor_;
  bool closedByEditor_ = false;
};

// Made, dockable, on the current desktop and shown (after the open dialog
// when OpenFile; shown also when that is cancelled).
TForm_rvEditor* CreateStandardRTFEditorForm(TComponent* Owner, bool OpenFile);
