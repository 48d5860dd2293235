// Tests and names of the older binary-data stores (old_bindata_format.h).
#include "dblayer/bindata/old_bindata_format.h"

#include <cstring>

#include "core/sys/files.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/startup/table_files.h"
#include "platform/classes/stream.h"
#include "platform/rtl/coding.h"

// Recognises two older kinds of binary-data store and forms the name and head that go with them.
// The one-file store is known by four int32 fields of its table and by the first bytes of its
// file, the multi-volume store by the checksum in its lock file. The tests answer false for a null
// table, a null stream or an absent file.
std::string BinData4VolumeHead() {
  std::string head(kBinDataSignature, 6);
  PutFixed32(&head, kBinData4Version);
  return head;
}

bool IsOldOneFileBinData(const TSubSchema* table) {
  if (table == nullptr) return false;
  for (const char* name :
       {kOneFileStartField, kBinDataSizeField, kBinDataStoredSizeField, kBinDataCrcField}) {
    if (SubSchemaFieldType(table, name) != indLongInt) return false;
  }
  return true;
}

std::string OldOneFileBinDataFileName(const TSubSchema* table) {
  return SubSchFullName(true, table) + ".KBD";
}

bool CheckOldOneFileBinDataFileHeader(TStream* stream) {
  if (stream == nullptr) return false;
  const int64_t position = stream->Position();
  // Returns before the position is moved, so nothing has to be put back.
  if (stream->Size() < static_cast<int64_t>(kOneFileSignatureSize)) return false;
  char head[kOneFileSignatureSize];
  stream->SetPosition(0);
  stream->ReadBuffer(head, sizeof head);
  stream->SetPosition(position);
  return std::memcmp(head, kOneFileSignature, kOneFileSignatureSize) == 0;
}

bool IsBinData4(const std::string& name) {
  try {
    if (!SFileExistsE(name)) return false;
    Owned<TStream> stream(OpenBinDataFile(name));
    // A longer file passes too, but just its first 1028 bytes are read and checked.
    if (stream->Size() < static_cast<int64_t>(kBinData4LockFileSize)) return false;
    char bytes[kBinData4LockFileSize];
    stream->SetPosition(0);
    stream->ReadBuffer(bytes, sizeof bytes);
    return DecodeFixed32(bytes) ==
           BinDataCrc(kCrcStart, bytes + kBinData4SizesOffset, kLockFileSizesBytes);
  } catch (const Exception&) {
    return false;
  }
}
