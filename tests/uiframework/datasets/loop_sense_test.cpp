#include "uiframework/datasets/loop_sense.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_test_connection.h"
#include "uiframework/datasets/data_defaults.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/object_descriptions.h"

namespace {

// GUESTS: GID (main), SURNAME, GIVEN and TID (on TOWNS) as meaning fields.
// TOWNS: TID (main), TOWN_NAME and RID (on REGIONS) as meaning fields, and a
// meaning field named GID. REGIONS: RID (main), REGION_NAME and TID (on
// TOWNS, the region's capital) as meaning fields: TOWNS and REGIONS refer to
// each other in a circle.
TSchemaDef* SenseSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  tpSchemaField* gid = field("GID", indLongInt, 11);
  tpSchemaField* surname = field("SURNAME", indASCII, 20);
  tpSchemaField* given = field("GIVEN", indASCII, 20);
  tpSchemaField* tid = field("TID", indLongInt, 11);
  tpSchemaField* townName = field("TOWN_NAME", indASCII, 20);
  tpSchemaField* rid = field("RID", indLongInt, 11);
  tpSchemaField* regionName = field("REGION_NAME", indASCII, 20);
  const uint32_t main = kSfMain | kSfUnique;
  const uint32_t mean = kSfData | kSfIsMean;
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, gid, main);
  dbtest::Use(guests, surname, mean);
  dbtest::Use(guests, given, mean);
  dbtest::Use(guests, tid, kSfKey | kSfIsMean);
  TSubSchema* towns = dbtest::AddTable(d, "TOWNS", "Города", kSubKindEngine);
  dbtest::Use(towns, tid, main);
  dbtest::Use(towns, townName, mean);
  dbtest::Use(towns, rid, kSfKey | kSfIsMean);
  dbtest::Use(towns, gid, kSfKey | kSfIsMean);
  TSubSchema* regions = dbtest::AddTable(d, "REGIONS", "Регионы", kSubKindEngine);
  dbtest::Use(regions, rid, main);
  dbtest::Use(regions, regionName, mean);
  dbtest::Use(regions, tid, kSfKey | kSfIsMean);
  for (TSubSchema* t : {guests, towns, regions}) t->PutModeOpen(7);
  return d;
}

class LoopSenseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The framework's answer: a record field's spec is its table's field
    // spec of the same name in the connection's schema.
    InstallFieldSpecDefault(true);
    const std::string ivanov = os::AnsiToOem("Иванов"), ivan = os::AnsiToOem("Иван");
    const std::string moscow = os::AnsiToOem("Москва"), centre = os::AnsiToOem("Центр");
    dbtest::EngineDb::Add(db_.Table("GUESTS"), {{"GID", 1}, {"TID", 7}},
                          {{"SURNAME", ivanov.c_str()}, {"GIVEN", ivan.c_str()}});
    dbtest::EngineDb::Add(db_.Table("GUESTS"), {{"GID", 2}, {"TID", 8}},
                          {{"SURNAME", "Smith"}, {"GIVEN", "John"}});
    dbtest::EngineDb::Add(db_.Table("TOWNS"), {{"TID", 7}, {"RID", 3}, {"GID", 2}},
                          {{"TOWN_NAME", moscow.c_str()}});
    dbtest::EngineDb::Add(db_.Table("REGIONS"), {{"RID", 3}, {"TID", 7}},
                          {{"REGION_NAME", centre.c_str()}});
  }
  void TearDown() override { InstallFieldSpecDefault(false); }

  std::string Sense(const char* table, const char* key, int32_t value) {
    TMeridDB_Record* rec = nullptr;
    EXPECT_TRUE(GetFullRecByKey(&connection_, table, key, Variant(value), rec));
    Owned<TMeridDB_Record> owner(rec);
    std::string text = "old";
    LoopSense(rec, key, text);
    return text;
  }

  dbtest::EngineDb db_{&SenseSchema};
  TDBTestConnection connection_{db_.db};
};

TEST_F(LoopSenseTest, ReferencesFollowAfterACommaAndCirclesEnd) {
  // The town's GID field is never shown: it bears the key field's name.
  EXPECT_EQ(Sense("GUESTS", "GID", 1), "Иванов Иван, Москва, Центр");
  // A reference to a missing town adds nothing.
  EXPECT_EQ(Sense("GUESTS", "GID", 2), "Smith John");
  // From the town the key field is TID: the region's capital is skipped by
  // name, the town's GID leads to a guest.
  EXPECT_EQ(Sense("TOWNS", "TID", 7), "Москва, Центр, Smith John");
}

// The framework's default description of an engine record (no SQL): its
// meaning text; a key without a record is not found.
TEST_F(LoopSenseTest, TheDefaultDescriptionOfARecordIsItsMeaningText) {
  InstallObjectDescriptionDefault(true);
  std::string text;
  EXPECT_TRUE(TryGetObjectDescription(&connection_, "GUESTS", "GID", text, Variant(1)));
  EXPECT_EQ(text, "Иванов Иван, Москва, Центр");
  text = "old";
  EXPECT_FALSE(TryGetObjectDescription(&connection_, "GUESTS", "GID", text, Variant(9)));
  EXPECT_EQ(text, "");
  InstallObjectDescriptionDefault(false);
}

}  // namespace
