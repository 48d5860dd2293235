#include "dblayer/requests/mdbapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/text/phonetic.h"
#include "dblayer/records/schema_record.h"
#include "descriptions/snd_name.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/schema_fixture.h"

namespace {

using namespace mdbapi;

struct Objects {
  dbtest::Schema s = dbtest::MakeSchema();
  Owned<tSRecord> record = MakeOwned<tSRecord>(s.guests);
  std::vector<char> image = std::vector<char>(record->RecordLen(), 0);
  Objects() { record->SetData(image.data()); }
};

TEST(Mdbapi, FieldMetadataOfEachKindOfObject) {
  Objects o;
  TObject* schema = o.s.def.get();
  TObject* descr = o.s.guests;
  TObject* record = o.record.get();
  struct Case {
    const char* what;
    std::string got, want;
  };
  std::string firstSchemaField = o.s.def->get_SchemaField(0)->GetFieldName();
  for (const Case& c : std::vector<Case>{
           {"FieldName schema 0", FieldName(schema, 0), firstSchemaField},
           {"FieldName descr 0", FieldName(descr, 0), ""},
           {"FieldName alias", FieldName(descr, 5), "ДОКУМЕНТ"},
           {"FieldClass alias", FieldClass(descr, 5), "ВИДДОК"},
           {"FieldName record", FieldName(record, 5), "ДОКУМЕНТ"},
           {"FieldClass record", FieldClass(record, 5), "ВИДДОК"},
           {"FieldTitle alias", FieldTitle(descr, 5), "Документ"},
           {"FieldTitle schema", FieldTitle(schema, o.s.def->FindFieldName("ЦЕНА")), "Цена"},
           {"GetName schema", GetName(schema), "HOTEL"},
           {"GetName descr", GetName(descr), GetName(record)},
           {"GetLongName descr", GetLongName(descr), "Гости"},
           {"FieldNameByFlag main", FieldNameByFlag(descr, kSfMain, 0), "ИД"},
       }) {
    EXPECT_EQ(c.got, c.want) << c.what;
  }
  struct Num {
    const char* what;
    int64_t got, want;
  };
  for (const Num& c : std::vector<Num>{
           {"FieldNum by alias", FieldNum(descr, "документ"), 5},
           {"FieldNum by class", FieldNum(descr, "ВИДДОК"), 5},
           {"FieldNum record", FieldNum(record, "ВИДДОК"), 5},
           {"FieldNum empty", FieldNum(descr, ""), -1},
           {"FieldNum missing", FieldNum(descr, "НЕТ"), -1},
           {"FieldVLength code 3/2", FieldVLength(descr, 5), 8},
           {"FieldVLength record code", FieldVLength(record, 5), 8},
           {"FieldSpec double 2 decimals", FieldSpec(descr, 6), 0x20008},
           {"FieldSpec record double", FieldSpec(record, 6), 0x20008},
           {"FieldSpec code", FieldSpec(descr, 5), 0x02030003},
           {"GetFlags codifier", GetFlags(o.s.codes), 0x70211},
           {"GetFlags engine table", GetFlags(o.s.guests), 0x70301},
           {"FieldByFlag main key", FieldByFlag(descr, kSfMain, 0), 1},
           {"FieldByFlag past the end", FieldByFlag(descr, kSfMain, 99), -1},
           {"FieldByFlag none", FieldByFlag(descr, kSfCascadeDelete, 1), -1},
           {"FieldCount descr", FieldCount(descr), 8},
           {"FieldCount schema", FieldCount(schema), o.s.def->get_SchemaFieldCount()},
           {"FirstFieldNum schema", FirstFieldNum(schema), 0},
           {"FirstFieldNum record", FirstFieldNum(record), 1},
           {"FieldLength text", FieldLength(descr, 2), 21},
           {"FieldType date", FieldType(record, 7), indDate},
           {"nFieldLength", nFieldLength(record, "КОЛВО"), 4},
       }) {
    EXPECT_EQ(c.got, c.want) << c.what;
  }
  EXPECT_EQ(GetRefTableDescr(schema, "ВИДДОК"), o.s.codes);
  EXPECT_EQ(GetOwnTableDescr(record), o.s.guests);
  EXPECT_EQ(GetTableDescr(schema, "КОДЫ"), o.s.codes);
}

TEST(Mdbapi, ObjectsOfAnotherKindGetTheEmptyAnswer) {
  Owned<objlib::tSubject> other = MakeOwned<objlib::tSubject>(uint16_t{0x100});
  TObject* obj = other.get();
  for (TObject* o : {obj, static_cast<TObject*>(nullptr)}) {
    EXPECT_EQ(FieldCount(o), 0);
    EXPECT_EQ(FirstFieldNum(o), 1);
    EXPECT_EQ(FieldName(o, 1), "");
    EXPECT_EQ(FieldNum(o, "ИД"), -1);
    EXPECT_EQ(FieldType(o, 1), indNone);
    EXPECT_EQ(FieldFlag(o, 1), 0u);
    EXPECT_EQ(FieldSpec(o, 1), 0u);
    EXPECT_EQ(FieldByFlag(o, 0, 1), -1);
    EXPECT_EQ(FieldAddr(o, 1), nullptr);
    EXPECT_EQ(FieldToStr(o, 1), "");
    EXPECT_EQ(GetName(o), "");
    EXPECT_EQ(GetOwnDataBase(o), nullptr);
  }
  EXPECT_THROW(GetOwnTableDescr(nullptr), EDBException);
  EXPECT_THROW(GetRefTableDescr(obj, "ИД"), EError);
  EXPECT_THROW(SetRecordData(nullptr, nullptr), EError);
  EXPECT_EQ(GetFlags(nullptr), 0u);
}

TEST(Mdbapi, FieldValues) {
  Objects o;
  TObject* record = o.record.get();
  // ОСК is a text of length 9 after the record's other bytes.
  std::vector<char> out(16, 'x');
  std::memset(FieldAddr(record, 4), 'a', 10);
  nGetField(record, "Звучание", out.data());
  EXPECT_EQ(std::string(out.data(), 12), std::string("aaaaaaaaaa\0x", 12))
      << "the ten bytes of the field and one zero more";
  out.assign(16, 'x');
  GetField(record, 4, out.data());
  EXPECT_EQ(out[10], 'x');
  EXPECT_FALSE(FieldIsNull(record, 4));
  SetField(record, 4, std::string("   \0zzzzzz", 10).data());
  EXPECT_TRUE(FieldIsNull(record, 4));
  EXPECT_TRUE(FieldIsNull(record, 8));
  int32_t count = 12;
  nSetField(record, "КОЛВО", &count);
  EXPECT_FALSE(FieldIsNull(record, 8));
  EXPECT_EQ(nFieldToStr(record, "КОЛВО"), FieldToStr(record, 8));
}

TEST(Mdbapi, TextOfAFieldLongerThanTheFormattersWindow) {
  dbtest::Schema s = dbtest::MakeSchema();
  tpSchemaField* note = dbtest::AddSchemaField(s.def.get(), new tpSchemaField(s.def.get()),
                                               "ЗАМЕТКА", "", indASCII, 299);
  dbtest::Use(s.guests, note, kSfData);
  tSRecord record(s.guests);
  std::vector<char> image(record.RecordLen(), 0);
  record.SetData(image.data());
  std::memset(record.GetFieldAddr(9), 'n', 299);
  std::string text = nFieldToStringNoFlag(&record, "ЗАМЕТКА");
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_not_of('n'), std::string::npos) << text;
}

TEST(Mdbapi, CompanionFieldsOfANameAreComputedAndChecked) {
  Objects o;
  tIARecord* r = o.record.get();
  EXPECT_EQ(FindOSKField(r, 2), 3);
  EXPECT_EQ(FindSoundField(r, 2), 4);
  EXPECT_EQ(FindSoundField(r, 3), -1) << "a companion has no companions";
  EXPECT_EQ(FindSoundField(r, 5), -1) << "not a text";
  EXPECT_EQ(FieldFlag(r, 2) & (kFlagHasOSK | kFlagHasSound), kFlagHasOSK | kFlagHasSound);
  EXPECT_EQ(FieldFlag(o.s.guests, 2) & kFlagHasSound, kFlagHasSound);
  EXPECT_TRUE(ExistOSKField(r));

  std::string name = os::AnsiToOem("Иванова");
  r->SetAsStringByNumber(2, name + "  ");
  EXPECT_FALSE(TestSoundField(r));
  CalcSoundField(r);
  EXPECT_EQ(r->GetAsStringByNumber(4), Soundex(name));
  std::string key = StrToOSK_OEM(name);
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(r->GetAsStringByNumber(3), key.substr(0, 8));
  EXPECT_TRUE(TestSoundField(r));
  r->SetAsStringByNumber(3, "X");
  EXPECT_FALSE(TestSoundField(r));

  // A record without companions has nothing to compute.
  tSRecord codes(o.s.codes);
  std::vector<char> image(codes.RecordLen(), 0);
  codes.SetData(image.data());
  codes.SetAsStringByNumber(2, "Паспорт");
  CalcSoundField(&codes);
  EXPECT_TRUE(TestSoundField(&codes));
  EXPECT_FALSE(ExistOSKField(&codes));
}

}  // namespace

#include "tests/dblayer/tables/memory_tables.h"

namespace {

TEST(Mdbapi, DatabasesOfDescriptionsAndTableObjects) {
  tDBMaster* previous = PDBApp;
  Owned<tDBMaster> master = MakeOwned<tDBMaster>();
  PDBApp = master.get();
  dbtest::Schema s = dbtest::MakeSchema();
  TSubSchema* guests = s.guests;
  auto* db = new dbtest::tMemSubd(s.def.release());
  master->Insert(db);
  tAHandler* handler = db->SubSchemaOpen("ГОСТИ");
  tTable* table = handler->GetNotVirtTable();

  EXPECT_EQ(GetOwnDataBase(guests), db);
  EXPECT_EQ(GetOwnDataBase(table), db);
  EXPECT_EQ(GetOwnDataBase(db), nullptr) << "never the object itself";
  EXPECT_EQ(GetOwnTableDescr(table), guests);
  EXPECT_EQ(GetOwnTableDescr(table->Record()), guests);
  EXPECT_EQ(DescrOf(handler), guests);
  EXPECT_EQ(RecordOf(table), table->Record());
  EXPECT_EQ(SchemaOf(db), db->Schema());
  EXPECT_EQ(GetDataBase("hotel"), db);
  EXPECT_EQ(FieldName(table, 5), "ДОКУМЕНТ") << "a table answers from its record";
  EXPECT_EQ(FieldCount(handler), 8) << "a handler answers from its description";
  int visited = 0;
  ForEachTableDescr(db, [&](TSubSchema*) { ++visited; });
  EXPECT_EQ(visited, 3);
  CloseTableDescrHandler(guests);
  EXPECT_EQ(db->GetHandlerIfExist("ГОСТИ"), nullptr);
  PDBApp = previous;
}

}  // namespace
