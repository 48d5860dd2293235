// Table files with hand-built indexes, laid out byte by byte from the
// associator's layout: reference array, keys XORed with the element's page
// byte, 3-byte numbers and three CRCs started with all bits set. Used by the
// index tests and the index benchmark.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/checksum/crc_step.h"
#include "engine/base/cipher.h"
#include "engine/tables/assoc_format.h"
#include "engine/tables/data_format.h"
#include "engine/tables/journal_format.h"
#include "platform/rtl/coding.h"

// One index entry: the key's stored bytes and the record number.
struct IndexEntry {
  std::string key;
  uint32_t number;
};

// Stored bytes of a signed 32-bit key.
inline std::string Int32Key(int32_t v) {
  std::string out;
  PutFixed32(&out, static_cast<uint32_t>(v));
  return out;
}

// The integer square root, by hand.
inline int32_t ISqrt(int32_t n) {
  int32_t s = 0;
  while (static_cast<int64_t>(s + 1) * (s + 1) <= n) ++s;
  return s;
}

// The index block of `entries` (sorted by key) with keys XORed by
// `pageByte`.
inline std::string IndexBlock(const std::vector<IndexEntry>& entries, size_t keyLength,
                              uint8_t pageByte) {
  const auto n = static_cast<int32_t>(entries.size());
  const int32_t s = std::max(1, ISqrt(n));
  const int32_t segments = std::max(1, (s + n - 1) / s);
  std::string refs;
  for (int32_t j = 0; j < segments; ++j) {
    refs += j * s < n ? entries[static_cast<size_t>(j * s)].key : std::string(keyLength, '\0');
  }
  std::string keys;
  std::string numbers;
  keys.reserve(entries.size() * keyLength);
  numbers.reserve(entries.size() * 3);
  for (const IndexEntry& e : entries) {
    keys += e.key;
    PutFixed24(&numbers, e.number);
  }
  std::string plain = refs + keys;
  for (char& c : plain) c = static_cast<char>(c ^ pageByte);
  std::string out = plain + numbers;
  PutFixed32(&out, UpDateCRC(0xFFFFFFFFu, refs.data(), refs.size()));
  PutFixed32(&out, UpDateCRC(0xFFFFFFFFu, keys.data(), keys.size()));
  PutFixed32(&out, UpDateCRC(0xFFFFFFFFu, numbers.data(), numbers.size()));
  return out;
}

// An associator of `n` records and `elemCount` elements whose element k has
// index block `blocks[k - 1]` (missing or empty: no index data).
inline std::string AssociatorBytes(int32_t n, uint16_t elemCount,
                                   const std::vector<std::string>& blocks) {
  tAssocHead a;
  a.Count = n;
  a.ElemCount = elemCount;
  char assoc[kAssocHeadSize];
  EncodeAssocHead(a, assoc);
  std::string out(assoc, kAssocHeadSize);
  out.append(n > 0 ? 4 * (static_cast<size_t>(n) + 1) : 4, '\0');
  size_t pos = out.size() + kInxHeadSize * elemCount;
  std::string data;
  for (size_t k = 0; k < elemCount; ++k) {
    const std::string& b = k < blocks.size() ? blocks[k] : std::string();
    PutFixed32(&out, 0);
    PutFixed32(&out, b.empty() ? 0 : static_cast<uint32_t>(pos));
    PutFixed32(&out, static_cast<uint32_t>(b.size()));
    pos += b.size();
    data += b;
  }
  return out + data;
}

// Writes table `path`'s permanent part of `n` records (an empty record
// area), its associator (AssociatorBytes) and an empty journal over the n
// records. The head and the records file come from creating the table.
inline void PutIndexedParts(const std::string& path, int32_t n, int32_t recLength,
                            const std::string& dataPswd, uint16_t elemCount,
                            const std::vector<std::string>& blocks) {
  tDataHead d;
  d.RecLength = static_cast<uint16_t>(recLength);
  d.Count = n;
  amPreparePswd(d.Pswd, dataPswd);
  std::string head;
  EncodeDataHead(d, head);
  char trailer[kDataPrefixSize];
  EncodeDataTrailer(head, trailer);
  std::ofstream(path + ".KDT", std::ios::binary)
      << head + head + std::string(trailer, kDataPrefixSize);
  std::ofstream(path + ".KAS", std::ios::binary) << AssociatorBytes(n, elemCount, blocks);
  DNUMHEAD dn;
  dn.Total = n;
  char journal[kJournalHeadSize];
  EncodeJournalHead(dn, journal);
  std::ofstream(path + ".KDN", std::ios::binary) << std::string(journal, kJournalHeadSize);
}

// The page byte of element `element` under data password `dataPswd`.
inline uint8_t PageByteOf(const std::string& dataPswd, int16_t element) {
  tPSWD p;
  amPreparePswd(p, dataPswd);
  return amCryptoChar(&p, element);
}
