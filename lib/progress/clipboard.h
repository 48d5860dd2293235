// Text exchange with the clipboard. The system's own text here is in the OEM
// code page (866), the clipboard's in the ANSI one (1251): the text is
// converted on its way out and in. The clipboard is the one of
// platform/os/clipboard.h (the process's own until the visual layer installs
// the desktop's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lib/objects/sobject.h"

namespace objlib {
class tStream;
}

// Collects one text for the clipboard in a block of its own.
class tWindowsClipboardWriter : public objlib::tSObject {
  KALO_CLASS(tWindowsClipboardWriter, objlib::tSObject)
 public:
  tWindowsClipboardWriter() = default;
  tWindowsClipboardWriter(const tWindowsClipboardWriter&) = delete;
  tWindowsClipboardWriter& operator=(const tWindowsClipboardWriter&) = delete;

  // Makes room for n bytes of text (and a closing zero): a new block is
  // zeroed, an existing one keeps what fits. Raises a logged EError when
  // the memory cannot be had.
  void SetLength(int32_t n);
  // The block's text length; 0 without a block.
  int32_t GetLength() const;
  // The text of the block (nullptr without one).
  char* Text() { return block_ ? block_->data() : nullptr; }
  // Converts the text to ANSI and puts it on the clipboard with the Russian
  // language identifier; the writer holds no block afterwards, also when
  // this fails. Without a block raises EError.
  void Commit();

 private:
  std::optional<std::string> block_;
};

void WinClip_SetString(const std::string& s);
void WinClip_SetTextBuffer(const char* p, int32_t n);
// The whole stream, from position 0.
void WinClip_SetFromStream(objlib::tStream& stream);
// The clipboard's text in OEM; unless keepCase, Latin letters upper-cased
// when the application asks for upper-case input (GetUppercaseFlag). An empty
// clipboard gives "".
std::string WinClip_GetString(bool keepCase);
// At most size - 1 characters of the clipboard's text into `buffer` (closed
// with a zero), in OEM and, as above, upper-cased (all letters of the OEM
// code page) unless keepCase. Returns the length; 0 with an empty buffer
// when the clipboard holds no text.
int32_t WinClip_GetTextBuffer(char* buffer, int32_t size, bool keepCase);
