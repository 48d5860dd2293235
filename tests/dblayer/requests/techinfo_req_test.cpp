// The technical-moment kind on guests with visits: the selection against
// the latest moments over each guest and its visits, the set-up, the
// parameter questions, the text and the copy.
#include "dblayer/requests/techinfo_req.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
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
#include "tests/dblayer/requests/dated_db.h"
#include "tests/dblayer/requests/kind_fixture.h"

namespace {

using Moment = std::pair<int32_t, int32_t>;
using kindtest::ScriptedBox;

tLimit* DateLimit(uint16_t v, uint16_t flags = 0) {
  char b[2];
  EncodeFixed16(b, v);
  return NewVLimit(flags, indDate, 0, b);
}
tLimit* TimeLimit(int32_t v, uint16_t flags = 0) {
  char b[4];
  EncodeFixed32(b, static_cast<uint32_t>(v));
  return NewVLimit(flags, indTime, 0, b);
}

class TechInfoKind : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTechInfoKind();
    std::mt19937 rnd(11);
    const auto moment = [&] {
      return Moment{100 + static_cast<int32_t>(rnd() % 4), 100 * static_cast<int32_t>(rnd() % 3)};
    };
    int32_t visit = 0;
    for (int32_t g = 1; g <= 30; ++g) {
      Moment latest = moment();
      Add("GUESTS", "ГОСТЬ", g, latest, {});
      for (int v = static_cast<int>(rnd() % 3); v > 0; --v) {
        const Moment m = moment();
        latest = std::max(latest, m);
        Add("VISITS", "ВИЗИТ", ++visit, m, {{"ГОСТЬ", g}});
      }
      latest_.push_back(latest);
    }
  }
  void TearDown() override { UnRegisterTechInfoKind(); }

  void Add(const char* table, const char* key, int32_t value, Moment change,
           std::initializer_list<std::pair<const char*, int32_t>> more) {
    dbtest::AddDated(e, table, key, value, change, more);
  }
  TSubSchema* Guests() { return e.db->Schema()->FindSubSchemaAddr("GUESTS"); }

  // A root over GUESTS with the date parameter "D" and a prepared,
  // initialised node.
  tUserReq* Node(Owned<tRootReq>& root, lOperation op = opAnd) {
    root.reset(new tRootReq(0, false, op, Guests()));
    auto* params = new tMemRecord(1, "PARAMS", "PARAMS");
    params->AddField(indDate, 0, "D", "", "");
    params->AllocateRecord();
    const uint16_t d = 101;
    params->SetField(1, &d);
    root->SetParamRec(params);
    auto* node = new tUserReq(0, kTechInfoKindId);
    root->Insert(node);
    EXPECT_TRUE(PrepareUserReq(node));
    node->InitInstance();
    return node;
  }
  std::set<int32_t> Run(tRootReq* root) {
    EXPECT_TRUE(root->ValidateRequest());
    Owned<tMAB> result(root->GetResult());
    Owned<tTable> t(mdbapi::GetTable(result.get()));
    std::set<int32_t> out;
    for (int32_t i = 1; i <= t->tItemNum(); ++i) {
      t->ItemGet(i);
      out.insert(dbtest::EngineDb::Long(t.get(), "ГОСТЬ"));
    }
    return out;
  }
  std::set<int32_t> Where(const std::function<bool(Moment)>& test) const {
    std::set<int32_t> out;
    for (size_t i = 0; i < latest_.size(); ++i) {
      if (test(latest_[i])) out.insert(static_cast<int32_t>(i + 1));
    }
    return out;
  }

  dbtest::EngineDb e{dbtest::MakeDatedSchema};
  std::vector<Moment> latest_;
};

TEST_F(TechInfoKind, AFreshRequestLeavesEveryRecord) {
  Owned<tRootReq> root;
  Node(root);
  EXPECT_EQ(Run(root.get()), Where([](Moment) { return true; }));
}

TEST_F(TechInfoKind, SelectsByTheLatestMomentOverSubordinates) {
  struct Case {
    uint8_t condition;
    Moment lo, hi;
    std::function<bool(Moment, Moment, Moment)> keep;
  };
  const std::vector<Case> cases = {
      {slInRange, {101, 100}, {102, 200}, [](Moment x, Moment a, Moment b) { return a <= x && x <= b; }},
      {slNotInRange, {101, 100}, {102, 200}, [](Moment x, Moment a, Moment b) { return x < a || x > b; }},
      {slGreat, {102, 0}, {}, [](Moment x, Moment a, Moment) { return x > a; }},
  };
  for (const Case& c : cases) {
    Owned<tRootReq> root;
    tTechInfoRequestHnd* h = GetTechInfoRequest(Node(root));
    h->Condition = c.condition;
    tTechInfoRequestHnd::Replace(h->LowDate, DateLimit(static_cast<uint16_t>(c.lo.first)));
    tTechInfoRequestHnd::Replace(h->LowTime, TimeLimit(c.lo.second));
    tTechInfoRequestHnd::Replace(h->HighDate, DateLimit(static_cast<uint16_t>(c.hi.first), lfHigh));
    tTechInfoRequestHnd::Replace(h->HighTime, TimeLimit(c.hi.second, lfHigh));
    EXPECT_EQ(Run(root.get()), Where([&](Moment x) { return c.keep(x, c.lo, c.hi); }))
        << int(c.condition);
  }
}

TEST_F(TechInfoKind, UnderOrAddsToTheIncomingSet) {
  Owned<tRootReq> root;
  tTechInfoRequestHnd* h = GetTechInfoRequest(Node(root, opOr));
  h->Condition = slGreatEqual;
  tTechInfoRequestHnd::Replace(h->LowDate, DateLimit(103));
  tTechInfoRequestHnd::Replace(h->LowTime, TimeLimit(0));
  root->InsertBefore(new tLimitReq(0, slLess, 1, dbtest::Long(5), nullptr, nullptr), nullptr);
  auto expected = Where([](Moment x) { return x >= Moment{103, 0}; });
  for (int32_t g = 1; g < 5; ++g) expected.insert(g);
  EXPECT_EQ(Run(root.get()), expected);
}

TEST_F(TechInfoKind, SetUpRefusesTheWildcardsAndFillsThePairs) {
  Owned<tRootReq> root;
  tUserReq* node = Node(root);
  tTechInfoRequestHnd* h = GetTechInfoRequest(node);
  for (uint8_t wildcard : {uint8_t{slWildCard}, uint8_t{slWildCase}, uint8_t{0}, uint8_t{40}}) {
    h->Condition = wildcard;
    h->Kinds = 0;
    node->SetUp();
    EXPECT_EQ(h->Condition, slEqual) << int(wildcard);
    EXPECT_EQ(h->Kinds, tisfOf(tisfChange));
  }
  h->Condition = slBetween;
  tTechInfoRequestHnd::Replace(h->LowDate, NewPLimit(0, "MISSING"));
  node->SetUp();
  ASSERT_NE(h->HighDate, nullptr);
  ASSERT_NE(h->HighTime, nullptr);
  EXPECT_TRUE(h->HighDate->HasFlag(lfHigh));
  EXPECT_EQ(h->LowDate->Style(), lmValue) << "a parameter limit that does not set up is replaced";
  h->Condition = slLess;
  node->SetUp();
  EXPECT_EQ(h->HighDate, nullptr);
}

TEST_F(TechInfoKind, ParameterQuestions) {
  Owned<tRootReq> root;
  tUserReq* node = Node(root);
  tTechInfoRequestHnd* h = GetTechInfoRequest(node);
  h->Condition = slInRange;
  tTechInfoRequestHnd::Replace(h->LowDate, NewPLimit(0, "D"));
  tTechInfoRequestHnd::Replace(h->HighDate, NewPLimit(lfHigh, "D"));
  node->SetUp();
  ASSERT_EQ(h->LowDate->Style(), lmParam);

  tRFDescr renamed;
  renamed.Name = "E";
  renamed.Type = indDate;
  {
    ScriptedBox box(kMbResultCancel);
    EXPECT_TRUE(node->CanChangeParam("D", &renamed, 1));
    EXPECT_EQ(box.asked, 0) << "a rename without a type change asks nothing";
  }
  EXPECT_EQ(static_cast<taParamLimit*>(h->LowDate)->ParamName(), "E");
  EXPECT_EQ(static_cast<taParamLimit*>(h->HighDate)->ParamName(), "E");

  tRFDescr gone;
  gone.Name = "E";
  gone.Type = indDate;
  gone.Value = std::string("\x66\x00", 2);
  {
    ScriptedBox box(kMbResultCancel);
    EXPECT_FALSE(node->CanChangeParam("E", &gone, 0));
    EXPECT_EQ(box.asked, 1);
    EXPECT_EQ(h->LowDate->Style(), lmParam);
  }
  {
    ScriptedBox box(kMbResultOk);
    EXPECT_TRUE(node->CanChangeParam("E", &gone, 0));
    EXPECT_EQ(box.asked, 1) << "both limits are fixed after one question";
  }
  for (tLimit* limit : {h->LowDate, h->HighDate}) {
    EXPECT_EQ(limit->Style(), lmValue);
    EXPECT_EQ(DecodeFixed16(static_cast<const char*>(limit->GetValueAddr())), 0x66);
  }
}

TEST_F(TechInfoKind, TextAndCopy) {
  Owned<tRootReq> root;
  tUserReq* node = Node(root);
  tTechInfoRequestHnd* h = GetTechInfoRequest(node);
  h->Kinds = tisfOf(tisfChange) | tisfOf(tisfEntry);
  h->Condition = slLess;
  const std::string text = node->GetVisParams(false).Text;
  const std::string head = std::string("дата-время\x02изменения/приема\x01меньше\x01значения");
  EXPECT_NE(text.find(head), std::string::npos) << text;
  EXPECT_NE(text.find("(дата)\x02значения"), std::string::npos);
  EXPECT_EQ(text.back(), '\x03');

  Owned<tUserReq> copy(node->CopyInstance());
  tTechInfoRequestHnd* c = GetTechInfoRequest(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Kinds, h->Kinds);
  EXPECT_EQ(c->Condition, slLess);
  ASSERT_NE(c->LowDate, nullptr);
  EXPECT_NE(c->LowDate, h->LowDate);
}

}  // namespace
