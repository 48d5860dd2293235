// The clipboard viewer: one per application, it sees every paste into a
// windowed control ("6FDLLIXYV"), offers the clipboard's text to handlers
// ("1HM5LAY2F" on the control, then "HFLRTU7AV" on the application list),
// lets the control paste the text as they changed it, and afterwards puts
// the copied text back on the clipboard, unless something else was put
// there in between (the desktop clipboard's change count tells).
//
// The Russian clipboard gives every text that the program puts on the
// clipboard the Russian locale, so that other programs read its 1251 text
// right.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/os/clipboard.h"
#include "platform/widgets/controls.h"

class TMessageWindow;

// The application's viewer (application list; data: tClipboardViewer**,
// preset nil; the viewer writes itself).
inline constexpr std::string_view kEvGetClipboardViewer = "8YQT9PV3R";
// Text is about to be pasted (on the control; data:
// tEvent_ClipboardOperation; default: the same record as
// kEvAppClipboardPaste on the application list). Handlers may change Text.
inline constexpr std::string_view kEvClipboardPaste = "1HM5LAY2F";
inline constexpr std::string_view kEvAppClipboardPaste = "HFLRTU7AV";
struct tEvent_ClipboardOperation {
  TWinControl* Control = nullptr;
  std::string Text;  // 1251, in/out
};

// Posted to the viewer's window after a changed paste: put the copied text
// back (LParam: the clipboard's change count after the change).
inline constexpr uint32_t kMsgRestoreClipboard = 1025;

class tClipboardViewer : public TSBaseClass {
  KALO_CLASS(tClipboardViewer, TSBaseClass)
 public:
  // Answers kEvGetClipboardViewer, watches pastes, and dies with the
  // application list.
  tClipboardViewer();
  ~tClipboardViewer() override;

 private:
  void hnd_GetViewer(TComEvent& event);
  void hnd_Paste(TComEvent& event);
  void WndProc(TMessage& Message);

  std::unique_ptr<TMessageWindow> window_;
  // The clipboard's text before the last paste.
  std::string savedText_;
};

// The application's viewer; made on the first call.
tClipboardViewer* InstallClipboardViewer();
// Frees the application's viewer, if any: its window must not outlive the
// window system's application.
void RemoveClipboardViewer();

// The clipboard in use with the Russian locale (1049) added to whatever is
// put there without a locale of its own.
class TRussianClipboard : public os::Clipboard {
 public:
  // Inner stays the caller's and must outlive this one.
  explicit TRussianClipboard(os::Clipboard* Inner) : inner_(Inner) {}
  void Replace(os::ClipboardFormats formats) override;
  bool Get(uint32_t format, std::string* bytes) override { return inner_->Get(format, bytes); }
  os::Clipboard* Inner() const { return inner_; }

 private:
  os::Clipboard* inner_;
};

// Counted: the first start puts a TRussianClipboard over the clipboard in
// use (call it after the visual layer has installed the desktop's); the
// last stop puts the previous one back when it is still in use.
void StartRussianClipboard();
void StopRussianClipboard();
