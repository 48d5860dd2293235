/*
 * Checks lookups by key: finding a record, reading one of its fields, loading it into a new record
 * dataset and filling an existing one. The tests run against a small engine database with guests
 * and visits, where a visit refers to its guest under another field name. The key comes either as
 * a value with an explicit connection or from a field of a record dataset, which then supplies the
 * connection too. A missing record gives false or Null, except in the form that raises.
 */
#include "uiframework/datasets/key_lookups.h"

#include <gtest/gtest.h>

#include <string>

#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_test_connection.h"
#include "tests/support/error_text.h"

namespace {

// GUESTS: ID (long, main, unique), NAME (text 20, unique key), КатгДоступ.
// VISITS: VID (long, main, unique), GUEST (on ID, key), ROOM (text 6).
TSchemaDef* HotelSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  tpSchemaField* id = dbtest::AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
  tpSchemaField* name =
      dbtest::AddSchemaField(d, new tpSchemaField(d), "NAME", "Фамилия", indASCII, 20);
  // The access category is an ordinary data field of the table; its name is what ties it to the
  // user's category in the last test.
  tpSchemaField* category =
      dbtest::AddSchemaField(d, new tpSchemaField(d), kAccessCategoryField, "", indLongInt, 11);
  tpSchemaField* vid = dbtest::AddSchemaField(d, new tpSchemaField(d), "VID", "", indLongInt, 11);
  tpSchemaField* room = dbtest::AddSchemaField(d, new tpSchemaField(d), "ROOM", "", indASCII, 6);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, id, kSfMain | kSfUnique);
  dbtest::Use(guests, name, kSfKey | kSfUnique);
  dbtest::Use(guests, category, kSfData);
  guests->PutModeOpen(7);
  TSubSchema* visits = dbtest::AddTable(d, "VISITS", "Визиты", kSubKindEngine);
  dbtest::Use(visits, vid, kSfMain | kSfUnique);
  // The same schema field as the main key of GUESTS, used here under the name GUEST. The lookups
  // that take their key from a visit depend on the two names differing.
  dbtest::Use(visits, id, kSfKey, "GUEST", "Гость");
  dbtest::Use(visits, room, kSfData);
  visits->PutModeOpen(7);
  return d;
}

// Guest 1 has category 1 and guest 2 category 5. Visit 10 points to guest 1, while visit 11 points
// to guest 7, who does not exist, and so serves as the orphan.
class KeyLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    tTabSelect* guests = db.Table("GUESTS");
    // The engine table holds its text in the OEM code page, while the lookups return it converted
    // back. The string must stay alive until Add has read its c_str().
    const std::string ivanov = os::AnsiToOem("Иванов");
    dbtest::EngineDb::Add(guests, {{"ID", 1}, {kAccessCategoryField, 1}}, {{"NAME", ivanov.c_str()}});
    dbtest::EngineDb::Add(guests, {{"ID", 2}, {kAccessCategoryField, 5}}, {{"NAME", "Petrov"}});
    tTabSelect* visits = db.Table("VISITS");
    dbtest::EngineDb::Add(visits, {{"VID", 10}, {"GUEST", 1}}, {{"ROOM", "101"}});
    dbtest::EngineDb::Add(visits, {{"VID", 11}, {"GUEST", 7}}, {{"ROOM", "102"}});
  }
  void TearDown() override {
    // Both are globals set by the access test; left as they are, they would hide records from the
    // tests that follow.
    UserAccessLevel = 0;
    AccessCategory = 0;
  }
  // The visit's record dataset (the caller frees it).
  TMeridDB_Record* Visit(int32_t vid) {
    TMeridDB_Record* rec = nullptr;
    // EXPECT, not ASSERT: a fatal assertion returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(GetFullRecByKey(&connection, "VISITS", "VID", Variant(vid), rec));
    return rec;
  }

  // Declared before the connection, which is built on its db and has to be destroyed first.
  dbtest::EngineDb db{&HotelSchema};
  TDBTestConnection connection{db.db};
};

TEST_F(KeyLookups, RecordDatasetsHoldTheListedFieldsOnce) {
  TMeridDB_Record* rec = nullptr;
  ASSERT_TRUE(GetRecByKey(&connection, "GUESTS", "ID", Variant(1), {"NAME", "ID"}, rec));
  // The lookup hands the new dataset over to the caller, who must free it.
  Owned<TMeridDB_Record> owner(rec);
  ASSERT_EQ(rec->FieldCount(), 2);
  // Fields follow the order of the request, not of the table: NAME was asked for first.
  EXPECT_EQ(rec->Fields()->Fields(0)->FieldName(), "NAME");
  EXPECT_EQ(rec->FieldByName("NAME")->AsString(), "Иванов");
  EXPECT_EQ(rec->State(), dsBrowse);

  // A field named apart from its schema field keeps its own name (alias).
  Owned<TMeridDB_Record> visit(CreateDBRec(&connection, {"GUEST", "ROOM"}, "VISITS"));
  ASSERT_EQ(visit->FieldCount(), 2);
  EXPECT_EQ(visit->Fields()->Fields(0)->FieldName(), "GUEST");
  // The record counts its fields from 1, the dataset from 0: GUEST is number 1 here and index 0
  // above.
  EXPECT_EQ(visit->GetDBRecord()->FieldSelfName(1), "ID");
  EXPECT_EQ(visit->GetDBRecord()->FieldSpecific(2) & 3, 3);

  // Cleared so that the next check is about the failed lookup; the first dataset is still held by
  // its owner.
  rec = nullptr;
  EXPECT_FALSE(GetRecByKey(&connection, "GUESTS", "ID", Variant(3), {}, rec));
  EXPECT_EQ(rec, nullptr);
}

TEST_F(KeyLookups, ValuesByKeyFromAVariantOrASourceField) {
  EXPECT_EQ(VarToStr(GetFieldByKey(&connection, "GUESTS", "ID", Variant(1), "NAME")), "Иванов");
  EXPECT_TRUE(GetFieldByKey(&connection, "GUESTS", "ID", Variant(9), "NAME").IsNull());
  // The two forms report a miss differently: the one above returns Null, this one returns false
  // and leaves its output Empty, replacing the 5.
  Variant value = Variant(5);
  EXPECT_FALSE(GetFieldByKey(&connection, "GUESTS", "ID", Variant(9), "NAME", value));
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_TRUE(FindRecByKey(&connection, "GUESTS", "ID", Variant(2)));

  // The key as a field of another table's record, named apart from the key.
  Owned<TMeridDB_Record> visit(Visit(10));
  // No connection is passed. Visit 10 holds 1 in GUEST, which is looked up as ID 1 in GUESTS.
  EXPECT_EQ(VarToStr(GetFieldByKey("GUESTS", "ID", visit.get(), "GUEST", "NAME")), "Иванов");
  EXPECT_TRUE(FindRecByKey("GUESTS", "ID", visit.get(), "GUEST"));
  Owned<TMeridDB_Record> orphan(Visit(11));
  EXPECT_FALSE(FindRecByKey("GUESTS", "ID", orphan.get(), "GUEST"));
  // The raising form names the table, the key field and the value it searched for, here the 7
  // taken from the orphan's GUEST field.
  EXPECT_EQ(ErrorText([&] { GetFieldByKeyE("GUESTS", "ID", orphan.get(), "GUEST", "NAME"); }),
            "Не удалось найти запись по ключу.\rТаблица: \"GUESTS\", поле: \"ID\", значение: 7.");

  TFieldValue found;
  EXPECT_TRUE(GetFieldValueByKey(&connection, "GUESTS", "ID", {Variant(1), indLongInt}, "NAME", found));
  EXPECT_EQ(found.AsString(), "Иванов");
  EXPECT_EQ(found.DataType, indASCII);
}

TEST_F(KeyLookups, FillsADatasetByKeyThroughItsConnection) {
  // Belongs to no single table: ID and NAME exist in GUESTS, ROOM only in VISITS. With an empty
  // field list the fill goes by matching names and leaves the rest Null.
  Owned<TMeridDB_Record> dest(CreateDBRec(&connection, {"ID", "NAME", "ROOM"}, ""));
  dest->Edit();
  ASSERT_TRUE(FillRecByKey("GUESTS", "ID", Variant(1), {}, dest.get()));
  EXPECT_EQ(dest->FieldByName("NAME")->AsString(), "Иванов");
  EXPECT_TRUE(dest->FieldByName("ROOM")->IsNull());  // GUESTS has no ROOM
  EXPECT_FALSE(FillRecByKey("GUESTS", "ID", Variant(4), {}, dest.get()));

  // Without a connection nothing is looked up.
  TMeridDB_Record unbound;
  // Shares the filled record, so its fields are there and key 1 exists; the missing connection is
  // the only reason for the false below.
  unbound.SetDBRecord(dest->GetDBRecord());
  unbound.Open();
  EXPECT_FALSE(FillRecByKey("GUESTS", "ID", Variant(1), {}, &unbound));
}

TEST_F(KeyLookups, ARecordOfACategoryTheUserMayNotSeeIsNotFound) {
  // With user category 3, guest 1 of category 1 stays visible and guest 2 of category 5 does not.
  // The hidden record looks exactly like a missing one: no exception and no hint that it exists.
  UserAccessLevel = 1;
  AccessCategory = 3;
  EXPECT_FALSE(FindRecByKey(&connection, "GUESTS", "ID", Variant(2)));
  EXPECT_TRUE(GetFieldByKey(&connection, "GUESTS", "ID", Variant(2), "NAME").IsNull());
  EXPECT_TRUE(FindRecByKey(&connection, "GUESTS", "ID", Variant(1)));
}

}  // namespace
