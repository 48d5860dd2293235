/*
 * Checks the master list of databases behind the global PDBApp and the handlers that a database
 * opens for its tables by name. A handler stays open until it is closed by name, swept up as
 * unused, or freed with everything else, and the tests follow the handler count through these
 * ways. MasterScope puts a master of its own in PDBApp's place, with databases whose tables live
 * in memory. Further tests cover the retry when handles run out, the lookup of databases by name,
 * merges of tables and the report on what was left open.
 */
#include "dblayer/tables/database_base.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// A master of databases for the test, put in PDBApp's place.
struct MasterScope {
  // Filled before the constructor body replaces PDBApp. The destructor body runs before the
  // members are destroyed, so the global points back to the former master before this one is
  // freed.
  tDBMaster* previous = PDBApp;
  Owned<tDBMaster> master = MakeOwned<tDBMaster>();
  MasterScope() { PDBApp = master.get(); }
  ~MasterScope() { PDBApp = previous; }
  dbtest::tMemSubd* Add(const std::string& name) {
    dbtest::Schema s = dbtest::MakeSchema();
    s.def->PutDataBaseName(name);
    // The description passes from the fixture's owner to the database, and the database to the
    // master. The returned pointer is good only while the scope lives.
    auto* db = new dbtest::tMemSubd(s.def.release());
    master->Insert(db);
    return db;
  }
};

TEST(DatabaseBase, ClosesOnlyHandlersNobodyUses) {
  MasterScope m;
  dbtest::tMemSubd* db = m.Add("HOTEL");
  tAHandler* withTable = db->SubSchemaOpen("ГОСТИ");
  withTable->GetNotVirtTable();
  tAHandler* inUse = db->SubSchemaOpen("КОДЫ");
  inUse->InUse = true;
  db->SubSchemaOpen("ТИПЫ");
  ASSERT_EQ(db->HandlerCount(), 3);
  // One handler has a table and one is marked in use, so only ТИПЫ, with neither, is closed.
  // CloseAllHandles below spares none of them.
  PDBApp->CloseHandles();
  EXPECT_EQ(db->HandlerCount(), 2);
  EXPECT_EQ(db->GetHandlerIfExist("ГОСТИ"), withTable);
  EXPECT_EQ(db->GetHandlerIfExist("КОДЫ"), inUse);
  EXPECT_EQ(db->GetHandlerIfExist("ТИПЫ"), nullptr);

  EXPECT_FALSE(db->SubSchemaClose("НЕТУ"));
  EXPECT_EQ(db->HandlerCount(), 2);
  CloseAllHandles();
  EXPECT_EQ(db->HandlerCount(), 0) << "a restart closes every handler";
}

TEST(DatabaseBase, ClosingAHandlerIsAnnouncedOnItsDescription) {
  MasterScope m;
  dbtest::tMemSubd* db = m.Add("HOTEL");
  db->SubSchemaOpen("ГОСТИ");
  TSubSchema* announced = nullptr;
  TSubSchema* guests = db->Schema()->FindSubSchemaAddr("ГОСТИ");
  TComEventHandler h = ProcToEventHandler(&announced, [](void* out, TComEvent& event) {
    *static_cast<TSubSchema**>(out) = static_cast<tEvent_CloseHandler*>(event.Data)->SubSchema;
  });
  // Installed on the description object itself; the same handler value is needed again to remove
  // it.
  InstallEventHandler(guests, kEvCloseSubSchemaHandler, h);
  EXPECT_TRUE(db->SubSchemaClose("ГОСТИ"));
  RemoveEventHandler(guests, kEvCloseSubSchemaHandler, h);
  EXPECT_EQ(announced, guests);
  EXPECT_EQ(db->HandlerCount(), 0);
}

TEST(DatabaseBase, TooFewHandlesClosesUnusedHandlersAndTriesAgain) {
  MasterScope m;
  dbtest::tMemSubd* db = m.Add("HOTEL");
  tAHandler* self = db->SubSchemaOpen("ГОСТИ");
  db->SubSchemaOpen("КОДЫ");
  db->SubSchemaOpen("ТИПЫ");
  int calls = 0;
  // The call fails twice with -60, and after each failure one of the two spare handlers is closed,
  // so the third call succeeds. The handler passed in has no table either, yet it survives, and
  // its InUse is false again afterwards.
  EXPECT_EQ(RetryWithEmergencyClose(self, [&] { return int16_t(++calls < 3 ? -60 : 0); }), 0);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(db->HandlerCount(), 1) << "one unused handler closed per attempt";
  EXPECT_EQ(db->GetHandlerIfExist("ГОСТИ"), self);
  EXPECT_FALSE(self->InUse);
  EXPECT_EQ(CloseUnUsHanLimit, 0);

  calls = 0;
  // The rounds go on even when no spare handler is left, and the last error is returned.
  EXPECT_EQ(RetryWithEmergencyClose(self,
                                    [&] {
                                      ++calls;
                                      return int16_t{-60};
                                    }),
            -60);
  EXPECT_EQ(calls, 31) << "the first call and one after each of the 30 closing rounds";
}

TEST(DatabaseBase, NamesCountByEightCharactersWithoutCase) {
  MasterScope m;
  dbtest::tMemSubd* db = m.Add("HOTELDB1");
  EXPECT_EQ(PDBApp->GetSubdFromName("hoteldb1"), db);
  // Cut to eight characters this is HotelDB1, which matches without case. The seven characters of
  // HOTELDB do not: a mere beginning of the name is not enough.
  EXPECT_EQ(PDBApp->GetSubdFromName("HotelDB1-archive"), db);
  EXPECT_EQ(PDBApp->GetSubdFromName("HOTELDB"), nullptr);
  EXPECT_EQ(PDBApp->GetSubdDefFromName("HOTELDB1"), db->Schema());
}

TEST(DatabaseBase, ConstructionRefusesNil) {
  EXPECT_THROW(dbtest::tMemSubd(nullptr), EError);
  EXPECT_THROW(dbtest::tMemHandler(nullptr), EError);
  // A field number of -1 means not found and throws; the positive number below must pass without
  // an exception.
  EXPECT_THROW(ExistField("ГОСТИ", "НЕТ", -1), EDBException);
  ExistField("ГОСТИ", "ИД", 1);
}

TEST(DatabaseBase, MergeByNameThroughTheHandler) {
  MasterScope m;
  dbtest::tMemSubd* db = m.Add("HOTEL");
  tAHandler* guests = db->SubSchemaOpen("ГОСТИ");
  tTable* table = guests->GetNotVirtTable();
  // The merged table gets the first one as its owner and keeps the number of the field ВИДДОК, 1,
  // as its link.
  tTable* codes = guests->Merge(table, "ВИДДОК", "КОДЫ", "");
  EXPECT_EQ(codes->OwnerTable(), table);
  EXPECT_EQ(codes->OwnLinkField, 1);
  EXPECT_FALSE(codes->AutomaticKey);
  try {
    guests->Merge(table, "ВИДДОК", "НЕТУ", "");
    FAIL();
  } catch (const EDBException& e) {
    EXPECT_EQ(e.ErrorCode(), kDbeBadParam);
  }
  // This table comes from the handler of КОДЫ, so the handler of ГОСТИ refuses to merge onto it.
  tTable* other = db->SubSchemaOpen("КОДЫ")->GetNotVirtTable();
  try {
    guests->fnMergePrimitive(other, 1, 1, "КОДЫ", "");
    FAIL();
  } catch (const EDBException& e) {
    EXPECT_EQ(e.ErrorCode(), kDbeMergeOwnHandler);
  }
}

TEST(DatabaseBase, TheReportNamesTheDatabaseAndTheTableLeftOpen) {
  MasterScope m;
  dbtest::tMemSubd* db = m.Add("HOTEL");
  db->SubSchemaOpen("ГОСТИ")->GetNotVirtTable();
  db->SubSchemaOpen("КОДЫ");
  LogCapture log;
  EXPECT_EQ(ReportOpenObjects(), 1);
  // КОДЫ has a handler but no table, so it is not named. The report also frees what it finds,
  // hence 0 on the second call.
  EXPECT_EQ(log.Count("В базе данных HOTEL не закрыты таблицы по :\r\n  ГОСТИ\r\n.\r\n"), 1);
  EXPECT_EQ(db->HandlerCount(), 0) << "everything of the database is freed";
  EXPECT_EQ(ReportOpenObjects(), 0);
}

}  // namespace
