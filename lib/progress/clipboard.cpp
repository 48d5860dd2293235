// Clipboard text in the OEM code page.
#include "lib/progress/clipboard.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "lib/objects/stream.h"
#include "lib/progress/lib_utils.h"
#include "platform/os/clipboard.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

// Raised by SetLength both for a negative length and for a failed allocation.
constexpr char kNoMemory[] =
    "Не удалось распределить память для копирования в буфер обмена Windows. ID: %d.";
constexpr char kNoBlock[] =
    "Вызов процедуры записи в буфер обмена Windows без предварительного распределения буфера.";
// The Russian language identifier.
constexpr uint32_t kRussianLocale = 25;

// The clipboard's text up to its closing zero, in OEM; "" when it holds none.
std::string ClipboardOemText() {
  std::string bytes;
  if (!os::CurrentClipboard()->Get(os::kClipboardText, &bytes)) return std::string();
  // Cuts at the first zero; c_str() supplies one even when the clipboard's bytes have none.
  bytes.resize(std::strlen(bytes.c_str()));
  return os::AnsiToOem(bytes);
}

}  // namespace

void tWindowsClipboardWriter::SetLength(int32_t n) {
  // Checked first, as a negative length would turn into a huge size_t.
  if (n < 0) throw ELog(EError(Format(kNoMemory, 1)), 1);
  try {
    if (!block_) {
      // The block is one byte longer than the text, for the closing zero; length 0 still makes a
      // block, which Commit accepts.
      block_.emplace(static_cast<size_t>(n) + 1, '\0');
    } else if (block_->size() != static_cast<size_t>(n) + 1) {
      block_->resize(static_cast<size_t>(n) + 1, '\0');
      // After shrinking, the last byte kept is a character of the old text and has to become the
      // closing zero.
      block_->back() = '\0';
    }
  } catch (const std::bad_alloc&) {
    throw ELog(EError(Format(kNoMemory, 1)), 1);
  }
}

int32_t tWindowsClipboardWriter::GetLength() const {
  return block_ ? static_cast<int32_t>(block_->size() - 1) : 0;
}

void tWindowsClipboardWriter::Commit() {
  if (!block_) throw EError(kNoBlock);
  // The block is taken out before the conversion and Replace, so the writer is empty even if one
  // of them throws.
  std::string block = std::move(*block_);
  block_.reset();
  const size_t length = block.size() - 1;
  // The closing zero stays out of the conversion and is appended again afterwards.
  std::string text = os::OemToAnsi(std::string_view(block.data(), length));
  text += '\0';
  std::string locale;
  PutFixed32(&locale, kRussianLocale);
  os::CurrentClipboard()->Replace(
      {{os::kClipboardText, std::move(text)}, {os::kClipboardLocale, std::move(locale)}});
}

void WinClip_SetTextBuffer(const char* p, int32_t n) {
  Owned<tWindowsClipboardWriter> writer(new tWindowsClipboardWriter);
  writer->SetLength(n);
  // With n = 0 nothing is copied, so p may then be null, and an empty text is committed.
  if (n > 0) std::memcpy(writer->Text(), p, static_cast<size_t>(n));
  writer->Commit();
}

void WinClip_SetString(const std::string& s) {
  WinClip_SetTextBuffer(s.data(), static_cast<int32_t>(s.size()));
}

void WinClip_SetFromStream(objlib::tStream& stream) {
  Owned<tWindowsClipboardWriter> writer(new tWindowsClipboardWriter);
  const int32_t size = stream.GetSize();
  writer->SetLength(size);
  stream.Seek(0);
  for (int32_t done = 0; done < size;) {
    // The count is a uint16_t, so the pieces must stay below 65536, which would become 0 and never
    // end the loop. A stream of 70000 bytes is read as 32768, 32768 and 4464.
    const uint16_t piece = static_cast<uint16_t>(std::min<int32_t>(size - done, 32768));
    stream.Read(writer->Text() + done, piece);
    done += piece;
  }
  writer->Commit();
}

std::string WinClip_GetString(bool keepCase) {
  std::string text = ClipboardOemText();
  if (!keepCase && GetUppercaseFlag()) {
    for (char& c : text) {
      // Changes only a to z, unlike WinClip_GetTextBuffer, which passes each character through
      // UpCase.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

int32_t WinClip_GetTextBuffer(char* buffer, int32_t size, bool keepCase) {
  if (buffer == nullptr || size <= 0) return 0;
  std::string text = ClipboardOemText();
  // One byte is kept for the closing zero: size 1 gives an empty text and the result 0.
  if (static_cast<int64_t>(text.size()) > size - 1) text.resize(static_cast<size_t>(size - 1));
  if (!keepCase && GetUppercaseFlag()) {
    for (char& c : text) c = UpCase(c);
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return static_cast<int32_t>(text.size());
}
