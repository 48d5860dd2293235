#include "dblayer/bindata/tbd_names.h"

#include <gtest/gtest.h>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"

namespace {

struct Schema {
  Owned<TSchemaDef> def{new TSchemaDef};

  TSubSchema* Table(const std::string& name, uint8_t kind = kSubKindEngine) {
    TSubSchema* t = nullptr;
    CreateSubSchema(t, def.get(), name, "", "");
    t->PutSubSchemaKind(kind);
    return t;
  }
  tpSubSchemaField* Add(TSubSchema* table, const std::string& field, DataType type,
                        uint32_t flags, const std::string& alias = "",
                        const std::string& aliasTitle = "") {
    tpSchemaField* domain = def->FindFieldAddr(field);
    if (domain == nullptr) CreateSchemaField(domain, def.get(), field, field + " (заголовок)", type, 0, 0, "");
    tpSubSchemaField* f = nullptr;
    CreateSubSchemaField(f, table, domain, flags, alias, aliasTitle);
    return f;
  }
  // A table with binary data whose start field has the alias given.
  TSubSchema* BinTable(const std::string& name, const std::string& alias, uint32_t startFlags = 0) {
    TSubSchema* t = Table(name);
    Add(t, "НОМЕР", indLongInt, kSfMain);
    Add(t, kBinDataStartField, indLongInt, startFlags, alias);
    Add(t, kBinDataStoredSizeField, indLongInt, 0);
    Add(t, kBinDataCrcField, indLongInt, 0);
    return t;
  }
};

TEST(TextTables, AliasRuleNamesAndTitles) {
  Schema s;
  TSubSchema* texts = s.BinTable("TEXTS", "TextId");
  const struct {
    TSubSchema* table;
    bool text;
  } cases[] = {{texts, true}, {s.BinTable("NOALIAS", ""), false},
               {s.BinTable("OTHER", "TextKey"), false}, {nullptr, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsTBDTable(c.table), c.text);
    EXPECT_EQ(IsTBDField(c.table, 5), c.text);  // four fields, then the text field
  }
  EXPECT_TRUE(IsTBDTableName("TEXTS", s.def.get()));
  EXPECT_FALSE(IsTBDTableName("OTHER", s.def.get()));
  EXPECT_FALSE(IsTBDField(texts, 4));
  EXPECT_EQ(FieldNameEx(texts, 5), "Текст");
  EXPECT_EQ(FieldNameEx(texts, 2), "TextId");
  EXPECT_EQ(FieldNameEx(texts, 1), "НОМЕР");
  EXPECT_EQ(FieldTitleEx(texts, 5), "Текст");
  EXPECT_EQ(FieldTitleEx(texts, 1), "НОМЕР (заголовок)");
  EXPECT_EQ(FieldTitleEx(texts, std::string("ТЕКСТ")), "Текст");
  EXPECT_EQ(FieldTitleEx(texts, std::string("НОМЕР")), "НОМЕР (заголовок)");
  EXPECT_EQ(FieldTitleEx(s.def->FindSubSchemaAddr("OTHER"), std::string("ТЕКСТ")), "");
}

TEST(TextTables, NeedMemoChecking) {
  Schema s;
  // A code table whose only fillable non-memo fields are service fields.
  TSubSchema* codes = s.Table("CODES", kSubKindCodifier);
  s.Add(codes, "ЗАМЕТКА", indMemo, kSfCanInput);
  s.Add(codes, "ДатаИзмен.", indDate, kSfCanInput);
  s.Add(codes, "Ответств.", indLongInt, kSfCanEdit);
  s.Add(codes, "СЛУЖ", indLongInt, 0);  // nobody fills it
  EXPECT_TRUE(NeedMemoChecking(codes));
  // A reference into a table whose records go with their master counts not.
  TSubSchema* master = s.Table("MASTER");
  s.Add(master, "ГОСТЬ", indLongInt, kSfMain);
  master->PutSubFlag(kSubCascadeTarget);
  s.Add(codes, "ГОСТЬ", indLongInt, kSfKey | kSfCanInput);
  EXPECT_TRUE(NeedMemoChecking(codes));
  s.Add(codes, "ИМЯ", indStr, kSfCanInput);
  EXPECT_FALSE(NeedMemoChecking(codes));
  codes->PutSubSchemaKind(kSubKindDictionary);
  EXPECT_FALSE(NeedMemoChecking(codes));
  EXPECT_FALSE(NeedMemoChecking(nullptr));

  // Without memo fields: text tables whose records cannot be without data.
  TSubSchema* required = s.BinTable("REQ", "TextId", kSfBinDataRequired);
  TSubSchema* optional = s.BinTable("OPT", "TextId");
  TSubSchema* notText = s.BinTable("NOTTEXT", "", kSfBinDataRequired);
  BinData_PrepareSchema(s.def.get());
  EXPECT_TRUE(NeedMemoChecking(required));
  EXPECT_FALSE(NeedMemoChecking(optional));
  EXPECT_FALSE(NeedMemoChecking(notText));
}

}  // namespace
