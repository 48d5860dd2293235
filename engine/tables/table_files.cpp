// Kind extensions, table file names and the head check sum.
#include "engine/tables/table_files.h"

#include <cstring>

#include "core/checksum/crc_step.h"
#include "engine/base/names.h"

namespace {
constexpr const char* kExtensions[kFileKindCount] = {".KSB", ".KAS", ".KDT", ".KDN",
                                                     ".KDR", ".KLK", ".KLL", ".TRT"};
}  // namespace

const char* KindExtension(int16_t kind) {
  return kind >= 0 && kind < kFileKindCount ? kExtensions[kind] : "";
}

tKsStatus SysFileName(const std::string& path, int16_t kind, std::string& name) {
  name.clear();
  if (kind < 0 || kind >= kFileKindCount) return kKsBadOperand;
  std::string full;
  tKsStatus st = amCanonizeName(full, path);
  if (st != kKsOk) return st;
  // amGetFileExt answers a pointer into `full`, so the offset has to be taken before `full`
  // changes. A canonical name ending in ORDERS.DAT is cut to ORDERS and gets .KAS for kind 1.
  const char* ext = amGetFileExt(full.c_str());
  full.resize(static_cast<size_t>(ext - full.c_str()));
  full += kExtensions[kind];
  if (full.size() > kMaxCanonicalName) return kKsNameTooLong;
  name = std::move(full);
  return kKsOk;
}

tKsStatus amSysFileName(char* dest, const char* path, int16_t kind) {
  std::string name;
  const tKsStatus st = SysFileName(path, kind, name);
  // The copy includes the closing zero. After a failure `name` is empty, so this one byte is all
  // that is written.
  std::memcpy(dest, name.c_str(), name.size() + 1);
  return st;
}

uint32_t HeadCRC(const void* buf, size_t len, size_t crcOffset) {
  static constexpr uint8_t kZero[4] = {0, 0, 0, 0};
  const auto* p = static_cast<const uint8_t*>(buf);
  uint32_t crc = UpDateCRC(0xFFFFFFFFu, p, crcOffset);
  // Four zero bytes stand in for the stored sum, so the result is the same before and after the
  // sum is written into the buffer.
  crc = UpDateCRC(crc, kZero, 4);
  return UpDateCRC(crc, p + crcOffset + 4, len - crcOffset - 4);
}
