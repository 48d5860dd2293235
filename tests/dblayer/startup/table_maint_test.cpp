#include "dblayer/startup/table_maint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/startup/table_files.h"
#include "platform/os/codepage.h"
#include "platform/os/fault_fs.h"
#include "tests/dblayer/bindata/bindata_fixture.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/working_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace bindatatest;

// The questions asked and the answers given, through the core's hook.
struct Asked {
  static inline std::vector<std::string> texts;
  static inline std::vector<int> answers;
  static int Answer(const std::string& text, int) {
    texts.push_back(os::OemToAnsi(text));
    if (answers.empty()) return kMbResultOk;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  Asked(std::vector<int> a) {
    texts.clear();
    answers = std::move(a);
    fMessageBoxSt = &Answer;
  }
  ~Asked() { fMessageBoxSt = nullptr; }
};

class TableMaintTest : public ::testing::Test {
 public:
  void SetUp() override {
    here_.reset();  // a test that sets up again leaves the old folder first
    db_ = std::make_unique<dbtest::EngineDb>();
    schema_ = db_->db->Schema();
    // Verification writes "ksvrfy.log" into the working folder: the test's own.
    here_ = std::make_unique<testsupport::WorkingFolder>(Folder());
  }
  TSubSchema* Table(const std::string& name) { return schema_->FindSubSchemaAddr(name); }
  std::string Full(const std::string& name) { return SubSchFullName(true, Table(name)); }
  std::string Folder() { return db_->Folder(); }
  // Appends NAME values to MAIN's journal without the unique check.
  void AddUnchecked(const std::vector<std::string>& names) {
    CloseHandlers();
    tKsTable h{};
    ASSERT_EQ(ksTableOpen(Full("MAIN"), "", "", 0, h), 0);
    size_t next = 0;
    struct Feed {
      const std::vector<std::string>* names;
      size_t* next;
      int32_t Supply(char* record) {
        if (*next >= names->size()) return 0;
        // ID (4 bytes) then NAME (21) after the 3-byte number.
        int32_t id = static_cast<int32_t>(1000 + *next);
        std::memcpy(record + 3, &id, 4);
        std::memset(record + 7, 0, 21);
        std::memcpy(record + 7, (*names)[*next].data(), (*names)[*next].size());
        ++*next;
        return 1;
      }
    } feed{&names, &next};
    ASSERT_EQ(ksAddRecords(h, 0, tAddFunc::Bind<&Feed::Supply>(&feed), kBatchNoUniqueCheck), 0);
    ksTableClose(h);
  }
  void CloseHandlers() {
    for (const char* t : {"MAIN", "SCANS"}) CloseSubSchemaHandler(db_->db, Table(t));
  }
  int32_t Records(const std::string& full) {
    tKsTable h{};
    if (ksTableOpen(full, "", "", 0, h) != 0) return -1;
    STATT s{};
    ksTableState(h, s);
    ksTableClose(h);
    return s.PermCount + s.AddCount - s.DelCount;
  }

  std::unique_ptr<dbtest::EngineDb> db_;
  TSchemaDef* schema_ = nullptr;
  std::unique_ptr<testsupport::WorkingFolder> here_;  // left before db_ removes the folder
};

TEST_F(TableMaintTest, MergeWithAnEmptyJournalLeavesTheFilesAlone) {
  os::FaultFileSystem faults;
  os::ScopedFileSystem scope(&faults);
  EXPECT_EQ(UpdateTable(true, Table("MAIN")), 0);
  EXPECT_EQ(faults.ChangeCount(), 0u);
}

// Rejected records go into the Problem folder; a second batch of them finds
// the table's name taken there and takes a numbered one: nothing is lost.
TEST_F(TableMaintTest, RejectedRecordsAreMovedToTheProblemFolderEveryTime) {
  const std::string problem = Folder() + "/Problem/";
  AddUnchecked({"Ann", "Bob", "Ann", "Ann", "Bob"});
  EXPECT_EQ(UpdateTable(true, Table("MAIN")), -25);
  EXPECT_EQ(Records(problem + "MAIN"), 3);
  EXPECT_TRUE(fs::exists(problem + "HOTEL.KST"));
  EXPECT_FALSE(fs::exists(FindProblem()));
  EXPECT_EQ(Records(Full("MAIN")), 2);
  std::string text;
  ProjErrMes(-25, text);
  EXPECT_EQ(text, "Отвергнута часть записей! Отвергнутые собраны в директории Problem");
  ProjErrMes(-25, text);
  EXPECT_EQ(text, "Отвергнута часть записей!");

  AddUnchecked({"Ann", "Bob"});
  EXPECT_EQ(UpdateTable(true, Table("MAIN")), -25);
  EXPECT_EQ(Records(problem + "MAIN"), 3);
  EXPECT_EQ(Records(problem + "MAIN1"), 2);
  ProjErrMes(3, text);
  EXPECT_EQ(text, "Отвергнуто 3 записей. Отвергнутые собраны в директории Problem");
}

TEST_F(TableMaintTest, Messages) {
  const struct {
    int32_t status;
    bool cantRestore;
    const char* text;
  } cases[] = {
      {0, false, ""},
      {-33, false, "не имеет индексов! Необходимо индексирование."},
      {-51, true, "повреждена! Восстановление невозможно"},
      {-51, false, "повреждена! Необходимо восстановление"},
      {7, false, "Отвергнуто 7 записей."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    if (c.cantRestore) CantRestore = true;
    std::string text;
    ProjErrMes(c.status, text);
    EXPECT_EQ(text, c.text);
    EXPECT_FALSE(CantRestore);
  }
  std::string engine;
  ksMessage(-9, engine);
  std::string text;
  ProjErrMes(-9, text);
  EXPECT_EQ(text, engine);
}

TEST_F(TableMaintTest, ChangedNames) {
  EXPECT_EQ(ChangeName("REGISTRY"), "REGISTR_");
  EXPECT_EQ(ChangeName("MAIN"), "MAIN_");
  std::string name;
  EXPECT_TRUE(RestoreName(schema_, "SCANS_", name));
  EXPECT_EQ(name, "SCANS");
  EXPECT_FALSE(RestoreName(schema_, "scans_", name));
}

// A table and its store left under the changed name come back before
// anything else, over a stale store of the table's own name.
TEST_F(TableMaintTest, TableLeftUnderItsChangedNameComesBackWithItsStore) {
  BinData_PrepareSUBD(db_->db);
  tBinDataDef* def = GetBinDataDefByName(db_->db, "SCANS");
  ASSERT_NE(def, nullptr);
  const std::string value = Value(3, 4000);
  {
    tTabSelect* t = db_->Table("SCANS");
    t->ClearDomain();
    t->Record()->SetAsIntegerByNumber(t->Record()->FieldFromName("ID"), 1);
    auto source = StreamOf(value);
    def->PutData(source.get(), t->Record(), false);
    ASSERT_GT(t->AddDomain(), 0);
  }
  def->FreeStorage();
  CloseHandlers();
  const std::string full = Full("SCANS");
  const std::string changed = Folder() + "/SCANS_";
  ASSERT_EQ(ksTableRename(full, "", "", changed), 0);
  fs::rename(full + ".KVL", changed + ".KVL");
  fs::rename(GetPartName(full + ".KVL", 0), GetPartName(changed + ".KVL", 0));
  CreateBinDataLockFile(full + ".KVL");  // a stale empty store of the own name
  testsupport::WriteFile(GetPartName(full + ".KVL", 5), "stale");

  EXPECT_EQ(UpdateTable(true, Table("SCANS")), 0);
  EXPECT_TRUE(ExistTable(true, Table("SCANS")));
  EXPECT_FALSE(fs::exists(GetPartName(full + ".KVL", 5)));
  tTabSelect* t = db_->Table("SCANS");
  ASSERT_EQ(t->tItemNum(), 1);
  t->tGotoNum(1);
  t->ItemRead();
  Owned<TStream> s(def->GetData(t->Record(), true));
  EXPECT_EQ(ReadAllOf(s.get()), value);
}

// A journal repair that fails keeps the files it set aside: they may be
// the only journal left.
TEST_F(TableMaintTest, FailedJournalRepairKeepsTheSetAsideJournal) {
  AddUnchecked({"Ann"});
  const std::string full = Full("MAIN");
  testsupport::WriteFile(full + ".~DN", "old numbers");
  testsupport::WriteFile(full + ".~DR", "old records");
  {
    os::FaultFileSystem faults;
    os::ScopedFileSystem scope(&faults);
    faults.SetFreeSpace(0);
    EXPECT_LT(RestoreJornal(true, Table("MAIN"), false, true), 0);
  }
  EXPECT_EQ(testsupport::ReadFile(full + ".~DN"), "old numbers");
  EXPECT_EQ(testsupport::ReadFile(full + ".~DR"), "old records");
  EXPECT_EQ(RestoreJornal(true, Table("MAIN"), false, true), 0);
  EXPECT_FALSE(fs::exists(full + ".~DN"));
  EXPECT_FALSE(fs::exists(full + ".~DR"));
}

// A permanent part built by maintenance that conflicts with the journal:
// each answer to the three questions and what it does.
TEST_F(TableMaintTest, InterruptedMaintenanceQuestions) {
  const struct {
    std::vector<int> answers;
    int16_t result;
    size_t asked;
    bool techLeft;
  } cases[] = {
      {{kMbResultYes}, -51, 1, true},
      {{kMbResultNo, kMbResultYes}, 0, 2, false},
      {{kMbResultNo, kMbResultNo, kMbResultYes}, 0, 3, false},
      {{kMbResultNo, kMbResultNo, kMbResultNo}, -51, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    db_.reset();
    SetUp();
    AddUnchecked({"Ann", "Bob"});
    CloseHandlers();
    const std::string full = Full("MAIN");
    std::string tech;
    ksTableTechFileName(full, tech);
    fs::create_directories(fs::path(tech).parent_path());
    testsupport::WriteFile(tech, testsupport::ReadFile(full + ".KDT"));
    fs::copy_file(full + ".KSB", fs::path(tech).replace_extension(".KSB"),
                  fs::copy_options::overwrite_existing);
    fs::remove(full + ".KDT");
    ASSERT_TRUE(ksIsTableMaintenanceBreaked(full));
    ASSERT_EQ(ksGetTableKDNStart(full), 1);
    Asked asked(c.answers);
    EXPECT_EQ(ResolveInterruptedMaintenance(full), c.result);
    ASSERT_EQ(Asked::texts.size(), c.asked);
    EXPECT_EQ(Asked::texts[0].rfind("Обнаружен файл новой постоянной части", 0), 0u);
    EXPECT_EQ(fs::exists(tech), c.techLeft);
  }
}

// A first merge of a table that had only a journal, its process stopped
// before each file change: a start afterwards finishes a move that had
// begun without asking anyone, and the table holds every record.
TEST_F(TableMaintTest, AnInterruptedFirstMergeIsFinishedUnasked) {
  bool finished = false;
  bool conflictSeen = false;
  for (uint64_t nth = 1; !finished && nth < 300; ++nth) {
    SCOPED_TRACE(nth);
    db_.reset();
    SetUp();
    AddUnchecked({"Ann", "Bob"});
    CloseHandlers();
    const std::string full = Full("MAIN");
    TempDir station;
    const int code = StoppedAtChange(station.path(), "MV", nth,
                                     [&] { return ksUpdateTable(full, "", "", 0) == 0; });
    ASSERT_TRUE(code == 0 || code == kStoppedAtChange) << code;
    finished = code == 0;
    Asked asked({});
    if (ksIsTableMaintenanceBreaked(full)) {
      conflictSeen |= ksGetTableKDNStart(full) == 1;
      EXPECT_EQ(ResolveInterruptedMaintenance(full), 0);
    }
    EXPECT_TRUE(Asked::texts.empty());
    EXPECT_FALSE(ksIsTableMaintenanceBreaked(full));
    EXPECT_EQ(Records(full), 2);
  }
  EXPECT_TRUE(finished);
  EXPECT_TRUE(conflictSeen);  // some stop fell where a question used to be asked
}

}  // namespace

namespace {

// A damaged journal is repaired and the table verified again before the
// verification decides.
TEST_F(TableMaintTest, DamagedJournalIsRepairedAndVerifiedAgain) {
  AddUnchecked({"Ann", "Bob", "Cid"});
  const std::string full = Full("MAIN");
  const std::string numbers = testsupport::ReadFile(full + ".KDN");
  testsupport::WriteFile(full + ".KDN", numbers.substr(0, numbers.size() - 3));
  ASSERT_EQ(ksTableVerify(full, "", "", kKsvUniqueKeys), -80);
  EXPECT_EQ(VerifyAndRecover(true, Table("MAIN")), 0);
  EXPECT_EQ(ksTableVerify(full, "", "", kKsvUniqueKeys), 0);
}

}  // namespace
