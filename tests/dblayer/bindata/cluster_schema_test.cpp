// The schema of the clustered-data tests (cluster_schema.h) and the tests
// that need no records.
#include "tests/dblayer/bindata/cluster_schema.h"

#include <gtest/gtest.h>

#include "dblayer/bindata/clust_bindata.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"

namespace {

struct Builder {
  // Builder does not free the schema. NewClusterSchema passes it to the caller, who ends it with
  // FreeClusterSchema.
  TSchemaDef* def = new TSchemaDef;

  explicit Builder(uint16_t binaryLength) {
    TSubSchema* guest = Table("GUEST");
    Add(guest, "ИД", indLongInt, 0, kSfMain);
    Add(guest, "ФИО", indStr, 40, 0);
    TSubSchema* decoy = Table("DECOY");
    Add(decoy, "ИД", indLongInt, 0, kSfKey);
    Add(decoy, "ФИО", indStr, 40, 0);
    TSubSchema* scans = Table("SCANS");
    Add(scans, "ИД", indLongInt, 0, kSfKey);
    Add(scans, "N кластера", indLongInt, 0, 0);
    Add(scans, "РазмДанных", indWord, 0, 0);
    Add(scans, "ДАННЫЕ", indBinary, binaryLength, 0);
  }
  TSubSchema* Table(const std::string& name) {
    TSubSchema* t = nullptr;
    CreateSubSchema(t, def, name, "", "");
    return t;
  }
  void Add(TSubSchema* table, const std::string& field, DataType type, uint16_t size,
           uint32_t flags) {
    // Fields with the same name share one schema field: "ИД" is created for GUEST and reused by
    // DECOY and SCANS. For a repeated name the type and size given here are ignored.
    tpSchemaField* domain = def->FindFieldAddr(field);
    if (domain == nullptr) CreateSchemaField(domain, def, field, "", type, size, 0, "");
    tpSubSchemaField* f = nullptr;
    CreateSubSchemaField(f, table, domain, flags, "", "");
  }
};

}  // namespace

TSchemaDef* NewClusterSchema(uint16_t binaryLength) { return Builder(binaryLength).def; }

// Defined here because the header only forward declares TSchemaDef, and freeing it needs the full
// type.
void FreeClusterSchema(TSchemaDef* schema) { FreeObject(schema); }

namespace {

TEST(ClustBinData, PairsAndLookups) {
  TSchemaDef* def = NewClusterSchema(101);
  Owned<TSBaseClass> database(new TSBaseClass);
  tClustBinDataNames names;
  const struct {
    const char* table;
    // 1 stands for an owner, 2 for a cluster table and 0 for neither. The lower-case "guest" shows
    // that case does not matter.
    int kind;
  } cases[] = {{"GUEST", 1}, {"guest", 1}, {"SCANS", 2}, {"DECOY", 0}, {"NONE", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(GetClustBinDataSubInfo(database.get(), def, c.table, names),
              c.kind)
        << c.table;
  }
  // The last two lookups returned 0, yet names still holds the pair found before them.
  EXPECT_EQ(names.Owner, "GUEST");
  EXPECT_EQ(names.ClusterTable, "SCANS");
  EXPECT_EQ(names.IdField, "ИД");
  EXPECT_EQ(names.BinaryField, "ДАННЫЕ");
  // The list goes with its database: another database object starts anew.
  database.reset();
  EXPECT_EQ(GetClustBinDataSubInfo(nullptr, def, "GUEST", names), 0);
  FreeClusterSchema(def);
}

}  // namespace
