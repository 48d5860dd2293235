/*
 * Drives the engine handler through real tables built by EngineDb and, for the shortage of
 * handles, through the in-memory tables of dbtest. Most checks follow one pattern: look a key up
 * so that the handler caches it, change the record behind the handler's back, then look again and
 * compare record numbers, with 0 for not found. Those numbers rest on the order in which records
 * were added. The last test swaps the global PDBApp for its own master and puts the old one back
 * at the end.
 */
#include "dblayer/tables/ks_handler.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/dblayer/tables/engine_db.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/support/child_process.h"

namespace {

using dbtest::EngineDb;

constexpr int16_t kName = 2;  // MAIN's NAME

// Gives the text followed by zeros to 21 bytes, so "EF" is two letters and 19 zeros. The text must
// stay within 20 characters to keep a closing zero.
std::string Key(const char* text) {
  std::string key(21, '\0');
  std::memcpy(key.data(), text, std::strlen(text));
  return key;
}

// Reads the record by its number first, so that the write of the whole buffer carries the other
// fields along with the new name.
void Rename(tTabSelect* t, int32_t recNo, const char* name) {
  t->phItemGet(recNo);
  std::string value = Key(name);
  t->Record()->SetField(kName, value.data());
  t->NotConvertEdit = true;
  t->EditDomain(recNo);
}

TEST(KsHandler, RefusesATableWhoseFilesDifferFromItsDescription) {
  EngineDb e;
  TSubSchema* main = e.db->Schema()->FindSubSchemaAddr("MAIN");
  // The field is added after EngineDb is built and before MAIN is opened, so only the description
  // has it.
  dbtest::Use(main, e.db->Schema()->FindFieldAddr("RID"), kSfData);
  try {
    e.db->SubSchemaOpen("MAIN");
    FAIL() << "opened";
  } catch (const EError& error) {
    EXPECT_NE(error.Message().find("\"MAIN\""), std::string::npos) << error.Message();
  }
  EXPECT_EQ(e.db->GetHandlerIfExist("MAIN"), nullptr);
}

TEST(KsHandler, ReadsByUniqueKeyThroughTheCache) {
  EngineDb e;
  tTabSelect* t = e.Table("MAIN");
  int32_t id = 0;
  for (const char* name : {"AB", "CD", "EF"}) EngineDb::Add(t, {{"ID", ++id}}, {{"NAME", name}});
  TKsHandler* h = e.Handler("MAIN");
  tTableInfo info;
  ASSERT_EQ(ksTableInfo(h->GetHandle(), info), 0);
  std::vector<char> record(3 + static_cast<size_t>(info.RecordLength));
  // A text key shorter than the field finds the blank-padded value.
  EXPECT_EQ(h->GetFromKey(kName, "CD", record.data(), nullptr), 2);
  // NAME starts after the three extra bytes and the four-byte ID.
  EXPECT_EQ(std::string(record.data() + 3 + 4, 2), "CD");
  EXPECT_EQ(h->KeyCache().Count(), 1);
  // A hit is checked against the record: a renamed record is not found by
  // its old name any more and the entry goes.
  Rename(t, 2, "XY");
  EXPECT_EQ(h->GetFromKey(kName, "CD", nullptr, nullptr), 0);
  EXPECT_EQ(h->KeyCache().Count(), 0);
  EXPECT_EQ(h->GetFromKey(kName, "XY", nullptr, nullptr), 2);
  // A deleted record: the engine is asked again and the entry goes.
  EXPECT_EQ(h->GetFromKey(kName, "EF", nullptr, nullptr), 3);
  // Deletes through the engine directly, so the cached entry for "EF" is still there when the next
  // lookup starts.
  ASSERT_EQ(ksRecordDelete(h->GetHandle(), 3), 0);
  EXPECT_EQ(h->GetFromKey(kName, "EF", nullptr, nullptr), 0);
  EXPECT_EQ(h->KeyCache().SearchInCache(kName, Key("EF").data()), -1);
  EXPECT_EQ(h->GetFromKey(-1, "AB", record.data(), nullptr), 0);
}

TEST(KsHandler, ARecordChangedByAnotherProcessIsReadAgain) {
  TempDir dir;
  { EngineDb make(dir.path(), "S0", true); EngineDb::Add(make.Table("MAIN"), {{"ID", 1}}, {{"NAME", "AB"}}); }
  ChildProcess child([&](ChildProcess& self) {
    EngineDb e(dir.path(), "S2", false);
    self.Ready();
    self.AwaitRelease();
    Rename(e.Table("MAIN"), 1, "ZZ");
  });
  EngineDb e(dir.path(), "S1", false);
  TKsHandler* h = e.Handler("MAIN");
  // Puts "AB" into the cache before the child is released; Join then ensures the rename is
  // finished before the next lookup.
  ASSERT_EQ(h->GetFromKey(kName, "AB", nullptr, nullptr), 1);
  ASSERT_TRUE(child.WaitReady());
  child.Release();
  ASSERT_EQ(child.Join(), 0);
  EXPECT_EQ(h->GetFromKey(kName, "AB", nullptr, nullptr), 0);
  EXPECT_EQ(h->GetFromKey(kName, "ZZ", nullptr, nullptr), 1);
}

TEST(KsHandler, TablesMadeInsideAnEngineTransactionSendNoSignals) {
  EngineDb e;
  TKsHandler* h = e.Handler("MAIN");
  tHandleAr tables{h->GetHandle()};
  tKsTrans trans = nullptr;
  ASSERT_EQ(ksStartTransaction(tables, trans), 0);
  auto* inside = dynamic_cast<TKsTable*>(h->GetNotVirtTable());
  EXPECT_TRUE(inside->NoUpdateSignal);
  EXPECT_FALSE(inside->ChSel());
  ksFinishTransaction(trans, false);
  auto* outside = dynamic_cast<TKsTable*>(h->GetNotVirtTable());
  EXPECT_FALSE(outside->NoUpdateSignal);
  EXPECT_TRUE(outside->ChSel());
  EXPECT_EQ(h->DataCount(), 0);
}

TEST(KsHandler, TooFewHandlesClosesUnusedHandlersThirtyTimes) {
  tDBMaster* previous = PDBApp;
  Owned<tDBMaster> master = MakeOwned<tDBMaster>();
  PDBApp = master.get();
  // 70 unused handlers of 70 tables; the one being helped is kept.
  auto* schema = new TSchemaDef;
  for (int i = 0; i < 71; ++i) dbtest::AddTable(schema, "T" + std::to_string(i), "", kSubKindEngine);
  auto* db = new dbtest::tMemSubd(schema);
  master->Insert(db);
  tAHandler* kept = db->SubSchemaOpen("T0");
  for (int i = 1; i < 71; ++i) db->SubSchemaOpen("T" + std::to_string(i));
  int calls = 0;
  // The call fails every time, so the retries run out: of 71 handlers 36 are closed and the last
  // error comes back.
  int32_t st = RetryOnFewHandles(kept, [&] {
    ++calls;
    return -60;
  });
  EXPECT_EQ(st, -60);
  EXPECT_EQ(calls, 31);             // the first call and one after each of 30 closes
  EXPECT_EQ(db->HandlerCount(), 35);  // the last close kept 35
  EXPECT_NE(db->GetHandlerIfExist("T0"), nullptr);
  EXPECT_FALSE(kept->InUse);
  EXPECT_EQ(CloseUnUsHanLimit, 0);
  calls = 0;
  // One failure and then success: the retry stops at the second call.
  EXPECT_EQ(RetryOnFewHandles(kept, [&] { return ++calls == 1 ? -60 : 0; }), 0);
  EXPECT_EQ(calls, 2);
  PDBApp = previous;
}

}  // namespace
