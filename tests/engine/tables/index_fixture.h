// Tables with hand-built indexes: a head and an empty journal made by the
// table manager, then a permanent-part head of N records and an associator
// whose index blocks are laid out byte by byte from the associator's layout
// (reference array, enciphered keys, 3-byte numbers, three CRCs started with
// all bits set).
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/checksum/crc_step.h"
#include "engine/base/cipher.h"
#include "engine/tables/data_format.h"
#include "engine/tables/journal_format.h"
#include "tests/engine/tables/manager_fixture.h"

// One index entry: the key's stored bytes and the record number.
struct IndexEntry {
  std::string key;
  uint32_t number;
};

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
    numbers += U24(e.number);
  }
  std::string crcs = U32(UpDateCRC(0xFFFFFFFFu, refs.data(), refs.size())) +
                     U32(UpDateCRC(0xFFFFFFFFu, keys.data(), keys.size())) +
                     U32(UpDateCRC(0xFFFFFFFFu, numbers.data(), numbers.size()));
  std::string plain = refs + keys;
  for (char& c : plain) c = static_cast<char>(c ^ pageByte);
  return plain + numbers + crcs;
}

// Stored bytes of a signed 32-bit key.
inline std::string Int32Key(int32_t v) { return U32(static_cast<uint32_t>(v)); }

class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(tm_.Activate(), 0); }
  void TearDown() override {
    if (handle_ != nullptr) {
      EXPECT_EQ(amTableClose(handle_), 0);
    }
  }

  // Creates table T with `elems`, data password "DK", no read or write
  // password.
  void CreateTable(const std::vector<ELEMENT>& elems) {
    elems_ = elems;
    tTabHandle h = nullptr;
    ASSERT_EQ(amTableCreate(Path(), "DK", "", h, elems.data(), static_cast<int32_t>(elems.size()),
                            kOpenShared, ""),
              0);
    recLength_ = (*h)->RecordLength();
    ASSERT_EQ(amTableClose(h), 0);
  }
  // The page byte of element `element`.
  static uint8_t PageByte(int16_t element) {
    tPSWD p;
    amPreparePswd(p, "DK");
    return amCryptoChar(&p, element);
  }
  // Writes a permanent part of `n` records (an empty record area) and an
  // associator whose element k has index block `blocks[k - 1]` (empty: no
  // index data).
  void PutParts(int32_t n, const std::vector<std::string>& blocks) {
    tDataHead d;
    d.RecLength = static_cast<uint16_t>(recLength_);
    d.Count = n;
    amPreparePswd(d.Pswd, "DK");
    std::string head;
    ASSERT_EQ(EncodeDataHead(d, head), 0);
    char trailer[kDataPrefixSize];
    EncodeDataTrailer(head, trailer);
    std::ofstream(Path() + ".KDT", std::ios::binary)
        << head + head + std::string(trailer, kDataPrefixSize);
    std::ofstream(Path() + ".KAS", std::ios::binary) << Associator(n, blocks);
    // An empty journal over the n records.
    DNUMHEAD dn;
    dn.Total = n;
    char journal[kJournalHeadSize];
    EncodeJournalHead(dn, journal);
    std::ofstream(Path() + ".KDN", std::ios::binary) << std::string(journal, kJournalHeadSize);
  }
  std::string Associator(int32_t n, const std::vector<std::string>& blocks) const {
    tAssocHead a;
    a.Count = n;
    a.ElemCount = static_cast<uint16_t>(elems_.size());
    char assoc[kAssocHeadSize];
    EncodeAssocHead(a, assoc);
    std::string out(assoc, kAssocHeadSize);
    out.append(n > 0 ? 4 * (static_cast<size_t>(n) + 1) : 4, '\0');
    size_t pos = out.size() + 12 * elems_.size();
    std::string data;
    for (size_t k = 0; k < elems_.size(); ++k) {
      const std::string& b = k < blocks.size() ? blocks[k] : std::string();
      out += b.empty()
                 ? std::string(12, '\0')
                 : U32(0) + U32(static_cast<uint32_t>(pos)) + U32(static_cast<uint32_t>(b.size()));
      pos += b.size();
      data += b;
    }
    return out + data;
  }
  tKsStatus Open(uint32_t mode = kOpenShared | kOpenNoWrite) {
    return amTableOpen(Path(), "", "", handle_, mode);
  }
  tTab& Table() { return **handle_; }
  std::string Path() const { return dir_ / "T"; }

  TempDir dir_;
  TmContext tm_{dir_.path()};
  std::vector<ELEMENT> elems_;
  int32_t recLength_ = 0;
  tTabHandle handle_ = nullptr;
};
