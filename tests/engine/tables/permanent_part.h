// Permanent parts written straight into a table's files, for tests and
// benchmarks: the records packed as the table packs them (enciphered by the
// stream), the associator with its record directory and, when asked, hand-
// built indexes of chosen elements (index_files.h), and an empty journal
// over the records. No test framework: statuses come back to the caller.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/compare_method.h"
#include "engine/base/field_keys.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file_stream.h"
#include "engine/tables/file_arrays.h"
#include "engine/tables/journal_format.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table.h"
#include "engine/tables/table_manager.h"
#include "tests/engine/tables/index_files.h"

// Gives table `h` at `path` (open; closed here) a permanent part of
// `records` (numbered 1.. in order) and an associator whose element k has
// the index block blocks[k - 1] (missing or empty: none), and empties its
// journal. offsets := the record directory. 0 or the first failure.
inline tKsStatus PutPermanentPart(const std::string& path, tTabHandle& h,
                                  const std::vector<std::string>& records,
                                  const std::vector<std::string>& blocks,
                                  std::vector<uint32_t>& offsets) {
  tDataHead head;
  head.RecLength = static_cast<uint16_t>((*h)->RecordLength());
  head.Count = static_cast<int32_t>(records.size());
  head.Surrogate = static_cast<uint32_t>(records.size());
  head.Pswd = (*h)->DataKey();
  offsets.assign(1, 0);
  tDBFile* kdt = nullptr;
  tKsStatus st = amCreate(path + ".KDT", kdt);
  if (st != kKsOk) return st;
  {
    auto packer = (*h)->CreateRecUnPacker(false);
    std::string packed(static_cast<size_t>(packer->MaxRecSize()), '\0');
    for (const std::string& r : records) {
      offsets.push_back(offsets.back() +
                        static_cast<uint32_t>(packer->Pack(r.data(), packed.data())));
    }
    tPVArray area(new tDBFileStream(kdt, false, head.HeadLength(), &(*h)->DataKey()), true, 0, 0, 0,
                  std::move(packer));
    area.StartScan(kScanWrite, 0);
    for (const std::string& r : records) area.PutNext(r.data());
    area.FlushBuf();
    head.DataSize = area.DataSize();
  }
  UpDateDataHead(kdt, head);
  amClose(kdt);
  const auto elemCount = static_cast<uint16_t>((*h)->Head().Elements.size());
  std::string assoc = AssociatorBytes(head.Count, elemCount, blocks);
  std::string directory;
  for (const uint32_t o : offsets) PutFixed32(&directory, o);
  assoc.replace(kAssocHeadSize, directory.size(), directory);
  std::ofstream(path + ".KAS", std::ios::binary | std::ios::trunc) << assoc;
  st = amTableClose(h);
  if (st != kKsOk) return st;
  tDBFile* kdn = nullptr;
  tDBFile* kdr = nullptr;
  st = amOpen(path + ".KDN", 0, kdn);
  if (st == kKsOk) st = amOpen(path + ".KDR", 0, kdr);
  if (st == kKsOk) st = TruncateJournal(kdn, kdr, head.Count, head.Surrogate);
  if (kdn != nullptr) amClose(kdn);
  if (kdr != nullptr) amClose(kdr);
  return st;
}

// The index blocks of `elements` of table `h` built from `records` (data
// password "DK"), one slot per element.
inline std::vector<std::string> IndexBlocks(tTabHandle h, const std::vector<std::string>& records,
                                            const std::vector<int16_t>& elements) {
  const auto elemCount = static_cast<uint16_t>((*h)->Head().Elements.size());
  std::vector<std::string> blocks(elemCount);
  for (const int16_t element : elements) {
    const tDetail& d = (*h)->Detail(element);
    const auto len = static_cast<size_t>(d.KeyLength);
    const auto at = static_cast<size_t>(d.Offset);
    tCmpMethod compare;
    amBuildKeyRank(d.Type, static_cast<uint32_t>(len), compare);
    std::vector<IndexEntry> entries;
    entries.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      entries.push_back({records[i].substr(at, len), static_cast<uint32_t>(i + 1)});
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const IndexEntry& a, const IndexEntry& b) {
      return compare(a.key.data(), b.key.data()) < 0;
    });
    blocks[static_cast<size_t>(element - 1)] = IndexBlock(entries, len, PageByteOf("DK", element));
  }
  return blocks;
}

// PutPermanentPart with indexes of `elements` built from the records.
inline tKsStatus PutIndexedPermanentPart(const std::string& path, tTabHandle& h,
                                         const std::vector<std::string>& records,
                                         const std::vector<int16_t>& elements) {
  std::vector<uint32_t> offsets;
  return PutPermanentPart(path, h, records, IndexBlocks(h, records, elements), offsets);
}
