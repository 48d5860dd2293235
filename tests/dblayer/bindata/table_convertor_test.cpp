#include "dblayer/bindata/table_convertor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/startup/table_files.h"
#include "tests/dblayer/bindata/conv_fixture.h"

namespace {

using namespace bindatatest;
namespace fs = std::filesystem;
using TableConvertorTest = ConvTest;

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

// 0 appended record by record, 1 loaded into the permanent part, 2 the
// whole result transferred at once.
class TableConvertorLoadTest : public TableConvertorTest,
                               public ::testing::WithParamInterface<int> {};

// Appended to the journal, loaded or transferred alike.
TEST_P(TableConvertorLoadTest, ResourcesAreCarriedUnderTheNewKey) {
  const std::map<int32_t, std::string> values = {{1, Value(1, 500)}, {2, ""}, {3, Value(3, 70000)}};
  for (const auto& [id, v] : values) AddScan(id, v);
  Errors errors;
  int32_t written = -1;
  EXPECT_EQ(Convert("SCANS", "KEYED", true, errors, written, GetParam() == 1, GetParam() == 2), 3);
  EXPECT_EQ(written, 3);
  EXPECT_TRUE(errors.seen.empty());
  EXPECT_EQ(Values("KEYED"), values);
  // Stored enciphered: the plain value is nowhere in the volume.
  const std::string volume = testsupport::ReadFile(GetPartName(Def("KEYED")->FileName(true), 0));
  EXPECT_EQ(volume.find(values.at(1).substr(0, 64)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(AppendLoadOrTransfer, TableConvertorLoadTest, ::testing::Values(0, 1, 2));

TEST_F(TableConvertorTest, MissingDestinationLockFileIsReportedOnce) {
  for (int32_t id : {1, 2}) AddScan(id, Value(id, 300));
  Errors errors;
  int32_t written = -1;
  EXPECT_EQ(Convert("SCANS", "NOLOCK", false, errors, written), 2);
  EXPECT_EQ(errors.seen, (std::vector<std::pair<int32_t, int32_t>>{{kTcNoDestLock, 0}}));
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
    EXPECT_EQ(errors.seen, (std::vector<std::pair<int32_t, int32_t>>{{kTcRejected, 0}}));
    EXPECT_TRUE(fs::exists(folder + name + ".KSB"));
    EXPECT_TRUE(fs::exists(folder + "HOTEL.KST"));
  }
}

}  // namespace
