#include "dblayer/requests/mdbapi_sense.h"

#include <gtest/gtest.h>

#include <string>

#include "dblayer/records/table_utils.h"
#include "dblayer/tables/sim_table.h"
#include "tests/dblayer/tables/engine_db.h"

namespace {

using dbtest::AddSchemaField;
using dbtest::AddTable;
using dbtest::EngineDb;
using dbtest::Use;

// GUESTS: GID (main), SURNAME, NAME, COUNTRY (sense, refers to LANDS).
// LANDS: COUNTRY (main, sense: refers to itself), CNAME, ISO (sense).
// DOCS: DID (main), COUNTRY (sense, first), DNUM (sense).
// A and B refer to each other: A: AK (main), BK (sense), ANAME (sense);
// B: BK (main), AK (sense), BNAME (sense).
// CHAIN: NK (main), PREV (sense, refers to CHAIN), NNAME (sense).
TSchemaDef* MakeSenseSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  tpSchemaField* gid = field("GID", indLongInt, 11);
  tpSchemaField* surname = field("SURNAME", indASCII, 20);
  tpSchemaField* name = field("NAME", indASCII, 15);
  tpSchemaField* country = field("COUNTRY", indLongInt, 11);
  tpSchemaField* cname = field("CNAME", indASCII, 20);
  tpSchemaField* iso = field("ISO", indASCII, 4);
  tpSchemaField* did = field("DID", indLongInt, 11);
  tpSchemaField* dnum = field("DNUM", indASCII, 10);
  tpSchemaField* ak = field("AK", indLongInt, 11);
  tpSchemaField* bk = field("BK", indLongInt, 11);
  tpSchemaField* aname = field("ANAME", indASCII, 10);
  tpSchemaField* bname = field("BNAME", indASCII, 10);
  tpSchemaField* nk = field("NK", indLongInt, 11);
  tpSchemaField* nname = field("NNAME", indASCII, 10);
  const uint32_t main = kSfMain | kSfUnique;
  TSubSchema* guests = AddTable(d, "GUESTS", "", kSubKindEngine);
  Use(guests, gid, main);
  Use(guests, surname, kSfData | kSfIsMean);
  Use(guests, name, kSfData | kSfIsMean);
  Use(guests, country, kSfKey | kSfIsMean);
  TSubSchema* countries = AddTable(d, "LANDS", "", kSubKindEngine);
  Use(countries, country, main | kSfIsMean);
  Use(countries, cname, kSfData | kSfIsMean);
  Use(countries, iso, kSfData | kSfIsMean);
  TSubSchema* docs = AddTable(d, "DOCS", "", kSubKindEngine);
  Use(docs, did, main);
  Use(docs, country, kSfKey | kSfIsMean);
  Use(docs, dnum, kSfData | kSfIsMean);
  TSubSchema* a = AddTable(d, "A", "", kSubKindEngine);
  Use(a, ak, main);
  Use(a, bk, kSfKey | kSfIsMean);
  Use(a, aname, kSfData | kSfIsMean);
  TSubSchema* b = AddTable(d, "B", "", kSubKindEngine);
  Use(b, bk, main);
  Use(b, ak, kSfKey | kSfIsMean);
  Use(b, bname, kSfData | kSfIsMean);
  TSubSchema* chain = AddTable(d, "CHAIN", "", kSubKindEngine);
  Use(chain, nk, main);
  Use(chain, nk, kSfKey | kSfIsMean, "PREV");
  Use(chain, nname, kSfData | kSfIsMean);
  return d;
}

struct SenseDb {
  EngineDb e{MakeSenseSchema};
  SenseDb() {
    Fill("GUESTS", {{{"GID", 1}, {"COUNTRY", 7}}, {{"GID", 2}, {"COUNTRY", 99}}},
         {{{"SURNAME", "Ivanov "}, {"NAME", "Ivan"}}, {{"SURNAME", "Petrov"}, {"NAME", "Petr"}}});
    Fill("LANDS", {{{"COUNTRY", 7}}}, {{{"CNAME", " Russia "}, {"ISO", "RU"}}});
    Fill("DOCS", {{{"DID", 1}, {"COUNTRY", 7}}}, {{{"DNUM", "4510"}}});
    Fill("A", {{{"AK", 1}, {"BK", 10}}}, {{{"ANAME", "Alpha"}}});
    Fill("B", {{{"BK", 10}, {"AK", 1}}}, {{{"BNAME", "Beta"}}});
  }
  using Longs = std::initializer_list<std::pair<const char*, int32_t>>;
  using Texts = std::initializer_list<std::pair<const char*, const char*>>;
  void Fill(const char* table, std::initializer_list<Longs> longs, std::initializer_list<Texts> texts) {
    tTabSelect* t = e.Table(table);
    auto text = texts.begin();
    for (const Longs& row : longs) EngineDb::Add(t, row, *text++);
    FreeObject(t);
  }
  // The text of the record of `table` whose main key `key` is `value`.
  std::string Text(const char* table, const char* key, int32_t value, const std::string& skip = "") {
    Owned<tSimTable> record(GetDBRecord(e.db->Schema()->FindSubSchemaAddr(table)));
    EXPECT_GT(GetFromKey(record.get(), record->Record()->FieldFromName(key), &value), 0);
    return mdbapi::GetSenseText(record.get(), skip);
  }
};

TEST(SenseText, ReferencedRecordsAndTheCommaRule) {
  SenseDb s;
  struct Case {
    const char* table;
    const char* key;
    int32_t value;
    const char* skip;
    const char* text;
  } cases[] = {
      // The country's texts follow a comma; its own key refers to itself
      // and adds nothing.
      {"GUESTS", "GID", 1, "", "Ivanov Ivan, Russia RU"},
      {"GUESTS", "GID", 1, "NAME", "Ivanov, Russia RU"},
      {"GUESTS", "GID", 1, "COUNTRY", "Ivanov Ivan"},
      // A reference to no record adds nothing.
      {"GUESTS", "GID", 2, "", "Petrov Petr"},
      // A referenced record first: its first text has nothing before it, so
      // the comma goes before its next one.
      {"DOCS", "DID", 1, "", "Russia, RU 4510"},
      {"LANDS", "COUNTRY", 7, "", "Russia RU"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.Text(c.table, c.key, c.value, c.skip), c.text) << c.table << " " << c.value << " " << c.skip;
  }
}

TEST(SenseText, CircularReferencesShowEachRecordOnce) {
  SenseDb s;
  EXPECT_EQ(s.Text("A", "AK", 1), "Beta Alpha");
  EXPECT_EQ(s.Text("B", "BK", 10), "Alpha Beta");
}

TEST(SenseText, LongChainsAreFollowedToABoundedDepth) {
  SenseDb s;
  // Record n refers to n - 1; record 1 to none.
  const int32_t count = mdbapi::kMaxSenseDepth + 5;
  tTabSelect* t = s.e.Table("CHAIN");
  for (int32_t n = 1; n <= count; ++n) {
    const std::string name = "N" + std::to_string(n);
    EngineDb::Add(t, {{"NK", n}, {"PREV", n - 1}}, {{"NNAME", name.c_str()}});
  }
  FreeObject(t);
  EXPECT_EQ(s.Text("CHAIN", "NK", 3), "N1, N2 N3");
  // The record deepest down shows its reference as a number.
  const int32_t deepest = count - mdbapi::kMaxSenseDepth;
  std::string expected = std::to_string(deepest - 1);
  for (int32_t n = deepest; n < count; ++n) expected += ", N" + std::to_string(n);
  EXPECT_EQ(s.Text("CHAIN", "NK", count), expected + " N" + std::to_string(count));
}

TEST(SenseText, SenseStringOfACodedValue) {
  SenseDb s;
  const int32_t first = 1, none = 8;
  // The field's text as it is, padded to its length.
  EXPECT_EQ(mdbapi::GetSenseStr(s.e.db, "GID", &first), "Ivanov" + std::string(14, ' '));
  EXPECT_EQ(mdbapi::GetSenseStr(s.e.db, "GID", &none), "");
  // No table has SURNAME as its main key.
  EXPECT_EQ(mdbapi::GetSenseStr(s.e.db, "SURNAME", "Ivanov"), "");
}

}  // namespace
