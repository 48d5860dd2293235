// The day-of-week kind on generated guests against a brute-force
// evaluation, its set-up, parameter questions, text, copy and the reader
// of its stored bounds.
#include "dblayer/requests/dow_req.h"

#include <gtest/gtest.h>

#include <optional>

#include "dblayer/records/db_utils.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_limit.h"
#include "lib/objects/paged_stream.h"
#include "lib/objects/sobject.h"
#include "tests/dblayer/requests/kind_fixture.h"
#include "tests/support/damaged_copies.h"

namespace {

using namespace kindtest;

// Registration brackets each test because the nodes name their kind by id and PrepareUserReq has
// to find it. Days run from 1 for Monday to 7 for Sunday, in the bounds and in Day alike.
class DOWKind : public KindDb {
 protected:
  void SetUp() override { RegisterDOWKind(); }
  void TearDown() override { UnRegisterDOWKind(); }

  tDOWLimit Const(uint8_t day) { return tDOWLimit{lmValue, day, "", ""}; }
  tDOWLimit Param(const char* name) { return tDOWLimit{lmParam, 0, name, ""}; }
  // A prepared, initialised node with the condition and bounds given.
  tUserReq* Node(uint8_t oper, tDOWLimit lo, std::optional<tDOWLimit> hi = std::nullopt) {
    auto* node = new tUserReq(0, kDOWKindId);
    // This gives the node its handler; the settings below are written straight into that handler,
    // so the call must come first.
    EXPECT_TRUE(PrepareUserReq(node));
    tDOWRequestHnd* h = GetDOWRequestHnd(node);
    EXPECT_NE(h, nullptr);
    h->Oper = oper;
    h->LowLimit = std::make_unique<tDOWLimit>(lo);
    if (hi) h->HighLimit = std::make_unique<tDOWLimit>(*hi);
    h->DateField = dbtest::gArrival;
    return node;
  }
  // DayOfWeekR counts from 0 for Monday, so Tuesday's 1 becomes 2, as in the bounds. An empty date
  // has no meaningful day, so callers test arrival against 0 first.
  static int Day(const Guest& g) { return DayOfWeekR(g.arrival) + 1; }
};

TEST_F(DOWKind, SelectsByDayAgainstBruteForce) {
  Fill(300);
  struct Case {
    const char* what;
    uint8_t oper;
    tDOWLimit lo;
    std::optional<tDOWLimit> hi;
    std::function<bool(const Guest&)> expected;
  };
  const auto dated = [](const Guest& g) { return g.arrival != 0; };
  // The ends differ by condition: between excludes them, so 1 and 3 leave just 2, while not
  // between includes them, so 2 and 6 keep 1, 2, 6 and 7. A nullable parameter at 0 counts as no
  // bound, so a range from it to 5 keeps days 1 to 5. The not-null parameter at 0 is compared as
  // it stands, and days 1 to 7 are all greater.
  const std::vector<Case> cases = {
      {"in range with only the high bound 5", slInRange, Param("ZERO"), Const(5),
       [&](const Guest& g) { return dated(g) && Day(g) <= 5; }},
      {"in range with only the low bound 6", slInRange, Const(6), Param("ZERO"),
       [&](const Guest& g) { return dated(g) && Day(g) >= 6; }},
      {"between 1 and 3 keeps Tuesday", slBetween, Const(1), Const(3),
       [&](const Guest& g) { return dated(g) && Day(g) == 2; }},
      {"not between 2 and 6", slNotBetween, Const(2), Const(6),
       [&](const Guest& g) { return dated(g) && (Day(g) <= 2 || Day(g) >= 6); }},
      {"not equal never keeps an empty date", slNotEqual, Const(3), std::nullopt,
       [&](const Guest& g) { return dated(g) && Day(g) != 3; }},
      {"a nullable parameter holding 0 leaves the result", slEqual, Param("ZERO"), std::nullopt,
       [](const Guest&) { return true; }},
      {"a not-null parameter holding 0 is a value", slGreat, Param("NN"), std::nullopt,
       [&](const Guest& g) { return dated(g); }},
      {"a parameter holding Sunday", slEqual, Param("SUN"), std::nullopt,
       [&](const Guest& g) { return dated(g) && Day(g) == 7; }},
  };
  for (const Case& c : cases) {
    // The flag after the value says whether the parameter is not-null; ZERO and NN both hold 0 and
    // differ in that flag alone.
    auto root = Root(opAnd, {{"ZERO", 0, false}, {"NN", 0, true}, {"SUN", 7, false}});
    root->Insert(Node(c.oper, c.lo, c.hi));
    EXPECT_EQ(Run(root.get()), Where(c.expected)) << c.what;
  }
}

TEST_F(DOWKind, UnderOrAddsTheMatchingDays) {
  Fill(200);
  auto root = Root(opOr);
  root->InsertBefore(new tLimitReq(0, slLess, dbtest::gAge, dbtest::Int(30), nullptr, nullptr), nullptr);
  root->InsertBefore(Node(slEqual, Const(1)), nullptr);
  EXPECT_EQ(Run(root.get()), Where([](const Guest& g) { return g.age < 30 || (g.arrival != 0 && Day(g) == 1); }));
}

TEST_F(DOWKind, InitialisesAndSetsUpToWhatFits) {
  auto root = Root(opAnd, {{"P", 1, false}});
  auto* node = new tUserReq(0, kDOWKindId);
  root->Insert(node);
  ASSERT_TRUE(PrepareUserReq(node));
  node->InitInstance();
  tDOWRequestHnd* h = GetDOWRequestHnd(node);
  EXPECT_EQ(h->Oper, slEqual);
  EXPECT_EQ(h->DateField, dbtest::gArrival);
  ASSERT_NE(h->LowLimit, nullptr);
  EXPECT_EQ(h->LowLimit->Value, 1);
  EXPECT_EQ(h->HighLimit, nullptr);
  EXPECT_EQ(h->OperandName(), "ПРИБ");

  // An unknown condition, a field that is not a date and a day out of range are set together, and
  // SetUp replaces each with its default. The high bound 3 is a proper day and is dropped because
  // the condition falls back to equality.
  h->Oper = 40;
  h->DateField = dbtest::gAge;
  h->LowLimit = std::make_unique<tDOWLimit>(Const(9));
  h->HighLimit = std::make_unique<tDOWLimit>(Const(3));
  node->SetUp();
  EXPECT_EQ(h->Oper, slEqual);
  EXPECT_EQ(h->DateField, dbtest::gArrival);
  EXPECT_EQ(h->LowLimit->Value, 1) << "a day outside 1..7 becomes Monday";
  EXPECT_EQ(h->HighLimit, nullptr) << "a one-bound condition drops the high bound";

  // The root declares P but not MISSING, so this bound turns into a constant while the later one
  // stays a parameter. The high bound was dropped above, so SetUp has to create one for the range.
  h->Oper = slInRange;
  h->LowLimit = std::make_unique<tDOWLimit>(Param("MISSING"));
  node->SetUp();
  EXPECT_EQ(h->LowLimit->Style, lmValue);
  ASSERT_NE(h->HighLimit, nullptr) << "a two-bound condition gets its high bound";
  h->LowLimit = std::make_unique<tDOWLimit>(Param("P"));
  node->SetUp();
  EXPECT_EQ(h->LowLimit->Style, lmParam);
  EXPECT_EQ(GetDOWRequestHnd(static_cast<tUserReq*>(nullptr)), nullptr);
}

TEST_F(DOWKind, ParameterQuestions) {
  auto root = Root(opAnd, {{"P", 1, false}});
  tUserReq* node = Node(slInRange, Param("P"), Const(5));
  root->Insert(node);
  tDOWRequestHnd* h = GetDOWRequestHnd(node);
  {
    // A null description stands for deleting the parameter. Cancel refuses that, and the bound
    // must still be a parameter afterwards.
    ScriptedBox box(kMbResultCancel);
    EXPECT_FALSE(node->CanChangeParam("P", nullptr, 0));
    EXPECT_EQ(box.asked, 1);
    EXPECT_EQ(h->LowLimit->Style, lmParam);
  }
  tRFDescr renamed;
  renamed.Name = "Q";
  renamed.Type = indInteger;
  {
    // Cancel is scripted although no question is expected: if one were asked, the change would be
    // refused and the test would fail.
    ScriptedBox box(kMbResultCancel);
    EXPECT_TRUE(node->CanChangeParam("P", &renamed, 1));
    EXPECT_EQ(box.asked, 0) << "an integer type is followed silently";
    EXPECT_EQ(h->LowLimit->ParamName, "Q");
  }
  // The refused call must leave the bound on Q, because the deletion below asks about that name.
  EXPECT_FALSE(node->CanChangeParam("Q", &renamed, 2));
  EXPECT_TRUE(node->CanChangeParam("OTHER", nullptr, 0));
  {
    ScriptedBox box(kMbResultOk);
    EXPECT_TRUE(node->CanChangeParam("Q", nullptr, 0));
    EXPECT_EQ(box.asked, 1);
    EXPECT_EQ(h->LowLimit->Style, lmValue);
    EXPECT_EQ(h->LowLimit->Value, 1) << "the deleted parameter's bound is Monday";
  }
}

TEST_F(DOWKind, TextAndCopy) {
  auto root = Root(opAnd);
  tUserReq* node = Node(slInRange, Const(2), tDOWLimit{lmGParam, 0, "G", "Выходной"});
  root->Insert(node);
  const std::string text = node->GetVisParams(false).Text;
  // Texts are in the single-byte code page the sources are compiled to.
  const std::string tail = std::string("поле\x02ПРИБ\x03(день недели)\x02между\x01значением\x01\"вторник\"\x03") +
                           "и\x02значением параметра\x01Выходной\x03";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

  Owned<tUserReq> copy(node->CopyInstance());
  tDOWRequestHnd* c = GetDOWRequestHnd(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, GetDOWRequestHnd(node));
  EXPECT_EQ(c->Oper, slInRange);
  EXPECT_EQ(c->HighLimit->ParamLongName, "Выходной");
  EXPECT_EQ(c->DateField, dbtest::gArrival);
}

struct Stream {
  objlib::tRamStream s{1, 256};
  explicit Stream(const std::string& bytes) {
    if (!bytes.empty()) s.Write(bytes.data(), static_cast<uint16_t>(bytes.size()));
    s.Seek(0);
  }
};

TEST(DOWLimitReader, ReadsEachStoredForm) {
  struct Case {
    std::string bytes;
    bool present;
    uint8_t style;
    uint8_t value;
    std::string name, caption;
  };
  // The first byte tells whether a bound is present and the second gives its style. A constant
  // then has a day byte, a parameter has a length-prefixed name, and style 5 adds a
  // length-prefixed caption. An empty name turns the bound into the constant Monday, yet the
  // caption after it is still read: 01 05 00 03 and three letters consume all 7 bytes. Explicit
  // lengths keep the zero bytes inside the strings.
  const std::vector<Case> cases = {
      {std::string("\x00", 1), false, 0, 0, "", ""},
      {std::string("\x01\x00\x05", 3), true, lmValue, 5, "", ""},
      {std::string("\x01\x03\x02ДН", 5), true, lmParam, 1, "ДН", ""},
      {std::string("\x01\x03\x00", 3), true, lmValue, 1, "", ""},
      {std::string("\x01\x05\x01G\x03Дни", 8), true, lmGParam, 1, "G", "Дни"},
      {std::string("\x01\x05\x00\x03Дни", 7), true, lmValue, 1, "", ""},
  };
  for (const Case& c : cases) {
    Stream in(c.bytes);
    auto bound = ReadDOWLimit(in.s);
    // The whole form must be consumed, or whatever is stored after the bound would be read from
    // the wrong place.
    EXPECT_EQ(in.s.GetPos(), static_cast<int32_t>(c.bytes.size()));
    ASSERT_EQ(bound != nullptr, c.present);
    if (!bound) continue;
    EXPECT_EQ(bound->Style, c.style);
    EXPECT_EQ(bound->Value, c.value);
    EXPECT_EQ(bound->ParamName, c.name);
    EXPECT_EQ(bound->ParamLongName, c.caption);
  }
}

TEST(DOWLimitReader, DamagedFormsAreTheReadError) {
  for (const std::string& good : {std::string("\x01\x03\x02ДН", 5), std::string("\x01\x05\x01G\x03Дни", 8),
                                 std::string("\x01\x00\x05", 3)}) {
    // A damaged copy may still read as a valid bound, so success is accepted; a failure has to be
    // the stream's read error, and an exception of another type fails the test.
    ForEachDamagedCopy(good, {0x01, 0x80, 0xFF}, [](const std::string& bad) {
      Stream in(bad);
      try {
        ReadDOWLimit(in.s);
      } catch (const objlib::EStreamException& e) {
        EXPECT_EQ(e.Status, objlib::kStReadError);
      }
      EXPECT_LE(in.s.GetPos(), in.s.GetSize());
    });
  }
  // The second string carries all eleven announced letters, so the length itself is refused; the
  // third announces nine caption characters and has three.
  for (const std::string& bad : {std::string("\x01\x07\x01", 3), std::string("\x01\x03\x0BKKKKKKKKKKK", 14),
                                std::string("\x01\x05\x01G\x09Дни", 8)}) {
    Stream in(bad);
    EXPECT_THROW(ReadDOWLimit(in.s), objlib::EStreamException) << "a style, name or caption that does not fit";
  }
}

}  // namespace
