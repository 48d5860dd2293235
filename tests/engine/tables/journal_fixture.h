// Helpers of the journal and transaction tests: a table-level context with
// transactions, the records of the sample table, one record write through
// the journal's steps, and the committed records of a journal read straight
// from its files, as another station would find them.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file_stream.h"
#include "engine/tables/assoc_format.h"
#include "engine/tables/data_format.h"
#include "engine/tables/file_arrays.h"
#include "engine/tables/journal.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table_manager.h"
#include "platform/rtl/coding.h"
#include "tests/engine/tables/manager_fixture.h"
#include "tests/engine/tables/permanent_part.h"

// A table-level context whose manager keeps its transaction log in
// root + "/trans" (made here). Busy files are retried as long as the
// journal wait lasts (`timeout` seconds).
class TransContext : public TmContext {
 public:
  explicit TransContext(const std::string& root, const std::string& station = "ST",
                        int32_t lifetime = 5, int16_t timeout = 5, int16_t step = 1)
      : TmContext(root, station, 800, timeout) {
    ::mkdir((root + "/trans").c_str(), 0755);
    tTableManagerParams p;
    p.Mode = kTransEnabled;
    p.TransTimeOut = lifetime;
    p.WaitTime = timeout;
    p.DelayUnits = step;
    p.StationName = station;
    p.TransPath = root + "/trans";
    Manager().SetParam(p);
  }
  // The I/O manager, then the table manager.
  tKsStatus Start() {
    const tKsStatus st = Activate();
    return st != kKsOk ? st : Manager().Activate();
  }
};

// Creates the table of SampleElements at `path` (passwords DK, RK, WK).
inline tKsStatus CreateSample(const std::string& path, tTabHandle& h, uint32_t mode = kOpenShared) {
  std::vector<ELEMENT> elems = SampleElements();
  return amTableCreate(path, "DK", "RK", h, elems.data(), static_cast<int32_t>(elems.size()), mode,
                       "WK");
}

// A record of SampleElements (ID, NAME of 20, SUM), number 0.
inline std::string SampleRecord(const std::string& name, int32_t sum, uint32_t id = 0) {
  return U24(0) + U32(id) + name + std::string(20 - name.size(), ' ') +
         U32(static_cast<uint32_t>(sum));
}
inline int32_t SumOf(const std::string& rec) {
  return static_cast<int32_t>(DecodeFixed32(rec.data() + 27));
}

// One record write: the journal wait, the steps, the head; the record gets
// its number. The status.
inline tKsStatus WriteRecord(tTab* t, std::string& rec, tChangeKind kind = tChangeKind::kAdd,
                             const tUniqueCheck& unique = nullptr) {
  tJournalUpdate update(t);
  if (update.Status() != kKsOk) return update.Status();
  const tKsStatus st = amWriteChange(t, rec.data(), kind, unique);
  return st != kKsOk ? st : update.Commit();
}

// Gives the table `h` at `path` (open; closed here) a permanent
// part of `records` (numbered 1.. in order, packed as the table packs them,
// enciphered by the stream) and the associator's record directory, and
// empties its journal. Returns the record directory's offsets.
inline std::vector<uint32_t> WritePermanentPart(const std::string& path, tTabHandle& h,
                                                const std::vector<std::string>& records) {
  std::vector<uint32_t> offsets;
  EXPECT_EQ(PutPermanentPart(path, h, records, {}, offsets), 0);
  return offsets;
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The records of the journal of table `path` (no extension) that its head
// commits, by number (a deletion removes one), read with `spec` (the
// table's). Fails the test on a journal that does not hold what its head
// counts. With `counts`, the entries those counts cover are read instead
// (what a station took for committed).
inline std::map<int32_t, std::string> CommittedRecords(const std::string& path,
                                                       const tPackSpec& spec,
                                                       DNUMHEAD* headOut = nullptr,
                                                       const DNUMHEAD* counts = nullptr) {
  std::map<int32_t, std::string> out;
  const std::string dn = FileBytes(path + ".KDN");
  const std::string dr = FileBytes(path + ".KDR");
  DNUMHEAD head;
  EXPECT_GE(dn.size(), 32u);
  if (dn.size() < 32 || DecodeJournalHead(dn.data(), head) != kKsOk) return out;
  if (headOut != nullptr) *headOut = head;
  tKDTRecUnPacker images(true);
  images.SetSpec(spec);
  const auto len = static_cast<size_t>(spec.RecLength);
  const int32_t entries = (counts != nullptr ? *counts : head).EntryCount();
  for (int32_t i = 0; i < entries; ++i) {
    const auto at = static_cast<size_t>(DifferOffset(i));
    EXPECT_LE(at + 6, dn.size()) << "entry " << i;
    if (at + 6 > dn.size()) break;
    const int32_t number = DifferToNum(dn.data() + at);
    const int32_t pos = DifferToPos(dn.data() + at);
    if (pos == 0) {
      out.erase(number);
      continue;
    }
    const auto img = static_cast<size_t>(ImageOffset(pos, spec.RecLength));
    EXPECT_LE(img + len, dr.size()) << "image " << pos;
    if (img + len > dr.size()) break;
    std::string rec(len, '\0');
    images.UnPack(dr.data() + img, dr.data() + img + len, rec.data());
    EXPECT_EQ(RecNumToPos(rec.data()), number);
    out[number] = rec;
  }
  return out;
}

// The records of the problem table in the temp folder `temp`, by number.
inline std::map<int32_t, std::string> ProblemRecords(const std::string& temp) {
  tTabHandle p = nullptr;
  EXPECT_EQ(amTableOpen(temp + "PROBLEM", "RK", "WK", p, kOpenShared | kOpenNoWrite), 0);
  if (p == nullptr) return {};
  const tPackSpec spec = PackSpecOf(**p);
  EXPECT_EQ(amTableClose(p), 0);
  return CommittedRecords(temp + "PROBLEM", spec);
}
