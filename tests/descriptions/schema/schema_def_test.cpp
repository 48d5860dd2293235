/*
 * Exercises an in-memory database description: fields and tables are filed by name, and lengths,
 * index kinds, keys and cross-table uses are then derived from them. Each fixture test fills its
 * own empty description through three small helpers, while the key scrambling and stored bound
 * tests work without the fixture. Two settings outlive a single test, the default open mode and
 * the key rotation amounts, so a test that changes one sets it back before it ends.
 */
#include "descriptions/schema/schema_def.h"

#include <gtest/gtest.h>

#include <string>

#include "descriptions/schema/key_scrambler.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/descriptions/schema/kst_test_util.h"

namespace {

// The description owns whatever is filed in it, so the helpers hand out plain pointers that live
// no longer than def_.
class SchemaDefTest : public ::testing::Test {
 protected:
  // The name doubles as the title. Text fields get their character length in the tests themselves,
  // through PutCharLength.
  tpSchemaField* Field(const std::string& name, DataType type, uint16_t size = 10) {
    tpSchemaField* f = nullptr;
    CreateSchemaField(f, def_.get(), name, name, type, size, kVisLeft, "");
    return f;
  }
  TSubSchema* Table(const std::string& name) {
    TSubSchema* t = nullptr;
    CreateSubSchema(t, def_.get(), name, "", "");
    return t;
  }
  // With an empty alias the field goes by its own name in the table.
  tpSubSchemaField* Use(TSubSchema* t, tpSchemaField* f, uint32_t flags,
                        const std::string& alias = "") {
    tpSubSchemaField* sf = nullptr;
    CreateSubSchemaField(sf, t, f, flags, alias, "");
    return sf;
  }
  Owned<TSchemaDef> def_{new TSchemaDef};
};

// A database name fills eight places: blanks when new, and longer input is upper-cased and cut, so
// "abcdefghij" gives "ABCDEFGH". The key is cut to eight characters too.
TEST_F(SchemaDefTest, NewDescription) {
  EXPECT_EQ(def_->GetDataBaseName(), "        ");
  EXPECT_EQ(def_->GetDataBaseTitle(), "");
  EXPECT_EQ(def_->GetDBCryptoKey(), "");
  EXPECT_EQ(def_->FormatLevel(), 0);
  EXPECT_EQ(def_->Projects(), nullptr);
  def_->PutDataBaseName("abcdefghij");
  EXPECT_EQ(def_->GetDataBaseName(), "ABCDEFGH");
  def_->PutDBCryptoKey("0123456789");
  EXPECT_EQ(def_->GetDBCryptoKey(), "01234567");
}

TEST_F(SchemaDefTest, NameListsAndRenames) {
  tpSchemaField* b = Field("Б", indByte);
  Field("а", indByte);
  // The list is kept in name order, not in order of creation: "а" was added second but stands
  // first.
  EXPECT_EQ(def_->get_SchemaField(0)->GetFieldName(), "а");
  EXPECT_EQ(def_->FindFieldName("А"), 0);  // case folded
  EXPECT_EQ(def_->FindFieldName("X"), -1);
  EXPECT_EQ(def_->FindFieldIndex(2), nullptr);
  EXPECT_EQ(def_->FindSubSchemaIndex(0), nullptr);
  // A duplicate is refused and stays the caller's.
  Owned<tpSchemaField> dup(new tpSchemaField(def_.get()));
  dup->PutFieldName("Б");
  EXPECT_THROW(def_->AddSchemaField(dup.get()), EError);
  EXPECT_EQ(def_->GetFieldsNumber(), 2);
  // A filed field renamed is found under its new name only.
  b->PutFieldName("В");
  EXPECT_EQ(def_->FindFieldAddr("В"), b);
  EXPECT_EQ(def_->FindFieldAddr("Б"), nullptr);
  // Renaming obeys the same uniqueness rule as adding. "А" equals the filed "а" once case is
  // folded, so the rename throws.
  EXPECT_THROW(b->PutFieldName("А"), EError);
  TSubSchema* t = Table("ZZ");
  Table("AA");
  t->PutSubSchemaName("BB");
  EXPECT_EQ(def_->get_SubSchema(1), t);
}

TEST_F(SchemaDefTest, FieldLengthsAndRanges) {
  tpSchemaField* text = Field("ТЕКСТ", indASCII, 20);
  text->PutCharLength(20);
  // Text takes one byte more than its character length, 20 + 1. A long integer takes 4 whatever
  // size was passed, here 10, and refuses a character length.
  EXPECT_EQ(text->GetFieldLength(), 21);
  EXPECT_EQ(Field("ЧИСЛО", indLongInt)->GetFieldLength(), 4);
  EXPECT_THROW(def_->FindFieldAddr("ЧИСЛО")->PutCharLength(3), ESContractViolated);
  EXPECT_TRUE(def_->FindFieldAddr("ЧИСЛО")->GetIsCaseSensitive());

  Owned<TpSchemaDiapField> small(new TpSchemaDiapField);
  small->PutFieldType(indInteger);
  small->PutFieldLow("-32768");
  // The extreme value of these types is not accepted as a bound and moves one step inward: -32768
  // becomes -32767, and for a byte 255 becomes 254.
  EXPECT_EQ(small->GetFieldLow(), "-32767");
  Owned<TpSchemaDiapField> byte(new TpSchemaDiapField);
  byte->PutFieldType(indByte);
  byte->PutFieldHigh("255");
  EXPECT_EQ(byte->GetFieldHigh(), "254");
  Owned<TpSchemaRealField> real(new TpSchemaRealField);
  // Decimals belong to real types only, so the type has to be set before they are read or put.
  EXPECT_THROW(real->GetFieldDecimals(), EInvalidCast);
  real->PutFieldType(indDouble);
  real->PutFieldDecimals(3);
  EXPECT_EQ(real->GetFieldDecimals(), 3);
}

TEST_F(SchemaDefTest, VisualFlagsFollowTheType) {
  tpSchemaField* sum = Field("СУММА", indDouble);
  sum->PutFieldVisual(kVisRight | kVisSummable | kVisThousandSep);
  EXPECT_EQ(sum->GetFieldVisual(), kVisRight | kVisSummable | kVisThousandSep);
  // A new type keeps the flags its spec can hold.
  sum->PutFieldType(indInteger);
  EXPECT_EQ(sum->GetFieldVisual(), kVisRight | kVisSummable | kVisThousandSep);
  sum->PutFieldType(indDate);
  // A date can be neither summed nor split into thousands, so only the alignment survives the
  // change of type.
  EXPECT_EQ(sum->GetFieldVisual(), kVisRight);
  sum->PutFieldVisual(kVisCenter | kVisRight);
  // When both alignment flags are set, centre wins over right.
  EXPECT_EQ(sum->Domain()->GetAlignment(), taCenter);
}

TEST_F(SchemaDefTest, TableFieldsFlagsAndKeys) {
  tpSchemaField* id = Field("ИД", indLongInt);
  tpSchemaField* name = Field("ИМЯ", indStr);
  name->PutCharLength(10);
  tpSchemaField* flag = Field("ВИРТ", indByte);
  TSubSchema* t = Table("T");
  t->PutModeOpen(3);
  tpSubSchemaField* key = Use(t, id, kSfPrimaryKey);
  Use(t, name, kSfKey | kSfUnique, "ФИО");
  Use(t, flag, kSfVirtual);
  EXPECT_EQ(t->GetPrimaryKey()->GetName(), "ИД");
  EXPECT_TRUE(key->FieldSpec()->GetIsPrimaryKey());
  EXPECT_EQ(t->get_SubSchemaField(1)->GetFieldKeyType(), ktUnical);
  EXPECT_EQ(t->get_SubSchemaField(1)->FieldSpec()->GetIndexType(), IndexType_Unique);
  EXPECT_EQ(t->get_SubSchemaField(2)->GetFieldKeyType(), ktVirtual);
  // The long integer gives 4 and the text 10 + 1; the virtual field adds nothing to the record.
  EXPECT_EQ(t->GetRecLen(), 4 + 11);
  EXPECT_EQ(t->FindField("иМя"), -1);  // only ASCII letters fold
  // The find methods count from 1 and give -1 for no match, while get_SubSchemaField counts from
  // 0: this same field is number 2 here and index 1 there.
  EXPECT_EQ(t->FindField("ИМЯ"), 2);
  EXPECT_EQ(t->FindAliasField("ФИО"), 2);
  EXPECT_EQ(t->GetMainNumber(), 1);
  EXPECT_EQ(t->GetKeyNumber(), 2);
  EXPECT_FALSE(t->GetIsDictionary());
  t->PutModeOpen(0);
  // A dictionary needs both open mode 0 and a primary key. Mode 3 fails the first condition, and
  // removing the key below fails the second.
  EXPECT_TRUE(t->GetIsDictionary());
  // A removed field passes to the caller, who must free it.
  Owned<tpSubSchemaField> removed(t->RemoveSubSchemaField(0));
  EXPECT_FALSE(t->GetPrimaryKey());
  EXPECT_FALSE(t->GetIsDictionary());
  EXPECT_THROW(t->get_SubSchemaField(5), ECollectionException);
  EXPECT_EQ(t->FindFieldIndexSub(5), nullptr);

  tpSubSchemaField* out = nullptr;
  EXPECT_THROW(CreateSubSchemaField(out, nullptr, id, 0, "", ""), EError);
}

// Bit 0x2000 alone makes a plain key and 0x4000 beside it makes the index unique, while 0x1000
// changes nothing here. The same field is used five times in one table, so repeated uses are
// accepted.
TEST_F(SchemaDefTest, FlagsMakeTheIndexKind) {
  struct Case {
    uint32_t flags;
    TIndexType index;
    FieldKeyType kind;
  } cases[] = {{0x6000, IndexType_Unique, ktUnical},
               {0x2000, IndexType_NonUnique, ktKey},
               {0x0, IndexType_None, ktData},
               {0x3000, IndexType_NonUnique, ktKey},
               {0x80080, IndexType_None, ktTechnical}};
  tpSchemaField* f = Field("F", indByte);
  TSubSchema* t = Table("T");
  for (const Case& c : cases) {
    tpSubSchemaField* sf = Use(t, f, c.flags);
    EXPECT_EQ(sf->FieldSpec()->GetIndexType(), c.index) << c.flags;
    EXPECT_EQ(sf->GetFieldKeyType(), c.kind) << c.flags;
  }
}

TEST_F(SchemaDefTest, OpenModeAndRights) {
  TSubSchema* reg = Table("REGISTRY");
  TSubSchema* seans = Table("SEANS");
  reg->PutModeOpen(3);
  seans->PutModeOpen(3);
  reg->PutSubFlag(kSubCanAdd);
  // The default mode overrides the stored 3 for REGISTRY but not for SEANS. It is global, hence
  // the return to 0 below.
  DefModeOpen = 1;
  EXPECT_EQ(reg->GetModeOpen(), 1);
  EXPECT_EQ(seans->GetModeOpen(), 3);
  DefModeOpen = 0;
  EXPECT_TRUE(reg->GetCanAdd());
  EXPECT_FALSE(reg->GetCanEdit());
}

TEST_F(SchemaDefTest, KeysOfTables) {
  def_->PutDBCryptoKey("DBKEY");
  TSubSchema* t = Table("T");
  t->PutSubSchCryptoKey("OWN");
  // Until the table is marked as having its own key, it answers with the database key, even though
  // "OWN" has been put.
  EXPECT_EQ(t->GetSubSchCryptoKey(), "DBKEY");
  t->SetHasOwnKey(1);
  t->PutSubSchCryptoKey("OWN");
  EXPECT_EQ(t->GetSubSchCryptoKey(), "OWN");
}

TEST_F(SchemaDefTest, MainTablesAndUses) {
  tpSchemaField* id = Field("ИД", indLongInt);
  tpSchemaField* other = Field("ДРУГОЕ", indLongInt);
  TSubSchema* b = Table("B");
  TSubSchema* a = Table("A");
  TSubSchema* c = Table("C");
  Use(a, other, kSfData);
  Use(a, id, kSfPrimaryKey);
  Use(b, id, kSfPrimaryKey);
  Use(c, id, kSfKey, "ВЛАДЕЛЕЦ");
  Use(c, id, kSfUnique | kSfGlobalAlias, "ГЛАВНЫЙ");
  // The first table in name order whose main key is on the field.
  EXPECT_EQ(def_->GetFieldMain("ИД"), a);
  // A global alias leads to its field from anywhere in the description; "ВЛАДЕЛЕЦ" lacks that flag
  // and finds nothing.
  EXPECT_EQ(def_->GetFieldMain("ГЛАВНЫЙ"), a);
  EXPECT_EQ(def_->GetFieldMain("ВЛАДЕЛЕЦ"), nullptr);
  EXPECT_EQ(def_->FindAnySchemaFieldByAliasName("ГЛАВНЫЙ"), id);
  auto full = def_->GetAlFieldsWithFlag("ИД", 0x2000, moFull);
  // Each entry packs the table index in the low 16 bits and the field index above them. Tables
  // sort as A, B, C, so 0 | (1 << 16) is field 1 of A. The unique use in C is absent here and
  // appears only in the partial match on 0x6000.
  EXPECT_EQ(full, (std::vector<TFieldsF>{0 | (1u << 16), 1, 2}));
  auto part = def_->GetAlFieldsWithFlag("ИД", 0x6000, moPart);
  EXPECT_EQ(part.size(), 4u);
  EXPECT_EQ(def_->SubSchemaFromAliasData(2 | (1u << 16)), c);
  EXPECT_EQ(def_->SchFieldFromAliasData(0), other);
  // Field 1 of A is "ИД", which B and C use as well; field 0 is used in no other table.
  EXPECT_TRUE(a->HaveReferens(1));
  EXPECT_FALSE(a->HaveReferens(0));
}

TEST_F(SchemaDefTest, CodeInfo) {
  auto* code = new TpSchemaSpecField(def_.get());
  code->PutFieldName("КОД");
  code->PutFieldType(indCode);
  code->PutFieldSize(3);
  code->PutCharacteristic(2);
  def_->AddSchemaField(code);
  FieldInfoType info;
  ASSERT_TRUE(def_->GetCodeInfoSc("КОД", info));
  EXPECT_EQ(info.Size, 3);
  EXPECT_EQ(info.Characteristic, 2);
  TSubSchema* t = Table("T");
  Use(t, code, kSfPrimaryKey);
  // The primary key is already a code field, yet the table gives code information only once its
  // kind is codifier.
  EXPECT_FALSE(t->GetCodeInfo(info));
  t->PutSubSchemaKind(kSubKindCodifier);
  EXPECT_TRUE(t->GetCodeInfo(info));
  EXPECT_FALSE(def_->GetCodeInfoSc("НЕТ", info));
}

// Coding rotates bits to the right: 0x01 by 5 gives 0x08, and 0x80 by 3 gives 0x10.
TEST(KeyScrambler, RotatesEachByteByItsPlaceFromTheEnd) {
  std::string key = "\x01\x80";
  CodeKey(key);
  // Two bytes: the last uses amount 0 (3), the first amount 1 (5).
  EXPECT_EQ(key, std::string("\x08\x10", 2));
  DeCodeKey(key);
  EXPECT_EQ(key, std::string("\x01\x80", 2));
  for (std::string k : {"", "A", "Kalo2026", "12345678"}) {
    std::string s = k;
    CodeKey(s);
    DeCodeKey(s);
    EXPECT_EQ(s, k);
  }
  tKeyRotations plain{{0, 0, 0, 0, 0, 0, 0, 0}};
  SetKeyRotations(plain);
  std::string same = "KEY";
  CodeKey(same);
  EXPECT_EQ(same, "KEY");
  // The amounts are shared by all later coding, so the defaults must come back. An amount of 8, a
  // full turn of a byte, is refused.
  SetKeyRotations(kDefaultKeyRotations);
  EXPECT_THROW(SetKeyRotations(tKeyRotations{{8, 0, 0, 0, 0, 0, 0, 0}}), ESContractViolated);
}

}  // namespace

namespace {

// Lowest byte first, in two's complement: Le(-32767, 2) gives 01 80. The value is made unsigned
// before shifting, and n must not exceed 8.
std::string Le(int64_t v, size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(static_cast<uint64_t>(v) >> (8 * i));
  return s;
}

// An empty bound of an integer type stands for the end of its range, with the reserved extreme
// left out, though the short integer keeps -128. Empty date and real bounds are zero bytes. Text
// is read up to the first character that is no digit, so "12abc" gives 12 and "x" gives 0.
TEST(RangedFields, BoundsInStoredForm) {
  struct Case {
    DataType type;
    std::string low, high;
    std::string lowBytes, highBytes;
  } cases[] = {
      {indWord, "", "", Le(0, 2), Le(65534, 2)},
      {indInteger, "", "", Le(-32767, 2), Le(32767, 2)},
      {indShortInt, "", "", Le(-128, 1), Le(127, 1)},
      {indLongInt, "-2147483648", "", Le(-2147483647, 4), Le(2147483647, 4)},
      {indByte, "3", "255", Le(3, 1), Le(254, 1)},
      {indInteger, "12abc", "x", Le(12, 2), Le(0, 2)},
      {indDate, "", "", Le(0, 2), Le(0, 2)},
      {indDouble, "1.5", "", std::string("\0\0\0\0\0\0\xF8\x3F", 8), std::string(8, '\0')},
      {indReal, "1", "", std::string("\x81\0\0\0\0\0", 6), std::string(6, '\0')},
  };
  for (const Case& c : cases) {
    Owned<TpSchemaDiapField> f(new TpSchemaDiapField);
    f->PutFieldType(c.type);
    f->PutFieldLow(c.low);
    f->PutFieldHigh(c.high);
    EXPECT_EQ(f->ConvertLow(), c.lowBytes) << int(c.type) << " " << c.low;
    EXPECT_EQ(f->ConvertHigh(), c.highBytes) << int(c.type) << " " << c.high;
  }
}

}  // namespace
