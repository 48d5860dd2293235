/*
 * Checks which technical fields (dates, user codes, identifier keys and the control sum) are
 * written into records by batch adds, batch modifications and a direct SetTechFields call. The
 * fixture switches the feature on around each test, sets the user code to 777 and notes today's
 * date. KeyConnection answers the events that lead to a table's key field, so keys can be
 * generated for GUESTS and CARDS. Most tests then run a batch with a chosen set of fields and
 * compare the stored rows with the values expected for that set.
 */
#include "dblayer/records/batch_tech_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/text/hex.h"
#include "dblayer/records/batch_opr.h"
#include "descriptions/common_db_utils.h"
#include "tests/dblayer/records/key_db.h"
#include "tests/support/error_text.h"
#include "tests/support/project_id_answer.h"

namespace {

using dbtest::EngineDb;

// Equals 1048576, the base of the GUESTS keys expected here: the first generated key is kLow1 + 1
// and the last possible one is (2u << 20) - 1.
constexpr uint32_t kLow1 = 1u << 20;

// A connection that names the identifier key of GUESTS and CARDS, as the
// DB-bound services do.
class KeyConnection {
 public:
  KeyConnection() {
    SetupAppEventHandler(kEvExtractConnection, Serve(), true);
    InstallEventHandler(connection_.get(), kEvIsKeyWithID, ProcToEventHandler(&AnswerKey));
  }
  // Runs before connection_ is destroyed, so the application stops handing out the connection
  // while it still exists.
  ~KeyConnection() { SetupAppEventHandler(kEvExtractConnection, Serve(), false); }

 private:
  static void AnswerConnection(void* connection, TComEvent& event) {
    static_cast<tEvent_ExtractConnection*>(event.Data)->Connection = static_cast<TObject*>(connection);
    event.Handled = true;
  }
  static void AnswerKey(void*, TComEvent& event) {
    auto* rec = static_cast<tEvent_IsKeyWithID*>(event.Data);
    // Only these two tables get a key field name, yet the event is marked as handled for any
    // table.
    rec->KeyFieldName = rec->TableName == "GUESTS" ? "GID" : rec->TableName == "CARDS" ? "CID" : "";
    event.Handled = true;
  }
  // Builds an equal handler on each call, from the same object and function, so the destructor can
  // name the one that the constructor installed.
  TComEventHandler Serve() { return ProcToEventHandler(connection_.get(), &AnswerConnection); }
  Owned<TSBaseClass> connection_ = MakeOwned<TSBaseClass>();
};

class BatchTechFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserPrivateCode = 777;
    SetupBatchTechFields(true);
    tSDateTime now;
    CurrentDateTime(now);
    today_ = now.Date;
  }
  void TearDown() override {
    // Undoes SetUp, because both the switch and the user code are global and would carry over into
    // other tests.
    SetupBatchTechFields(false);
    UserPrivateCode = 0;
  }

  // GUESTS rows by GID: the named fields' values.
  std::map<int64_t, std::map<std::string, int64_t>> Guests(const std::vector<std::string>& fields) {
    std::map<int64_t, std::map<std::string, int64_t>> rows;
    tTabSelect* t = e_.Table("GUESTS");
    for (int32_t i = 1; i <= t->tItemNum(); ++i) {
      t->ItemGet(i);
      tIARecord* r = t->Record();
      // Rows with equal GIDs fall into one entry, so the callers' size checks also show that the
      // generated keys differ.
      auto& row = rows[r->GetAsInteger("GID")];
      for (const std::string& f : fields) row[f] = r->GetAsIntegerByNumber(r->FieldFromName(f));
      bool sumRight = false;
      CheckRCV(r, sumRight);
      // Not a field of the table: 1 when the stored control sum matches the record, 0 when it does
      // not.
      row["sum right"] = sumRight;
    }
    return rows;
  }

  // Members are built in this order and destroyed in reverse, so the project and connection
  // answers are in place for the whole life of the database below them.
  ProjectIdAnswer project_{1};
  KeyConnection connection_;
  EngineDb e_{&dbtest::MakeKeySchema};
  uint16_t today_ = 0;
};

// Gives each added record the next of `keys` (0: none), then finishes.
struct KeysFiller {
  std::vector<uint32_t> keys;
  size_t next = 0;
  static int32_t Fill(const char*, tIARecord* record, void* data) {
    auto* self = static_cast<KeysFiller*>(data);
    // Answering 0 ends an add loop. For a modification the same answer only skips the record, as
    // SkipFirst does further down.
    if (self->next == self->keys.size()) return 0;
    const uint32_t key = self->keys[self->next++];
    record->SetField(record->FieldFromName("GID"), &key);
    return 1;
  }
};

TEST_F(BatchTechFieldsTest, AddsGetTheDefaultFieldsAndKeysAboveThoseAlreadySet) {
  tBatchAddPtr batch = CreateBatchAdd(e_.Table("GUESTS"));
  EXPECT_EQ(thBatch_TechFields::GetSelf(batch.get())->FieldsToSet(), kBatchAddTechFields);
  // Traced in order: the first 0 gets kLow1 + 1. The given kLow1 + 50 is kept and raises the
  // highest key in use. The third key is kept too, but it lies above the range and does not count.
  // The last 0 therefore gets kLow1 + 51.
  KeysFiller filler{{0, kLow1 + 50, (2u << 20) + 7, 0}};
  InstallEventHandler(batch.get(), kEvBatchRecordFilled, ProcToEventHandler(&filler, [](void* f, TComEvent& event) {
    auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
    // Status is left alone for a filled record, which is then added as it would be without a
    // listener.
    if (KeysFiller::Fill(nullptr, data->Record, f) == 0) data->Status = BatchAdd_Finish;
  }));
  batch->AppendRecords(10, nullptr);

  const auto rows = Guests({"ДатаПост.", "ДатаИзмен.", "ДатаПриема", "КтоВвел", "ОТВ1", "Ответств."});
  std::vector<int64_t> keys;
  for (const auto& [key, row] : rows) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<int64_t>{kLow1 + 1, kLow1 + 50, kLow1 + 51, (2u << 20) + 7}));
  for (const auto& [key, row] : rows) {
    SCOPED_TRACE(key);
    EXPECT_EQ(row.at("ДатаПост."), today_);
    EXPECT_EQ(row.at("ДатаИзмен."), today_);
    EXPECT_EQ(row.at("ДатаПриема"), 0) << "reception is not in the default set";
    EXPECT_EQ(row.at("КтоВвел"), 0) << "who entered is not in the default set";
    EXPECT_EQ(row.at("Ответств."), 777);
    EXPECT_EQ(row.at("ОТВ1"), 0) << "the aliased field is not the responsible one";
    EXPECT_EQ(row.at("sum right"), 1);
  }
}

TEST_F(BatchTechFieldsTest, ProceduralFormsUseTheSetTheyAreGiven) {
  KeysFiller two{{0, 0}};
  // The limit is 5, but the filler runs out after two records and ends the loop itself.
  AppendRecordsRec(e_.Table("GUESTS"), 5, &KeysFiller::Fill, &two, kBatchDefaultFields, false);
  // 129: key and control sum only.
  auto rows = Guests({"ДатаПост.", "Ответств."});
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& [key, row] : rows) {
    EXPECT_EQ(row.at("ДатаПост."), 0);
    EXPECT_EQ(row.at("Ответств."), 0);
    EXPECT_EQ(row.at("sum right"), 1);
  }
  EXPECT_EQ(rows.begin()->first, kLow1 + 1);
  EXPECT_EQ(rows.rbegin()->first, kLow1 + 2);

  // A modification with every bit: dates and codes, never a key; skipped
  // records get nothing.
  EXPECT_EQ(thBatch_TechFields::GetSelf(CreateBatchModify(e_.Table("GUESTS")).get())->FieldsToSet(),
            kBatchModifyTechFields);
  struct SkipFirst {
    static int32_t Rec(const char*, tIARecord* record, void*) {
      const int32_t none = 0;
      const bool first = record->GetAsInteger("GID") == kLow1 + 1;
      // Clears the key of the second record on purpose. If a modification generated keys, this row
      // would get a new one; instead it is found under 0 below.
      if (!first) record->SetField(record->FieldFromName("GID"), &none);
      return first ? 0 : 1;
    }
  };
  UpdateRecords1(e_.Table("GUESTS"), &SkipFirst::Rec, nullptr, 0xFF);
  rows = Guests({"ДатаПост.", "ДатаИзмен.", "КтоВвел"});
  ASSERT_EQ(rows.size(), 2u);
  // The skipped row keeps the zeros left by the add with set 129, and its sum from that add still
  // matches.
  EXPECT_EQ(rows.at(kLow1 + 1), (std::map<std::string, int64_t>{
                                    {"ДатаПост.", 0}, {"ДатаИзмен.", 0}, {"КтоВвел", 0}, {"sum right", 1}}));
  EXPECT_EQ(rows.at(0), (std::map<std::string, int64_t>{
                            {"ДатаПост.", today_}, {"ДатаИзмен.", today_}, {"КтоВвел", 777}, {"sum right", 1}}));
}

TEST_F(BatchTechFieldsTest, RecordIdentifiersAndAUsedUpRange) {
  struct Blank {
    // Answers true as many times as the counter says, then false. The final test also decrements,
    // leaving -1, so the counter has to be set again before another batch.
    static bool Fill(char*, uint16_t, void* left) { return (*static_cast<int*>(left))-- > 0; }
  };
  int left = 2;
  AppendRecords(e_.Table("CARDS"), 5, &Blank::Fill, &left, false);
  tTabSelect* cards = e_.Table("CARDS");
  std::vector<std::string> keys;
  for (int32_t i = 1; i <= cards->tItemNum(); ++i) {
    cards->ItemGet(i);
    uint8_t key[4] = {};
    cards->Record()->GetField(cards->Record()->FieldFromName("CID"), key);
    keys.push_back(BinaryToStr(key, 4));
  }
  std::sort(keys.begin(), keys.end());
  // These keys are four raw bytes shown as hex, not numbers counted up from kLow1 as in GUESTS.
  EXPECT_EQ(keys, (std::vector<std::string>{"01000001", "01000002"}));

  // The last key of the range, 2097151. With it taken, the next generated key would leave the
  // range, so the add must be refused.
  const uint32_t top = (2u << 20) - 1;
  dbtest::AddKeyed(e_.Table("GUESTS"), "GID", &top);
  left = 1;
  EXPECT_EQ(ErrorText([&] { AppendRecords(e_.Table("GUESTS"), 5, &Blank::Fill, &left, false); }),
            "Диапазон значений главного ключа таблицы \"GUESTS\" исчерпан! Обратитесь к администратору.");
  // Only the row placed by hand is left; the refused add stored nothing.
  EXPECT_EQ(e_.Table("GUESTS")->tItemNum(), 1);
}

TEST_F(BatchTechFieldsTest, HandlerLifeAndRefusals) {
  EXPECT_NO_THROW(SetTechFields(nullptr, true, 0xFF));
  tBatchAddPtr batch = CreateBatchAdd(e_.Table("GUESTS"));
  thBatch_TechFields* handler = thBatch_TechFields::GetSelf(batch.get());
  // Asking again returns the existing handler, so a set chosen through it holds for the batch's
  // later use.
  EXPECT_EQ(thBatch_TechFields::GetSelf(batch.get()), handler);
  handler->SetFieldsToSet(kTechEntryOnAdd);
  // Asking for the entry date on add also switches on kTechEntry, so the set read back is wider
  // than the one given.
  EXPECT_EQ(handler->FieldsToSet(), kTechEntryOnAdd | kTechEntry);
  EXPECT_EQ(batch->get_Attr(kBatchTechFieldsAttr).ToInt64(), reinterpret_cast<intptr_t>(handler));
  FreeObject(handler);
  // Freeing the handler also clears the attribute through which the batch refers to it, so no
  // stale pointer stays behind.
  EXPECT_TRUE(batch->get_Attr(kBatchTechFieldsAttr).IsNull());

  // A bare tBatchOperation is neither an add nor a modification, and the handler refuses it,
  // naming the class in the message.
  Owned<tBatchOperation> plain(new tBatchOperation(e_.db, e_.db->Schema()->FindSubSchemaAddr("GUESTS")));
  EXPECT_EQ(ErrorText([&] { thBatch_TechFields::GetSelf(plain.get()); }),
            "thBatch_TechFields.Create: Неверный тип объекта - \"tBatchOperation\".");
}

TEST_F(BatchTechFieldsTest, OneRecordOutsideABatch) {
  tTabSelect* plain = e_.Table("PLAIN");
  plain->ClearDomain();
  SetTechFields(plain->Record(), true, 0xFF);  // no technical field: nothing happens
  tTabSelect* guests = e_.Table("GUESTS");
  guests->ClearDomain();
  // Asks for the two fields that the default add set leaves out, plus the control sum. The results
  // are read from the selection's own record; nothing is added to the table.
  SetTechFields(guests->Record(), true, kTechReception | kTechEnteredBy | kTechRCV);
  tIARecord* r = guests->Record();
  EXPECT_EQ(r->GetAsInteger("ДатаПриема"), today_);
  EXPECT_EQ(r->GetAsInteger("КтоВвел"), 777);
  EXPECT_EQ(r->GetAsInteger("GID"), 0) << "no key without 0x80";
  bool right = false;
  CheckRCV(r, right);
  EXPECT_TRUE(right);
}

}  // namespace
