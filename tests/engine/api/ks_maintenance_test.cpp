// Table maintenance through the interface: the update that merges the
// journal into a new permanent part (renumbered, with its number table),
// the key change, the index rebuild, and an update stopped at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/api/live_records.h"
#include "engine/base/ks_types.h"
#include "engine/results/photo_results.h"
#include "engine/tables/assoc_format.h"
#include "engine/tables/table_status.h"
#include "platform/os/codepage.h"
#include "platform/os/fault_fs.h"
#include "platform/rtl/coding.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/engine/tables/journal_fixture.h"
#include "tests/engine/tables/permanent_part.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/working_folder.h"

namespace fs = std::filesystem;

namespace {

// Record layout of GuestElements: number, ID (3), NAME of 20 (7), SUM (27),
// CITY of 12 (31), NOTE of 30 (43).
constexpr size_t kId = 3;
constexpr size_t kSum = 27;

std::string Text(const std::string& s, size_t n) {
  std::string out = s;
  out.resize(n, ' ');
  return out;
}
std::string Guest(const std::string& name, int32_t sum, int32_t number = 0,
                  const std::string& city = "") {
  return U24(static_cast<uint32_t>(number)) + U32(0) + Text(name, 20) +
         U32(static_cast<uint32_t>(sum)) + Text(city, 12) + Text("", 30);
}
std::string NameOf(const std::string& rec) {
  std::string name = rec.substr(7, 20);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// One live record as a test compares it.
struct Row {
  int32_t Number;
  uint32_t Id;
  std::string Name;
  int32_t Sum;
  bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Row& r) {
  return o << r.Number << ":" << r.Id << ":" << r.Name << ":" << r.Sum;
}

// Verification writes "ksvrfy.log" into the working folder: the test's own.
class MaintenanceTest : public ApiTest {
 protected:
  testsupport::WorkingFolder here_{dir_.path()};
  // Table `name` of GuestElements with guests `names` (sum = position)
  // added through the journal; left open in h_.
  void MakeGuests(const std::string& name, const std::vector<std::string>& names) {
    ASSERT_EQ(Create(name, 0, h_), 0);
    for (size_t i = 0; i < names.size(); ++i) Add(names[i], static_cast<int32_t>(i));
  }
  void Add(const std::string& name, int32_t sum) {
    std::string rec = Guest(name, sum);
    ASSERT_GT(ksRecordUpdate(h_, rec.data()), 0) << name;
  }
  void Change(int32_t number, const std::string& name, int32_t sum) {
    std::string rec = Guest(name, sum, number);
    ASSERT_GT(ksRecordUpdate(h_, rec.data()), 0) << number;
  }
  void Close() {
    ASSERT_EQ(ksTableClose(h_), 0);
    h_ = nullptr;
  }
  // The live records of table `name`, opened shared for it.
  std::vector<Row> Rows(const std::string& name) {
    std::vector<Row> out;
    tKsTable h = nullptr;
    EXPECT_EQ(ksTableOpen(Path(name), "RK", "WK", 1, h), 0);
    if (h == nullptr) return out;
    {
      tTab& t = **TabOf(h);
      Owned<tReqResult> live = LiveRecordSet(TabOf(h), nullptr);
      tLiveRecords rows(t, *live);
      EXPECT_EQ(rows.Open(), 0);
      for (const char* r = rows.Next(); r != nullptr; r = rows.Next()) {
        const std::string rec(r, static_cast<size_t>(t.RecordLength()));
        out.push_back({RecNumToPos(r), DecodeFixed32(&rec[kId]), NameOf(rec),
                       static_cast<int32_t>(DecodeFixed32(&rec[kSum]))});
      }
    }
    EXPECT_EQ(ksTableClose(h), 0);
    return out;
  }
  STATT State(const std::string& name) {
    STATT s{};
    tKsTable h = nullptr;
    EXPECT_EQ(ksTableOpen(Path(name), "RK", "WK", 1, h), 0);
    if (h != nullptr) {
      EXPECT_EQ(ksTableState(h, s), 0);
      EXPECT_EQ(ksTableClose(h), 0);
    }
    return s;
  }
  bool Exists(const std::string& file) const { return fs::exists(Path(file)); }

  tKsTable h_ = nullptr;
};

}  // namespace

TEST_F(MaintenanceTest, UpdateMergesTheJournalRenumbersAndWritesTheNumberTable) {
  MakeGuests("G", {"Ann", "Bob", "Cid", "Dan", "Eve"});
  ASSERT_EQ(ksRecordDelete(h_, 2), 0);
  Change(4, "Dan", 40);
  Close();

  ASSERT_EQ(ksUpdateTable(Path("G"), "RK", "WK", kKsmNumberTable | kKsmVerify), 0);
  const std::vector<Row> want = {
      {1, 0, "Ann", 0}, {2, 2, "Cid", 2}, {3, 3, "Dan", 40}, {4, 4, "Eve", 4}};
  EXPECT_EQ(Rows("G"), want);
  const STATT s = State("G");
  EXPECT_EQ(s.PermCount, 4);
  EXPECT_EQ(s.AddCount + s.DelCount + s.ModCount, 0);
  EXPECT_FALSE(Exists("$TECHTAB"));
  EXPECT_FALSE(ksIsTableMaintenanceBreaked(Path("G")));

  // Header: 0 before, the .KDN of 7 entries, 5 issued, 5 added, 1 changed,
  // 1 deleted, 4 after, the counter 5; then old number -> new.
  const std::string header = Header(1, 8) + U32(0) + U32(32 + 6 * 7) + U32(5) + U32(5) + U32(1) +
                             U32(1) + U32(4) + U32(5) + std::string(6, '\0');
  EXPECT_EQ(FileBytes(Path("G.KSN")), header + U32(1) + U32(0) + U32(2) + U32(3) + U32(4));
  EXPECT_EQ(ksTableVerify(Path("G"), "RK", "WK", kKsvUniqueKeys | kKsvIndexSums), 0);

  // The table goes on: the surrogate counter was kept, keys still hold.
  ASSERT_EQ(ksTableOpen(Path("G"), "RK", "WK", 0, h_), 0);
  Add("Fay", 9);
  std::string dup = Guest("Ann", 1);
  EXPECT_EQ(ksRecordUpdate(h_, dup.data()), -25);
  Close();
  EXPECT_EQ(Rows("G").back(), (Row{5, 5, "Fay", 9}));
}

// Power lost before each file change of an update, in a process of its
// own: the table opens afterwards (once an interrupted move is finished)
// with every live record, and updates again. The second round runs on a
// file system that loses the names of folders not synced since.
TEST_F(MaintenanceTest, AnUpdateStoppedAtAnyStepLosesNoRecord) {
  const auto content = [](std::vector<Row> rows) {
    for (Row& r : rows) r.Number = 0;
    return rows;
  };
  std::vector<Row> want;
  for (bool entries : {false, true}) {
    bool finished = false;
    for (uint64_t nth = 1; !finished && nth < 400; ++nth) {
      SCOPED_TRACE(testing::Message() << nth << (entries ? " names lost" : ""));
      fs::remove_all(Path("$TECHTAB"));
      for (const auto& e : fs::directory_iterator(dir_.path())) {
        if (e.path().filename().string().rfind("G.", 0) == 0) fs::remove(e.path());
      }
      MakeGuests("G", {"Ann", "Bob", "Cid", "Dan", "Eve", "Fay"});
      ASSERT_EQ(ksRecordDelete(h_, 2), 0);
      Change(4, "Dan", 40);
      Close();
      if (want.empty()) want = content(Rows("G"));
      const std::string root = dir_.path();
      const int code = StoppedAtChange(
          root, "MAINT", nth,
          [&] { return ksUpdateTable(root + "/G", "RK", "WK", kKsmNumberTable | kKsmVerify) == 0; },
          entries);
      ASSERT_TRUE(code == 0 || code == kStoppedAtChange) << code;
      finished = code == 0;
      if (ksIsTableMaintenanceBreaked(Path("G"))) {
        ASSERT_EQ(ksRepairBreakedMaintenance(Path("G"), ksrbmDelNew), 0);
      }
      EXPECT_FALSE(ksIsTableMaintenanceBreaked(Path("G")));
      EXPECT_EQ(content(Rows("G")), want);
      EXPECT_EQ(ksTableVerify(Path("G"), "RK", "WK", kKsvIndexSums), 0);
      ASSERT_EQ(ksUpdateTable(Path("G"), "RK", "WK", 0), 0);
      const std::vector<Row> rows = Rows("G");
      ASSERT_EQ(rows.size(), want.size());
      for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].Number, static_cast<int32_t>(i + 1));
    }
    EXPECT_TRUE(finished);
  }
}

namespace {

// Supplies `names` (sum = position) to a load, then ends.
struct Names {
  explicit Names(std::vector<std::string> names) : list(std::move(names)) {}
  tAddFunc method() {
    return tAddFunc::FromFunctionPointer(
        [](void* data, char* record) -> int32_t {
          auto& self = *static_cast<Names*>(data);
          if (self.next >= self.list.size()) return 0;
          const std::string rec = Guest(self.list[self.next], static_cast<int32_t>(self.next));
          std::memcpy(record + 7, rec.data() + 7, rec.size() - 7);
          ++self.next;
          return 1;
        },
        this);
  }
  std::vector<std::string> list;
  size_t next = 0;
};

// Loaded with indexes, duplicates kept.
constexpr int32_t kLoadKeepDuplicates = 2 | 16;

std::string InfoText() {
  tErrorInfo info;
  ksExtError(info);
  return info.InfoText;
}

}  // namespace

TEST_F(MaintenanceTest, AnUpdateWithNothingToMergeChangesNothing) {
  MakeGuests("G", {"Ann", "Bob"});
  Close();
  ASSERT_EQ(ksUpdateTable(Path("G"), "RK", "WK", 0), 0);
  const std::string data = FileBytes(Path("G.KDT"));
  const std::string assoc = FileBytes(Path("G.KAS"));
  ASSERT_EQ(ksUpdateTable(Path("G"), "RK", "WK", kKsmNumberTable), 0);
  EXPECT_EQ(FileBytes(Path("G.KDT")), data);
  EXPECT_EQ(FileBytes(Path("G.KAS")), assoc);
  // Numbers did not move: the number table is its header.
  EXPECT_EQ(FileBytes(Path("G.KSN")), Header(1, 8) + U32(2) + U32(32) + U32(2) + U32(0) + U32(0) +
                                          U32(0) + U32(2) + U32(2) + std::string(6, '\0'));

  // Every record deleted: an empty permanent part and an empty journal.
  ASSERT_EQ(ksTableOpen(Path("G"), "RK", "WK", 0, h_), 0);
  ASSERT_EQ(ksRecordDelete(h_, 1), 0);
  ASSERT_EQ(ksRecordDelete(h_, 2), 0);
  Close();
  ASSERT_EQ(ksUpdateTable(Path("G"), "RK", "WK", 0), 0);
  const STATT s = State("G");
  EXPECT_EQ(s.PermCount + s.AddCount + s.DelCount + s.ModCount, 0);
  EXPECT_TRUE(Rows("G").empty());
  EXPECT_EQ(ksTableVerify(Path("G"), "RK", "WK", kKsvUniqueKeys | kKsvIndexSums), 0);
}

TEST_F(MaintenanceTest, AKeyChangeNeedsTheOldKeyAndKeepsTheRecords) {
  MakeGuests("G", {"Ann", "Bob", "Cid"});
  Close();
  const std::string head = FileBytes(Path("G.KSB"));
  EXPECT_EQ(ksChangeCryptoKey(Path("G"), "RK", "WK", "WRONG", "NEWKEY", 0), -9);
  EXPECT_EQ(FileBytes(Path("G.KSB")), head);
  EXPECT_EQ(ksChangeCryptoKey(Path("G"), "RK", "WK", "DKEY", "NEWKEY", 0), 0);
  EXPECT_EQ(Rows("G"), (std::vector<Row>{{1, 0, "Ann", 0}, {2, 1, "Bob", 1}, {3, 2, "Cid", 2}}));
  tPSWD key{};
  amPreparePswd(key, "NEWKEY");
  EXPECT_EQ(FileBytes(Path("G.KSB")).substr(18, 8), std::string(reinterpret_cast<char*>(&key), 8));
  EXPECT_EQ(ksTableVerify(Path("G"), "RK", "WK", kKsvIndexSums), 0);
  EXPECT_EQ(ksChangeCryptoKey(Path("G"), "RK", "WK", "DKEY", "OTHER", 0), -9);
}

TEST_F(MaintenanceTest, DuplicatesOfAUniqueKeyAreFoundAndRemovedByAnIndexRebuild) {
  ASSERT_EQ(Create("D", 0, h_), 0);
  Close();
  Names names({"Ann", "Bob", "Ann", "Cid"});
  ASSERT_EQ(ksLoadRecords(Path("D"), "RK", "WK", kLoadKeepDuplicates, names.method(), 0), 0);
  EXPECT_EQ(ksTableVerify(Path("D"), "RK", "WK", 0), 0);
  EXPECT_EQ(ksTableVerify(Path("D"), "RK", "WK", kKsvUniqueKeys), -25);

  EXPECT_EQ(ksBuildIndexes(Path("D"), "RK", "WK", kKsmToProblem), 1);
  EXPECT_NE(InfoText().find(
                "Проиндексировано  4 ключа(ей). 1 отвергнутых записей выведено в таблицу PROBLEM"),
            std::string::npos);
  EXPECT_EQ(Rows("D"), (std::vector<Row>{{1, 0, "Ann", 0}, {2, 1, "Bob", 1}, {4, 3, "Cid", 3}}));
  EXPECT_EQ(ksTableVerify(Path("D"), "RK", "WK", kKsvUniqueKeys | kKsvIndexSums), 0);
  // Built again before an update: the duplicate is deleted already.
  EXPECT_EQ(ksBuildIndexes(Path("D"), "RK", "WK", 0), 0);
  EXPECT_EQ(State("D").DelCount, 1);
  ASSERT_EQ(ksUpdateTable(Path("D"), "RK", "WK", 0), 0);
  EXPECT_EQ(ksBuildIndexes(Path("D"), "RK", "WK", 0), 0);
  const std::string info = InfoText();
  EXPECT_EQ(info.substr(info.rfind('\n') + 1), "Проиндексировано 4 ключа(ей)");
}

// An index file whose head a write cut short does not open; an index
// rebuild makes it again from the data, directory and indexes.
TEST_F(MaintenanceTest, AnIndexRebuildMendsATornIndexFile) {
  MakeGuests("G", {"Ann", "Bob", "Cid"});
  Close();
  ASSERT_EQ(ksUpdateTable(Path("G"), "RK", "WK", 0), 0);
  const std::vector<Row> want = Rows("G");
  const std::string kas = FileBytes(Path("G.KAS"));
  for (size_t cut : {size_t{12}, size_t{20}, size_t{27}}) {
    SCOPED_TRACE(cut);
    std::string torn = kas;
    std::fill(torn.begin() + static_cast<std::ptrdiff_t>(cut), torn.begin() + kAssocHeadSize, '\0');
    testsupport::WriteFile(Path("G.KAS"), torn);
    tKsTable h = nullptr;
    EXPECT_EQ(ksTableOpen(Path("G"), "RK", "WK", 0, h), kKsAssocDamaged);
    EXPECT_EQ(ksBuildIndexes(Path("G"), "RK", "WK", 0), 0);
    EXPECT_EQ(Rows("G"), want);
    EXPECT_EQ(ksTableVerify(Path("G"), "RK", "WK", kKsvUniqueKeys | kKsvIndexSums), 0);
  }
}

TEST_F(MaintenanceTest, VerificationFindsDamageAndLogsTheFirstBadRecord) {
  // A wrong record number: record 2 says 5, record 3 says 6; only the first
  // is reported.
  tTabHandle h = nullptr;
  ASSERT_EQ(CreateSample(Path("W"), h, 0), 0);
  std::vector<std::string> records = {SampleRecord("A", 1, 0), SampleRecord("B", 2, 1),
                                      SampleRecord("C", 3, 2)};
  PosToRecNum(records[0].data(), 1);
  PosToRecNum(records[1].data(), 5);
  PosToRecNum(records[2].data(), 6);
  const std::vector<uint32_t> offsets = WritePermanentPart(Path("W"), h, records);
  EXPECT_EQ(ksTableVerify(Path("W"), "RK", "WK", 0), -92);

  char line[200];
  std::snprintf(
      line, sizeof line,
      "Проверка постоянной части таблицы \"W\" : запись 2 (смещение = $%x): неверный номер\n",
      52 + offsets[1]);
  EXPECT_EQ(FileBytes("ksvrfy.log"), os::Cp1251ToUtf8(line));

  // A journal entry two numbers above the last one issued.
  MakeGuests("J", {"Ann", "Bob", "Cid"});
  Close();
  EXPECT_EQ(ksTableVerify(Path("J"), "RK", "WK", kKsvUniqueKeys), 0);
  std::string dn = FileBytes(Path("J.KDN"));
  dn.replace(32 + 12, 3, U24(5));
  testsupport::WriteFile(Path("J.KDN"), dn);
  EXPECT_EQ(ksTableVerify(Path("J"), "RK", "WK", 0), -80);

  // A permanent part whose last record was cut off.
  MakeGuests("C", {"Ann", "Bob", "Cid"});
  Close();
  ASSERT_EQ(ksUpdateTable(Path("C"), "RK", "WK", 0), 0);
  ASSERT_EQ(ksTableVerify(Path("C"), "RK", "WK", 0), 0);
  fs::resize_file(Path("C.KDT"), fs::file_size(Path("C.KDT")) - 3);
  EXPECT_EQ(ksTableVerify(Path("C"), "RK", "WK", 0), -12);
  EXPECT_EQ(FileBytes("ksvrfy.log"), os::Cp1251ToUtf8(line));

  // An index that no longer agrees with the records: the first key of
  // NAME (element 2, 20 bytes; 3 records, so 3 reference keys before the
  // key array) altered. Only the check of the key partitions looks.
  MakeGuests("K", {"Ann", "Bob", "Cid"});
  Close();
  ASSERT_EQ(ksUpdateTable(Path("K"), "RK", "WK", 0), 0);
  EXPECT_EQ(ksTableVerify(Path("K"), "RK", "WK", kKsvKeyPartitions | kKsvUniqueKeys), 0);
  std::string kas = FileBytes(Path("K.KAS"));
  const size_t heads = kAssocHeadSize + 4 * (3 + 1);
  const uint32_t name = DecodeFixed32(&kas[heads + kInxHeadSize + 4]);
  kas[name + 3 * 20 + 5] ^= 0x01;
  testsupport::WriteFile(Path("K.KAS"), kas);
  EXPECT_EQ(ksTableVerify(Path("K"), "RK", "WK", 0), 0);
  EXPECT_EQ(ksTableVerify(Path("K"), "RK", "WK", kKsvKeyPartitions), -10);
}

// A copy of G rebuilt in $TECHTAB while G goes on: the replace carries the
// later changes over, renumbered.
TEST_F(MaintenanceTest, AReplaceCarriesOverChangesMadeAfterTheRebuild) {
  MakeGuests("G", {"Ann", "Bob", "Cid", "Dan", "Eve"});
  ASSERT_EQ(ksRecordDelete(h_, 2), 0);
  Close();
  const auto rebuild = [&] {
    fs::create_directories(Path("$TECHTAB"));
    ASSERT_EQ(ksTableCopy(Path("$TECHTAB/G"), Path("G"), "RK", 0), 0);
    ASSERT_EQ(ksUpdateTable(Path("$TECHTAB/G"), "RK", "WK", kKsmNumberTable), 0);
    ASSERT_TRUE(Exists("$TECHTAB/G.KSN"));
  };
  rebuild();
  // Nothing written since: the rebuilt table takes the place as it is.
  const std::string ksn = FileBytes(Path("$TECHTAB/G.KSN"));
  {
    std::string longer = ksn;
    longer.replace(14, 4, U32(32 + 6 * 9));
    testsupport::WriteFile(Path("$TECHTAB/G.KSN"), longer);
    const std::string journal = FileBytes(Path("G.KDN"));
    EXPECT_EQ(ksTableReplace(Path("G"), "RK", "WK"), -51);
    EXPECT_EQ(FileBytes(Path("G.KDN")), journal);
    testsupport::WriteFile(Path("$TECHTAB/G.KSN"), ksn);
  }

  ASSERT_EQ(ksTableOpen(Path("G"), "RK", "WK", 0, h_), 0);
  Change(4, "Dan", 40);
  Add("Fay", 9);
  ASSERT_EQ(ksRecordDelete(h_, 5), 0);
  Close();
  ASSERT_EQ(ksTableReplace(Path("G"), "RK", "WK"), 0);
  EXPECT_EQ(
      Rows("G"),
      (std::vector<Row>{{1, 0, "Ann", 0}, {2, 2, "Cid", 2}, {3, 3, "Dan", 40}, {5, 5, "Fay", 9}}));
  const STATT s = State("G");
  EXPECT_EQ(s.PermCount, 4);
  EXPECT_EQ(s.AddCount, 1);
  EXPECT_EQ(s.ModCount, 1);
  EXPECT_EQ(s.DelCount, 1);
  EXPECT_FALSE(Exists("$TECHTAB"));
  EXPECT_FALSE(Exists("G.KSN"));
  EXPECT_EQ(ksTableVerify(Path("G"), "RK", "WK", kKsvUniqueKeys | kKsvIndexSums), 0);

  // A rebuild that nothing followed: the journal starts empty after it.
  ASSERT_EQ(ksTableOpen(Path("G"), "RK", "WK", 0, h_), 0);
  ASSERT_EQ(ksRecordDelete(h_, 1), 0);
  Close();
  rebuild();
  ASSERT_EQ(ksTableReplace(Path("G"), "RK", "WK"), 0);
  EXPECT_EQ(Rows("G"), (std::vector<Row>{{1, 2, "Cid", 2}, {2, 3, "Dan", 40}, {3, 5, "Fay", 9}}));
  EXPECT_EQ(State("G").PermCount, 3);
  EXPECT_EQ(ksTableVerify(Path("G"), "RK", "WK", kKsvUniqueKeys | kKsvIndexSums), 0);
}

TEST_F(MaintenanceTest, AKeyKindChangeDoesWhatTheNewKindNeeds) {
  constexpr int16_t kName = 2, kSum = 3, kCity = 4;
  ASSERT_EQ(Create("K", 0, h_), 0);
  for (const auto& [name, city] : std::vector<std::pair<std::string, std::string>>{
           {"Ann", "Tver"}, {"Bob", "Omsk"}, {"Cid", "Tver"}}) {
    std::string rec = Guest(name, 1, 0, city);
    ASSERT_GT(ksRecordUpdate(h_, rec.data()), 0);
  }
  Close();
  ASSERT_EQ(ksUpdateTable(Path("K"), "RK", "WK", 0), 0);
  const std::string data = FileBytes(Path("K.KDT"));
  const std::string assoc = FileBytes(Path("K.KAS"));

  EXPECT_EQ(ksChangeKeyType(Path("K"), "RK", "WK", kSum, 3, 0), -18);
  // Unique to plain: the descriptor alone.
  EXPECT_EQ(ksChangeKeyType(Path("K"), "RK", "WK", kName, 1, 0), 0);
  EXPECT_EQ(static_cast<uint8_t>(FileBytes(Path("K.KSB"))[48 + 16 + 10]) & 0x30, 0x10);
  EXPECT_EQ(FileBytes(Path("K.KDT")), data);
  EXPECT_EQ(FileBytes(Path("K.KAS")), assoc);
  // Plain field to unique key: a full update that rejects the duplicate.
  EXPECT_EQ(ksChangeKeyType(Path("K"), "RK", "WK", kCity, 2, 0), 1);
  const std::vector<Row> rows = Rows("K");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Name, "Ann");
  EXPECT_EQ(rows[1].Name, "Bob");
  EXPECT_EQ(ksTableVerify(Path("K"), "RK", "WK", kKsvUniqueKeys | kKsvIndexSums), 0);
  // And back to none: the indexes are built without it.
  EXPECT_EQ(ksChangeKeyType(Path("K"), "RK", "WK", kCity, 0, 0), 0);
  EXPECT_EQ(ksTableVerify(Path("K"), "RK", "WK", kKsvIndexSums), 0);
}

TEST_F(MaintenanceTest, AJournalRepairKeepsWhatStandsAndReplacesWhatCannot) {
  MakeGuests("L", {"Ann", "Bob", "Cid"});
  Change(1, "Ann", 10);
  ASSERT_EQ(ksRecordDelete(h_, 2), 0);
  Close();
  const std::string dn = FileBytes(Path("L.KDN"));
  const std::string dr = FileBytes(Path("L.KDR"));
  ASSERT_EQ(ksRepairTableLog(Path("L"), "RK", "WK", false), 0);
  EXPECT_EQ(FileBytes(Path("L.KDN")), dn);
  EXPECT_EQ(FileBytes(Path("L.KDR")), dr);
  EXPECT_EQ(FileBytes(Path("L.~DN")), dn);
  EXPECT_EQ(FileBytes(Path("L.~DR")), dr);

  // Image 3 (Cid) numbered far beyond the last number: an added-and-deleted
  // placeholder takes number 3.
  std::string bad = dr;
  bad.replace(32 + 2 * 73, 3, U24(1000));
  testsupport::WriteFile(Path("L.KDR"), bad);
  ASSERT_EQ(ksRepairTableLog(Path("L"), "RK", "WK", false), 0);
  EXPECT_NE(InfoText().find("Запись журнала (номер в журнале) 3 удалена  , тело записи: E80300"),
            std::string::npos);
  EXPECT_EQ(Rows("L"), (std::vector<Row>{{1, 0, "Ann", 10}}));
  const STATT s = State("L");
  EXPECT_EQ(s.AddCount, 3);
  EXPECT_EQ(s.DelCount, 2);
  EXPECT_EQ(s.ModCount, 1);
  EXPECT_EQ(ksTableVerify(Path("L"), "RK", "WK", 0), 0);
}

TEST_F(MaintenanceTest, ARepairKeepsReadableRecordsAndRemovesTheOthers) {
  // No permanent part: nothing to do.
  MakeGuests("N", {"Ann"});
  Close();
  EXPECT_EQ(ksRepairTable(Path("N"), "RK", "WK", true, false), 0);
  EXPECT_EQ(Rows("N").size(), 1u);

  // Fixed-length records (numbers only): record 2 says 7; it is kept
  // renumbered and removed as suspect, with a copy in PROBLEM.
  tElementArray fixed = {Elem("ID", 0, 4, 0, 8, 3), Elem("SUM", 0, 4, 0, 7, 1)};
  ASSERT_EQ(ksTableCreate(Path("F"), fixed, "DKEY", "RK", "WK", 0, h_), 0);
  std::vector<std::string> records;
  for (int32_t i : {1, 2, 3}) {
    records.push_back(U24(static_cast<uint32_t>(i == 2 ? 7 : i)) +
                      U32(static_cast<uint32_t>(i - 1)) + U32(static_cast<uint32_t>(10 * i)));
  }
  tTabHandle th = TabOf(h_);
  WritePermanentPart(Path("F"), th, records);
  h_ = nullptr;
  EXPECT_EQ(ksRepairTable(Path("F"), "RK", "WK", true, true), 1);
  tKsTable f = nullptr;
  ASSERT_EQ(ksTableOpen(Path("F"), "RK", "WK", 0, f), 0);
  STATT s{};
  ASSERT_EQ(ksTableState(f, s), 0);
  EXPECT_EQ(s.PermCount, 3);
  EXPECT_EQ(s.DelCount, 1);
  std::string rec(11, '\0');
  EXPECT_EQ(ksReadRecordByHandle(f, 3, rec.data()), 0);
  EXPECT_EQ(DecodeFixed32(&rec[7]), 30u);
  EXPECT_EQ(ksTableClose(f), 0);
  EXPECT_EQ(ksTableVerify(Path("F"), "RK", "WK", kKsvIndexSums), 0);

  // Record 2's key SUM holds its type's NULL, outside the key's domain: an
  // empty record keeps its number, and PROBLEM receives the record itself.
  ASSERT_EQ(ksTableCreate(Path("D"), fixed, "DKEY", "RK", "WK", 0, h_), 0);
  records.clear();
  for (uint32_t i : {1u, 2u, 3u})
    records.push_back(U24(i) + U32(i - 1) + U32(i == 2 ? 0x80000000u : 10 * i));
  th = TabOf(h_);
  WritePermanentPart(Path("D"), th, records);
  h_ = nullptr;
  EXPECT_EQ(ksRepairTable(Path("D"), "RK", "WK", true, true), 1);
  std::string temp;
  ksTempPath(temp);
  const auto problem = ProblemRecords(temp);
  ASSERT_EQ(problem.size(), 1u);
  EXPECT_EQ(problem.begin()->second.substr(3), records[1].substr(3));
  EXPECT_EQ(State("D").PermCount, 3);
  EXPECT_EQ(State("D").DelCount, 1);
  EXPECT_EQ(ksTableVerify(Path("D"), "RK", "WK", kKsvIndexSums), 0);

  // Variable-length records: record 2's number is damaged; the walk picks
  // up again at record 3 and record 2 is lost.
  ASSERT_EQ(Create("V", 0, h_), 0);
  records = {Guest("Ann", 0, 1), Guest("Bob", 1, 9), Guest("Cid", 2, 3)};
  EncodeFixed32(&records[1][kId], 1);
  EncodeFixed32(&records[2][kId], 2);
  th = TabOf(h_);
  WritePermanentPart(Path("V"), th, records);
  h_ = nullptr;
  EXPECT_EQ(ksRepairTable(Path("V"), "RK", "WK", true, false), 1);
  EXPECT_EQ(Rows("V"), (std::vector<Row>{{1, 0, "Ann", 0}, {3, 2, "Cid", 2}}));
  EXPECT_EQ(ksTableVerify(Path("V"), "RK", "WK", kKsvUniqueKeys | kKsvIndexSums), 0);
}

// A number table cut short or of another kind is refused; the live table
// stays as it was.
TEST_F(MaintenanceTest, ADamagedNumberTableLeavesTheTableAlone) {
  MakeGuests("G", {"Ann", "Bob", "Cid"});
  ASSERT_EQ(ksRecordDelete(h_, 2), 0);
  Close();
  fs::create_directories(Path("$TECHTAB"));
  ASSERT_EQ(ksTableCopy(Path("$TECHTAB/G"), Path("G"), "RK", 0), 0);
  ASSERT_EQ(ksUpdateTable(Path("$TECHTAB/G"), "RK", "WK", kKsmNumberTable), 0);
  const std::string ksn = FileBytes(Path("$TECHTAB/G.KSN"));
  ASSERT_EQ(ksn.size(), 48u + 4 * 3);
  std::string otherKind = ksn;
  otherKind[9] = 3;
  const struct {
    std::string bytes;
    int16_t status;
  } cases[] = {{ksn.substr(0, 48 + 4), -51}, {ksn.substr(0, 20), -1}, {otherKind, -52}};
  const std::string journal = FileBytes(Path("G.KDN"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    testsupport::WriteFile(Path("$TECHTAB/G.KSN"), c.bytes);
    EXPECT_EQ(ksTableReplace(Path("G"), "RK", "WK"), c.status);
    EXPECT_EQ(FileBytes(Path("G.KDN")), journal);
    EXPECT_FALSE(ksIsTableMaintenanceBreaked(Path("G")));
  }
  testsupport::WriteFile(Path("$TECHTAB/G.KSN"), ksn);
  ASSERT_EQ(ksTableReplace(Path("G"), "RK", "WK"), 0);
  EXPECT_EQ(Rows("G"), (std::vector<Row>{{1, 0, "Ann", 0}, {2, 2, "Cid", 2}}));
}

// A journal whose last image was cut off: the repair keeps the whole
// images and their entries, and the table opens and verifies again.
TEST_F(MaintenanceTest, AJournalCutInsideAnImageIsRepaired) {
  MakeGuests("L", {"Ann", "Bob", "Cid"});
  Close();
  fs::resize_file(Path("L.KDR"), 32 + 2 * 73 + 30);
  tKsTable h = nullptr;
  EXPECT_NE(ksTableOpen(Path("L"), "RK", "WK", 0, h), 0);
  ASSERT_EQ(ksRepairTableLog(Path("L"), "RK", "WK", false), 0);
  EXPECT_EQ(Rows("L"), (std::vector<Row>{{1, 0, "Ann", 0}, {2, 1, "Bob", 1}}));
  EXPECT_EQ(ksTableVerify(Path("L"), "RK", "WK", kKsvUniqueKeys), 0);
}

// A unique group key (NAME and SUM) holding one value twice.
TEST_F(MaintenanceTest, AUniqueGroupKeyIsVerifiedToo) {
  tTabHandle h = nullptr;
  ASSERT_EQ(CreateSample(Path("U"), h, 0), 0);
  std::vector<std::string> records = {SampleRecord("A", 1, 0), SampleRecord("A", 1, 1),
                                      SampleRecord("A", 2, 2)};
  for (int32_t i = 0; i < 3; ++i) PosToRecNum(records[static_cast<size_t>(i)].data(), i + 1);
  WritePermanentPart(Path("U"), h, records);
  ASSERT_EQ(ksRepairTable(Path("U"), "RK", "WK", true, false), 1);
  EXPECT_EQ(ksTableVerify(Path("U"), "RK", "WK", kKsvUniqueKeys | kKsvIndexSums), 0);
  // The repair's deletion sits in the journal; the permanent part still
  // holds both, which the key's index over the live records does not see.
  ASSERT_EQ(ksUpdateTable(Path("U"), "RK", "WK", 0), 0);
  EXPECT_EQ(ksTableVerify(Path("U"), "RK", "WK", kKsvUniqueKeys), 0);
}

namespace {

// A station whose shared table went out of use (its files closed, as when
// the I/O manager needs the handles) while another station rebuilt it:
// back in use, its key look-ups answer from the rebuilt index.
TEST_F(MaintenanceTest, AnIndexRebuiltWhileATableWasOutOfUseIsReadAfresh) {
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i) names.push_back("G" + std::to_string(1000 + i));
  MakeGuests("S", names);
  Close();
  ASSERT_EQ(ksUpdateTable(Path("S"), "RK", "WK", 0), 0);
  ASSERT_EQ(State("S").PermCount, 400);

  const auto find = [](tKsTable h, const std::string& name) {
    const std::string value = Text(name, 20);
    return ksRecordByUniq(nullptr, h, 2, value.data(), nullptr);
  };
  tKsTable h = nullptr;
  ASSERT_EQ(ksTableOpen(Path("S"), "RK", "WK", 1, h), 0);
  for (int i = 0; i < 400; i += 37) EXPECT_EQ(find(h, names[i]), i + 1) << names[i];
  (*TabOf(h))->Deactivate();

  // Another station renames record 201 and merges the journal: the index
  // is written again with as many keys as before.
  const std::string root = dir_.path();
  ChildProcess rebuild([&] {
    SetKsThreadContext(nullptr);
    ApiContext other(root, "S2");
    if (other.status() != 0) return 10;
    tKsTable w = nullptr;
    if (ksTableOpen(root + "/S", "RK", "WK", 0, w) != 0) return 11;
    std::string rec = Guest("A0200", 200, 201);
    const bool changed = ksRecordUpdate(w, rec.data()) > 0;
    if (ksTableClose(w) != 0 || !changed) return 12;
    return ksUpdateTable(root + "/S", "RK", "WK", 0) == 0 ? 0 : 13;
  });
  ASSERT_EQ(rebuild.Join(), 0);

  EXPECT_EQ(find(h, "A0200"), 201);
  EXPECT_EQ(find(h, "G1200"), 0);
  for (int i = 0; i < 400; i += 37) EXPECT_EQ(find(h, names[i]), i + 1) << names[i];
  EXPECT_EQ(ksTableClose(h), 0);
}

}  // namespace
