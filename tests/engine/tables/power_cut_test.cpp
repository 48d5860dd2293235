// Power cuts at random points while three stations write into two shared
// tables, in transactions over both, over one, outside transactions and in
// transactions rolled back, adding records and writing new versions of
// them, and a fourth runs a table update (a transaction giving a set of
// existing records of both tables a new version): after every cut a station
// that only reads finds every record a station was told was committed, in
// its last acknowledged version (or a later one tried since), and the
// update's records all in one version; so do the writers once they have
// started again and cleared what the cut left. Both models of what a cut keeps of
// names are run: a new name durable with its file, and a name durable only
// with its folder's sync.
//
// The stations take turns in one process behind one fault layer, so that a
// cut stops all of them at the same change and loses what none of them
// synced. A seed makes each run of cuts repeatable. Then the same work runs
// in processes of their own, killed together at random moments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tables/trans_id.h"
#include "engine/tables/trans_log_format.h"
#include "engine/tables/transaction.h"
#include "platform/os/fault_fs.h"
#include "tests/engine/tables/journal_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kStations = 3;
constexpr int kCut = 77;  // the exit code of a round stopped by its cut
constexpr int kLost = 30;
const char* const kTables[] = {"T1", "T2"};

// Cuts per model; KALO_POWER_CUTS sets another count (the long run of
// scripts/power-cuts).
int CutsPerModel() {
  const char* n = getenv("KALO_POWER_CUTS");
  return n != nullptr ? std::max(atoi(n), 1) : 300;
}

// The journal of writes: a line "A t sum name who" before a write is tried,
// "K t sum name who" once it was acknowledged and "F t sum name who" once it
// failed, for the record of sum `sum` in table `t` (its name telling its
// version), written by process `who`; "E 0 0 - 0" once every station of a
// round was stopped.
void Note(int fd, char what, int table, int32_t sum, const std::string& name) {
  const std::string line = std::string(1, what) + " " + std::to_string(table) + " " +
                           std::to_string(sum) + " " + name + " " + std::to_string(::getpid()) +
                           "\n";
  (void)!::write(fd, line.data(), line.size());
}

// Notes in the journal at `path` that the round's stations are stopped: a
// write they left unanswered can commit no later.
void NoteRoundEnd(const std::string& path) { std::ofstream(path, std::ios::app) << "E 0 0 - 0\n"; }

// For each acknowledged record (table, sum): the names it may have now.
// Stations in processes of their own note their writes in whatever order
// the processes run, so the journal's order is not the order of the
// commits: a version committed between its "A" and its "K" (or "F", or the
// round's end, for one never answered) may be the last one unless another version
// acknowledged was tried only after that span ended, and so committed
// after it. Where one process writes, that is the last acknowledged version
// and those tried since.
std::map<std::pair<int, int32_t>, std::set<std::string>> Acknowledged(const std::string& path) {
  struct Span {
    int tried = 0;
    int ended = std::numeric_limits<int>::max();
    bool acked = false;
  };
  std::map<std::pair<int, int32_t>, std::map<std::string, Span>> versions;
  std::ifstream in(path);
  char what = 0;
  int table = 0;
  int32_t sum = 0;
  std::string name;
  int who = 0;
  std::vector<Span*> open;  // tried in this round, not answered yet
  for (int line = 1; in >> what >> table >> sum >> name >> who; ++line) {
    if (what == 'E') {
      for (Span* span : open) span->ended = std::min(span->ended, line);
      open.clear();
      continue;
    }
    const auto [it, added] = versions[{table, sum}].try_emplace(name);
    // A new record is noted only once it was acknowledged.
    if (added) it->second.tried = line;
    if (what == 'A') open.push_back(&it->second);
    if (what == 'K') it->second.acked = true;
    if (what != 'A') it->second.ended = std::min(it->second.ended, line);
  }
  std::map<std::pair<int, int32_t>, std::set<std::string>> out;
  for (const auto& [key, spans] : versions) {
    int lastTried = 0;  // the latest start of an acknowledged version
    for (const auto& [name, span] : spans)
      if (span.acked) lastTried = std::max(lastTried, span.tried);
    if (lastTried == 0) continue;
    for (const auto& [name, span] : spans)
      if (span.ended > lastTried || (span.acked && span.tried == lastTried)) out[key].insert(name);
  }
  return out;
}

// The journal's lines about record (table, sum), numbered, for a failure's
// message.
std::vector<std::string> NotesOf(const std::string& path, std::pair<int, int32_t> key) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::istringstream fields(line);
    char what = 0;
    int table = 0;
    int32_t sum = 0;
    if (fields >> what >> table >> sum && std::make_pair(table, sum) == key)
      out.push_back(std::to_string(n) + ": " + line);
  }
  return out;
}

std::string NameOf(const std::string& rec) {
  std::string name = rec.substr(7, 20);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

class Stations {
 public:
  explicit Stations(const std::string& root) : root_(root) {}
  // Starts the stations in the order given; false (with `why`) on failure.
  bool Start(const std::vector<int>& order, std::string& why) {
    contexts_.resize(kStations + 1);
    handles_.assign(kStations + 1, std::vector<tTabHandle>(2, nullptr));
    for (int s : order) {
      // Transactions live 2 s and writers wait up to 10 s for a table, so
      // that a stamp a cut left behind is cleared by the next writer.
      contexts_[s] = std::make_unique<TransContext>(root_, "W" + std::to_string(s), 2, 10, 1);
      if (const tKsStatus st = contexts_[s]->Start(); st != 0) {
        why = "start of W" + std::to_string(s) + ": " + std::to_string(st);
        return false;
      }
      for (int t = 0; t < 2; ++t) {
        if (const tKsStatus st =
                amTableOpen(root_ + "/" + kTables[t], "RK", "WK", handles_[s][t], kOpenShared);
            st != 0) {
          why = "open by W" + std::to_string(s) + ": " + std::to_string(st);
          return false;
        }
      }
    }
    return true;
  }
  // Station `s` makes the calls from now.
  tTab* T(int s, int t) {
    contexts_[s]->Use();
    return *handles_[s][t];
  }
  tTableManager& M(int s) {
    contexts_[s]->Use();
    return contexts_[s]->Manager();
  }

 private:
  std::string root_;
  std::vector<std::unique_ptr<TransContext>> contexts_;
  std::vector<std::vector<tTabHandle>> handles_;
};

// What `tables` (open, of the thread's station) hold against what was
// acknowledged; empty when all is there. `asRead`: by the counts the station
// takes for committed, else by the heads' own.
std::string Missing(const std::string& root, const std::string& acks, tTab* const* tables,
                    bool asRead) {
  const auto acked = Acknowledged(acks);
  std::ostringstream out;
  for (int t = 0; t < 2; ++t) {
    DNUMHEAD head;
    tDiffState counts;
    if (asRead && amReadDiffHead(tables[t], counts) != 0) {
      out << kTables[t] << " cannot be read; ";
      continue;
    }
    const auto records = CommittedRecords(root + "/" + kTables[t], PackSpecOf(*tables[t]), &head,
                                          asRead ? &counts : nullptr);
    // A stamp may stay: a cut can make a head durable with the stamp of a
    // transaction whose entry in the log it lost; writers clear it once its
    // deadline has passed, as a killed station's.
    const std::string stamp = amIsTrIDEmpty(head.Trid)
                                  ? std::string()
                                  : " (stamp " + std::to_string(TridNumber(head.Trid)) + "/" +
                                        std::to_string(TridDeadline(head.Trid)) + ")";
    std::map<int32_t, std::string> names;
    for (const auto& [number, rec] : records) names[SumOf(rec)] = NameOf(rec);
    int lost = 0;
    int older = 0;
    for (const auto& [key, allowed] : acked) {
      if (key.first != t) continue;
      const auto it = names.find(key.second);
      if (it == names.end()) {
        if (lost++ < 5) out << kTables[t] << " lost " << key.second << "; ";
      } else if (allowed.count(it->second) == 0) {
        if (older++ < 5) {
          out << kTables[t] << " " << key.second << " is back as " << it->second << " (noted:";
          for (const std::string& line : NotesOf(acks, key)) out << " [" << line << "]";
          out << "); ";
        }
      }
    }
    if (lost > 0 || older > 0) {
      out << kTables[t] << stamp << ": " << lost << " acknowledged records lost, " << older
          << " back older; ";
    }
  }
  if (!out.str().empty()) {
    // What the stations had to go by.
    std::vector<tTransData> log;
    DecodeTransLog(FileBytes(root + "/trans/KESTAR.TRT"), log);
    for (const tTransData& e : log) {
      out << "entry " << e.Station << " " << TridNumber(e.Id) << "/" << TridDeadline(e.Id) << "; ";
    }
    for (const auto& entry : std::filesystem::directory_iterator(root + "/trans")) {
      out << "file " << entry.path().filename().string() << "; ";
    }
  }
  return out.str();
}

// Records of the table update have sums from here on; other work leaves
// them alone.
constexpr int32_t kUpdateSums = 2000000000;
constexpr int kUpdateRows = 12;

// One random piece of work of station `mine` (its manager and its two open
// tables), noted in the journal `fd`: a commit over both tables, one rolled
// back, a record written in a transaction over one table or outside one (a
// new record, or every other time a new version of a committed one). `sum`
// and `sum + 1` are the new records' sums; `what` says which it was.
tKsStatus RandomWork(std::mt19937_64& random, tTableManager& m, tTab* const* tables,
                     const std::string& root, const std::string& mine, int32_t sum, int fd,
                     std::string& what) {
  const int kind = static_cast<int>(random() % 4);
  const int t = static_cast<int>(random() % 2);
  tKsStatus rc = 0;
  if (kind == 0 || kind == 3) {
    // Over both tables; the last kind is rolled back.
    tTab* both[] = {tables[0], tables[1]};
    tTrans* tr = nullptr;
    rc = m.StartTrans(both, 2, tr);
    for (int k = 0; rc == 0 && k < 2; ++k) {
      std::string r = SampleRecord(mine, sum + k);
      rc = WriteRecord(both[k], r);
    }
    if (rc == 0) {
      rc = m.FinishTrans(tr, kind == 0);
    } else if (tr != nullptr) {
      m.FinishTrans(tr, false);
    }
    if (rc == 0 && kind == 0) {
      Note(fd, 'K', 0, sum, mine);
      Note(fd, 'K', 1, sum + 1, mine);
    }
    what = kind == 0 ? "commit over both" : "rollback over both";
    return rc;
  }
  tTab* one = tables[t];
  std::string r = SampleRecord(mine, sum);
  tChangeKind change = tChangeKind::kAdd;
  if (random() % 2 == 0) {
    auto records = CommittedRecords(root + "/" + kTables[t], PackSpecOf(*one));
    std::erase_if(records, [](const auto& e) { return SumOf(e.second) >= kUpdateSums; });
    if (!records.empty()) {
      auto it = records.begin();
      std::advance(it, static_cast<long>(random() % records.size()));
      const std::string version = "V" + std::to_string(sum);
      r = it->second;
      r.replace(7, 20, version + std::string(20 - version.size(), ' '));
      change = tChangeKind::kChange;
    }
  }
  Note(fd, 'A', t, SumOf(r), NameOf(r));
  tTrans* tr = nullptr;
  if (kind == 1) rc = m.StartTrans(&one, 1, tr);
  if (rc == 0) rc = WriteRecord(one, r, change);
  if (kind == 1 && rc == 0) {
    rc = m.FinishTrans(tr, true);
  } else if (tr != nullptr) {
    m.FinishTrans(tr, false);
  }
  Note(fd, rc == 0 ? 'K' : 'F', t, SumOf(r), NameOf(r));
  what = kind == 1 ? "commit over one" : "write";
  return rc;
}

// The table update: one transaction over both tables giving every record
// of the update the new `version`, noted in the journal `fd`.
tKsStatus UpdateAll(tTableManager& m, tTab* const* tables, const std::string& root, int fd,
                    const std::string& version) {
  tTab* both[] = {tables[0], tables[1]};
  tTrans* tr = nullptr;
  tKsStatus rc = m.StartTrans(both, 2, tr);
  std::vector<std::pair<int, int32_t>> written;
  for (int t = 0; rc == 0 && t < 2; ++t) {
    for (auto& [number, rec] : CommittedRecords(root + "/" + kTables[t], PackSpecOf(*both[t]))) {
      if (SumOf(rec) < kUpdateSums || rc != 0) continue;
      rec.replace(7, 20, version + std::string(20 - version.size(), ' '));
      Note(fd, 'A', t, SumOf(rec), version);
      rc = WriteRecord(both[t], rec, tChangeKind::kChange);
      written.emplace_back(t, SumOf(rec));
    }
  }
  if (rc == 0) {
    rc = m.FinishTrans(tr, true);
  } else if (tr != nullptr) {
    m.FinishTrans(tr, false);
  }
  for (const auto& [t, sum] : written) Note(fd, rc == 0 ? 'K' : 'F', t, sum, version);
  return rc;
}

// The versions the table update's records have now, by the counts a
// station that only reads takes for committed (`asRead`) or by the heads'
// own.
std::set<std::string> UpdateVersions(const std::string& root, tTab* const* tables, bool asRead) {
  std::set<std::string> versions;
  for (int t = 0; t < 2; ++t) {
    tDiffState counts;
    if (asRead && amReadDiffHead(tables[t], counts) != 0) return {"(unreadable)"};
    DNUMHEAD head;
    int rows = 0;
    for (const auto& [number, rec] : CommittedRecords(
             root + "/" + kTables[t], PackSpecOf(*tables[t]), &head, asRead ? &counts : nullptr)) {
      if (SumOf(rec) < kUpdateSums) continue;
      versions.insert(NameOf(rec));
      ++rows;
    }
    if (rows != kUpdateRows) versions.insert("(" + std::to_string(rows) + " rows)");
  }
  return versions;
}

// Makes the two tables, with the table update's records in version "U0".
int MakeTables(const std::string& root, const std::string& acks) {
  TransContext tm(root, "MAKE");
  if (tm.Start() != 0) return 1;
  const int fd = ::open(acks.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  for (int t = 0; t < 2; ++t) {
    tTabHandle h = nullptr;
    if (CreateSample(root + "/" + kTables[t], h) != 0) return 2;
    for (int i = 0; i < kUpdateRows; ++i) {
      std::string r = SampleRecord("U0", kUpdateSums + i);
      if (WriteRecord(*h, r) != 0) return 3;
      Note(fd, 'K', t, kUpdateSums + i, "U0");
    }
    amTableClose(h);
  }
  ::close(fd);
  return 0;
}

// One round: a station that only reads checks the tables as the last cut
// left them, the writing stations start again (clearing what they left) and
// check them once more, and then random work runs until the cut at change
// `cutAt`.
int Round(const std::string& root, const std::string& acks, bool namesNeedFolderSync, uint64_t seed,
          int round) {
  std::mt19937_64 random(seed);
  os::FaultFileSystem faults;
  os::ScopedFileSystem scoped(&faults);
  faults.DropUnsyncedEntries(namesNeedFolderSync);
  // Half the cuts may fall inside the stations' start (and their clearing
  // of what the last cut left).
  const bool early = random() % 2 == 0;
  const uint64_t cutAt = 1 + random() % (early ? 60 : 400);
  const auto cut = [&faults] {
    faults.SimulateCrash();
    ::_exit(kCut);
  };
  if (early) faults.BeforeChange(cutAt, cut);
  {
    // A station that only reads, before the writers clear what the cut
    // left, takes every acknowledged commit for committed too.
    TransContext reader(root, "R", 2, 10, 1);
    if (reader.Start() != 0) return 13;
    std::vector<tTabHandle> h(2, nullptr);
    for (int t = 0; t < 2; ++t) {
      if (amTableOpen(root + "/" + kTables[t], "RK", "WK", h[t], kOpenShared | kOpenNoWrite) != 0) {
        return 14;
      }
    }
    tTab* tables[] = {*h[0], *h[1]};
    std::string missing = Missing(root, acks, tables, true);
    if (const auto update = UpdateVersions(root, tables, true); update.size() != 1)
      missing += "the table update in " + std::to_string(update.size()) + " versions";
    for (tTabHandle& t : h) amTableClose(t);
    if (!missing.empty()) {
      fprintf(stderr, "read before round %d: %s\n", round, missing.c_str());
      return kLost;
    }
  }
  std::vector<int> order = {0, 1, 2, 3};
  std::shuffle(order.begin(), order.end(), random);
  Stations st(root);
  std::string why;
  if (!st.Start(order, why)) {
    fprintf(stderr, "%s\n", why.c_str());
    return 10;
  }
  const std::vector<tTab*> tables = {st.T(0, 0), st.T(0, 1)};
  std::string missing = Missing(root, acks, tables.data(), false);
  if (const auto update = UpdateVersions(root, tables.data(), false); update.size() != 1)
    missing += "the table update in " + std::to_string(update.size()) + " versions";
  if (!missing.empty()) {
    fprintf(stderr, "before round %d: %s\n", round, missing.c_str());
    return kLost;
  }
  if (!early) faults.BeforeChange(cutAt, cut);
  const int fd = ::open(acks.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (fd < 0) return 11;
  for (int op = 0; op < 80; ++op) {
    // The last station runs the table update.
    const int s = static_cast<int>(random() % (kStations + 1));
    tTab* tables[] = {st.T(s, 0), st.T(s, 1)};
    std::string what = "table update";
    if (const tKsStatus rc =
            s == kStations
                ? UpdateAll(st.M(s), tables, root, fd, "U" + std::to_string(round * 100 + op))
                : RandomWork(random, st.M(s), tables, root, "W" + std::to_string(s),
                             round * 1000 + op * 2, fd, what);
        rc != 0) {
      fprintf(stderr, "round %d, W%d, %s: %d\n", round, s, what.c_str(), rc);
      ::close(fd);
      return 12;
    }
  }
  ::close(fd);
  // The cut falls after the work, then.
  faults.SimulateCrash();
  return 0;
}

// Runs `cuts` rounds on fresh tables (made anew every 100 rounds, so that
// the fault layer's copies of the files stay small); the failures found.
void RunCuts(bool namesNeedFolderSync, int cuts, uint64_t seed) {
  TempDir dir;
  const std::string root = dir.path();
  const std::string acks = root + "/acks";
  int ranThrough = 0;
  size_t versions = 0;  // new versions acknowledged
  const auto countVersions = [&] {
    for (const auto& [key, names] : Acknowledged(acks)) {
      versions += std::count_if(names.begin(), names.end(),
                                [](const std::string& n) { return n[0] == 'V'; });
    }
  };
  for (int round = 0; round < cuts; ++round) {
    if (round % 100 == 0) {
      countVersions();
      for (const auto& entry : std::filesystem::directory_iterator(root)) {
        std::filesystem::remove_all(entry.path());
      }
      ChildProcess make([&] { return MakeTables(root, acks); });
      ASSERT_EQ(make.Join(), 0);
    }
    const uint64_t roundSeed = seed * 1000003 + static_cast<uint64_t>(round);
    ChildProcess child([&] { return Round(root, acks, namesNeedFolderSync, roundSeed, round); });
    const int rc = child.Join();
    NoteRoundEnd(acks);
    ranThrough += rc == 0 ? 1 : 0;
    ASSERT_TRUE(rc == 0 || rc == kCut)
        << "round " << round << " (seed " << roundSeed << "): exit " << rc;
  }
  countVersions();
  // Most cuts fall inside the work, and records got new versions.
  EXPECT_LT(ranThrough, cuts / 3);
  EXPECT_GT(versions, static_cast<size_t>(cuts) / 4);
}

// What the journal of writes allows a record to hold, for lines "what name
// who" about one record: in one process the last acknowledged version and
// those tried since; across processes also a version whose write overlapped
// the last one acknowledged, since either may have committed last.
TEST(PowerCuts, JournalAllowsEveryVersionThatMayHaveCommittedLast) {
  struct Case {
    const char* lines;
    std::set<std::string> allowed;  // empty: the record is not checked
  };
  const Case cases[] = {
      {"K W0 1", {"W0"}},
      {"A V1 1", {}},
      {"K W0 1 A V1 1 K V1 1 A V2 1 F V2 1 A V3 1 K V3 1 A V4 1", {"V3", "V4"}},
      {"K W0 1 A V1 1 K V1 1 A V2 1 F V2 1", {"V1", "V2"}},
      // Acknowledged in the other order than committed.
      {"K W0 1 A V1 1 A V2 2 K V2 2 K V1 1", {"V1", "V2"}},
      {"K W0 1 A V1 1 A V2 2 K V1 1 K V2 2", {"V1", "V2"}},
      // Committed and killed before it was noted; after the round no longer.
      {"K W0 1 A V1 1 A V2 2 K V2 2", {"V1", "V2"}},
      {"K W0 1 A V1 1 A V2 2 K V2 2 E - 0", {"V1", "V2"}},
      {"K W0 1 A V1 1 E - 0 A V2 2 K V2 2", {"V2"}},
      // Over before the other one was tried.
      {"K W0 1 A V1 1 K V1 1 A V2 2 K V2 2", {"V2"}},
      {"K W0 1 A V1 1 F V1 1 A V2 2 K V2 2", {"V2"}},
      {"K W0 1 A V1 1 A V2 2 F V2 2 A V3 2 K V3 2 K V1 1", {"V1", "V3"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    {
      std::istringstream in(c.lines);
      std::ofstream out(dir / "acks", std::ios::trunc);
      std::string what, name, who;
      while (in >> what >> name >> who) out << what << " 1 7 " << name << " " << who << "\n";
    }
    const auto acked = Acknowledged(dir / "acks");
    const auto it = acked.find({1, 7});
    EXPECT_EQ(it == acked.end() ? std::set<std::string>() : it->second, c.allowed) << c.lines;
  }
}

TEST(PowerCuts, NewNamesDurableWithTheirFilesLoseNoAcknowledgedCommit) {
  RunCuts(false, CutsPerModel(), 1);
}

TEST(PowerCuts, NamesDurableWithTheirFolderSyncLoseNoAcknowledgedCommit) {
  RunCuts(true, CutsPerModel(), 2);
}

// ---- Stations killed at random, each a process of its own ----

// Kill rounds; KALO_KILL_ROUNDS sets another count.
int KillRounds() {
  const char* n = getenv("KALO_KILL_ROUNDS");
  return n != nullptr ? std::max(atoi(n), 1) : 40;
}

// Opens both tables for the station of the thread; false on failure.
bool OpenBoth(const std::string& root, std::vector<tTabHandle>& h, uint32_t mode) {
  h.assign(2, nullptr);
  for (int t = 0; t < 2; ++t)
    if (amTableOpen(root + "/" + kTables[t], "RK", "WK", h[t], mode) != 0) return false;
  return true;
}

// The table update: transactions over both tables, each giving every record
// of the update a new version, until the process is killed.
int TableUpdate(ChildProcess& self, const std::string& root, const std::string& acks, int round) {
  TransContext tm(root, "UPD", 2, 10, 1);
  std::vector<tTabHandle> h;
  if (tm.Start() != 0 || !OpenBoth(root, h, kOpenShared)) return 20;
  const int fd = ::open(acks.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  self.Ready();
  for (int k = 0;; ++k) {
    tTab* both[] = {*h[0], *h[1]};
    const tKsStatus rc =
        UpdateAll(tm.Manager(), both, root, fd, "U" + std::to_string(round * 100000 + k));
    // Another station's transaction may hold a table: then nothing is promised.
    if (rc != 0 && rc != kKsTableInTrans)
      fprintf(stderr, "round %d, table update: %d\n", round, rc);
  }
}

// A writing station until the process is killed.
int Writer(ChildProcess& self, const std::string& root, const std::string& acks, int round,
           int station, uint64_t seed) {
  std::mt19937_64 random(seed);
  const std::string mine = "W" + std::to_string(station);
  TransContext tm(root, mine, 2, 10, 1);
  std::vector<tTabHandle> h;
  if (tm.Start() != 0 || !OpenBoth(root, h, kOpenShared)) return 20;
  const int fd = ::open(acks.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  self.Ready();
  tTab* tables[] = {*h[0], *h[1]};
  for (int op = 0;; ++op) {
    // Sums of their own: the round, the station and the step.
    if (op >= 50000) return 21;
    const int32_t sum = round * 300000 + station * 100000 + op * 2;
    std::string what;
    if (const tKsStatus rc = RandomWork(random, tm.Manager(), tables, root, mine, sum, fd, what);
        rc != 0 && rc != kKsTableInTrans)
      fprintf(stderr, "round %d, %s, %s: %d\n", round, mine.c_str(), what.c_str(), rc);
  }
}

// Three writing stations and a table update, each a process of its own,
// all killed at one random moment, round after round: a station that only
// reads, started after each kill, finds every acknowledged record in its
// last acknowledged version, a later one tried since or one whose write ran
// beside that one's in another station, and the table update's records all
// in one version: all of a transaction or none of it.
TEST(RandomKills, ThreeWritersAndATableUpdateLoseNoAcknowledgedCommit) {
  TempDir dir;
  const std::string root = dir.path();
  const std::string acks = root + "/acks";
  ChildProcess make([&] { return MakeTables(root, acks); });
  ASSERT_EQ(make.Join(), 0);
  std::mt19937_64 random(7);
  const int rounds = KillRounds();
  std::set<std::string> seen;  // versions of the update readers found
  for (int round = 1; round <= rounds; ++round) {
    {
      std::vector<std::unique_ptr<ChildProcess>> stations;
      stations.push_back(std::make_unique<ChildProcess>(
          [&](ChildProcess& self) { return TableUpdate(self, root, acks, round); }));
      for (int s = 0; s < kStations; ++s) {
        const uint64_t seed = random();
        stations.push_back(std::make_unique<ChildProcess>(
            [&, s, seed](ChildProcess& self) { return Writer(self, root, acks, round, s, seed); }));
      }
      for (auto& station : stations) ASSERT_TRUE(station->WaitReady()) << "round " << round;
      // Some work, into a commit of the update or between them.
      ::usleep(static_cast<useconds_t>(100000 + random() % 500000));
      std::shuffle(stations.begin(), stations.end(), random);
      for (auto& station : stations) station->Kill();
      for (auto& station : stations) ASSERT_EQ(station->Join(), 128 + SIGKILL) << "round " << round;
      NoteRoundEnd(acks);
    }
    int32_t versions = 0;
    ChildProcess reader([&](ChildProcess& self) {
      TransContext tm(root, "R", 2, 10, 1);
      std::vector<tTabHandle> h;
      if (tm.Start() != 0 || !OpenBoth(root, h, kOpenShared | kOpenNoWrite)) return 13;
      tTab* tables[] = {*h[0], *h[1]};
      const std::string missing = Missing(root, acks, tables, true);
      const std::set<std::string> update = UpdateVersions(root, tables, true);
      self.Ready(update.size() == 1 && update.begin()->rfind("U", 0) == 0
                     ? std::stoi(update.begin()->substr(1))
                     : -1);
      if (!missing.empty()) fprintf(stderr, "after round %d: %s\n", round, missing.c_str());
      if (update.size() != 1)
        for (const std::string& v : update) fprintf(stderr, "update version %s\n", v.c_str());
      return missing.empty() ? 0 : kLost;
    });
    ASSERT_TRUE(reader.WaitReady(&versions)) << "round " << round;
    EXPECT_GE(versions, 0) << "the table update's records in more than one version, round "
                           << round;
    ASSERT_EQ(reader.Join(), 0) << "round " << round;
    seen.insert(std::to_string(versions));
  }
  // The update did commit between kills.
  EXPECT_GT(seen.size(), static_cast<size_t>(rounds) / 2);
}

}  // namespace
