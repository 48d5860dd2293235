// The field-comparison kind on generated engine rows against a brute-force
// evaluation, its set-up, parameter answers and texts.
#include "dblayer/requests/record_req.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/dates/date_arith.h"
#include "core/dates/sdate.h"
#include "core/sys/message_box.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/user_req.h"
#include "dblayer/tables/table.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/requests/kind_fixture.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/error_text.h"

namespace {

using kindtest::ScriptedBox;
using Set = std::set<int32_t>;
using H = tRecordRequestHnd;

// PAIRS: ИД (long, main), Д1 Д2 (dates), В1 В2 (times), Б1 Б2 (short
// ints), Ц1 Ц2 (integers), Ч1 Ч2 (large ints), ТА (text 10), ТС (string
// 10), Р1 (record id 8), Р2 (record id 16), ССЫЛ (long key: a row of
// LINKED). LINKED: ДЛ (date, first), ССЫЛ (long, main).
TSchemaDef* MakeSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  const auto recordId = [&](const char* name, uint8_t length) {
    auto* f = static_cast<TpSchemaSpecField*>(dbtest::AddSchemaField(d, new TpSchemaSpecField(d), name, "", indRecordId, length));
    f->PutCharacteristic(length);
    return f;
  };
  TSubSchema* pairs = dbtest::AddTable(d, "PAIRS", "Пары", kSubKindEngine);
  // The order of the Use calls fixes the field numbers in the record, which the enum of field
  // numbers below repeats by hand; a field inserted here must be inserted there too.
  dbtest::Use(pairs, field("ИД", indLongInt, 11), kSfMain | kSfUnique);
  for (auto [name, type, size] : std::initializer_list<std::tuple<const char*, DataType, uint16_t>>{
           {"Д1", indDate, 10}, {"Д2", indDate, 10}, {"В1", indTime, 8}, {"В2", indTime, 8},
           {"Б1", indShortInt, 4}, {"Б2", indShortInt, 4}, {"Ц1", indInteger, 6}, {"Ц2", indInteger, 6},
           {"Ч1", indLargeInt, 20}, {"Ч2", indLargeInt, 20}, {"ТА", indASCII, 10}, {"ТС", indStr, 10}}) {
    dbtest::Use(pairs, field(name, type, size), kSfData);
  }
  dbtest::Use(pairs, recordId("Р1", 8), kSfData);
  dbtest::Use(pairs, recordId("Р2", 16), kSfData);
  // One field object serves both tables: a plain key in PAIRS and the unique main field in LINKED.
  // LinkedDate follows this shared field from a pair to its linked row.
  tpSchemaField* link = field("ССЫЛ", indLongInt, 11);
  dbtest::Use(pairs, link, kSfKey);
  pairs->PutModeOpen(7);
  TSubSchema* linked = dbtest::AddTable(d, "LINKED", "Связанные", kSubKindEngine);
  dbtest::Use(linked, field("ДЛ", indDate, 10), kSfKey);
  dbtest::Use(linked, link, kSfMain | kSfUnique);
  linked->PutModeOpen(7);
  return d;
}

// Numbers run from 1 for ИД to 16 for ССЫЛ and must follow the order in which MakeSchema adds the
// fields to PAIRS.
enum : int16_t { fId = 1, fD1, fD2, fT1, fT2, fB1, fB2, fI1, fI2, fL1, fL2, fTA, fTS, fR1, fR2, fLink };

// The in-memory twin of a PAIRS record, from which Where computes the expected answer. The two
// record identifiers have no member here, and Fill does not set them.
struct Row {
  SDate d1 = 0, d2 = 0;
  int32_t t1 = 0, t2 = 0;
  int8_t b1 = 0, b2 = 0;
  int16_t i1 = 0, i2 = 0;
  int64_t l1 = 0, l2 = 0;
  std::string ta, ts;
  int32_t link = 0;
};

// Fixture that holds the same data twice: in engine tables and in the vectors rows and
// linkedDates. Node builds a request, Run executes it and Where evaluates a predicate over the
// vectors; both return sets of ИД values, so they compare directly and the order of the result
// does not matter. Tests that do not call Fill work on empty tables.
class RecordKind : public ::testing::Test {
 public:
  void SetUp() override { RegisterRecordKind(); }
  void TearDown() override { UnRegisterRecordKind(); }

  TSubSchema* Pairs() { return e.db->Schema()->FindSubSchemaAddr("PAIRS"); }
  TSubSchema* Linked() { return e.db->Schema()->FindSubSchemaAddr("LINKED"); }

  void Fill() {
    // The constant seed makes each run generate the same rows, so a failing case can be repeated.
    std::mt19937 rnd(5);
    const SDate base = DMYtoDate(1, 1, 2024);
    // Fixed rows first: the month shift at the end of January, and the
    // hour back across midnight.
    rows.push_back(Row{DMYtoDate(31, 1, 2024), DMYtoDate(29, 2, 2024), 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0});
    rows.push_back(Row{DMYtoDate(31, 1, 2024), DMYtoDate(28, 2, 2024), 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0});
    // Half past midnight (1800 s) on one day against 23:30 (84600 s) on the day before: 86400 +
    // 1800 - 84600 = 3600, exactly an hour although the dates differ.
    rows.push_back(Row{static_cast<SDate>(base + 10), static_cast<SDate>(base + 9), 1800, 84600, 0, 0, 0, 0, 0, 0, "", "", 0});
    // The variants differ only in blanks at either end, or are empty, to exercise the different
    // trimming of the two text types.
    const char* const texts[] = {"АБВ", "АБВ  ", "ГД", " ГД", ""};
    for (int i = 0; i < 200; ++i) {
      Row r;
      r.d1 = static_cast<SDate>(base + rnd() % 90);
      r.d2 = static_cast<SDate>(base + rnd() % 90);
      r.t1 = static_cast<int32_t>(rnd() % 86400);
      r.t2 = static_cast<int32_t>(rnd() % 86400);
      // The range is -100 to 99, so both signs occur and an unsigned reading of the byte would
      // give a wrong order.
      r.b1 = static_cast<int8_t>(static_cast<int>(rnd() % 200) - 100);
      r.b2 = static_cast<int8_t>(static_cast<int>(rnd() % 200) - 100);
      r.i1 = static_cast<int16_t>(static_cast<int>(rnd() % 60000) - 30000);
      r.i2 = static_cast<int16_t>(static_cast<int>(rnd() % 60000) - 30000);
      // Beyond 2^31, where the low four bytes alone would order wrongly.
      r.l1 = static_cast<int64_t>(rnd() % 5) * 3000000000LL + static_cast<int64_t>(rnd() % 5);
      // Example: 6000000000 cut to 32 bits is 1705032704, which would sort below 3000000000.
      r.l2 = static_cast<int64_t>(rnd() % 5) * 3000000000LL + static_cast<int64_t>(rnd() % 5);
      r.ta = texts[rnd() % 5];
      r.ts = texts[rnd() % 5];
      r.link = static_cast<int32_t>(1 + rnd() % 25);  // 20 linked rows: some links lead nowhere
      rows.push_back(r);
    }
    for (int32_t n = 1; n <= 20; ++n) {
      // The date for link n is kept at index n - 1, and the predicate of the link case reads it
      // back that way.
      linkedDates.push_back(static_cast<SDate>(base + rnd() % 90));
      tTabSelect* t = e.Table("LINKED");
      t->ClearDomain();
      char date[2];
      EncodeFixed16(date, linkedDates.back());
      t->Record()->SetField(1, date);
      t->Record()->SetField(2, &n);
      t->AddDomain();
      FreeObject(t);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      tTabSelect* t = e.Table("PAIRS");
      t->ClearDomain();
      tIARecord* rec = t->Record();
      // The identifier is the index in rows plus one, so the fixed rows are 1, 2 and 3; Where
      // numbers its rows by the same rule.
      const int32_t id = static_cast<int32_t>(i + 1);
      rec->SetField(fId, &id);
      char b[8];
      EncodeFixed16(b, r.d1);
      rec->SetField(fD1, b);
      EncodeFixed16(b, r.d2);
      rec->SetField(fD2, b);
      rec->SetField(fT1, &r.t1);
      rec->SetField(fT2, &r.t2);
      rec->SetField(fB1, &r.b1);
      rec->SetField(fB2, &r.b2);
      rec->SetField(fI1, &r.i1);
      rec->SetField(fI2, &r.i2);
      rec->SetField(fL1, &r.l1);
      rec->SetField(fL2, &r.l2);
      // The buffer has the full field length and is padded with zero bytes. Replacing exactly as
      // many characters as the text has leaves its size unchanged, so SetField gets a whole field.
      std::string ta(rec->FieldLen(fTA), '\0');
      ta.replace(0, r.ta.size(), r.ta);
      rec->SetField(fTA, ta.data());
      std::string ts(rec->FieldLen(fTS), '\0');
      // A string field keeps its length in the first byte and its characters after it, unlike the
      // ASCII field above.
      ts[0] = static_cast<char>(r.ts.size());
      ts.replace(1, r.ts.size(), r.ts);
      rec->SetField(fTS, ts.data());
      rec->SetField(fLink, &r.link);
      t->AddDomain();
      FreeObject(t);
    }
  }

  PTransferInfo Field(int16_t f) {
    PTransferInfo p = NewTransInfo(1);
    // A path of one step: the field is read straight from PAIRS, with -1 where a longer path names
    // the field it enters by.
    p->Items[0] = {Pairs(), -1, f};
    return p;
  }
  PTransferInfo LinkedDate() {
    PTransferInfo p = NewTransInfo(2);
    p->Items[0] = {Pairs(), -1, fLink};
    // The second step enters LINKED by its field 2, ССЫЛ, and takes its field 1, the date ДЛ.
    p->Items[1] = {Linked(), 2, 1};
    return p;
  }
  // A root over PAIRS with the date parameters ZERO (nullable) and NN
  // (not null), both holding 0, and a prepared node.
  H* Node(Owned<tRootReq>& root, lOperation op = opAnd) {
    root.reset(new tRootReq(0, false, op, Pairs()));
    auto* params = new tMemRecord(1, "PARAMS", "PARAMS");
    params->AddField(indLongInt, 0, "ZERO", "", "");
    params->AddField(indLongInt, 0, "NN", "", "");
    params->AllocateRecord();
    // The bit 0x100 marks NN as not null and is added to the bits already there; ZERO stays
    // without it. That bit alone makes the two zero values act differently in the filter cases.
    params->SetSpecific(2, params->FieldSpecific(2) | 0x100);
    root->SetParamRec(params);
    auto* node = new tUserReq(0, kRecordKindId);
    // The node goes into the root before it is prepared, because its default operands come from
    // the root's table and the node itself is given none.
    root->Insert(node);
    EXPECT_TRUE(PrepareUserReq(node));
    node->InitInstance();
    return GetRecRequest(node);
  }
  Set Run(tRootReq* root) {
    EXPECT_TRUE(root->ValidateRequest());
    // Declared before the table opened on it, so the table is destroyed first and the result set
    // after it.
    Owned<tMAB> result(root->GetResult());
    Owned<tTable> t(mdbapi::GetTable(result.get()));
    Set out;
    for (int32_t i = 1; i <= t->tItemNum(); ++i) {
      t->ItemGet(i);
      // Zeroed for each record: a read that delivers nothing would put 0 into the set, an
      // identifier no row has.
      int32_t v = 0;
      t->Record()->GetField(fId, &v);
      out.insert(v);
    }
    return out;
  }
  Set Where(const std::function<bool(const Row&)>& test) const {
    Set out;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (test(rows[i])) out.insert(static_cast<int32_t>(i + 1));
    }
    return out;
  }

  dbtest::EngineDb e{MakeSchema};
  std::vector<Row> rows;
  std::vector<SDate> linkedDates;
};

// The global parameter "DAYS" (a long of 10, not null) of the tests'
// field-information procedure.
intptr_t DaysInfo(void*, int16_t kind, const std::string& name, int32_t) {
  // Static because its address is handed out as the answer to kFiValueAddr and has to stay valid
  // after the call returns.
  static const int32_t value = 10;
  if (name != "DAYS") return 0;
  switch (kind) {
    case kFiParamNumber: return 1;
    case kFiValueAddr: return reinterpret_cast<intptr_t>(&value);
    case kFiDataType: return indLongInt;
    // The same not-null bit that Node sets on the NN parameter.
    case 8: return 0x100;
    default: return 0;
  }
}

// One filter case: set configures the prepared node, keep is the same condition written in plain
// C++, and rootOp says how the root joins its conditions.
struct Case {
  const char* what;
  std::function<void(RecordKind&, H&)> set;
  std::function<bool(const Row&)> keep;
  lOperation rootOp = opAnd;
};

TEST_F(RecordKind, FiltersAgainstBruteForce) {
  Fill();
  // A month after 31 January 2024 is 29 February, the last day of the shorter month. Row 1 (29
  // February) therefore meets the condition of at least a month, and row 2 (28 February) misses it
  // by a day.
  const auto monthOn = [](SDate d) { return IncDate(d, 0, 1, 0); };
  // Widened to 64 bits before multiplying: a two-byte day number can reach 65535, and 65535 *
  // 86400 is 5662224000, too large for 32 bits.
  const auto moment = [](SDate d, int32_t t) { return int64_t{d} * 86400 + t; };
  const auto operands = [](RecordKind& k, H& h, int16_t a, int16_t b, uint8_t op) {
    h.SetOperand(1, k.Field(a));
    h.SetOperand(2, k.Field(b));
    h.Operation = op;
  };
  const std::vector<Case> cases = {
      {"a field against itself by не равно", [&](RecordKind& k, H& h) { operands(k, h, fD1, fD1, H::opNe); },
       [](const Row&) { return false; }},
      {"a field against itself by больше или равно", [&](RecordKind& k, H& h) { operands(k, h, fD1, fD1, H::opGe); },
       [](const Row&) { return true; }},
      {"dates: меньше by at least a month",
       [&](RecordKind& k, H& h) {
         operands(k, h, fD1, fD2, H::opLt);
         h.DifferenceType = H::dtAtLeast;
         h.vMonths = 1;
       },
       [&](const Row& r) { return r.d1 < r.d2 && r.d2 >= monthOn(r.d1); }},
      {"date-times: больше by exactly an hour",
       [&](RecordKind& k, H& h) {
         operands(k, h, fD1, fD2, H::opGt);
         // Operands 3 and 4 supply the times that belong to the dates in operands 1 and 2;
         // comparing dates alone would put row 3 a whole day apart.
         h.SetOperand(3, k.Field(fT1));
         h.SetOperand(4, k.Field(fT2));
         h.CompareType = tcDateTime;
         h.DifferenceType = H::dtEqual;
         h.vTime = 3600;
       },
       [&](const Row& r) { return moment(r.d1, r.t1) - moment(r.d2, r.t2) == 3600; }},
      {"a nullable parameter holding 0 drops the difference",
       [&](RecordKind& k, H& h) {
         // With the difference dropped only the order is left, so pairs at any distance are kept.
         operands(k, h, fD1, fD2, H::opLt);
         h.DifferenceType = H::dtEqual;
         h.ParamType[0] = H::ptParamRec;
         h.ParamName[0] = "ZERO";
       },
       [](const Row& r) { return r.d1 < r.d2; }},
      {"a not-null parameter holding 0 requires no distance",
       [&](RecordKind& k, H& h) {
         // Here the zero counts as a real distance: the dates would have to differ by exactly 0
         // and also be unequal, which no row can satisfy.
         operands(k, h, fD1, fD2, H::opLt);
         h.DifferenceType = H::dtEqual;
         h.ParamType[0] = H::ptParamRec;
         h.ParamName[0] = "NN";
       },
       [](const Row&) { return false; }},
      {"a global parameter gives the days",
       [&](RecordKind& k, H& h) {
         // The operands are swapped so that the later date comes first. Slot 2 of the parameters
         // is the days, and with DAYS at 10 a row passes when its dates are 1 to 10 days apart.
         operands(k, h, fD2, fD1, H::opGt);
         h.DifferenceType = H::dtAtMost;
         h.ParamType[2] = H::ptGlobal;
         h.ParamName[2] = "DAYS";
         h.Req->GetRoot()->SetFieldInfo(tFieldInfoMethod{&DaysInfo, nullptr});
       },
       [](const Row& r) { return r.d2 > r.d1 && r.d1 >= r.d2 - 10; }},
      {"negative bytes", [&](RecordKind& k, H& h) { operands(k, h, fB1, fB2, H::opLt); },
       [](const Row& r) { return r.b1 < r.b2; }},
      {"negative shorts by at most 1000",
       [&](RecordKind& k, H& h) {
         // The predicate subtracts as int, so a pair such as 29000 and -30000 gives 59000 rather
         // than wrapping in 16 bits.
         operands(k, h, fI1, fI2, H::opGt);
         h.DifferenceType = H::dtAtMost;
         h.vInt() = 1000;
       },
       [](const Row& r) { return r.i1 > r.i2 && r.i1 - r.i2 <= 1000; }},
      {"large integers beyond 2^31", [&](RecordKind& k, H& h) { operands(k, h, fL1, fL2, H::opLe); },
       [](const Row& r) { return r.l1 <= r.l2; }},
      {"an ASCII text with trailing blanks equals the string",
       [&](RecordKind& k, H& h) { operands(k, h, fTA, fTS, H::opEq); },
       [](const Row& r) {
         // The ASCII side loses only trailing blanks, the string side loses them at both ends. So
         // ГД in ТА equals a ТС with a leading blank, but a leading blank in ТА prevents a match.
         auto trimmed = [](std::string s, bool both) {
           while (!s.empty() && s.back() == ' ') s.pop_back();
           while (both && !s.empty() && s.front() == ' ') s.erase(0, 1);
           return s;
         };
         return trimmed(r.ta, false) == trimmed(r.ts, true);
       }},
      {"under OR the whole table is filtered and united",
       [&](RecordKind& k, H& h) { operands(k, h, fB1, fB2, H::opGt); },
       [](const Row& r) { return r.b1 > r.b2 || r.i1 < 0; }, opOr},
      {"an operand reached through a link",
       [&](RecordKind& k, H& h) {
         // Links 21 to 25, and the 0 of the fixed rows, have no row in LINKED and must drop out.
         // The predicate checks the range first, which also keeps its index within linkedDates.
         h.SetOperand(1, k.Field(fD1));
         h.SetOperand(2, k.LinkedDate());
         h.Operation = H::opLt;
       },
       [&](const Row& r) { return r.link >= 1 && r.link <= 20 && r.d1 < linkedDates[static_cast<size_t>(r.link - 1)]; }},
  };
  for (const Case& c : cases) {
    // A new root and node for each case keep operands, parameters and differences from carrying
    // over; the table rows are filled once and only read.
    Owned<tRootReq> root;
    H* h = Node(root, c.rootOp);
    c.set(*this, *h);
    // Gives the OR root its second condition, Ц1 below zero. Rows that fail the byte comparison
    // but meet this one must still appear in the union.
    if (c.rootOp == opOr) root->InsertBefore(new tLimitReq(0, slLess, fI1, dbtest::Int(0), nullptr, nullptr), nullptr);
    EXPECT_EQ(Run(root.get()), Where(c.keep)) << c.what;
  }
  // These checks look at the predicates, not the engine: they prove that the fixed rows really hit
  // the edge cases, so that the set comparisons above cover them.
  EXPECT_TRUE(Where([&](const Row& r) { return r.d1 < r.d2 && r.d2 >= monthOn(r.d1); }).count(1))
      << "2024-01-31 against 2024-02-29 is kept";
  EXPECT_FALSE(Where([&](const Row& r) { return r.d1 < r.d2 && r.d2 >= monthOn(r.d1); }).count(2));
  EXPECT_TRUE(Where([&](const Row& r) { return moment(r.d1, r.t1) - moment(r.d2, r.t2) == 3600; }).count(3));
}

TEST_F(RecordKind, RecordIdentifiersOfDifferentLengthsRaise) {
  Fill();
  Owned<tRootReq> root;
  H* h = Node(root);
  h->SetOperand(1, Field(fR1));
  h->SetOperand(2, Field(fR2));
  // SetUp accepts the pair and settles on the record identifier type although the lengths are 8
  // and 16; the error comes only when the result is computed.
  root->SetUp();
  ASSERT_EQ(h->CompareType, tcRecordId);
  Owned<tMAB> result;
  EXPECT_EQ(ErrorText([&] { result.reset(root->GetResult()); }),
            "Ошибка сравнения полей. Не могу сравнить поля типа идентификатор записи разной длины.");
}

TEST_F(RecordKind, SetUpAndChecks) {
  // Built by hand because Node works over PAIRS. LINKED starts with a date, which shows that the
  // defaults follow the table: both operands become field 1, compared for equality.
  Owned<tRootReq> linkedRoot(new tRootReq(0, false, opAnd, Linked()));
  auto* fresh = new tUserReq(0, kRecordKindId);
  linkedRoot->Insert(fresh);
  ASSERT_TRUE(PrepareUserReq(fresh));
  fresh->InitInstance();
  H* f = GetRecRequest(fresh);
  EXPECT_EQ(f->CompareType, tcDate) << "the first typed field of LINKED is a date";
  EXPECT_EQ(f->Operand(1)->Items[0].DstField, 1);
  EXPECT_EQ(f->Operand(2)->Items[0].DstField, 1);
  EXPECT_EQ(f->Operation, H::opEq);

  Owned<tRootReq> root;
  H* h = Node(root);
  tUserReq* node = h->Req;
  h->SetOperand(1, Field(fTA));
  h->SetOperand(2, Field(fI1));
  // A text and an integer have no common comparison type, which is reported as 0. The following
  // SetUp does not raise; it replaces both the operands and the type with the defaults.
  h->CheckCompareType();
  EXPECT_EQ(h->CompareType, 0);
  node->SetUp();
  EXPECT_EQ(h->CompareType, tcInteger) << "reset to the first typed field, ИД";
  EXPECT_EQ(h->Operand(1)->Items[0].DstField, fId);

  struct Stored {
    uint8_t given, stored;
  };
  for (Stored s : {Stored{H::dtEqual, H::dtAtMost}, Stored{H::dtAtLeast, H::dtNone}}) {
    h->Operation = H::opLe;
    // Assigned again on each pass because SetUp overwrites it: for меньше или равно, an exact
    // difference is stored as at most, and at least is stored as none.
    h->DifferenceType = s.given;
    node->SetUp();
    EXPECT_EQ(h->DifferenceType, s.stored);
  }
}

TEST_F(RecordKind, ParameterAnswers) {
  Owned<tRootReq> root;
  H* h = Node(root);
  tUserReq* node = h->Req;
  h->SetOperand(1, Field(fD1));
  h->SetOperand(2, Field(fD2));
  h->Operation = H::opLt;
  h->DifferenceType = H::dtAtLeast;
  h->ParamType[0] = H::ptParamRec;
  h->ParamName[0] = "ZERO";
  h->ParamType[1] = H::ptParamRec;
  h->ParamName[1] = "NN";
  node->SetUp();
  ASSERT_EQ(h->ParamName[1], "NN");
  {
    // A null descriptor makes the node ask before it gives up the parameter. Cancel refuses and
    // leaves the name in place; OK, in the next block, agrees and clears it.
    ScriptedBox box(kMbResultCancel);
    EXPECT_FALSE(node->CanChangeParam("NN", nullptr, 0));
    EXPECT_EQ(box.asked, 1);
    EXPECT_EQ(h->ParamName[1], "NN");
  }
  {
    ScriptedBox box(kMbResultOk);
    EXPECT_TRUE(node->CanChangeParam("NN", nullptr, 0));
    EXPECT_EQ(h->ParamName[1], "");
  }
  tRFDescr renamed;
  renamed.Name = "YEARS";
  renamed.Type = indLongInt;
  {
    // With a new descriptor the name is replaced without a question. The box is scripted to
    // cancel, so an unexpected question would show in the count.
    ScriptedBox box(kMbResultCancel);
    EXPECT_TRUE(node->CanChangeParam("ZERO", &renamed, 1));
    EXPECT_EQ(box.asked, 0);
  }
  EXPECT_EQ(h->ParamName[0], "YEARS");
}

TEST_F(RecordKind, Texts) {
  Owned<tRootReq> root;
  H* h = Node(root);
  tUserReq* node = h->Req;
  h->SetOperand(1, Field(fI1));
  h->SetOperand(2, Field(fI2));
  h->Operation = H::opLt;
  h->DifferenceType = H::dtAtLeast;
  h->vInt() = 3;
  node->SetUp();
  const std::string text = node->GetVisParams(false).Text;
  // The literal is split before the 3 because a hex escape takes all the hex digits that follow:
  // written together, \x013 would be the single character 0x13. Only the end of the text is
  // compared, so whatever precedes the condition may vary.
  const std::string tail = std::string("Ц1\x01меньше\x03поля\x02Ц2\x01не менее чем на\x01значение\x01" "3\x03");
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

  struct Words {
    int32_t y, m, d;
    const char* text;
  };
  // Zero parts are left out and months are not turned into years, so 12 and 21 stay months. The
  // noun follows the Russian number rules: 21 takes the form of 1, while 12 takes that of 5.
  for (Words w : {Words{1, 0, 2, "1 год 2 суток"}, Words{0, 21, 0, "21 месяц"}, Words{0, 12, 0, "12 месяцев"},
                  Words{5, 3, 1, "5 лет 3 месяца 1 сутки"}}) {
    EXPECT_EQ(DifferenceDateText(w.y, w.m, w.d), w.text);
  }
  // 12071 seconds in all. 21 takes the singular, but 11 takes the plural although it also ends in
  // 1.
  EXPECT_EQ(DifferenceTimeText(3 * 3600 + 21 * 60 + 11), "3 часа 21 минуту 11 секунд");
}

}  // namespace
