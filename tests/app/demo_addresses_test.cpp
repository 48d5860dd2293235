/*
 * Fills the demo address tables and checks that their references resolve. Each column is read into
 * a set, and each set of references is looked up in the set of keys it points to.
 */
#include "app/demo_addresses.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/text/strings.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"

namespace {

// Gathers the distinct values of one column. They are trimmed so that padding cannot make equal
// keys differ, and an empty field contributes "".
std::set<std::string> Column(TMeridDB_Connection* c, const char* table, const char* field) {
  Owned<TMeridDB_Table> t(c->OpenDataSet(table, true));
  std::set<std::string> values;
  for (t->First(); !t->Eof(); t->Next()) values.insert(TrimSp(t->FieldByName(field)->AsString()));
  return values;
}

// The hand-made extract holds together: every parent, district town and
// address part names a row that is there.
TEST(DemoAddresses, EveryLinkOfTheExtractNamesARowThatIsThere) {
  EngineConnection db([](TSchemaDef* d) { ksttest::AddAddressDemoTables(d); });
  FillDemoAddresses(db.Connection());
  TMeridDB_Connection* c = db.Connection();
  // Two kinds of key are in play: parents refer to AOGUID, while district towns and address parts
  // refer to AOID.
  const std::set<std::string> rows = Column(c, "ADDROBJ", "AOID");
  std::set<std::string> objects = Column(c, "ADDROBJ", "AOGUID");
  objects.insert("");  // the regions have no parent
  for (const std::string& parent : Column(c, "ADDROBJ", "PARENTGUID")) {
    EXPECT_TRUE(objects.count(parent)) << parent;
  }
  for (const std::string& town : Column(c, "S_DISTR", "AOID"))
    EXPECT_TRUE(rows.count(town)) << town;
  for (const char* part : {"Регион", "НаселПункт", "Улица"}) {
    for (const std::string& aoid : Column(c, "ADDRESS", part))
      EXPECT_TRUE(rows.count(aoid)) << part;
  }
  // Comparing whole sets checks both directions: an address without a row here fails, and so does
  // a row naming an unknown address.
  EXPECT_EQ(Column(c, "ADDR_REG", "КодАдреса"), Column(c, "ADDRESS", "КодАдреса"));
  EXPECT_EQ(Column(c, "MDF_ADDR", "КодАдреса"), Column(c, "ADDRESS", "КодАдреса"));
}

}  // namespace
