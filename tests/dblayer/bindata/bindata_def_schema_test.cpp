// The descriptions of bindata_def_schema.h and the definition tests that
// need no records.
#include "tests/dblayer/bindata/bindata_def_schema.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/bindata/old_bindata_format.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/support/temp_dir.h"

namespace {

// Fields are described once per schema and then attached to tables. When the schema already knows
// the name, its description is reused and `type` has no effect, as happens with "НОМЕР" in PLAIN
// after SCANS.
void AddField(TSchemaDef* def, TSubSchema* table, const std::string& field, DataType type,
              uint32_t flags) {
  tpSchemaField* domain = def->FindFieldAddr(field);
  if (domain == nullptr) CreateSchemaField(domain, def, field, "", type, 0, 0, "");
  tpSubSchemaField* f = nullptr;
  CreateSubSchemaField(f, table, domain, flags, "", "");
}

}  // namespace

// The caller takes over the returned schema. BinDataDefTest::Open builds its record with the same
// field names, types and order, so a change to SCANS here has to be repeated there.
TSchemaDef* NewBinDataSchema(const std::string& folder, bool volumes, const std::string& key,
                             uint32_t startFlags) {
  auto* def = new TSchemaDef;
  def->PutDataBasePath(folder);
  TSubSchema* scans = nullptr;
  CreateSubSchema(scans, def, "SCANS", "", "");
  // With an empty key the table is not marked as having its own key at all, which is how the
  // cipher test gets its plain case.
  if (!key.empty()) {
    scans->SetHasOwnKey(1);
    scans->PutSubSchCryptoKey(key);
  }
  AddField(def, scans, "НОМЕР", indLongInt, kSfMain);
  AddField(def, scans, kBinDataStartField, indLongInt, startFlags);
  if (volumes) AddField(def, scans, kBinDataVolumeField, indByte, 0);
  AddField(def, scans, kBinDataSizeField, indLongInt, 0);
  AddField(def, scans, kBinDataStoredSizeField, indLongInt, 0);
  AddField(def, scans, kBinDataCrcField, indLongInt, 0);
  // PLAIN carries none of the descriptor fields, so it serves as the table that must get no
  // definition.
  TSubSchema* plain = nullptr;
  CreateSubSchema(plain, def, "PLAIN", "", "");
  AddField(def, plain, "НОМЕР", indLongInt, kSfMain);
  return def;
}

// The pointer comes by value: the caller's variable keeps the old address and must be set anew
// before it is freed again.
void FreeBinDataSchema(TSchemaDef* schema) { FreeObject(schema); }

// The table still belongs to the schema and must not be used after the schema is freed.
TSubSchema* SchemaTable(TSchemaDef* schema, const std::string& name) {
  return schema->FindSubSchemaAddr(name);
}

namespace {

// The descriptor rule: which tables get a definition and what store.
TEST(BinDataDef, DescriptorRule) {
  // The start field has to be indLongInt. The volume field may be missing, indByte or indWord, but
  // not indInteger. Each refused case has one wrong type, so the refusal can come from that type
  // alone.
  const struct {
    const char* what;
    DataType start;
    DataType volume;  // indNone: no such field
    bool binData;
  } cases[] = {
      {"start of indInteger", indInteger, indByte, false},
      {"volume of indInteger", indLongInt, indInteger, false},
      {"volume of indWord", indLongInt, indWord, true},
      {"without volume", indLongInt, indNone, true},
  };
  for (const auto& c : cases) {
    Owned<TSchemaDef> def(new TSchemaDef);
    TSubSchema* t = nullptr;
    CreateSubSchema(t, def.get(), "T", "", "");
    AddField(def.get(), t, kBinDataStartField, c.start, 0);
    if (c.volume != indNone) AddField(def.get(), t, kBinDataVolumeField, c.volume, 0);
    // The plain size field is left out on purpose of the rule: the last two cases get a definition
    // without it.
    AddField(def.get(), t, kBinDataStoredSizeField, indLongInt, 0);
    AddField(def.get(), t, kBinDataCrcField, indLongInt, 0);
    // The definition is derived from the table's fields, so the preparation has to follow the last
    // AddField.
    BinData_PrepareSchema(def.get());
    tBinDataDef* made = GetBinDataDefInSchema(def.get(), "T");
    EXPECT_EQ(made != nullptr, c.binData) << c.what;
    if (made != nullptr) {
      // Field numbers start at 1, so a value below 1 means the table has no volume field.
      EXPECT_EQ(made->VolumeField() >= 1, c.volume != indNone) << c.what;
    }
  }
}

TEST(BinDataDef, LookupsEventsAndStore) {
  TempDir dir;
  // The flag sits on the start field, and CannotHaveEmptyBinData reads the table's rule from
  // there.
  TSchemaDef* schema = NewBinDataSchema(dir.path(), false, "", kSfBinDataRequired);
  BinData_PrepareSchema(schema);
  BinData_PrepareSchema(schema);  // a second open makes no second definition
  TSubSchema* scans = SchemaTable(schema, "SCANS");
  tBinDataDef* def = GetBinDataDef(scans);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(GetBinDataDefInSchema(schema, "SCANS"), def);
  EXPECT_EQ(GetBinDataDefInSchema(schema, "PLAIN"), nullptr);
  EXPECT_EQ(GetBinDataDefInSchema(schema, "NOSUCH"), nullptr);
  EXPECT_EQ(GetBinDataDefInSchema(nullptr, "SCANS"), nullptr);
  EXPECT_TRUE(CannotHaveEmptyBinData(scans));
  EXPECT_FALSE(CannotHaveEmptyBinData(SchemaTable(schema, "PLAIN")));
  EXPECT_EQ(def->FileName(true), dir / "SCANS.KVL");
  EXPECT_EQ(def->BakFileName(), dir / "SCANS.$VL");

  // The lock file must exist before GetStorage, which opens the store. Without a volume field in
  // the table the store is a single-volume one.
  CreateBinDataLockFile(def->FileName(true));
  EXPECT_FALSE(def->GetStorage()->MultiVolume());
  // Closing the handler closes the store: the next use opens the files anew.
  SendEvent(scans, kEvCloseSubSchemaHandler, nullptr);
  std::filesystem::remove(def->FileName(true));
  // Had the event left the store open, GetStorage would still return it; the exception shows that
  // the files are really opened again.
  EXPECT_THROW(def->GetStorage(), EBinDataError);
  FreeBinDataSchema(schema);  // the definition goes with its table
}

// A one-file store's table: all four of its fields as int32.
TEST(BinDataDef, OneFileStoreTables) {
  // Only the CRC field varies. The other three are right in each case, so a wrong type or a
  // missing field here decides the answer.
  const struct {
    DataType crc;
    bool oneFile;
  } cases[] = {{indLongInt, true}, {indWord, false}, {indNone, false}};
  for (const auto& c : cases) {
    Owned<TSchemaDef> def(new TSchemaDef);
    def->PutDataBasePath("/db");
    TSubSchema* t = nullptr;
    CreateSubSchema(t, def.get(), "OLDSCANS", "", "");
    for (const char* f : {kOneFileStartField, kBinDataSizeField, kBinDataStoredSizeField}) {
      AddField(def.get(), t, f, indLongInt, 0);
    }
    if (c.crc != indNone) AddField(def.get(), t, kBinDataCrcField, c.crc, 0);
    EXPECT_EQ(IsOldOneFileBinData(t), c.oneFile) << int(c.crc);
    // The file name follows from the folder and the table name for the refused tables too, so
    // having a name does not prove that a table has a one-file store.
    EXPECT_EQ(OldOneFileBinDataFileName(t), "/db/OLDSCANS.KBD");
  }
  EXPECT_FALSE(IsOldOneFileBinData(nullptr));
}

}  // namespace
