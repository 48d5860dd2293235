// Encoding and decoding the transaction log and the commit records.
#include "engine/tables/trans_log_format.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "core/checksum/crc_step.h"
#include "engine/base/file_header.h"
#include "engine/tables/table_files.h"
#include "platform/rtl/coding.h"

namespace {

// Both the log and the commit record begin with this header, so the header test alone does not
// tell one from the other.
std::string Header() {
  KSHEAD h;
  amFormKestarHeader(h, kKindTransLog);
  return std::string(reinterpret_cast<const char*>(h.bytes), kKsHeadSize);
}

// The length is tested first because the copy below always takes a whole header.
tKsStatus TestHeader(const std::string& bytes) {
  if (bytes.size() < kKsHeadSize) return kKsTransLogDamaged;
  KSHEAD h;
  std::memcpy(h.bytes, bytes.data(), kKsHeadSize);
  return amTestKsHeader(h, kKindTransLog);
}

// A zero-terminated string at `pos` of `bytes`; false when no zero follows.
bool ReadZ(const std::string& bytes, size_t& pos, std::string& out) {
  // On failure `pos` and `out` stay as they were. On success `pos` ends just past the zero, so it
  // is at most the size.
  const size_t zero = bytes.find('\0', pos);
  if (zero == std::string::npos) return false;
  out.assign(bytes, pos, zero - pos);
  pos = zero + 1;
  return true;
}

// Needs `pos` <= the size: the subtraction is unsigned and would wrap to a huge number otherwise.
// Callers keep this by advancing only over bytes already checked.
bool ReadU32(const std::string& bytes, size_t& pos, uint32_t& out) {
  if (bytes.size() - pos < 4) return false;
  out = DecodeFixed32(bytes.data() + pos);
  pos += 4;
  return true;
}

// "A/B/T1" gives folder "A/B" and name "T1". The slash is stored in neither; DecodeTransLog puts
// it back.
void SplitName(const std::string& full, std::string& folder, std::string& name) {
  const size_t slash = full.find_last_of('/');
  folder = slash == std::string::npos ? std::string() : full.substr(0, slash);
  name = slash == std::string::npos ? full : full.substr(slash + 1);
}

}  // namespace

// The binary search relies on the order AddTable keeps; a name appended to `Tables` directly could
// be missed.
bool tTransData::UsedInTrans(const std::string& fullName) const {
  return std::binary_search(Tables.begin(), Tables.end(), fullName);
}

void tTransData::AddTable(const std::string& fullName) {
  const auto at = std::lower_bound(Tables.begin(), Tables.end(), fullName);
  if (at == Tables.end() || *at != fullName) Tables.insert(at, fullName);
}

// Folder table and entries are built side by side in one pass, since the table comes first in the
// file but is complete only after the last entry.
std::string EncodeTransLog(const std::vector<tTransData>& entries) {
  std::string folders;
  std::map<std::string, uint32_t> offsets;
  std::string body;
  for (const tTransData& e : entries) {
    body += e.Station;
    body.push_back('\0');
    body.append(reinterpret_cast<const char*>(e.Id.bytes), kTridSize);
    PutFixed32(&body, static_cast<uint32_t>(e.Tables.size()));
    for (const std::string& full : e.Tables) {
      std::string folder, name;
      SplitName(full, folder, name);
      // The size of `folders` before the append is where a new folder will start. With "C:/A" then
      // "C:/BC" the offsets are 0 and 5; a repeated folder gets its first offset back.
      auto [it, added] = offsets.emplace(folder, static_cast<uint32_t>(folders.size()));
      if (added) {
        folders += folder;
        folders.push_back('\0');
      }
      PutFixed32(&body, it->second);
      body += name;
      body.push_back('\0');
    }
  }
  std::string out = Header();
  PutFixed32(&out, static_cast<uint32_t>(offsets.size()));
  PutFixed32(&out, static_cast<uint32_t>(entries.size()));
  // The last byte is 0 in every case: it closes a table name, or belongs to a zero table count or
  // a zero transaction count.
  return out + folders + body;
}

// On failure `entries` keeps what was decoded before the bad place, so only the status tells
// whether the list is whole.
tKsStatus DecodeTransLog(const std::string& bytes, std::vector<tTransData>& entries) {
  entries.clear();
  const tKsStatus st = TestHeader(bytes);
  if (st != kKsOk) return st;
  if (bytes.size() < kTransLogHeadSize || bytes.back() != '\0') return kKsTransLogDamaged;
  size_t pos = kKsHeadSize;
  uint32_t folderCount = 0, count = 0;
  // The size check above covers both counts, so these two results need no test.
  ReadU32(bytes, pos, folderCount);
  ReadU32(bytes, pos, count);
  // Every folder and entry takes at least one byte, so the counts are
  // bounded by the file before anything is allocated.
  if (folderCount > bytes.size() || count > bytes.size()) return kKsTransLogDamaged;
  // Keyed by start offset, so an entry's offset pointing into the middle of a folder is not found
  // and counts as damage.
  std::map<uint32_t, std::string> folders;
  for (uint32_t i = 0; i < folderCount; ++i) {
    const auto offset = static_cast<uint32_t>(pos - kTransLogHeadSize);
    std::string folder;
    if (!ReadZ(bytes, pos, folder)) return kKsTransLogDamaged;
    folders[offset] = folder;
  }
  for (uint32_t i = 0; i < count; ++i) {
    tTransData e;
    uint32_t tables = 0;
    if (!ReadZ(bytes, pos, e.Station) || bytes.size() - pos < kTridSize) return kKsTransLogDamaged;
    std::memcpy(e.Id.bytes, bytes.data() + pos, kTridSize);
    pos += kTridSize;
    // A table takes at least five bytes, so a count above the bytes left cannot be true.
    if (!ReadU32(bytes, pos, tables) || tables > bytes.size() - pos) return kKsTransLogDamaged;
    for (uint32_t k = 0; k < tables; ++k) {
      uint32_t offset = 0;
      std::string name;
      if (!ReadU32(bytes, pos, offset) || !ReadZ(bytes, pos, name)) return kKsTransLogDamaged;
      const auto folder = folders.find(offset);
      if (folder == folders.end()) return kKsTransLogDamaged;
      // AddTable sorts and drops duplicates, so lookups work whatever order the file has.
      e.AddTable(folder->second + "/" + name);
    }
    entries.push_back(std::move(e));
  }
  return kKsOk;
}

std::string CommitRecordName(const TRID& id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string name;
  for (const uint8_t b : id.bytes) {
    // High half first, in stored byte order: byte 0x1F becomes "1F".
    name.push_back(kDigits[b >> 4]);
    name.push_back(kDigits[b & 15]);
  }
  return name + kCommitRecordExt;
}

std::string EncodeCommitRecord(const tCommitRecord& record) {
  std::string out = Header();
  out.append(reinterpret_cast<const char*>(record.Id.bytes), kTridSize);
  PutFixed32(&out, static_cast<uint32_t>(record.Tables.size()));
  for (const tCommitRecord::Table& t : record.Tables) {
    char head[kJournalHeadSize];
    EncodeJournalHead(t.Saved, head);
    out.append(head, kJournalHeadSize);
    out += t.FullName;
    out.push_back('\0');
  }
  // The sum is worked out before it is appended, so it covers the header through the last name but
  // not itself.
  PutFixed32(&out, UpDateCRC(0xFFFFFFFFu, out.data(), out.size()));
  return out;
}

bool DecodeCommitRecord(const std::string& bytes, tCommitRecord& record) {
  record = tCommitRecord();
  // The minimum is header, id, table count and checksum; it keeps the subtraction and fixed reads
  // below in bounds.
  if (TestHeader(bytes) != kKsOk || bytes.size() < kKsHeadSize + kTridSize + 8) return false;
  // Parsing runs on the bytes without the checksum, so no name or head can reach into it.
  const std::string body = bytes.substr(0, bytes.size() - 4);
  if (DecodeFixed32(bytes.data() + body.size()) !=
      UpDateCRC(0xFFFFFFFFu, body.data(), body.size())) {
    return false;
  }
  size_t pos = kKsHeadSize;
  std::memcpy(record.Id.bytes, body.data() + pos, kTridSize);
  pos += kTridSize;
  uint32_t count = 0;
  if (!ReadU32(body, pos, count) || count > body.size()) return false;
  for (uint32_t i = 0; i < count; ++i) {
    tCommitRecord::Table t;
    // The size test must come first, as DecodeJournalHead is given no length.
    if (body.size() - pos < kJournalHeadSize ||
        DecodeJournalHead(body.data() + pos, t.Saved) != kKsOk) {
      return false;
    }
    pos += kJournalHeadSize;
    if (!ReadZ(body, pos, t.FullName)) return false;
    record.Tables.push_back(std::move(t));
  }
  // Bytes left after the last table make the record invalid, even with a matching checksum.
  return pos == body.size();
}
