#include "engine/results/search_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/results/reader.h"
#include "platform/rtl/coding.h"
#include "tests/engine/results/results_fixture.h"

namespace {

int32_t Odd(void* object, const void* value) {
  ++*static_cast<int*>(object);
  return static_cast<int32_t>(DecodeFixed32(static_cast<const char*>(value))) % 2 != 0 ? 1 : 0;
}

class SearchDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tm_.Start(), 0);
    ASSERT_EQ(CreateSample(dir_ / "T", t_), 0);
  }
  void TearDown() override { EXPECT_EQ(amTableClose(t_), 0); }

  TempDir dir_;
  TransContext tm_{dir_.path()};
  tTabHandle t_ = nullptr;
};

struct Rec {
  std::string name;
  int32_t sum;
};

// Every condition code against a plain test of the same records, read back
// through a reader: the filter passes exactly what the condition says, and
// the range and its emptiness are what an index search needs.
TEST_F(SearchDataTest, EveryCodeAgreesWithAPlainTest) {
  const std::vector<Rec> recs = {{"Anna", -5},
                                 {"anton", 0},
                                 {"Boris", 3},
                                 {"", 7},
                                 {"Bob", 10},
                                 {"Ann", 3},
                                 {"Zoe", -1},
                                 {"Annabel", 7},
                                 {"boris", 100},
                                 {"Anya", -100},
                                 {"Abcdefghijklmnopqrst", 1}};
  for (const Rec& r : recs) {
    std::string rec = SampleRecord(r.name, r.sum);
    ASSERT_EQ(WriteRecord(*t_, rec), 0);
  }
  Owned<tReqResult> live = LiveRecords(t_);
  const tColNum cols[] = {ColNum(2, 0), ColNum(3, 0)};
  ASSERT_EQ(OpenResultReader(*live, cols, 1, true), 0);
  std::string rows(static_cast<size_t>(24 * recs.size()), '\0');
  ASSERT_EQ(live->Reader()->ReadResults(rows.data(), static_cast<int32_t>(recs.size())),
            static_cast<int32_t>(recs.size()));

  using Test = std::function<bool(const Rec&)>;
  struct Case {
    int32_t element;  // 2 NAME, 3 SUM
    int32_t kind;
    std::string a, b;  // texts, or numbers for SUM
    int32_t type;
    bool empty;
    Test want;
  };
  const auto n = [](const std::string& s) { return static_cast<int32_t>(std::stol(s)); };
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const Case cases[] = {
      {3, 1, "0", "7", 1, false, [](const Rec& r) { return r.sum > 0 && r.sum < 7; }},
      {3, 1, "3", "3", 1, true, [](const Rec&) { return false; }},
      {3, 2, "3", "", 2, false, [](const Rec& r) { return r.sum == 3; }},
      {3, 3, "3", "", 3, false, [](const Rec& r) { return r.sum > 3; }},
      {3, 4, "3", "", 4, false, [](const Rec& r) { return r.sum >= 3; }},
      {3, 5, "0", "7", 5, false, [](const Rec& r) { return r.sum >= 0 && r.sum <= 7; }},
      {3, 5, "3", "3", 5, false, [](const Rec& r) { return r.sum == 3; }},
      {3, 5, "7", "0", 5, true, [](const Rec&) { return false; }},
      {3, 6, "0", "", 6, false, [](const Rec& r) { return r.sum < 0; }},
      {3, 7, "0", "", 7, false, [](const Rec& r) { return r.sum <= 0; }},
      {3, 8, "0", "7", 8, false, [](const Rec& r) { return !(r.sum > 0 && r.sum < 7); }},
      {3, 8, "7", "0", 0, false, [](const Rec&) { return true; }},
      {3, 9, "3", "", 9, false, [](const Rec& r) { return r.sum != 3; }},
      {3, 10, "3", "", 10, false, [](const Rec& r) { return r.sum <= 3; }},
      {3, 11, "0", "7", 11, false, [](const Rec& r) { return r.sum < 0 || r.sum > 7; }},
      {3, 11, "7", "0", 0, false, [](const Rec&) { return true; }},
      {3, 12, "3", "", 12, false, [](const Rec& r) { return r.sum >= 3; }},
      // Texts compare as the key holds them: blank-padded.
      {2, 2, "Ann", "", 2, false, [](const Rec& r) { return r.name == "Ann"; }},
      {2, 2, "", "", 2, false, [](const Rec& r) { return r.name.empty(); }},
      {2, 5, "Ann", "Anz", 5, false,
       [](const Rec& r) { return r.name >= "Ann" && r.name <= "Anz"; }},
      {2, 6, "B", "", 6, false, [](const Rec& r) { return r.name < "B"; }},
      // Patterns: a prefix range, decided by it alone or tested further.
      {2, 13, "Ann*", "", 5, false, [](const Rec& r) { return r.name.starts_with("Ann"); }},
      // A mask shorter than the key may be followed by anything.
      {2, 13, "An*a", "", 5, false,
       [](const Rec& r) {
         return r.name.starts_with("An") && r.name.find('a', 2) != std::string::npos;
       }},
      {2, 13, "*s", "", 0, false,
       [](const Rec& r) { return r.name.find('s') != std::string::npos; }},
      {2, 13, "Abcdefghijklmnopqrst", "", 5, false,
       [](const Rec& r) { return r.name == "Abcdefghijklmnopqrst"; }},
      {2, 13, "Abcdefghijklmnopqrs?", "", 5, false,
       [](const Rec& r) { return r.name == "Abcdefghijklmnopqrst"; }},
      {2, 13, "Bob", "", 5, false, [](const Rec& r) { return r.name == "Bob"; }},
      {2, 14, "bor*", "", 5, false, [&](const Rec& r) { return lower(r.name).starts_with("bor"); }},
      {2, 14, "*IS", "", 0, false,
       [&](const Rec& r) { return lower(r.name).find("is") != std::string::npos; }},
      // A regular expression between slashes.
      {2, 13, "/o[br]/", "", 0, false,
       [](const Rec& r) {
         return r.name.find("ob") != std::string::npos || r.name.find("or") != std::string::npos;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "element " << c.element << " code " << c.kind << " A " << c.a << " B " << c.b);
    std::string a = c.element == 3 ? U32(static_cast<uint32_t>(n(c.a))) : c.a;
    std::string b = c.element == 3 && !c.b.empty() ? U32(static_cast<uint32_t>(n(c.b))) : c.b;
    tSearchData s;
    s.SetCondition(t_, c.element, c.kind, a.c_str(), c.b.empty() ? nullptr : b.c_str());
    EXPECT_EQ(s.Type(), c.type);
    EXPECT_EQ(s.Empty(), c.empty);
    for (size_t i = 0; i < recs.size(); ++i) {
      const char* value = rows.data() + 24 * i + (c.element == 3 ? 20 : 0);
      const bool range = s.Type() != 5 || (s.Compare()(value, s.Value1()) >= 0 &&
                                           s.Compare()(value, s.Value2()) <= 0);
      const bool post = !s.PostFilter() || s.PostFilter()(value) > 0;
      EXPECT_EQ(s.Filter()(value) > 0, c.want(recs[i])) << recs[i].name << " " << recs[i].sum;
      // The range and the post-filter find the same records as the filter.
      if (s.Type() == 5 || s.Type() == 0) {
        EXPECT_EQ(range && post, c.want(recs[i])) << recs[i].name << " range";
      }
    }
  }

  // Code 15: the caller's routine and object.
  int calls = 0;
  tSearchData s;
  s.SetCondition(t_, 3, 15, reinterpret_cast<const void*>(&Odd), &calls);
  EXPECT_EQ(s.Type(), 0);
  const std::string three = U32(3);
  EXPECT_EQ(s.Filter()(three.data()), 1);
  EXPECT_EQ(s.PostFilter()(three.data()), 1);
  EXPECT_EQ(calls, 2);
}

TEST_F(SearchDataTest, RangeValuesAndRefusals) {
  tSearchData s;
  s.SetCondition(t_, 2, 2, "ab", nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(s.Value1()), 20), "ab" + std::string(18, ' '));
  s.SetCondition(t_, 2, 14, "bo*", nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(s.Value1()), 20), "BO" + std::string(18, '\0'));
  EXPECT_EQ(std::string(static_cast<const char*>(s.Value2()), 20), "bo" + std::string(18, '\xFF'));
  s.SetCondition(t_, kRecNumElement, 3, "\x05\x00\x00", nullptr);
  EXPECT_EQ(s.Detail()->Type, kRecNumType);

  struct Refusal {
    int32_t element, kind;
    bool a, b;
    tKsStatus status;
  };
  const Refusal refusals[] = {
      {3, 16, true, true, kKsBadCondition}, {3, 0, true, true, kKsBadCondition},
      {3, -1, true, true, kKsBadCondition}, {3, 2, false, true, kKsNoKeyValue},
      {3, 1, true, false, kKsNoKeyValue},   {3, 11, true, false, kKsNoKeyValue},
      {6, 2, true, true, kKsBadKeyNumber},  {-1, 2, true, true, kKsBadKeyNumber},
      {3, 13, true, true, kKsNotCharKey}};
  const std::string v = U32(1);
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(testing::Message() << r.element << " " << r.kind);
    try {
      s.SetCondition(t_, r.element, r.kind, r.a ? v.data() : nullptr, r.b ? v.data() : nullptr);
      ADD_FAILURE() << "accepted";
    } catch (const EKSCException& e) {
      EXPECT_EQ(e.Status(), r.status);
    }
  }
  EXPECT_THROW(s.SetCondition(t_, 2, 13, "/(/", nullptr), EError);
}

}  // namespace
