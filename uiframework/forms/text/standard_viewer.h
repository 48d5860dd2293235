// The standard file viewer: any file read only, as text in its code page
// (1251, 866 or UTF-8, told by the bytes, chosen by the user on the bar or
// in the text menu) or, for binary files, as a hex dump;
// word wrap, a larger or smaller font, copy, and a search through the
// find-text dialog that goes on forwards or backwards. A dockable window
// holds the frame; the guest domain opens log files in it at a position.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "platform/widgets/forms.h"

class QPlainTextEdit;
class TAction;
class TCheckBox;
class TComboBox;
class TRadioButton;
class TMenuItem;
class TPopupMenu;
class TStatusBar;
class TStream;
class TToolBar;

inline constexpr char kViewFindTextForm[] = "{1544F72B-4199-4C74-A4EB-7737EBA7C10B}";
inline constexpr char _SNothingFound[] = "Ничего не найдено";

// The find-text dialog of the viewer: it only collects the input.
class TForm_ViewFindText : public TForm {
  KALO_CLASS(TForm_ViewFindText, TForm)
 public:
  explicit TForm_ViewFindText(TComponent* AOwner);
  TComboBox* edText = nullptr;
  TCheckBox* chkCase = nullptr;
  TCheckBox* chkWords = nullptr;
  TRadioButton* chkDirForward = nullptr;
  TRadioButton* chkDirBackward = nullptr;
  TRadioButton* chkOriginCursor = nullptr;
  TRadioButton* chkOriginEntire = nullptr;
};

// Search options of the viewer.
inline constexpr uint32_t kViewFindCase = 1;
inline constexpr uint32_t kViewFindWords = 2;
inline constexpr uint32_t kViewFindBackward = 4;
inline constexpr uint32_t kViewFindFromCursor = 8;

// How a stream is shown: as its bytes tell (text or a hex dump), as text,
// or as a hex dump.
enum TViewerMode : uint8_t { vmodeDetect, vmodeText, vmodeHex };
// The code pages a text is shown in. A text is shown in UTF-8 when it is
// valid UTF-8 beyond ASCII, else in 866 or 1251 as the frequencies of its
// Russian letters tell.
enum TViewerCodePage : uint8_t { vcpAnsi, vcpOem, vcpHex, vcpUtf8 };

// "%d Гб", "%d Мб", "%d кб" (whole units) or "%d б" below 1024 bytes.
std::string ViewerFileSizeText(int64_t Size);
// The local time of a file's change as "dd.mm.yyyy hh:mm:ss"; empty when
// there is none.
std::string ViewerFileTimeText(int64_t UnixSeconds);

class TFrame_ATViewer : public TFrame {
  KALO_CLASS(TFrame_ATViewer, TFrame)
 public:
  explicit TFrame_ATViewer(TComponent* AOwner);

  QPlainTextEdit* Viewer() const;
  TStatusBar* StatusBar() const { return status_; }
  // Opens the file and scrolls to the byte Position; false (the viewer as
  // it was) when it cannot be read.
  bool OpenFile(const std::string& FileName, int64_t Position);
  // The stream's rest, shown in the mode.
  void OpenStream(TStream* Stream, TViewerMode Mode = vmodeDetect);
  // The text menu of the viewer (its popup): copy, copy as a dump, copy
  // the link at the caret, select the line, select all, the code pages;
  // then the frame's actions as a section.
  TPopupMenu* PopupMenu() const { return popup_; }
  // The bytes shown again as text in code page 1251 or 866 (Oem), or as a
  // dump (Hex).
  void ShowAs(bool Hex, bool Oem);
  void ShowInCodePage(TViewerCodePage Page);
  const std::string& CodePageCaption() const { return codePage_; }
  void JumpTo(int64_t Position);
  void SetManualOpen(bool Value);
  void SetWordWrap(bool Value);
  void IncreaseFont();
  void DecreaseFont();
  // A new search from the cursor or the top; false when nothing is found
  // (after the message).
  bool Find(const std::string& Text, uint32_t Options);
  // Further on in the direction asked (Backward: back), once a search began.
  bool FindNext(bool Backward);
  bool SearchStarted() const { return !lastText_.empty(); }
  // The find-text dialog, modal, then Find with its answer.
  void on_Action_Find_Execute(TObject*);

 private:
  void on_Action(TObject* Sender);
  void on_Update(TObject* Sender);
  void ShowBytes(const std::string& Bytes, TViewerMode Mode);
  void UpdateMenu(TObject* Sender);
  // The actions' states: copy with a selection, find next and previous
  // once a search began.
  void UpdateActions();
  void on_MenuItem(TObject* Sender);
  // The word at the caret when it is a link ("scheme://..."), else empty.
  QString LinkAtCaret() const;
  TStatusBar* status_;
  TPopupMenu* popup_ = nullptr;
  std::string bytes_;  // what is shown
  std::string lastText_;
  uint32_t lastOptions_ = 0;
  std::string codePage_;
};

class TForm_ATViewer : public TForm {
  KALO_CLASS(TForm_ATViewer, TForm)
 public:
  explicit TForm_ATViewer(TComponent* AOwner);
  TFrame_ATViewer* Viewer() const { return frame_; }
  // The open dialog; the caption becomes the file's name.
  bool OpenFile();
  bool OpenFileAt(const std::string& FileName, int64_t Position);
  // A stream shown in the mode; with MediaMode the bytes of a picture or a
  // sound are shown too: this viewer plays no media, they show as their
  // dump.
  void OpenStream(TStream* Stream, TViewerMode Mode, bool MediaMode);

 private:
  TFrame_ATViewer* frame_;
};

// Shown on the current desktop only when a file was opened; otherwise
// the form is freed and nil comes back.
TForm_ATViewer* CreateStandardViewerForm(TComponent* Owner);
