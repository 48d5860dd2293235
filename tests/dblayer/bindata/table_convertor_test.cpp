#include "dblayer/bindata/table_convertor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/startup/table_files.h"
#include "tests/dblayer/bindata/bindata_fixture.h"
#include "tests/dblayer/tables/engine_db.h"

namespace {

using namespace bindatatest;
namespace fs = std::filesystem;

// The hand-made database with three more tables laid out like SCANS:
// COPY (no key), KEYED (its own cipher key) and NOLOCK (no lock file yet);
// and UREFS, REFS with ID unique.
TSchemaDef* MakeConvSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::MakeEngineSchema(folder);
  TSubSchema* scans = d->FindSubSchemaAddr("SCANS");
  for (const char* name : {"COPY", "KEYED", "NOLOCK"}) {
    TSubSchema* t = dbtest::AddTable(d, name, "", kSubKindEngine);
    for (tpSubSchemaField* f : scans->Fields()) dbtest::Use(t, f->get_SchemaField(), f->GetFieldFlag());
    if (std::string(name) == "KEYED") {
      t->SetHasOwnKey(1);
      t->PutSubSchCryptoKey("KEY2");
    }
    t->PutModeOpen(7);
  }
  TSubSchema* refs = d->FindSubSchemaAddr("REFS");
  TSubSchema* urefs = dbtest::AddTable(d, "UREFS", "", kSubKindEngine);
  dbtest::Use(urefs, refs->get_SubSchemaField(0)->get_SchemaField(), kSfMain | kSfUnique);
  dbtest::Use(urefs, refs->get_SubSchemaField(1)->get_SchemaField(), kSfKey | kSfUnique);
  urefs->PutModeOpen(7);
  return d;
}

class TableConvertorTest : public ::testing::Test {
 public:
  void SetUp() override {
    BinData_PrepareSUBD(e_.db);
    for (const char* t : {"SCANS", "COPY", "KEYED"}) CreateBinDataLockFile(Def(t)->FileName(true));
    fs::remove(Def("NOLOCK")->FileName(true));
  }
  tBinDataDef* Def(const std::string& table) { return GetBinDataDefByName(e_.db, table); }
  void AddScan(int32_t id, const std::string& value) {
    tTabSelect* t = e_.Table("SCANS");
    t->ClearDomain();
    t->Record()->SetAsIntegerByNumber(t->Record()->FieldFromName("ID"), id);
    if (!value.empty()) {
      auto source = StreamOf(value);
      Def("SCANS")->PutData(source.get(), t->Record(), false);
    }
    ASSERT_GT(t->AddDomain(), 0);
    Def("SCANS")->FreeStorage();
  }
  std::map<int32_t, std::string> Values(const std::string& table) {
    tTabSelect* t = e_.Table(table);
    std::map<int32_t, std::string> out;
    for (int32_t i = 1; i <= t->tItemNum(); ++i) {
      t->tGotoNum(i);
      t->ItemRead();
      Owned<TStream> s(Def(table)->GetData(t->Record(), true));
      out[dbtest::EngineDb::Long(t, "ID")] = ReadAllOf(s.get());
    }
    Def(table)->FreeStorage();
    return out;
  }
  struct Errors {
    std::vector<std::pair<int32_t, int16_t>> seen;  // (code, field)
    void Report(int32_t code, int32_t, tIARecord*, int16_t field) { seen.emplace_back(code, field); }
  };
  int32_t Convert(const std::string& from, const std::string& to, bool allowCopy, Errors& errors,
                  int32_t& written, bool load = false) {
    tTableConvertor conv(e_.Table(from), e_.Table(to), e_.Root(), nullptr, allowCopy);
    conv.LoadMode = load;
    conv.SetErrMethod(TConvErrorMethod::Bind<&Errors::Report>(&errors));
    return conv.ConvertTable(written, 1, 0, false);
  }

  dbtest::EngineDb e_{MakeConvSchema};
};

TEST_F(TableConvertorTest, IdenticalEmptyTableIsCopiedAsFiles) {
  const std::map<int32_t, std::string> values = {{1, Value(1, 500)}, {2, Value(2, 9000)}, {3, ""}};
  for (const auto& [id, v] : values) AddScan(id, v);
  Errors errors;
  int32_t written = -1;
  EXPECT_EQ(Convert("SCANS", "COPY", true, errors, written), 3);
  EXPECT_EQ(written, 0);
  EXPECT_TRUE(errors.seen.empty());
  EXPECT_EQ(Values("COPY"), values);
  EXPECT_TRUE(ExistTable(true, e_.db->Schema()->FindSubSchemaAddr("COPY")));
}

class TableConvertorLoadTest : public TableConvertorTest, public ::testing::WithParamInterface<bool> {};

// Appended to the journal or loaded into the permanent part alike.
TEST_P(TableConvertorLoadTest, ResourcesAreCarriedUnderTheNewKey) {
  const std::map<int32_t, std::string> values = {{1, Value(1, 500)}, {2, ""}, {3, Value(3, 70000)}};
  for (const auto& [id, v] : values) AddScan(id, v);
  Errors errors;
  int32_t written = -1;
  EXPECT_EQ(Convert("SCANS", "KEYED", true, errors, written, GetParam()), 3);
  EXPECT_EQ(written, 3);
  EXPECT_TRUE(errors.seen.empty());
  EXPECT_EQ(Values("KEYED"), values);
  // Stored enciphered: the plain value is nowhere in the volume.
  const std::string volume = testsupport::ReadFile(GetPartName(Def("KEYED")->FileName(true), 0));
  EXPECT_EQ(volume.find(values.at(1).substr(0, 64)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(AppendOrLoad, TableConvertorLoadTest, ::testing::Bool());

TEST_F(TableConvertorTest, MissingDestinationLockFileIsReportedOnce) {
  for (int32_t id : {1, 2}) AddScan(id, Value(id, 300));
  Errors errors;
  int32_t written = -1;
  EXPECT_EQ(Convert("SCANS", "NOLOCK", false, errors, written), 2);
  EXPECT_EQ(errors.seen, (std::vector<std::pair<int32_t, int16_t>>{{kTcNoDestLock, 0}}));
  tTabSelect* t = e_.Table("NOLOCK");
  ASSERT_EQ(t->tItemNum(), 2);
  for (int32_t i = 1; i <= 2; ++i) {
    t->tGotoNum(i);
    t->ItemRead();
    EXPECT_EQ(dbtest::EngineDb::Long(t, "ID"), i);
    EXPECT_EQ(dbtest::EngineDb::Long(t, "Нач.Данных"), 0);
    EXPECT_EQ(dbtest::EngineDb::Long(t, "СохрРазмер"), 0);
  }
}

TEST_F(TableConvertorTest, SourceWithoutBinaryDataLeavesTheDescriptorsEmpty) {
  dbtest::EngineDb::Add(e_.Table("OTHERS"), {{"OID", 1}, {"ID", 5}});
  Errors errors;
  int32_t written = -1;
  tTableConvertor conv(e_.Table("OTHERS"), e_.Table("KEYED"), e_.Root(), nullptr, true);
  EXPECT_EQ(conv.BinDataMode(), 0);
  EXPECT_EQ(conv.ConvertTable(written, 1, 0, false), 1);
  EXPECT_EQ(Values("KEYED"), (std::map<int32_t, std::string>{{5, ""}}));
}

// Records the engine refuses land in "ConvProb" beside the schema; a second
// run finds the table's name taken there and takes a numbered one.
TEST_F(TableConvertorTest, RejectedRecordsLandInConvProb) {
  for (int32_t rid : {1, 2, 3}) dbtest::EngineDb::Add(e_.Table("REFS"), {{"RID", rid}, {"ID", 7}});
  const std::string folder = e_.Root() + "/ConvProb/";
  for (const char* name : {"UREFS", "UREFS1"}) {
    SCOPED_TRACE(name);
    Errors errors;
    int32_t written = -1;
    tTableConvertor conv(e_.Table("REFS"), e_.Table("UREFS"), e_.Root(), nullptr, false);
    conv.SetErrMethod(TConvErrorMethod::Bind<&Errors::Report>(&errors));
    conv.ConvertTable(written, 1, 0, false);
    EXPECT_EQ(errors.seen, (std::vector<std::pair<int32_t, int16_t>>{{kTcRejected, 0}}));
    EXPECT_TRUE(fs::exists(folder + name + ".KSB"));
    EXPECT_TRUE(fs::exists(folder + "HOTEL.KST"));
  }
}

}  // namespace
