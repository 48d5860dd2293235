#include "dblayer/startup/table_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/bindata_storage.h"
#include "descriptions/schema/kst_file.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "descriptions/schema/table_names.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/engine/api/api_fixture.h"

namespace {

// A description in `folder` with table `name` of the given fields.
struct Schema {
  Owned<TSchemaDef> def{new TSchemaDef};
  TSubSchema* table = nullptr;

  Schema(const std::string& folder, const std::string& name) {
    def->PutDataBasePath(folder);
    def->PutDBCryptoKey("DBKEY");
    CreateSubSchema(table, def.get(), name, "", "");
  }
  tpSubSchemaField* Add(const std::string& field, DataType type, uint16_t size, uint32_t flags) {
    tpSchemaField* domain = def->FindFieldAddr(field);
    if (domain == nullptr) CreateSchemaField(domain, def.get(), field, "", type, size, 0, "");
    tpSubSchemaField* f = nullptr;
    CreateSubSchemaField(f, table, domain, flags, "", "");
    return f;
  }
  void AddBinDataFields() {
    for (const char* f : {kBinDataStartField, kBinDataVolumeField, kBinDataStoredSizeField,
                          kBinDataCrcField, kBinDataSizeField}) {
      Add(f, f == std::string(kBinDataVolumeField) ? indByte : indLongInt, 0, kSfData);
    }
  }
};

TEST(TableFiles, FullNames) {
  Schema s("/db", "REGISTRY");
  EXPECT_EQ(SubSchFullName(true, s.table), "/db/REGISTRY");
  const struct {
    const char* own;
    bool flag;
    const char* full;
  } cases[] = {{"ARCH", true, "/db/ARCH/REGISTRY"},
               {"/db/X", true, "/db/X/REGISTRY"},
               {"ARCH", false, "/db/REGISTRY"}};
  for (const auto& c : cases) {
    s.table->PutSubSchemaPath(c.own);
    EXPECT_EQ(SubSchFullName(c.flag, s.table), c.full) << c.own;
  }
  s.table->PutSubSchemaPath("/e/X");
  EXPECT_THROW(SubSchFullName(true, s.table), EDBException);
  SetAllowOuterTableFolders(true);
  EXPECT_EQ(SubSchFullName(true, s.table), "/e/X/REGISTRY");
  s.table->PutSubSchemaPath("/" + std::string(260, 'a'));
  EXPECT_THROW(SubSchFullName(true, s.table), EError);  // never cut to another name
  SetAllowOuterTableFolders(false);
}

TEST(TableFiles, ElementsFromTheDescription) {
  Schema s("/db", "GUEST");
  const tpSubSchemaField* name = s.Add("ФИО-ГОСТЬ", indStr, 40, kSfKey);
  s.Add("НОМЕР", indLongInt, 0, kSfMain);
  s.Add("ДАТА", indDate, 0, 0);
  tElementArray e;
  ASSERT_TRUE(PSubToElements(s.table, e));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(std::string(e[0].Name), os::AnsiToOem("ФИО-ГОСТЬ"));
  FormKestarFieldName(e[0].Name, sizeof e[0].Name);
  EXPECT_EQ(std::string(e[0].Name), os::AnsiToOem("ФИО_ГОСТЬ"));
  EXPECT_EQ(e[0].Size, name->get_SchemaField()->GetFieldLength());
  EXPECT_EQ(e[0].Type, 0);
  EXPECT_EQ(e[0].Flags, 1);
  EXPECT_EQ(e[1].Type, 7);
  EXPECT_EQ(e[1].Flags, 2);
  EXPECT_EQ(e[2].Type, 4);
  EXPECT_EQ(e[2].Flags, 0);

  const struct {
    DataType type;
    uint8_t engine;
  } types[] = {{indNone, 0},   {indMemo, 0},     {indByte, 2},   {indInteger, 3},
               {indPeriod, 4}, {indTime, 7},     {indSingle, 9}, {indDouble, 11},
               {indBinary, 1}, {indRecordId, 1}, {indFMTBcd, 1}};
  for (const auto& t : types) EXPECT_EQ(FieldTypeConv(t.type), t.engine) << int(t.type);
}

TEST(TableFiles, EqualFieldsCleanNames) {
  ELEMENT a{}, b{};
  std::strcpy(a.Name, "A-B");
  std::strcpy(b.Name, "A+B");
  a.Size = b.Size = 4;
  b.Kind = 1;
  b.Pos = 9;
  EXPECT_TRUE(EqualFields(a, b));
  EXPECT_TRUE(EqualDefs({a, b}, {b, a}));
  EXPECT_FALSE(EqualDefs({a}, {a, b}));
  ELEMENT c = a;
  c.Size = 5;
  EXPECT_FALSE(EqualFields(a, c));
  c = a;
  std::strcpy(c.Name, "A_C");
  EXPECT_FALSE(EqualFields(a, c));
}

class TableFilesEngine : public ApiTest {};

TEST_F(TableFilesEngine, CreateReadAndDelete) {
  Schema s(dir_.path(), "SCANS");
  s.table->PutSubSchemaPath("ARCH");
  s.table->SetHasOwnKey(1);
  s.table->PutSubSchCryptoKey("OWNKEY");
  s.Add("НОМЕР", indLongInt, 0, kSfMain);
  s.AddBinDataFields();
  EXPECT_FALSE(ExistTable(true, s.table));
  ASSERT_EQ(CreateTable(true, s.table), 0);
  EXPECT_TRUE(ExistTable(true, s.table));
  const std::string lock = dir_ / "ARCH/SCANS.KVL";
  EXPECT_EQ(std::filesystem::file_size(lock), 1038u);

  tElementArray fromDescription, fromHead;
  PSubToElements(s.table, fromDescription);
  ASSERT_TRUE(ReadTableDef(true, s.table, fromHead));
  EXPECT_TRUE(EqualDefs(fromDescription, fromHead));
  tKsTable open = nullptr;  // an open table answers from its handle
  ASSERT_EQ(ksTableOpen(SubSchFullName(true, s.table), "OWNKEY", "DBKEY", 0, open), 0);
  tElementArray fromHandle;
  ASSERT_TRUE(ReadTableDef(true, s.table, fromHandle));
  EXPECT_TRUE(EqualDefs(fromDescription, fromHandle));
  EXPECT_EQ(ksTableClose(open), 0);
  s.table->PutSubSchemaName("NOSUCH");
  EXPECT_THROW(ReadTableDef(true, s.table, fromHandle), EKSException);
  s.table->PutSubSchemaName("SCANS");

  tBinDataStorage store;
  store.Reset(lock, false, true);
  auto value = std::string(100, 'v');
  tBinDataResourceInfo info;
  Owned<TMemoryStream> source(new TMemoryStream());
  source->WriteBuffer(value.data(), 100);
  source->SetPosition(0);
  store.PutData(source.get(), 100, info, 0);
  store.Close();
  // The table's definition holds its own store open.
  BinData_PrepareSchema(s.def.get());
  tBinDataDef* def = GetBinDataDef(s.table);
  ASSERT_NE(def, nullptr);
  def->GetStorage();

  // A table with its own key is dropped with the passwords it was made with.
  EXPECT_EQ(DeleteTable(true, s.table), 0);
  EXPECT_FALSE(ExistTable(true, s.table));
  EXPECT_FALSE(std::filesystem::exists(lock));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ARCH/SCANS.k00"));
  EXPECT_THROW(def->GetStorage(), EBinDataError);  // the open store went with the files
}

TEST_F(TableFilesEngine, OnlyEngineKindsAreMade) {
  Schema s(dir_.path(), "TEXTS");
  s.Add("F", indLongInt, 0, 0);
  s.table->PutSubSchemaKind(kSubKindTvs);
  EXPECT_EQ(CreateTable(true, s.table), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "TEXTS.KSB"));
  EXPECT_FALSE(ExistTable(true, s.table));
  std::ofstream(dir_ / "texts.tvs") << "x";
  EXPECT_TRUE(ExistTable(true, s.table));  // another spelling of the name counts
  // A table without binary data gets no lock file.
  s.table->PutSubSchemaKind(kSubKindEngine);
  ASSERT_EQ(CreateTable(true, s.table), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "TEXTS.KVL"));
  EXPECT_NO_THROW(DeleteTableE(s.table));
}

TEST(TableFiles, KeylessCopyOfADescription) {
  TempDir dir;
  Schema s(dir.path(), "MAIN");
  s.table->PutSubSchemaPath("ARCH");
  s.table->PutSubFlag(kSubCascadeTarget | kSubCanAdd);
  s.table->SetHasOwnKey(1);
  s.table->PutSubSchCryptoKey("OWN");
  s.table->PutModeOpen(0x10);
  s.Add("A", indLongInt, 0, kSfMain | kSfAutoAssign | kSfCanInput);
  TSubSchema* codes = nullptr;
  CreateSubSchema(codes, s.def.get(), "CODES", "", "");
  codes->PutSubSchemaKind(kSubKindCodifier);
  tpSubSchemaField* f = nullptr;
  CreateSubSchemaField(f, codes, s.def->FindFieldAddr("A"), kSfKey, "", "");
  SetNotShareModeOpen(s.def.get());
  EXPECT_EQ(s.table->StoredModeOpen(), 0x10);

  const std::string file = dir / "COPY.KST";
  ASSERT_TRUE(StoreSchemaWithOutKeys(s.def.get(), file));
  Owned<TSchemaDef> back(SchemaDefRead(file));
  ASSERT_TRUE(back);
  for (const char* name : {"MAIN", "CODES"}) {
    TSubSchema* t = back->FindSubSchemaAddr(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->GetSubSchemaKind(), kSubKindEngine) << name;
    EXPECT_EQ(t->GetSubSchemaPath(), "") << name;
    EXPECT_EQ(t->GetSubFlag() & kSubCascadeTarget, 0) << name;
    EXPECT_EQ(t->HasOwnKey(), 0) << name;
    EXPECT_EQ(t->StoredModeOpen() & 3, 3) << name;
    EXPECT_EQ(t->get_SubSchemaField(0)->GetFieldFlag() & 0x3E020u, 0u) << name;
  }
  EXPECT_EQ(back->FindSubSchemaAddr("MAIN")->get_SubSchemaField(0)->GetFieldFlag(),
            static_cast<uint32_t>(kSfCanInput));
  EXPECT_EQ(back->FindSubSchemaAddr("MAIN")->GetSubFlag(), kSubCanAdd);
  EXPECT_EQ(back->FindSubSchemaAddr("MAIN")->StoredModeOpen(), 0x13);
  // The original keeps what it had.
  EXPECT_EQ(s.table->GetSubSchemaPath(), "ARCH");
  SetRWModeOpen(s.def.get());
  EXPECT_EQ(s.table->StoredModeOpen(), 3);
}

}  // namespace
