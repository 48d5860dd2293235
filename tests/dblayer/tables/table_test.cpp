#include "dblayer/tables/table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/group_record.h"
#include "dblayer/records/schema_record.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/str_subd_table.h"
#include "lib/objects/paged_stream.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/dblayer/tables/schema_fixture.h"

namespace {

using dbtest::tMemTable;

struct Tables {
  dbtest::Schema s = dbtest::MakeSchema();
  Owned<dbtest::tMemSubd> db;
  explicit Tables() {
    TSchemaDef* def = s.def.release();
    db = MakeOwned<dbtest::tMemSubd>(def);
  }
  tMemTable* Open(const std::string& name) {
    return static_cast<tMemTable*>(db->GetSubNotVirtTable(name));
  }
};

TEST(Table, EmptyTableFindsNothingAndStaysPut) {
  Tables t;
  tMemTable* guests = t.Open("ГОСТИ");
  guests->tGotoNum(1);
  guests->tGoBottom();
  EXPECT_EQ(guests->Position, 1);
  std::memset(guests->Buffer(), 'x', guests->Record()->RecordLen());
  int32_t key = 7;
  EXPECT_EQ(guests->GetFromKey(8, &key), -1);
  EXPECT_EQ(std::string(guests->Buffer(), guests->Record()->RecordLen()),
            std::string(guests->Record()->RecordLen(), '\0'));
}

TEST(Table, FindsARowByKeyAndMovesPastTheLast) {
  Tables t;
  tMemTable* guests = t.Open("ГОСТИ");
  for (int32_t n : {5, 7, 9}) {
    guests->ClearDomain();
    guests->Record()->SetAsIntegerByNumber(8, n);
    guests->AddDomain();
  }
  int32_t key = 7;
  EXPECT_EQ(guests->GetFromKey(8, &key), 2);
  EXPECT_EQ(guests->Record()->GetAsIntegerByNumber(8), 7);
  guests->tGoBottom();
  EXPECT_EQ(guests->Position, 4);
  EXPECT_TRUE(guests->tEndOfData());
}

TEST(Table, ReadAheadSizing) {
  struct Case {
    uint16_t length;
    int32_t count;
    bool limit;
    uint16_t rows, blocks;
  };
  for (const Case& c :
       {Case{40, 0, false, 15, 2}, Case{300, 1000, false, 8, 5}, Case{10, 1000, true, 80, 2},
        Case{10, 1000, false, 102, 2}, Case{100, 3, false, 14, 2}}) {
    uint16_t rows = 0, blocks = 0;
    EXPECT_TRUE(tStrSubdTable::Optimize(c.length, c.count, c.limit, rows, blocks));
    EXPECT_EQ(rows, c.rows) << c.length << " " << c.count;
    EXPECT_EQ(blocks, c.blocks) << c.length << " " << c.count;
    EXPECT_FALSE(tStrSubdTable::Optimize(c.length, c.count, c.limit, rows, blocks));
  }
}

TEST(Table, AddThroughAnImageIsRetriedOnceWhenTheRepeatHookAsks) {
  Tables t;
  tMemTable* guests = t.Open("ГОСТИ");
  tSimTable* image = guests->CreateChangeTab(0);
  image->Record()->SetAsIntegerByNumber(8, 42);
  guests->AddFailures = 1;
  guests->Repeats = 1;
  EXPECT_EQ(guests->AddSimDomain(image), 1);
  ASSERT_EQ(guests->Rows.size(), 1u);
  EXPECT_EQ(guests->RepCalls, (std::vector<bool>{true, false}));
  guests->ItemGet(1);
  EXPECT_EQ(guests->Record()->GetAsIntegerByNumber(8), 42);

  // A hook that answers false lets the failure through, with a closing call
  // only after repeats.
  guests->RepCalls.clear();
  guests->AddFailures = 1;
  EXPECT_THROW(guests->AddSimDomain(image), EError);
  EXPECT_EQ(guests->RepCalls, (std::vector<bool>{true}));
  EXPECT_THROW(guests->AddSimDomain(nullptr), EDBException);
}

TEST(Table, ChangeImageEditsARow) {
  Tables t;
  tMemTable* guests = t.Open("ГОСТИ");
  guests->Record()->SetAsIntegerByNumber(8, 1);
  guests->AddDomain();
  tSimTable* image = guests->CreateChangeTab(1);
  EXPECT_EQ(image->Record()->GetAsIntegerByNumber(8), 1);
  image->Record()->SetAsIntegerByNumber(8, 2);
  guests->EditSimDomain(image, 1);
  guests->ItemGet(1);
  EXPECT_EQ(guests->Record()->GetAsIntegerByNumber(8), 2);
}

TEST(Table, MergedRowsFollowTheLinkField) {
  Tables t;
  tMemTable* guests = t.Open("ГОСТИ");
  tMemTable* codes = t.Open("КОДЫ");
  codes->Record()->SetAsStringByNumber(2, "Паспорт");
  codes->Record()->SetField(1, "\x01\x02\x03");
  codes->AddDomain();
  guests->Record()->SetField(5, "\x01\x02\x03");
  guests->AddDomain();

  guests->AddTable(5, 1, "", codes);
  ASSERT_TRUE(guests->Record()->IsCompaund());
  EXPECT_EQ(guests->Record()->FieldNum(), 8 + 2);
  EXPECT_TRUE(guests->Record()->FieldSpecific(5) & kSpecReference);
  guests->ItemGet(1);
  EXPECT_EQ(guests->Record()->GetAsStringByNumber(10), "Паспорт");
  EXPECT_EQ(guests->OwnPIRec()->DataFName(), "ГОСТИ");
}

TEST(Table, MergeRefusals) {
  Tables t;
  tMemTable* guests = t.Open("ГОСТИ");
  tMemTable* kinds = t.Open("ТИПЫ");
  // ТИПЫ.ВИДДОК is no unique key.
  EXPECT_THROW(guests->AddTable(5, 2, "", kinds), EError);
  // КОЛВО is a number, ВИДДОК a code.
  try {
    guests->AddTable(5, 1, "", kinds);
    FAIL();
  } catch (const EDBException& e) {
    EXPECT_EQ(e.ErrorCode(), kDbeFieldTypeMismatch);
  }
  EXPECT_FALSE(guests->HasSubjectsTable());
  guests->Joined = true;
  guests->AddTable(5, 2, "", kinds);
  EXPECT_TRUE(guests->HasSubjectsTable());
}

TEST(Table, RemovingAMergeTakesItsOwnMergesAndRenumbersTheLaterOnes) {
  Tables t;
  tMemTable* guests = t.Open("ГОСТИ");       // fields 1..8
  tMemTable* codes = t.Open("КОДЫ");         // 9..10
  tMemTable* kinds = t.Open("ТИПЫ");         // 11..12
  tMemTable* kindCodes = t.Open("КОДЫ");     // 13..14, through ТИПЫ.ВИДДОК
  tMemTable* codesOfCodes = t.Open("КОДЫ");  // 15..16, through КОДЫ.ВИДДОК
  guests->AddTable(5, 1, "К1", codes);
  guests->AddTable(8, 1, "", kinds);
  guests->AddTable(12, 1, "К2", kindCodes);
  guests->AddTable(9, 1, "К3", codesOfCodes);
  ASSERT_EQ(guests->Record()->FieldNum(), 16);
  EXPECT_EQ(kindCodes->OwnerLinkField, 12);

  guests->DeleteTable(codes);
  EXPECT_EQ(guests->SubjectTables(), (std::vector<tTable*>{kinds, kindCodes}));
  EXPECT_EQ(codes->OwnerLinkField, 0);
  EXPECT_EQ(codesOfCodes->OwnerLinkField, 0) << "merged through a field of the removed table";
  EXPECT_EQ(kinds->OwnerLinkField, 8) << "a field of the own record keeps its number";
  EXPECT_EQ(kindCodes->OwnerLinkField, 10) << "moved down by the two fields of КОДЫ";
  guests->DeleteTable(codes);  // no longer merged: nothing happens
  EXPECT_EQ(guests->SubjectTables().size(), 2u);
}

TEST(Table, UpdateSignalReachesTheOtherTablesOfTheHandler) {
  Tables t;
  tMemTable* a = t.Open("ГОСТИ");
  tMemTable* b = t.Open("ГОСТИ");
  a->SendUpdateSignal();
  EXPECT_FALSE(a->IsUpdate());
  EXPECT_TRUE(b->IsUpdate());
  EXPECT_FALSE(b->IsUpdate()) << "read once";
}

TEST(Table, ReadAheadViewOverTheReadStream) {
  Tables t;
  tMemTable* guests = t.Open("ГОСТИ");
  for (int32_t n = 1; n <= 50; ++n) {
    guests->Record()->SetAsIntegerByNumber(8, n);
    guests->AddDomain();
  }
  Owned<objlib::tStream> base(new objlib::tRamStream(1, 4096));
  guests->ReadStream = base.get();
  guests->BuildVirtual(0, 0);
  EXPECT_TRUE(objlib::IsVirtualStream(guests->ReadStream));
  EXPECT_GT(guests->RowsPerBlock, 0);
  EXPECT_GT(guests->Blocks, 0);
  guests->ClearVirtual();
  EXPECT_EQ(guests->ReadStream, base.get()) << "the read stream is given back";
  EXPECT_EQ(guests->Blocks, 0);
  guests->ReadStream = nullptr;
}

TEST(SimTable, RefusesANilRecordAndOwnsItsRecord) {
  EXPECT_THROW(tSimTable(nullptr), EError);
  dbtest::Schema s = dbtest::MakeSchema();
  Owned<tSimTable> sim = MakeOwned<tSimTable>(new tSRecord(s.guests));
  sim->Record()->SetAsIntegerByNumber(8, 3);
  EXPECT_EQ(sim->Record()->GetAsIntegerByNumber(8), 3);
}

}  // namespace
