// The resource form of component streams: a resource file with one entry of
// type 86 that holds the stream (layout in stream_format.h).
#include <string>

#include "lib/components/filer.h"
#include "lib/streams/stream.h"
#include "lib/streams/stream_errors.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"

namespace {

// UTF-16 code units of a 1251 text (every 1251 character lies in the BMP).
std::u16string Utf16Of1251(const std::string& text) {
  std::string utf8 = os::Cp1251ToUtf8(text);
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c = b;
    size_t n = 1;
    if (b >= 0xE0) {
      c = b & 0x0F;
      n = 3;
    } else if (b >= 0xC0) {
      c = b & 0x1F;
      n = 2;
    }
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out.push_back(static_cast<char16_t>(c));
    i += n;
  }
  return out;
}

}  // namespace

void WriteComponentRes(tStream& stream, const std::string& name, tSComponent* c,
                       tCompressOption compress) {
  std::string head;
  if (stream.Position() == 0) {
    // The empty entry that opens a resource file.
    PutFixed32(&head, 0);
    PutFixed32(&head, kResPrefixSize);
    PutFixed16(&head, 0xFFFF);
    PutFixed16(&head, 0);
    PutFixed16(&head, 0xFFFF);
    PutFixed16(&head, 0);
    head.append(16, '\0');
  }
  // Resource names are upper case; the name is OEM text, stored as ANSI.
  std::u16string resName = Utf16Of1251(os::OemToAnsi(os::UpperCase866(name)));
  if (resName.size() > kMaxResourceNameLength) resName.resize(kMaxResourceNameLength);
  int32_t entryStart = stream.Position() + static_cast<int32_t>(head.size());
  PutFixed32(&head, 0);  // data size, filled in after the data
  PutFixed32(&head, static_cast<uint32_t>(2 * resName.size() + 30));
  PutFixed16(&head, 0xFFFF);
  PutFixed16(&head, kComponentResourceType);
  for (char16_t ch : resName) PutFixed16(&head, ch);
  PutFixed16(&head, 0);
  PutFixed32(&head, 0);  // data version
  PutFixed16(&head, kResMemoryFlags);
  PutFixed16(&head, 0);  // language
  PutFixed32(&head, 0);  // version
  PutFixed32(&head, 0);  // characteristics
  stream.WriteBuffer(head.data(), static_cast<int32_t>(head.size()));

  int32_t dataStart = stream.Position();
  WriteComponent(stream, c, compress, false);
  int32_t end = stream.Position();
  char size[4];
  EncodeFixed32(size, static_cast<uint32_t>(end - dataStart));
  stream.SetPosition(entryStart);
  stream.WriteBuffer(size, 4);
  stream.SetPosition(end);
}

void ReadResHeader(tStream& stream) {
  char buf[4];
  stream.SetPosition(kResPrefixSize + 4);
  stream.ReadBuffer(buf, 4);
  // The data must start inside the stream; a damaged size must not wrap.
  const uint32_t headerSize = DecodeFixed32(buf);
  if (int64_t{kResPrefixSize} + headerSize > stream.Size()) {
    stream.IOError(EReadError(_SInvalidStreamFormat));
  }
  stream.SetPosition(kResPrefixSize + static_cast<int32_t>(headerSize));
}

tSComponent* ReadComponentRes(tStream& stream, tSComponent* root) {
  ReadResHeader(stream);
  return ReadComponent(stream, root);
}
