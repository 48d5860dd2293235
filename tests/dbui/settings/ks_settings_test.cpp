/*
 * Exercises the settings table through an engine connection: a value goes in by one typed writer
 * and is often read back by a different reader, so the tests pin the stored text as well as the
 * round trip. GoogleTest builds a new fixture for each test, so each gets its own db_. Row counts
 * tell an edit or a delete from an added row.
 */
#include "dbui/settings/ks_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/dates/date_format.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/support/engine_connection.h"
#include "tests/support/settings_schema.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  TCustomConnection* C() { return db_.Connection(); }
  // Opens the table anew and walks it to the end, so the count does not depend on a dataset the
  // test still has open.
  int Rows() {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet(kSettingsTable, true));
    int n = 0;
    for (t->First(); !t->Eof(); t->Next()) ++n;
    return n;
  }
  EngineConnection db_{DescribeSettingsTable};
};

TEST_F(SettingsTest, BlankValueDeletesAndBlanksAreKeptButTrimmedOnRead) {
  WriteIntegerSettingToDB(C(), "general.rooms", 42);
  int32_t rooms = 0;
  EXPECT_TRUE(TryReadIntegerSettingFromDB(C(), "general.rooms", rooms));
  EXPECT_EQ(rooms, 42);
  WriteStringSettingToDB(C(), "general.rooms", "   ");
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(ReadStringSettingFromDB(C(), "general.rooms"), "");
  // A failed read must leave the caller's variable alone, so it is set to 7, which is neither the
  // stored 42 nor zero.
  rooms = 7;
  EXPECT_FALSE(TryReadIntegerSettingFromDB(C(), "general.rooms", rooms));
  EXPECT_EQ(rooms, 7);
  EXPECT_FALSE(IsBooleanSettingTrue(C(), "general.rooms"));

  WriteStringSettingToDB(C(), "general.company_name", " x ");
  Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet(kSettingsTable, true));
  t->First();
  // The engine pads text fields, so only the leading blank shows the value
  // was stored untrimmed.
  EXPECT_EQ(t->FieldByName(kSettingsValueField)->AsString().rfind(" x", 0), 0u);
  EXPECT_EQ(ReadStringSettingFromDB(C(), "general.company_name"), "x");
  WriteStringSettingToDB(C(), "general.company_name", "y");
  EXPECT_EQ(Rows(), 1) << "a second write edits the row";
  EXPECT_EQ(ReadStringSettingFromDB(C(), "general.company_name"), "y");

  DeleteSettingFromDB(C(), "no.such.key");
  EXPECT_EQ(Rows(), 1);
}

TEST_F(SettingsTest, TypedValues) {
  struct Case {
    std::string text;
    bool isTrue;
  };
  // The word "true" counts in these three letter cases; 1 and yes do not.
  for (const Case& c : {Case{"True", true}, Case{"TRUE", true}, Case{"true", true},
                        Case{"1", false}, Case{"False", false}, Case{"yes", false}}) {
    WriteStringSettingToDB(C(), "flag", c.text);
    EXPECT_EQ(IsBooleanSettingTrue(C(), "flag"), c.isTrue) << c.text;
  }
  WriteBooleanSettingToDB(C(), "flag", true);
  EXPECT_EQ(ReadStringSettingFromDB(C(), "flag"), "True");
  WriteBooleanSettingToDB(C(), "flag", false);
  EXPECT_EQ(ReadStringSettingFromDB(C(), "flag"), "False");

  int32_t n = 0;
  // 99999999999 is all digits but exceeds the 32-bit limit of 2147483647, so overflow must fail
  // just as bad syntax does.
  for (const char* bad : {"12a", "1.5", "99999999999", "--1"}) {
    WriteStringSettingToDB(C(), "n", bad);
    EXPECT_FALSE(TryReadIntegerSettingFromDB(C(), "n", n)) << bad;
  }
  WriteIntegerSettingToDB(C(), "n", -17);
  EXPECT_TRUE(TryReadIntegerSettingFromDB(C(), "n", n));
  EXPECT_EQ(n, -17);
}

TEST_F(SettingsTest, DateTimeIgnoresTheRegionalSeparators) {
  const char savedDate = DateSeparator, savedTime = TimeSeparator;
  // The separators are global and are set to differ from the stored slash and colon: a writer that
  // used them would give 09.03.2024 07-05-03. They are put back before the malformed texts are
  // tried.
  DateSeparator = '.';
  TimeSeparator = '-';
  TDateTime date = 0, time = 0;
  ASSERT_TRUE(TryEncodeDate(2024, 3, 9, date));
  ASSERT_TRUE(TryEncodeTime(7, 5, 3, 0, time));
  WriteDateTimeSettingToDB(C(), "archiver.last", date + time);
  EXPECT_EQ(ReadStringSettingFromDB(C(), "archiver.last"), "09/03/2024 07:05:03");
  TDateTime read = 0;
  EXPECT_TRUE(TryReadDateTimeSettingFromDB(C(), "archiver.last", read));
  // A TDateTime counts days, so 1e-9 allows about 0.09 ms of rounding.
  EXPECT_NEAR(read, date + time, 1e-9);
  DateSeparator = savedDate;
  TimeSeparator = savedTime;

  for (const char* bad : {"09.03.2024 07:05:03", "31/02/2024 07:05:03", "09/03/2024", "x"}) {
    WriteStringSettingToDB(C(), "archiver.last", bad);
    EXPECT_FALSE(TryReadDateTimeSettingFromDB(C(), "archiver.last", read)) << bad;
  }
}

TEST_F(SettingsTest, KeysWithMarkupCharactersAreStoredAndFound) {
  // The last key is the second one in its escaped form. Five rows show that the two do not merge,
  // and deleting the second must leave the last readable.
  const std::string keys[] = {"a\"b", "a&b", "a<b", "a'b", "a&amp;b"};
  for (const std::string& key : keys) WriteStringSettingToDB(C(), key, "v" + key);
  EXPECT_EQ(Rows(), 5);
  for (const std::string& key : keys) EXPECT_EQ(ReadStringSettingFromDB(C(), key), "v" + key);
  DeleteSettingFromDB(C(), "a&b");
  EXPECT_EQ(ReadStringSettingFromDB(C(), "a&b"), "");
  EXPECT_EQ(ReadStringSettingFromDB(C(), "a&amp;b"), "va&amp;b");
}

}  // namespace
