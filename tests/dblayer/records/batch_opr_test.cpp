/*
 * Drives batch adds, batch modifications, table-to-table transfers and cluster adds against a
 * fresh EngineDb in each test, then reads the tables back. Small call-backs steer the operations:
 * what they answer for a record decides whether it is written, skipped, refused or ends the loop.
 * Refusals arrive as exceptions or as negative codes, and the row counts or names checked
 * afterwards show what was kept and what was undone. Tests about lasting effects close the
 * database and open the same folder again.
 */
#include "dblayer/records/batch_opr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/records/add_by_cluster.h"
#include "engine/base/ks_types.h"
#include "tests/dblayer/tables/engine_db.h"

namespace {

using dbtest::EngineDb;

int32_t Count(EngineDb& e, const char* table) { return e.Handler(table)->DataCount(); }

void SetLong(tIARecord* r, const char* field, int32_t v) { r->SetField(r->FieldFromName(field), &v); }
// Copies into a zero-filled buffer of the field's full length, leaving the last byte zero. Longer
// text is cut silently: a 21-byte field takes at most 20 bytes.
void SetText(tIARecord* r, const char* field, const std::string& v) {
  const int16_t n = r->FieldFromName(field);
  std::string text(r->FieldLen(n), '\0');
  std::memcpy(text.data(), v.data(), std::min(v.size(), text.size() - 1));
  r->SetField(n, text.data());
}

// Fills OTHERS rows OID = 100 + k while k < the wanted count.
struct Filler {
  int32_t wanted = 0;
  int32_t calls = 0;
  // Answered for each filled record; a test puts another value here to provoke a refusal.
  uint8_t status = BatchAdd_Add;
  bool raise = false;
  void OnRecord(TComEvent& event) {
    auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
    // Counted before the checks, so the first record sees 1. With wanted = 3 the rows get OID 101
    // to 103, and the fourth call answers Finish without filling anything.
    ++calls;
    if (raise && calls == 3) throw EError("обработчик отказал");
    if (calls > wanted) {
      data->Status = BatchAdd_Finish;
      return;
    }
    SetLong(data->Record, "OID", 100 + calls);
    SetLong(data->Record, "ID", calls);
    data->Status = status;
  }
};

// The handler is bound to the address of f, so f has to outlive the batch, which ends with this
// function. The caller reads f.calls afterwards to learn how often it was asked.
int32_t RunFiller(tTabSelect* t, Filler& f, int32_t count) {
  tBatchAddPtr batch = CreateBatchAdd(t);
  InstallEventHandler(batch.get(), kEvBatchRecordFilled, TComEventHandler::Bind<&Filler::OnRecord>(&f));
  return batch->TryAppendRecords(count, nullptr);
}

TEST(BatchAdd, AddsStopsAndRaisesAsTheStatusSays) {
  EngineDb e;
  tTabSelect* others = e.Table("OTHERS");
  // A count of 0 never reaches the engine (which would take it as "no limit").
  Filler none{5};
  EXPECT_EQ(RunFiller(others, none, 0), 0);
  EXPECT_EQ(none.calls, 0);
  // Finish ends the loop; the rows before it stay.
  Filler three{3};
  EXPECT_EQ(RunFiller(others, three, 10), 0);
  EXPECT_EQ(Count(e, "OTHERS"), 3);
  // Status 3 is refused and nothing of that loop is written.
  Filler bad{2, 0, 3};
  // The initialiser above sets wanted 2, calls 0 and status 3, so the very first record already
  // carries the refused status.
  try {
    RunFiller(others, bad, 5);
    FAIL();
  } catch (const EError& error) {
    EXPECT_STREQ(error.what(), "Пакетное добавление. Недопустимый статус операции - 3");
  }
  EXPECT_EQ(Count(e, "OTHERS"), 3);
}

TEST(BatchAdd, WithoutListenerTheRowIsAddedUnchanged) {
  EngineDb e;
  tBatchAddPtr batch = CreateBatchAdd(e.Table("OTHERS"));
  EXPECT_EQ(batch->TryAppendRecords(1, nullptr), 0);
  tTabSelect* others = e.Table("OTHERS");
  ASSERT_EQ(others->tItemNum(), 1);
  others->ItemGet(1);
  EXPECT_EQ(EngineDb::Long(others, "OID"), 0);
}

TEST(BatchAdd, RejectedRecordsRaiseWithTheirCount) {
  EngineDb e;
  tTabSelect* main = e.Table("MAIN");
  EngineDb::Add(main, {{"ID", 1}}, {{"NAME", "Анна"}});
  struct Twice {
    // The caller's counter arrives through data. Calls 1 to 3 answer true and the fourth answers
    // false, which ends the loop before the limit of 5.
    static bool Fill(char*, uint16_t, void* data) { return ++*static_cast<int*>(data) <= 3; }
  };
  // Three rows, all with an empty name: two of them break the unique name.
  int calls = 0;
  try {
    AppendRecords(main, 5, &Twice::Fill, &calls, false);
    FAIL();
  } catch (const EError& error) {
    EXPECT_STREQ(error.what(), "Таблица MAIN. В процессе добавления 2 записей было отвергнуто.");
  }
  // One row is the record added at the start, the other the first empty name. The second and third
  // empty names are the 2 rejected records of the message.
  EXPECT_EQ(Count(e, "MAIN"), 2);
}

TEST(BatchAdd, AHandlerErrorUndoesTheWholeLoop) {
  TempDir dir;
  {
    // The inner scope destroys this EngineDb before the folder is opened again, so the final count
    // comes from what was stored and not from this object's state.
    EngineDb e(dir.path(), "S1", true);
    Filler raising{10};
    // The throw comes on the third call, when two records have already been filled; those two must
    // vanish as well.
    raising.raise = true;
    try {
      RunFiller(e.Table("OTHERS"), raising, 10);
      FAIL();
    } catch (const EError& error) {
      EXPECT_STREQ(error.what(), "обработчик отказал");
    }
  }
  EngineDb again(dir.path(), "S1", false);
  EXPECT_EQ(Count(again, "OTHERS"), 0);
}

// MAIN 1 A, 2 B, 3 C.
void FillMain(EngineDb& e) {
  tTabSelect* main = e.Table("MAIN");
  int32_t id = 0;
  for (const char* name : {"A", "B", "C"}) EngineDb::Add(main, {{"ID", ++id}}, {{"NAME", name}});
}

std::string Names(EngineDb& e) {
  tTabSelect* main = e.Table("MAIN");
  std::string out;
  for (int32_t i = 1; i <= main->tItemNum(); ++i) {
    main->ItemGet(i);
    std::string name(21, '\0');
    main->Record()->GetField(main->Record()->FieldFromName("NAME"), name.data());
    name.resize(std::strlen(name.c_str()));
    // Padding spaces are cut off. For an empty name find_last_not_of gives npos, and npos + 1
    // wraps to 0, so only the semicolon is added.
    out += name.substr(0, name.find_last_not_of(' ') + 1) + ';';
  }
  return out;
}

TEST(BatchModify, ModifiesSkipsAndStops) {
  EngineDb e;
  FillMain(e);
  // No listener: every row is written back unchanged.
  EXPECT_NO_THROW(CreateBatchModify(e.Table("MAIN"))->ModifyRecords(nullptr));
  EXPECT_EQ(Names(e), "A;B;C;");

  struct Lower {
    static int32_t Rec(const char*, tIARecord* r, void*) {
      std::string name(21, '\0');
      r->GetField(r->FieldFromName("NAME"), name.data());
      if (name[0] == 'B') return 0;  // skipped
      // Adding 32 turns an ASCII capital into its small letter, 'A' (65) into 'a' (97). It suits
      // only the single Latin letters that FillMain stores.
      SetText(r, "NAME", std::string(1, static_cast<char>(name[0] + 32)));
      return 1;
    }
    static bool RefuseSecond(int32_t position, char*, void*) { return position != 2; }
    static bool Same(int32_t, tIARecord* r, void*) {
      SetText(r, "NAME", "Z");
      return true;
    }
  };
  EXPECT_NO_THROW(UpdateRecords1(e.Table("MAIN"), &Lower::Rec, nullptr, kBatchDefaultFields));
  EXPECT_EQ(Names(e), "a;B;c;");

  // A data-form call-back answering false stops the whole batch.
  EXPECT_THROW(UpdateRecords(e.Table("MAIN"), &Lower::RefuseSecond, nullptr), Exception);
  EXPECT_EQ(Names(e), "a;B;c;");

  // Giving every record one unique name is refused with code 25.
  try {
    UpdateRecordsRec(e.Table("MAIN"), &Lower::Same, nullptr);
    FAIL();
  } catch (const EKSException& error) {
    // The absolute value accepts the code with either sign.
    EXPECT_EQ(std::abs(error.Code()), 25);
  }
  // "Z" on the first row alone would clash with nothing, so finding "a" still there shows that the
  // whole batch was undone, not just the clashing row.
  EXPECT_EQ(Names(e), "a;B;c;");
}

TEST(Cascade, ClearedReferencesSurviveReopening) {
  TempDir dir;
  {
    EngineDb e(dir.path(), "S1", true);
    tTabSelect* main = e.Table("MAIN");
    EngineDb::Add(main, {{"ID", 1}}, {{"NAME", "M1"}});
    tTabSelect* others = e.Table("OTHERS");
    // Both rows refer to the MAIN record deleted below. They must survive the delete with ID
    // cleared to 0.
    EngineDb::Add(others, {{"OID", 21}, {"ID", 1}});
    EngineDb::Add(others, {{"OID", 22}, {"ID", 1}});
    TSubSchema* sub = e.db->Schema()->FindSubSchemaAddr("MAIN");
    // OR keeps the flags the table already has.
    sub->PutSubFlag(sub->GetSubFlag() | 8);
    main->SetTotal();
    main->AbsDeleteRec(1);
  }
  EngineDb again(dir.path(), "S1", false);
  tTabSelect* others = again.Table("OTHERS");
  ASSERT_EQ(others->tItemNum(), 2);
  for (int32_t i = 1; i <= 2; ++i) {
    others->ItemGet(i);
    EXPECT_EQ(EngineDb::Long(others, "ID"), 0);
  }
}

// Items are MAIN's IDs; 2 is skipped and 4 ends the transfer.
int16_t CopyIds(RPARM& parm, void* data) {
  int32_t id = 0;
  std::memcpy(&id, parm.Item, sizeof id);
  // Logged before the answer is chosen, so skipped and ending items are listed too: 1, 2, 3, 4.
  // Item 5 is never offered.
  static_cast<std::vector<int32_t>*>(data)->push_back(parm.ItemNo);
  if (id == 2) return -1;
  if (id == 4) return 0;
  const int32_t oid = 100 + id;
  // Writes raw bytes by position: OID at offset 0, ID at offset 4. A change to the layout of
  // OTHERS has to be followed here.
  std::memcpy(parm.Record, &oid, sizeof oid);
  std::memcpy(parm.Record + 4, &id, sizeof id);
  return 1;
}

TEST(ResultsToTable, SkipsAndEndsAsTheCallBackAnswers) {
  EngineDb e;
  FillMain(e);
  EngineDb::Add(e.Table("MAIN"), {{"ID", 4}}, {{"NAME", "D"}});
  EngineDb::Add(e.Table("MAIN"), {{"ID", 5}}, {{"NAME", "E"}});
  tTabSelect* main = e.Table("MAIN");
  // ID is the only column transferred, which is why CopyIds can read the item as a bare int32_t.
  const tColNum id = ColNum(main->Record()->FieldFromName("ID"), 0);
  std::vector<int32_t> items;
  ResultsToTable(main, e.Table("OTHERS"), &CopyIds, &items, &id, 0, false);
  EXPECT_EQ(items, (std::vector<int32_t>{1, 2, 3, 4}));
  tTabSelect* others = e.Table("OTHERS");
  ASSERT_EQ(others->tItemNum(), 2);
  others->ItemGet(1);
  EXPECT_EQ(EngineDb::Long(others, "OID"), 101);
  others->ItemGet(2);
  EXPECT_EQ(EngineDb::Long(others, "OID"), 103);
  EXPECT_EQ(ResultsToTablePrim(main->GetRelBCB(), nullptr, &CopyIds, &items, &id, 0, false), -5);
}

int64_t gFree = -1;
int64_t TestFree(const std::string&) { return gFree; }

void FillCluster(tClusterContext* c) {
  // The number of records left lives in the context's own buffer, at offset 64, clear of the OID
  // written at its start.
  auto* left = reinterpret_cast<int32_t*>(c->Buffer + 64);
  // Tests the old value, then decrements. From 1000 the first record gets OID 1999 and the last
  // 1000, all different; the next call finds 0 and reports no record.
  c->HasRecord = (*left)-- > 0 ? 1 : 0;
  const int32_t oid = 1000 + *left;
  std::memcpy(c->Buffer, &oid, sizeof oid);
}

TEST(AddRecsByCluster, NeedsRoomForTheRecordsAndAFifteenPercentMargin) {
  EngineDb e;
  tTabSelect* others = e.Table("OTHERS");
  tTableInfo info;
  ASSERT_EQ(ksTableInfo(others->TableHandle(), info), 0);
  // A record length of 8, for example, would need 1000 * 8 * 1.15 = 9200 bytes. The test tries one
  // byte less and then exactly this amount.
  const auto need = static_cast<int64_t>(std::llround(1000 * info.RecordLength * 1.15));
  TFreeSpaceQuery saved = FreeSpaceQuery;
  FreeSpaceQuery = &TestFree;
  std::vector<char> buffer(128, '\0');
  int32_t left = 1000;
  std::memcpy(buffer.data() + 64, &left, sizeof left);
  tClusterContext context{0, buffer.data(), 0, &FillCluster};
  gFree = need - 1;
  EXPECT_EQ(AddRecsByCluster(others, 1000, &context, true, false), -30);
  EXPECT_EQ(Count(e, "OTHERS"), 0);
  gFree = need;
  // The same context is used again without resetting its counter. All 1000 rows still arrive, so
  // the refused call above cannot have drawn any record from FillCluster.
  EXPECT_EQ(AddRecsByCluster(others, 1000, &context, true, false), 0);
  EXPECT_EQ(Count(e, "OTHERS"), 1000);
  // The query is a global, so it is put back for later tests. The checks in between are non-fatal,
  // and a failed one still reaches this line.
  FreeSpaceQuery = saved;
}

}  // namespace
