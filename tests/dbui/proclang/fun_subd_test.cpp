// The database functions as modules call them, over an engine database:
// tables of a connection, positions, fields by name and by number, the
// errors of empty objects, missing fields and variables that do not fit,
// key searches, key selections, transactions and the record locks that are
// not taken; a record's binary data as a stream and text tables.
#include "dbui/proclang/fun_subd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <tuple>

#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/tbd_names.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/ks_table.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/os/codepage.h"
#include "platform/rtl/logging.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/dbui/browsing/codes_schema.h"
#include "tests/dbui/proclang/module_asm.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"

namespace {

using namespace proclang_test;
using testsupport::AddRow;

// GUESTS: ID (main key), ROOM, NAME text 30, REMARK text 255; ROOMS: NUM
// (main key), TITLE text 20; the codifier CODES; PHOTOS and NOTES with
// binary data.
void DescribeGuests(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* t = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(t, field("ID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(t, field("ROOM", indLongInt, 11), kSfKey);
  dbtest::Use(t, field("NAME", indASCII, 30), kSfData);
  dbtest::Use(t, field("REMARK", indASCII, 255), kSfData);
  TSubSchema* rooms = dbtest::AddTable(d, "ROOMS", "Номера", kSubKindEngine);
  dbtest::Use(rooms, field("NUM", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(rooms, field("TITLE", indASCII, 20), kSfData);
  dbuitest::DescribeCodes(d);
  // PHOTOS with binary data of their own, and NOTES whose binary data are
  // texts (the start field shown as the text's identifier).
  TSubSchema* photos = dbtest::AddTable(d, "PHOTOS", "Снимки", kSubKindEngine);
  TSubSchema* notes = dbtest::AddTable(d, "NOTES", "Заметки", kSubKindEngine);
  for (TSubSchema* t : {photos, notes}) dbtest::Use(t, d->FindFieldAddr("ID"), kSfMain | kSfUnique);
  for (const char* name :
       {kBinDataStartField, kBinDataSizeField, kBinDataStoredSizeField, kBinDataCrcField}) {
    tpSchemaField* f = field(name, indLongInt, 11);
    dbtest::Use(photos, f, kSfData);
    dbtest::Use(notes, f, kSfData, name == kBinDataStartField ? kTextIdAlias : "");
  }
}

constexpr uint16_t kTableVar = 300;  // the module's table variable
constexpr uint16_t kLongVar = 310;
constexpr uint16_t kStrVar = 400;  // a 256-byte string variable
constexpr int kConnectionSlot = 32;

class FunSubdTest : public ::testing::Test {
 protected:
  FunSubdTest() : db_(DescribeGuests) {}
  void SetUp() override {
    for (auto [id, room, name] :
         {std::tuple{1, 101, "Ivanov"}, {2, 101, "Petrova"}, {3, 201, "Sidorov"}}) {
      AddRow(db_.Connection(), "GUESTS", {{"ID", id}, {"ROOM", room}, {"NAME", name}});
    }
    m_.SetSlot(kConnectionSlot, m_.AddObject(db_.Connection(), false));
  }
  // Code that stores GUESTS of the host's connection in the table variable.
  Asm OpenGuests() {
    Asm a;
    a.Op(kLoad, 4 * kConnectionSlot, 4).Str("GUESTS").Call(53).Op(kStore, kTableVar, 4);
    return a;
  }
  static Asm& Table(Asm& a) { return a.Op(kLoad, kTableVar, 4); }
  // Runs `a`: the error code and the message it failed with.
  std::pair<uint16_t, std::string> Run(Asm& a) {
    a.End();
    m_.Load(a);
    std::string text;
    try {
      m_.Run(0);
    } catch (const EProcException& e) {
      text = e.Message();
    }
    return {m_.ErrorCode(), text};
  }
  int32_t LongAt(uint16_t offset) {
    int32_t v;
    std::memcpy(&v, m_.DataAt(offset, 4), 4);
    return v;
  }

  EngineConnection db_;
  TestMachine m_{1024, 4096};
};

TEST_F(FunSubdTest, TablesAndPositions) {
  Asm a = OpenGuests();
  Table(a).Call(60).Op(kStore, kLongVar, 4);  // the count
  Table(a).Long(2).Call(59);                  // record 2
  Table(a).Call(61).Op(kStore, kLongVar + 4, 4);
  // NAME by name and ID by number.
  Table(a).Byte(kVtTable).Str("NAME").Byte(10).Var(kStrVar, kVtString).Call(56);
  Table(a).Byte(kVtTable).Word(1).Byte(0).Var(kLongVar + 8, kVtLongInt).Call(56);
  Table(a).Call(158).Op(kStore, kLongVar + 12, 2);
  ASSERT_EQ(Run(a).first, 0);
  EXPECT_EQ(LongAt(kLongVar), 3);
  EXPECT_EQ(LongAt(kLongVar + 4), 3);  // reading moves past the record
  // The stored text, padded to the field as the table keeps it.
  const std::string name = m_.VarStr(kStrVar);
  EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), "Petrova");
  EXPECT_EQ(LongAt(kLongVar + 8), 2);
  EXPECT_EQ(LongAt(kLongVar + 12) & 0xFFFF, 4);
}

TEST_F(FunSubdTest, ErrorsOfObjectsFieldsAndVariables) {
  struct Case {
    const char* what;
    std::function<void(Asm&)> code;
    uint16_t error;
    std::string text;
  } cases[] = {
      {"missing table", [](Asm& a) { a.Op(kLoad, 4 * kConnectionSlot, 4).Str("NOSUCH").Call(53); },
       7, "Не смогли открыть таблицу"},
      {"empty connection", [](Asm& a) { a.Long(0).Str("GUESTS").Call(53); }, 7,
       "Неверный параметр (БД)"},
      {"empty table", [](Asm& a) { a.Long(0).Call(60); }, 7, "Неверный параметр (таблица)"},
      {"missing field",
       [](Asm& a) {
         Table(a).Byte(kVtTable).Str("NOSUCH").Byte(10).Var(kStrVar, kVtString).Call(56);
       },
       9, ""},
      {"field number 0",
       [](Asm& a) { Table(a).Byte(kVtTable).Word(0).Byte(0).Var(kLongVar, kVtLongInt).Call(56); },
       9, ""},
      {"a long for a text of 30",
       [](Asm& a) {
         Table(a).Byte(kVtTable).Str("NAME").Byte(10).Var(kLongVar, kVtLongInt).Call(56);
       },
       8, ""},
      {"a byte for a long",
       [](Asm& a) { Table(a).Byte(kVtTable).Str("ID").Byte(10).Var(kLongVar, kVtByte).Call(57); },
       8, ""},
  };
  for (Case& c : cases) {
    m_.SetErrorCode(0);
    Asm a = OpenGuests();
    c.code(a);
    auto [error, text] = Run(a);
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_NE(text.find(c.text), std::string::npos) << c.what << ": " << text;
  }
}

TEST_F(FunSubdTest, KeySearchesAndSelections) {
  // A key field finds its record; a plain field that matches nothing
  // answers -1 and leaves the position.
  const int32_t room = 999;
  std::memcpy(m_.DataAt(kLongVar, 4), &room, 4);
  const int32_t id = 3;
  std::memcpy(m_.DataAt(kLongVar + 4, 4), &id, 4);
  Asm a = OpenGuests();
  Table(a).Long(2).Call(59);
  Table(a).Byte(kVtTable).Str("ROOM").Byte(10).Var(kLongVar, kVtLongInt).Call(65);
  a.Op(kStore, kLongVar + 8, 4);
  Table(a).Call(61).Op(kStore, kLongVar + 12, 4);
  Table(a).Byte(kVtTable).Str("ID").Byte(10).Var(kLongVar + 4, kVtLongInt).Call(65);
  a.Op(kStore, kLongVar + 16, 4);
  // ROOM = 101 selects two guests.
  const int32_t room101 = 101;
  std::memcpy(m_.DataAt(kLongVar + 20, 4), &room101, 4);
  Table(a).Byte(opAnd).Byte(ftEqual).Str("ROOM").Var(kLongVar + 20, kVtLongInt).Call(69);
  a.Op(kStore, kLongVar + 24, 1);
  Table(a).Call(60).Op(kStore, kLongVar + 28, 4);
  ASSERT_EQ(Run(a).first, 0) << Run(a).second;
  EXPECT_EQ(LongAt(kLongVar + 8), -1);
  EXPECT_EQ(LongAt(kLongVar + 12), 3);  // as ItemGet(2) left it
  EXPECT_EQ(LongAt(kLongVar + 16), 3);
  EXPECT_EQ(LongAt(kLongVar + 24) & 0xFF, 1);
  EXPECT_EQ(LongAt(kLongVar + 28), 2);
}

TEST_F(FunSubdTest, AWholeTextOf255IsWritten) {
  const std::string text(255, 'x');
  m_.SetVarStr(kStrVar, text);
  Asm a = OpenGuests();
  Table(a).Long(1).Call(59);
  Table(a).Byte(kVtTable).Str("REMARK").Byte(10).Var(kStrVar, kVtString).Call(57);
  m_.SetVarStr(kStrVar + 256, "");
  Table(a).Byte(kVtTable).Str("REMARK").Byte(10).Var(kStrVar + 256, kVtString).Call(56);
  ASSERT_EQ(Run(a).first, 0);
  EXPECT_EQ(m_.VarStr(kStrVar + 256), text);
}

TEST_F(FunSubdTest, SortsRangesCopiesAndComplements) {
  // Sorted by ROOM descending, then by NAME: 201 first, then the two of 101.
  Asm a = OpenGuests();
  const uint16_t depth = 0;
  Table(a).Byte(kVtTable);
  a.Str("ROOM").Byte(kVtString).Byte(1).Byte(kVtBoolean);
  a.Str("NAME").Byte(kVtString).Byte(0).Byte(kVtBoolean);
  a.Byte(5).Call(79);
  Table(a).Long(1).Call(59);
  Table(a).Byte(kVtTable).Str("ID").Byte(10).Var(kLongVar, kVtLongInt).Call(56);
  // A copy narrowed to ROOM between 100 and 150 keeps the table as it was.
  const int32_t lo = 100, hi = 150;
  std::memcpy(m_.DataAt(kLongVar + 20, 4), &lo, 4);
  std::memcpy(m_.DataAt(kLongVar + 24, 4), &hi, 4);
  Table(a).Call(54).Op(kStore, kTableVar + 4, 4);
  a.Op(kLoad, kTableVar + 4, 4).Byte(opAnd).Byte(ftBetween).Str("ROOM");
  a.Var(kLongVar + 20, kVtLongInt)
      .Var(kLongVar + 24, kVtLongInt)
      .Call(70)
      .Op(kStore, kLongVar + 4, 1);
  a.Op(kLoad, kTableVar + 4, 4).Call(60).Op(kStore, kLongVar + 8, 4);
  Table(a).Call(60).Op(kStore, kLongVar + 12, 4);
  a.Op(kLoad, kTableVar + 4, 4).Call(71).Op(kStore, kLongVar + 4, 1);
  a.Op(kLoad, kTableVar + 4, 4).Call(60).Op(kStore, kLongVar + 16, 4);
  ASSERT_EQ(Run(a).first, 0);
  EXPECT_EQ(m_.StackDepth(), depth);  // the sort pushes nothing
  EXPECT_EQ(LongAt(kLongVar), 3);
  EXPECT_EQ(LongAt(kLongVar + 8), 2);
  EXPECT_EQ(LongAt(kLongVar + 12), 3);
  EXPECT_EQ(LongAt(kLongVar + 16), 1);
  // An even count, and a field without its string type, are refused.
  for (bool evenCount : {true, false}) {
    m_.SetErrorCode(0);
    Asm bad = OpenGuests();
    Table(bad).Byte(kVtTable).Str("ROOM").Byte(evenCount ? kVtString : kVtLongInt);
    bad.Byte(0).Byte(kVtBoolean).Byte(evenCount ? 4 : 3).Call(79);
    EXPECT_EQ(Run(bad).first, kPeBadParams) << evenCount;
  }
}

TEST_F(FunSubdTest, ACodeSelectionNeedsACodifier) {
  // GUESTS is no codifier.
  Asm a = OpenGuests();
  Table(a).Byte(opAnd).Byte(0).Var(kStrVar, kVtString).Call(91);
  EXPECT_EQ(Run(a).first, 12);
  // Mode 0 on a codifier answers true and selects nothing.
  for (const char* kind : {"1", "2"}) {
    AddRow(db_.Connection(), "CODES", {{"CODE", kind}, {"NOTE", kind}});
  }
  m_.SetErrorCode(0);
  m_.SetVarStr(kStrVar, "1");
  Asm codes;
  codes.Op(kLoad, 4 * kConnectionSlot, 4).Str("CODES").Call(53);
  codes.Op(kStore, kTableVar, 4);
  Table(codes).Byte(opAnd).Byte(0).Var(kStrVar, kVtString).Call(91).Op(kStore, kLongVar, 1);
  Table(codes).Call(60).Op(kStore, kLongVar + 4, 4);
  ASSERT_EQ(Run(codes).first, 0) << Run(codes).second;
  EXPECT_EQ(m_.DataAt(kLongVar, 1)[0], 1);
  EXPECT_EQ(LongAt(kLongVar + 4), 2);
}

TEST_F(FunSubdTest, KeyListsTransfersAndRecordsOfTheModule) {
  constexpr uint16_t kObjects = 700;  // the module's further object variables
  Asm a = OpenGuests();
  // The distinct rooms, and the first of them.
  Table(a).Str("ROOM").Call(67).Op(kStore, kObjects + 4, 4);
  a.Op(kLoad, kObjects + 4, 4).Call(60).Op(kStore, kLongVar, 4);
  a.Op(kLoad, kObjects + 4, 4).Long(1).Var(kLongVar + 4, kVtLongInt).Call(66);
  // Guest 3 alone, carried over to the guests of the same room.
  const int32_t three = 3;
  std::memcpy(m_.DataAt(kLongVar + 8, 4), &three, 4);
  Table(a).Byte(opAnd).Byte(ftEqual).Str("ID").Var(kLongVar + 8, kVtLongInt).Call(74);
  a.Op(kStore, kObjects + 8, 4);
  a.Op(kLoad, kObjects + 8, 4).Byte(opAnd).Str("ROOM").Str("ROOM");
  Table(a).Call(77).Op(kStore, kObjects + 12, 4);
  a.Op(kLoad, kObjects + 12, 4).Call(60).Op(kStore, kLongVar + 12, 4);
  // A record of the module: a long field and one whose blank name is
  // numbered; a value written and read back by name.
  a.Var(kObjects + 16, kVtFirstObject).Word(2).Str("TMP").Str("TMP").Call(110);
  a.Op(kLoad, kObjects + 16, 4).Byte(13).Byte(4).Str("N").Str("").Str("").Call(111);
  a.Op(kStore, kLongVar + 16, 1);
  a.Op(kLoad, kObjects + 16, 4).Byte(6).Byte(20).Str("  ").Str("").Str("").Call(111);
  a.Op(kStore, kLongVar + 16, 1);
  a.Op(kLoad, kObjects + 16, 4).Call(112).Op(kStore, kLongVar + 16, 1);
  const int32_t value = 77;
  std::memcpy(m_.DataAt(kLongVar + 20, 4), &value, 4);
  a.Op(kLoad, kObjects + 16, 4).Byte(kVtFirstObject).Str("N").Byte(10);
  a.Var(kLongVar + 20, kVtLongInt).Call(57);
  a.Op(kLoad, kObjects + 16, 4).Byte(kVtFirstObject).Word(1).Byte(0);
  a.Var(kLongVar + 24, kVtLongInt).Call(56);
  ASSERT_EQ(Run(a).first, 0) << Run(a).second;
  EXPECT_EQ(LongAt(kLongVar), 2);
  EXPECT_EQ(LongAt(kLongVar + 4), 101);
  EXPECT_EQ(LongAt(kLongVar + 12), 1);
  EXPECT_EQ(LongAt(kLongVar + 24), 77);
  auto* record =
      dynamic_cast<tIARecord*>(m_.ObjectOf(static_cast<uint32_t>(LongAt(kObjects + 16))));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->FieldNum(), 2);
  EXPECT_EQ(record->FieldName(2), "поле2");
  EXPECT_EQ(record->FieldType(2), indASCII);
}

TEST_F(FunSubdTest, DistinctWithAndWithoutTheCountPair) {
  struct Case {
    bool counts;  // the optional pair: values occurring 2 .. 2 times
    int32_t rows;
  } cases[] = {{false, 2}, {true, 2}};
  for (const Case& c : cases) {
    m_.SetErrorCode(0);
    Asm a = OpenGuests();
    Table(a).Byte(kVtTable).Long(opAnd).Byte(kVtLongInt);
    a.Long(c.counts ? slEntryInList : slDistinct).Byte(kVtLongInt);
    a.Str("ROOM").Byte(kVtString);
    if (c.counts) a.Long(2).Byte(kVtLongInt).Long(2).Byte(kVtLongInt);
    a.Byte(c.counts ? 6 : 4).Call(176).Op(kStore, kLongVar, 1);
    Table(a).Call(60).Op(kStore, kLongVar + 4, 4);
    ASSERT_EQ(Run(a).first, 0) << c.counts;
    EXPECT_EQ(LongAt(kLongVar + 4), c.rows) << c.counts;
    EXPECT_EQ(m_.StackDepth(), 0u);
  }
  // A field without its string type.
  m_.SetErrorCode(0);
  Asm bad = OpenGuests();
  Table(bad).Byte(kVtTable).Long(opAnd).Byte(kVtLongInt).Long(slDistinct).Byte(kVtLongInt);
  bad.Str("ROOM").Byte(kVtBoolean).Byte(4).Call(176);
  auto [error, text] = Run(bad);
  EXPECT_EQ(error, kPeBadParams);
  EXPECT_NE(text.find("Операнд должен быть типа String"), std::string::npos) << text;
}

std::vector<std::string> gLog;
void Collect(const std::string& text) { gLog.push_back(text); }

TEST_F(FunSubdTest, TransactionsAndRecordLocks) {
  Asm a = OpenGuests();
  Table(a).Call(136).Op(kStore, kLongVar, 1);
  a.Var(kLongVar + 4, kVtWord).Call(138).Op(kStore, kLongVar + 8, 1);
  ASSERT_EQ(Run(a).first, 0);
  EXPECT_TRUE(IsTransaction());
  int16_t level;
  std::memcpy(&level, m_.DataAt(kLongVar + 4, 2), 2);
  Asm rollback;
  rollback.Word(static_cast<uint16_t>(level)).Call(140);
  ASSERT_EQ(Run(rollback).first, 0);
  EXPECT_FALSE(IsTransaction());
  // Locks: true each time, one log line per machine.
  gLog.clear();
  const TLoggingProc previous = SetLoggingProc(&Collect);
  Asm locks = OpenGuests();
  for (uint16_t fn : {142, 143, 145}) Table(locks).Long(1).Call(fn).Op(kStore, kLongVar, 1);
  for (uint16_t fn : {144, 146}) Table(locks).Call(fn).Op(kStore, kLongVar + 1, 1);
  const uint16_t error = Run(locks).first;
  SetLoggingProc(previous);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(m_.DataAt(kLongVar, 2)[0], 1);
  EXPECT_EQ(m_.DataAt(kLongVar, 2)[1], 1);
  EXPECT_EQ(gLog.size(), 1u);
}

}  // namespace

namespace {

// Physical record numbers, a physical deletion seen after the key selection
// is restored, the table's switches, and their argument errors.
TEST_F(FunSubdTest, PhysicalNumbersDeletionAndSwitches) {
  Asm a = OpenGuests();
  Table(a).Long(2).Call(116);
  Table(a).Call(147).Op(kStore, kLongVar, 4);  // position 2: record 2
  Table(a).Long(3).Call(148).Op(kStore, kLongVar + 4, 4);
  Table(a).Long(1).Call(150).Op(kStore, kLongVar + 8, 1);
  Table(a).Call(155);
  Table(a).Call(88);
  Table(a).Call(60).Op(kStore, kLongVar + 12, 4);
  Table(a).Long(1).Call(148).Op(kStore, kLongVar + 16, 4);
  Table(a).Byte(1).Call(153);
  Table(a).Word(udmNone).Call(154);
  Table(a).Call(151);
  Table(a).Call(187).Op(kStore, kLongVar + 20, 1);  // not a text table
  a.Long(0).Call(187).Op(kStore, kLongVar + 21, 1);
  // Through a read-ahead view and without it the same records.
  Table(a).Call(86).Op(kStore, kLongVar + 22, 1);
  Table(a).Long(2).Call(59);
  Table(a).Call(61).Op(kStore, kLongVar + 24, 4);
  Table(a).Call(87).Op(kStore, kLongVar + 23, 1);
  Table(a).Long(1).Call(59);
  Table(a).Call(61).Op(kStore, kLongVar + 28, 4);
  ASSERT_EQ(Run(a).first, 0);
  EXPECT_EQ(LongAt(kLongVar), 2);
  EXPECT_EQ(LongAt(kLongVar + 4), 3);
  EXPECT_EQ(LongAt(kLongVar + 8) & 0xFF, 1);
  EXPECT_EQ(LongAt(kLongVar + 12), 2) << "the deleted record is gone";
  EXPECT_EQ(LongAt(kLongVar + 16), -1);
  EXPECT_EQ(static_cast<uint32_t>(LongAt(kLongVar + 20)), 0x01010000u)
      << "no text tables; a view made and removed";
  EXPECT_EQ(LongAt(kLongVar + 24), 3);
  EXPECT_EQ(LongAt(kLongVar + 28), 2);
  uint32_t handle;
  std::memcpy(&handle, m_.DataAt(kTableVar, 4), 4);
  auto* table = m_.ObjectAs<TKsTable>(handle);
  EXPECT_TRUE(table->Total());
  EXPECT_EQ(table->GetUpdateMode(), udmNone);

  struct Case {
    const char* what;
    std::function<void(Asm&)> code;
    uint16_t error;
  } cases[] = {
      {"an update mode beyond the modes", [](Asm& c) { Table(c).Word(3).Call(154); }, 4},
      {"an empty table", [](Asm& c) { c.Long(0).Call(147); }, 7},
      {"a record for a table",
       [](Asm& c) {
         c.Var(kLongVar, kVtFirstObject).Word(1).Str("R").Str("R").Call(110);
         c.Op(kLoad, kLongVar, 4).Call(155);
       },
       4},
  };
  for (const Case& c : cases) {
    Asm b = OpenGuests();
    c.code(b);
    EXPECT_EQ(Run(b).first, c.error) << c.what;
    m_.SetErrorCode(0);
  }
}

// A module record with a field longer than a byte can say; its field
// flags by name and by number; a missing field.
TEST_F(FunSubdTest, BigFieldsAndFieldFlagsOfARecord) {
  Asm a;
  a.Var(kLongVar, kVtFirstObject).Word(2).Str("R").Str("R").Call(110);
  a.Op(kLoad, kLongVar, 4).Byte(indLongInt).Byte(11).Str("A").Str("").Str("").Call(111);
  a.Op(kStore, kLongVar + 20, 1);
  a.Op(kLoad, kLongVar, 4).Byte(indASCII).Word(300).Str("BIG").Str("").Str("").Call(174);
  a.Op(kStore, kLongVar + 20, 1);
  a.Op(kLoad, kLongVar, 4).Str("A").Byte(10).Long(0x2002).Call(113);
  a.Op(kLoad, kLongVar, 4).Word(1).Byte(0).Long(0x40).Call(113);
  a.Op(kLoad, kLongVar, 4).Str("A").Byte(10).Call(114).Op(kStore, kLongVar + 4, 4);
  a.Op(kLoad, kLongVar, 4).Word(1).Byte(0).Call(115);
  a.Op(kLoad, kLongVar, 4).Word(1).Byte(0).Call(114).Op(kStore, kLongVar + 8, 4);
  ASSERT_EQ(Run(a).first, 0);
  EXPECT_EQ(LongAt(kLongVar + 4), kDefaultSpecific | 0x2042) << "added to the flags it had";
  EXPECT_EQ(LongAt(kLongVar + 8), 0);
  auto* record = m_.ObjectAs<tIARecord>(static_cast<uint32_t>(LongAt(kLongVar)));
  ASSERT_EQ(record->FieldNum(), 2);
  EXPECT_EQ(record->FieldName(2), "BIG");
  EXPECT_EQ(record->FieldLen(2), 301) << "300 characters and the terminating zero";
  struct Case {
    const char* what;
    std::function<void(Asm&)> field;
  } cases[] = {
      {"no such name", [](Asm& c) { c.Str("B").Byte(10); }},
      {"number 0", [](Asm& c) { c.Word(0).Byte(0); }},
      {"beyond the fields", [](Asm& c) { c.Word(99).Byte(0); }},
  };
  for (const Case& c : cases) {
    Asm b = OpenGuests();
    Table(b);
    c.field(b);
    b.Call(114);
    EXPECT_EQ(Run(b).first, 9) << c.what;
    m_.SetErrorCode(0);
  }
}

// A secret field is refused each time it is read; an allowed one is checked
// once for its table and field.
TEST_F(FunSubdTest, SecretFieldsAreRefusedAndAllowedFieldsCheckedOnce) {
  struct Default {
    ~Default() { SetSecretFieldDefault(false); }
  } restore;
  auto read = [this](const char* field) {
    Asm a;
    Table(a).Byte(kVtTable).Str(field).Byte(10).Var(kStrVar, kVtString).Call(56);
    const auto [code, text] = Run(a);
    m_.SetErrorCode(0);
    return code == 0 ? std::string("read") : text;
  };
  Asm open = OpenGuests();
  ASSERT_EQ(Run(open).first, 0);
  SetSecretFieldDefault(true);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(read("NAME").find("Запрещен доступ к полю GUESTS.NAME."), std::string::npos) << i;
  }
  SetSecretFieldDefault(false);
  EXPECT_EQ(read("NAME"), "read");
  SetSecretFieldDefault(true);
  EXPECT_EQ(read("NAME"), "read") << "checked once for this table object";
  EXPECT_NE(read("REMARK").find("Запрещен доступ"), std::string::npos) << "another field";
  // An image of a row is checked as its table.
  Asm image;
  Table(image).Long(1).Call(131).Op(kStore, kLongVar, 4);
  image.Op(kLoad, kLongVar, 4).Byte(kVtFirstObject).Str("REMARK").Byte(10);
  image.Var(kStrVar, kVtString).Call(56);
  EXPECT_NE(Run(image).second.find("Запрещен доступ к полю GUESTS.REMARK."), std::string::npos);
}

// Images of rows: one read and changed through the field functions and
// added as a new row, one written back over its row, one refreshed from
// the table's current row.
TEST_F(FunSubdTest, ChangeImagesAddWriteAndRefreshRows) {
  constexpr uint16_t kImage = 700, kSecond = 704;
  m_.SetVarStr(kStrVar, "Smirnov");
  m_.SetVarStr(kStrVar + 256, "Ivanova");
  const int32_t four = 4;
  std::memcpy(m_.DataAt(kLongVar, 4), &four, 4);
  Asm a = OpenGuests();
  Table(a).Long(2).Call(131).Op(kStore, kImage, 4);
  a.Op(kLoad, kImage, 4).Byte(kVtFirstObject).Str("ID").Byte(10).Var(kLongVar + 20, kVtLongInt);
  a.Call(56);
  a.Op(kLoad, kImage, 4).Byte(kVtFirstObject).Str("NAME").Byte(10).Var(kStrVar, kVtString);
  a.Call(57);
  a.Op(kLoad, kImage, 4).Byte(kVtTable).Word(1).Byte(0).Var(kLongVar, kVtLongInt).Call(57);
  Table(a).Op(kLoad, kImage, 4).Call(132).Op(kStore, kLongVar + 4, 4);
  Table(a).Call(60).Op(kStore, kLongVar + 8, 4);
  // Row 1 written back through its image.
  Table(a).Long(1).Call(131).Op(kStore, kSecond, 4);
  a.Op(kLoad, kSecond, 4).Byte(kVtFirstObject).Str("NAME").Byte(10).Var(kStrVar + 256, kVtString);
  a.Call(57);
  Table(a).Op(kLoad, kSecond, 4).Long(1).Call(133).Op(kStore, kLongVar + 12, 1);
  // The second image takes the table's current row: Sidorov.
  Table(a).Long(3).Call(59);
  a.Op(kLoad, kSecond, 4).Call(156);
  a.Op(kLoad, kSecond, 4).Byte(kVtFirstObject).Word(1).Byte(0).Var(kLongVar + 16, kVtLongInt);
  a.Call(56);
  ASSERT_EQ(Run(a).first, 0) << Run(a).second;
  EXPECT_EQ(LongAt(kLongVar + 20), 2) << "the image holds row 2";
  EXPECT_EQ(LongAt(kLongVar + 8), 4) << "the image was added as a row";
  EXPECT_EQ(LongAt(kLongVar + 12) & 0xFF, 1);
  EXPECT_EQ(LongAt(kLongVar + 16), 3);
  auto* table = m_.ObjectAs<tTable>(static_cast<uint32_t>(LongAt(kTableVar)));
  std::map<int32_t, std::string> names;
  for (int32_t n = 1; n <= table->tItemNum(); ++n) {
    table->ItemGet(n);
    int32_t id;
    table->Record()->GetField(1, &id);
    std::string name = table->Record()->FieldToStr(3);
    names[id] = name.substr(0, name.find_last_not_of(' ') + 1);
  }
  EXPECT_EQ(names, (std::map<int32_t, std::string>{
                       {1, "Ivanova"}, {2, "Petrova"}, {3, "Sidorov"}, {4, "Smirnov"}}));
  // The table freed before its images frees them once (the machine's end
  // touches them no more).
  m_.FreeHandle(static_cast<uint32_t>(LongAt(kTableVar)));

  struct Case {
    const char* what;
    std::function<void(Asm&)> code;
    uint16_t error;
  } cases[] = {
      {"an empty table", [](Asm& c) { c.Long(0).Long(1).Call(131); }, 7},
      {"an empty image", [](Asm& c) { Table(c).Long(0).Call(132); }, 7},
      {"a module's record has no table",
       [](Asm& c) {
         c.Var(kLongVar, kVtFirstObject).Word(1).Str("R").Str("R").Call(110);
         c.Op(kLoad, kLongVar, 4).Call(156);
       },
       4},
      {"a table's own record", [](Asm& c) { Table(c).Call(156); }, 4},
  };
  for (const Case& c : cases) {
    m_.SetErrorCode(0);
    Asm b = OpenGuests();
    c.code(b);
    EXPECT_EQ(Run(b).first, c.error) << c.what;
  }
}

// 118 leaves its arguments on the stack and sets each switch its bits name;
// 152 sets the update signal the other way round.
TEST_F(FunSubdTest, TheSwitchesOfATable) {
  Asm a = OpenGuests();
  Table(a).Word(1).Byte(0).Call(118);
  Table(a).Word(2 | 4).Byte(1).Call(118);
  Table(a).Call(141).Op(kStore, kLongVar, 1);
  ASSERT_EQ(Run(a).first, 0);
  EXPECT_EQ(m_.StackDepth(), 14u) << "seven bytes left by each call";
  auto* table = m_.ObjectAs<TKsTable>(static_cast<uint32_t>(LongAt(kTableVar)));
  EXPECT_EQ(m_.DataAt(kLongVar, 1)[0], (table->TableFlag() & 0x40) != 0 ? 1 : 0);
  EXPECT_FALSE(table->ChSel());
  EXPECT_TRUE(table->NotConvertEdit);
  EXPECT_TRUE(table->NoUpdateSignal);
  m_.Restore();
  Asm b;
  Table(b).Word(1).Byte(1).Call(118);
  Table(b).Byte(1).Call(152);
  ASSERT_EQ(Run(b).first, 0);
  EXPECT_TRUE(table->ChSel());
  EXPECT_FALSE(table->NoUpdateSignal);
  m_.Restore();
  for (auto [what, error] : {std::pair{0, 7}, {1, 12}}) {
    m_.SetErrorCode(0);
    Asm c;
    // A key list is an engine table without the refresh switch.
    if (what == 0) {
      c.Long(0).Word(4).Byte(1).Call(118);
    } else {
      Table(c).Str("ROOM").Call(67).Word(1).Byte(1).Call(118);
    }
    EXPECT_EQ(Run(c).first, error) << what;
    m_.Restore();
  }
}

// Averages, sums and extremes of a field over the selection, into
// variables of the types they need.
TEST_F(FunSubdTest, AggregatesOfAFieldOverTheSelection) {
  Asm a = OpenGuests();
  auto aggregate = [](Asm& c, const char* field, uint16_t f, uint16_t offset, uint8_t type) {
    Table(c).Str(field).Byte(10).Word(f).Var(offset, type).Call(160);
  };
  aggregate(a, "ROOM", 2, kLongVar, kVtLongInt);
  aggregate(a, "ID", 1, kLongVar + 4, kVtLongInt);
  aggregate(a, "ROOM", 4, kLongVar + 8, kVtLongInt);
  Table(a).Word(2).Byte(0).Word(5).Var(kLongVar + 12, kVtLongInt).Call(160);
  const int32_t room = 101;
  std::memcpy(m_.DataAt(kLongVar + 40, 4), &room, 4);
  Table(a).Byte(opAnd).Byte(ftEqual).Str("ROOM").Var(kLongVar + 40, kVtLongInt).Call(69);
  a.Op(kStore, kLongVar + 44, 1);
  aggregate(a, "ROOM", 2, kLongVar + 16, kVtLongInt);
  aggregate(a, "ID", 1, kLongVar + 20, kVtLongInt);
  // The moments of change select nothing here; the call takes its six
  // arguments and answers one byte.
  Table(a).Word(1).Word(2).Long(0).Long(0).Byte(0).Call(182).Op(kStore, kLongVar + 44, 1);
  ASSERT_EQ(Run(a).first, 0) << Run(a).second;
  EXPECT_EQ(m_.StackDepth(), 0u);
  EXPECT_EQ(LongAt(kLongVar), 403);
  EXPECT_EQ(LongAt(kLongVar + 4), 2);
  EXPECT_EQ(LongAt(kLongVar + 8), 101);
  EXPECT_EQ(LongAt(kLongVar + 12), 201);
  EXPECT_EQ(LongAt(kLongVar + 16), 202);
  EXPECT_EQ(LongAt(kLongVar + 20), 2) << "the average of 1 and 2 rounded";

  struct Case {
    const char* what;
    std::function<void(Asm&)> code;
    uint16_t error;
  } cases[] = {
      {"function 3", [&](Asm& c) { aggregate(c, "ROOM", 3, kLongVar, kVtLongInt); }, 7},
      {"a double for a long field", [&](Asm& c) { aggregate(c, "ROOM", 2, kLongVar, kVtDouble); },
       4},
      {"a string for the largest long",
       [&](Asm& c) { aggregate(c, "ROOM", 5, kStrVar, kVtString); }, 4},
      {"no such field", [&](Asm& c) { aggregate(c, "NOSUCH", 2, kLongVar, kVtLongInt); }, 9},
      {"no binary data", [](Asm& c) { Table(c).Call(186); }, kPeBuiltIn},
  };
  for (const Case& c : cases) {
    m_.SetErrorCode(0);
    Asm b = OpenGuests();
    c.code(b);
    EXPECT_EQ(Run(b).first, c.error) << c.what;
  }
  m_.SetErrorCode(0);
  Asm empty;
  empty.Long(0).Call(186).Op(kStore, kLongVar, 4);
  ASSERT_EQ(Run(empty).first, 0);
  EXPECT_EQ(LongAt(kLongVar), 0);
}

// The binary data of a table's current record reach a module as a stream of
// their bytes, whatever they hold; only a table whose binary data are texts
// counts as a text table.
TEST_F(FunSubdTest, BinaryDataOfTheCurrentRecordAndTextTables) {
  const auto photo = [](int id) {
    return std::string("\0\x01\xFF\r\n", 5) + std::string(700, static_cast<char>(0x80 + id));
  };
  {
    Owned<TMeridDB_Table> photos(db_.Connection()->OpenDataSet("PHOTOS", true));
    TBlobField* blob = nullptr;
    for (int i = 0; i < photos->FieldCount() && blob == nullptr; ++i)
      blob = As<TBlobField>(photos->Fields()->Fields(i));
    ASSERT_NE(blob, nullptr);
    for (int id : {1, 2}) {
      photos->Append();
      photos->FieldByName("ID")->SetAsInteger(id);
      blob->SetAsString(photo(id));
      photos->Post();
    }
  }
  constexpr uint16_t kNotesVar = kTableVar + 4;
  Asm a;
  a.Op(kLoad, 4 * kConnectionSlot, 4).Str("PHOTOS").Call(53).Op(kStore, kTableVar, 4);
  a.Op(kLoad, 4 * kConnectionSlot, 4).Str("NOTES").Call(53).Op(kStore, kNotesVar, 4);
  Table(a).Long(2).Call(59);  // the second record read
  Table(a).Call(186).Op(kStore, kLongVar, 4);
  Table(a).Call(187).Op(kStore, kLongVar + 4, 1);
  a.Op(kLoad, kNotesVar, 4).Call(187).Op(kStore, kLongVar + 5, 1);
  ASSERT_EQ(Run(a).first, 0) << Run(a).second;
  auto* stream = m_.ObjectIs<TStream>(static_cast<uint32_t>(LongAt(kLongVar)));
  ASSERT_NE(stream, nullptr);
  std::string read(static_cast<size_t>(stream->Size()), '\0');
  stream->SetPosition(0);
  if (!read.empty()) stream->ReadBuffer(read.data(), static_cast<int32_t>(read.size()));
  EXPECT_EQ(read, photo(2)) << "the second record's, byte for byte";
  EXPECT_EQ(m_.DataAt(kLongVar + 4, 1)[0], 0) << "PHOTOS keep no texts";
  EXPECT_EQ(m_.DataAt(kLongVar + 5, 1)[0], 1) << "NOTES do";
}

// Rooms merged into the guests through the handler: by reference (78) and
// as joined rows (85).
TEST_F(FunSubdTest, MergesThroughTheTablesHandler) {
  for (auto [num, title] : {std::pair{101, "Lux"}, {201, "Standard"}}) {
    AddRow(db_.Connection(), "ROOMS", {{"NUM", num}, {"TITLE", title}});
  }
  for (int call : {78, 85}) {
    m_.SetErrorCode(0);
    Asm a = OpenGuests();
    Table(a).Str("ROOM");
    if (call == 78) {
      a.Str("NUM").Str("ROOMS");
    } else {
      a.Str("ROOMS").Str("NUM");
    }
    a.Call(call).Op(kStore, kLongVar, 1);
    Table(a).Long(3).Call(59);
    Table(a).Byte(kVtTable).Str("TITLE").Byte(10).Var(kStrVar, kVtString).Call(56);
    ASSERT_EQ(Run(a).first, 0) << call << ": " << Run(a).second;
    EXPECT_EQ(m_.DataAt(kLongVar, 1)[0], 1) << call;
    const std::string title = m_.VarStr(kStrVar);
    EXPECT_EQ(title.substr(0, title.find_last_not_of(' ') + 1), "Standard") << call;
  }
}

// Fields of a module's record: from schema fields by name, a long name, and
// text appended to a memo as far as it holds.
TEST_F(FunSubdTest, RecordFieldsFromTheSchemaLongNamesAndMemos) {
  Asm a;
  a.Var(kLongVar, kVtFirstObject).Word(3).Str("R").Str("R").Call(110);
  a.Op(kLoad, kLongVar, 4).Str(" NAME ; ROOM").Call(188);
  a.Op(kLoad, kLongVar, 4).Byte(indMemo).Byte(10).Str("MEMO").Str("").Str("").Call(111);
  a.Op(kStore, kLongVar + 8, 1);
  a.Op(kLoad, kLongVar, 4).Call(112).Op(kStore, kLongVar + 8, 1);
  a.Op(kLoad, kLongVar, 4).Str("MEMO").Byte(10).Str("abcdef").Call(175);
  a.Op(kLoad, kLongVar, 4).Word(3).Byte(0).Str("ghijklmn").Call(175);
  a.Op(kLoad, kLongVar, 4).Str("ROOM").Byte(10).Str(os::AnsiToOem("Номер комнаты")).Call(189);
  ASSERT_EQ(Run(a).first, 0) << Run(a).second;
  auto* record = m_.ObjectAs<tIARecord>(static_cast<uint32_t>(LongAt(kLongVar)));
  ASSERT_EQ(record->FieldNum(), 3);
  EXPECT_EQ(record->FieldName(1), "NAME");
  EXPECT_EQ(record->FieldType(1), indASCII);
  EXPECT_EQ(record->FieldType(2), indLongInt);
  EXPECT_EQ(std::string(record->GetFieldAddr(3)), "abcdefghij") << "ten characters and the zero";
  EXPECT_EQ(record->FullFieldName(2), "Номер комнаты");

  struct Case {
    const char* what;
    std::function<void(Asm&)> code;
    uint16_t error;
  } cases[] = {
      {"a memo call on a long field",
       [](Asm& c) { c.Op(kLoad, kLongVar, 4).Word(2).Byte(0).Str("x").Call(175); }, 8},
      {"a long name on a table's field",
       [](Asm& c) { Table(c).Str("NAME").Byte(10).Str("x").Call(189); }, 4},
      {"an unknown schema field", [](Asm& c) { c.Op(kLoad, kLongVar, 4).Str("NOSUCH").Call(188); },
       kPeBuiltIn},
  };
  for (const Case& c : cases) {
    m_.SetErrorCode(0);
    Asm b = OpenGuests();
    c.code(b);
    EXPECT_EQ(Run(b).first, c.error) << c.what;
  }
}

}  // namespace
