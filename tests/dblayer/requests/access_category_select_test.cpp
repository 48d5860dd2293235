/*
 * Checks how the user's access level and category, both global variables, limit the records that
 * can be seen. The schema has one table with a category field, the category catalogue and a table
 * without categories. The tests set the globals and then ask three questions: whether a table is
 * restricted, whether a single record passes and which records of a set remain. The fixture puts
 * the globals back, since later tests in the same process share them.
 */
#include "dblayer/requests/access_category_select.h"

#include <gtest/gtest.h>

#include "dblayer/records/access_category.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/sim_table.h"
#include "tests/dblayer/tables/engine_db.h"

namespace {

using dbtest::AddSchemaField;
using dbtest::AddTable;
using dbtest::EngineDb;
using dbtest::Use;

// ROOMS: RNO (main), КатгДоступ (16-bit). S_ACCESS: КатгДоступ (main).
// PLAIN: RNO (main) alone.
TSchemaDef* MakeAccessSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  tpSchemaField* rno = AddSchemaField(d, new tpSchemaField(d), "RNO", "", indLongInt, 11);
  // One field definition serves both tables: a plain key in ROOMS and the main field in S_ACCESS.
  tpSchemaField* category = AddSchemaField(d, new tpSchemaField(d), kAccessCategoryField, "", indInteger, 6);
  TSubSchema* rooms = AddTable(d, "ROOMS", "", kSubKindEngine);
  Use(rooms, rno, kSfMain | kSfUnique);
  Use(rooms, category, kSfKey);
  TSubSchema* catalogue = AddTable(d, "S_ACCESS", "", kSubKindEngine);
  Use(catalogue, category, kSfMain | kSfUnique);
  TSubSchema* plain = AddTable(d, "PLAIN", "", kSubKindEngine);
  Use(plain, rno, kSfMain | kSfUnique);
  return d;
}

// Rooms 1..10 of categories 0..4 (room n: n mod 5); the user's level and
// category are restored after each test.
class AccessCategories : public ::testing::Test {
 protected:
  AccessCategories() {
    tTabSelect* t = e.Table("ROOMS");
    // Ten rooms over five categories give exactly two rooms per category; for example, category 0
    // has rooms 5 and 10. The selection test relies on this.
    for (int32_t n = 1; n <= 10; ++n) EngineDb::Add(t, {{"RNO", n}, {kAccessCategoryField, n % 5}});
    FreeObject(t);
  }
  ~AccessCategories() override {
    UserAccessLevel = level_;
    AccessCategory = category_;
  }
  TSubSchema* Descr(const char* table) { return e.db->Schema()->FindSubSchemaAddr(table); }

  EngineDb e{MakeAccessSchema};

 private:
  // These initializers run while the fixture is being built, before a test body can change the
  // globals, so the destructor restores the values from before the test.
  int32_t level_ = UserAccessLevel;
  int32_t category_ = AccessCategory;
};

TEST_F(AccessCategories, WhichTablesAreRestricted) {
  Owned<tSimTable> room(GetDBRecord(Descr("ROOMS")));
  Owned<tSimTable> catalogue(GetDBRecord(Descr("S_ACCESS")));
  Owned<tSimTable> plain(GetDBRecord(Descr("PLAIN")));
  struct Case {
    int32_t level;
    const char* table;
    tSimTable* record;
    bool restricted;
  } cases[] = {
      {0, "ROOMS", room.get(), false},  // level 0 cuts nothing
      {1, "ROOMS", room.get(), true},
      {1, "S_ACCESS", catalogue.get(), false},  // the catalogue never
      {1, "PLAIN", plain.get(), false},
  };
  for (const Case& c : cases) {
    UserAccessLevel = c.level;
    // The question can be put to a table's description or to a record, and both forms must give
    // the same answer.
    EXPECT_EQ(NeedAccessCategoryRestrict(Descr(c.table)), c.restricted) << c.table << " " << c.level;
    EXPECT_EQ(NeedAccessCategoryRestrict(c.record->Record()), c.restricted) << c.table << " " << c.level;
  }
}

TEST_F(AccessCategories, RecordsUpToTheUsersCategoryPass) {
  UserAccessLevel = 1;
  AccessCategory = 2;
  Owned<tSimTable> room(GetDBRecord(Descr("ROOMS")));
  for (int32_t n : {1, 2, 3, 5}) {  // categories 1, 2, 3, 0
    // The room has to be found first, because the check below reads the category from the record
    // that this lookup fills.
    ASSERT_GT(GetFromKey(room.get(), 1, &n), 0);
    EXPECT_EQ(CheckAccessCategory(room->Record()), n % 5 <= 2) << n;
  }
}

TEST_F(AccessCategories, SelectionCutsARestrictedTable) {
  UserAccessLevel = 1;
  for (int32_t category : {-1, 0, 2, 4}) {
    AccessCategory = category;
    // The selection narrows the set it is given and returns that same pointer, so there is still
    // one object and one owner.
    Owned<tMAB> set(mdbapi::GetRecRelTable(Descr("ROOMS")));
    EXPECT_EQ(SelectByAccessCategory(set.get()), set.get());
    // Two rooms of each category from 0 up to the user's.
    EXPECT_EQ(mdbapi::ItemNum(set.get()), 2 * (category + 1)) << category;
  }
  Owned<tMAB> plain(mdbapi::GetRecRelTable(Descr("PLAIN")));
  // A table without the category field raises instead of passing through uncut, and so does a null
  // set.
  EXPECT_THROW(SelectByAccessCategory(plain.get()), EDBException);
  EXPECT_THROW(SelectByAccessCategory(nullptr), EDBException);
}

}  // namespace
