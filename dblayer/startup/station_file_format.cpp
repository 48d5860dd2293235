#include "dblayer/startup/station_file_format.h"

#include <algorithm>

#include "platform/rtl/coding.h"

namespace {

// A length byte and the text, zero-padded to `field` bytes (length byte
// included), keeping at most field - 1 characters.
void PutPaddedShortString(std::string* out, std::string_view text, size_t field) {
  const size_t length = std::min(text.size(), field - 1);
  PutFixed8(out, static_cast<uint8_t>(length));
  out->append(text.substr(0, length));
  out->append(field - 1 - length, '\0');
}

std::string ReadPaddedShortString(std::string_view field) {
  const size_t length = std::min<size_t>(static_cast<uint8_t>(field[0]), field.size() - 1);
  return std::string(field.substr(1, length));
}

}  // namespace

std::string EncodeStationHead(const tStationFileHead& head) {
  std::string out;
  PutFixed32(&out, static_cast<uint32_t>(head.CodePageFlag));
  PutFixed32(&out, static_cast<uint32_t>(head.ProjectId));
  PutPaddedShortString(&out, head.Path, kStationHeadPathLength + 1);
  PutFixed32(&out, static_cast<uint32_t>(head.UtcBias));
  return out;
}

bool DecodeStationHead(std::string_view bytes, tStationFileHead* head) {
  ByteReader in(bytes);
  uint32_t flag = 0, project = 0, bias = 0;
  std::string path;
  if (!in.ReadU32(&flag) || !in.ReadU32(&project) ||
      !in.ReadBytes(kStationHeadPathLength + 1, &path) || !in.ReadU32(&bias)) {
    return false;
  }
  head->CodePageFlag = static_cast<int32_t>(flag);
  head->ProjectId = static_cast<int32_t>(project);
  head->Path = ReadPaddedShortString(path);
  head->UtcBias = static_cast<int32_t>(bias);
  return true;
}

std::string EncodeStationSlotName(std::string_view name) {
  std::string out;
  PutPaddedShortString(&out, name, kStationSlotNameSize);
  return out;
}

bool DecodeStationSlotName(std::string_view bytes, std::string* name) {
  if (bytes.size() < kStationSlotNameSize) return false;
  *name = ReadPaddedShortString(bytes.substr(0, kStationSlotNameSize));
  return true;
}
