/*
 * Lets handlers change text on its way from the clipboard into a control. The viewer catches the
 * paste event, sends the text round in a record, and if it comes back changed, puts the new text
 * on the clipboard and posts itself a message to restore the old one. Separately, a counted
 * wrapper can stand over the current clipboard and add a locale to what is put there. Both parts
 * reach the clipboard through os::CurrentClipboard(), so the viewer's own writes also pass through
 * the wrapper while it is installed.
 */
#include "uiframework/forms/clipboard_viewer.h"

#include <cstring>

#include "core/bus/bus.h"
#include "platform/rtl/coding.h"
#include "platform/widgets/desktop_hooks.h"
#include "platform/widgets/message_window.h"

namespace {

constexpr uint32_t kRussianLocale = 1049;

std::string ClipboardText() {
  std::string bytes;
  if (!os::CurrentClipboard()->Get(os::kClipboardText, &bytes)) return std::string();
  // Cuts at the first zero byte: the bytes of abc, a zero and xyz give abc. Without this the
  // terminator would count as text in comparisons.
  bytes.resize(std::strlen(bytes.c_str()));
  return bytes;
}

void PutClipboardText(const std::string& text) {
  os::CurrentClipboard()->Replace({{os::kClipboardText, text + '\0'}});
}

// Passes on the same record, so changes made by the application's handlers reach hnd_Paste as
// well.
void DefaultClipboardPaste(void*, TComEvent& event) {
  SendEvent(GetAppEventList(), kEvAppClipboardPaste, event.Data);
}

int gRussianStarts = 0;
TRussianClipboard* gRussian = nullptr;

}  // namespace

tClipboardViewer::tClipboardViewer()
    : window_(std::make_unique<TMessageWindow>(
          TMessageWindow::TWndMethod::Bind<&tClipboardViewer::WndProc>(this))) {
  TSBaseClass* list = GetAppEventList();
  InstallEventHandler(list, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(list, kEvGetClipboardViewer,
                      TComEventHandler::Bind<&tClipboardViewer::hnd_GetViewer>(this));
  InstallEventHandler(list, kEvAppPaste,
                      TComEventHandler::Bind<&tClipboardViewer::hnd_Paste>(this));
}

// Defaulted here because TMessageWindow is only declared in the header, and unique_ptr needs the
// full type to delete it.
tClipboardViewer::~tClipboardViewer() = default;

void tClipboardViewer::hnd_GetViewer(TComEvent& event) {
  *static_cast<tClipboardViewer**>(event.Data) = this;
  event.Handled = true;
}

void tClipboardViewer::hnd_Paste(TComEvent& event) {
  auto* control = static_cast<TWinControl*>(event.Data);
  savedText_ = ClipboardText();
  tEvent_ClipboardOperation data{control, savedText_};
  SendEventEx(control, kEvClipboardPaste, &data, ProcToEventHandler(&DefaultClipboardPaste));
  // Unchanged text leaves the clipboard alone, with whatever other formats it holds.
  if (data.Text == savedText_) return;
  // The control pastes what is on the clipboard now; the copied text comes
  // back once the paste is done.
  PutClipboardText(data.Text);
  // Posted, not sent, so that it is handled after the current paste. The count is taken after the
  // write above; taken earlier, it would never match in WndProc.
  window_->PostMessage(kMsgRestoreClipboard, 0,
                       static_cast<intptr_t>(GetClipboardSequenceNumber()));
}

void tClipboardViewer::WndProc(TMessage& Message) {
  if (Message.Msg != kMsgRestoreClipboard) return;
  // Text that somebody else put there meanwhile stays.
  if (static_cast<uint32_t>(Message.LParam) == GetClipboardSequenceNumber())
    PutClipboardText(savedText_);
  Message.Result = 1;
}

tClipboardViewer* InstallClipboardViewer() {
  tClipboardViewer* viewer = nullptr;
  SendEvent(GetAppEventList(), kEvGetClipboardViewer, &viewer);
  // The constructor subscribes the new viewer to the list, so the next call finds it by the same
  // event.
  return viewer != nullptr ? viewer : new tClipboardViewer;
}

void RemoveClipboardViewer() {
  tClipboardViewer* viewer = nullptr;
  SendEvent(GetAppEventList(), kEvGetClipboardViewer, &viewer);
  if (viewer != nullptr) FreeObject(viewer);
}

void TRussianClipboard::Replace(os::ClipboardFormats formats) {
  // A locale supplied by the caller is kept.
  if (formats.count(os::kClipboardLocale) == 0) {
    std::string locale;
    PutFixed32(&locale, kRussianLocale);
    formats.emplace(os::kClipboardLocale, std::move(locale));
  }
  inner_->Replace(std::move(formats));
}

void StartRussianClipboard() {
  // Only the step from 0 to 1 installs the wrapper: two starts need two stops.
  if (gRussianStarts++ != 0) return;
  gRussian = new TRussianClipboard(os::CurrentClipboard());
  os::SetClipboard(gRussian);
}

void StopRussianClipboard() {
  // A stop without a start is ignored, which keeps the count from going below zero.
  if (gRussianStarts == 0 || --gRussianStarts != 0) return;
  if (os::CurrentClipboard() == gRussian) os::SetClipboard(gRussian->Inner());
  delete gRussian;
  gRussian = nullptr;
}
