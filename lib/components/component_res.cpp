// The resource form of component streams: a resource file with one entry of
// type 86 that holds the stream (layout in stream_format.h).
#include <string>

#include "lib/components/filer.h"
#include "lib/objects/win_res.h"
#include "lib/streams/stream.h"
#include "lib/streams/stream_errors.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"

void WriteComponentRes(tStream& stream, const std::string& name, tSComponent* c,
                       tCompressOption compress) {
  std::string head;
  // The empty entry that opens a resource file.
  if (stream.Position() == 0) head = resfmt::ResPrefix32();
  // Resource names are upper case; the name is OEM text, stored as ANSI.
  std::u16string resName = os::Cp1251ToUtf16(os::OemToAnsi(os::UpperCase866(name)));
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
