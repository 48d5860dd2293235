#include "engine/results/link_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/results/filter_rec_ds.h"
#include "engine/results/results_api.h"
#include "tests/engine/results/search_fixture.h"

namespace {

using tRow = std::vector<uint32_t>;
using tRows = std::vector<tRow>;

// Rows of handles over the tables X (the search table), A and B; the link
// never reads a record, so the handles need no records behind them.
class LinkResultsTest : public SearchTableTest {
 protected:
  void SetUp() override {
    SearchTableTest::SetUp();
    std::vector<ELEMENT> elems = {Elem("K", 0, 4, 0, 7, 1), Elem("V", 0, 8, 0, 0, 0)};
    ASSERT_EQ(amTableCreate(Path("A"), "DK", "RK", a_, elems.data(), 2, kOpenShared, "WK"), 0);
    ASSERT_EQ(amTableCreate(Path("B"), "DK", "RK", b_, elems.data(), 2, kOpenShared, "WK"), 0);
  }
  void TearDown() override {
    for (tTabHandle* h : {&a_, &b_}) {
      if (*h != nullptr) {
        EXPECT_EQ(amTableClose(*h), 0);
      }
    }
    SearchTableTest::TearDown();
  }
  // A kind-2 result over `tables` holding `rows`.
  Owned<tReqResult> RowsOf(const std::vector<tTabHandle>& tables, const tRows& rows,
                           int32_t flags = 0) {
    auto r = MakeOwned<tReqResult>();
    r->SetFlags(kResRows | flags);
    for (tTabHandle t : tables) r->AddTable(t, false, "");
    r->SetPhoto(PhotoOf(tables[0]));
    tVArray* data = nullptr;
    EXPECT_EQ(ksCreateVArray(data, static_cast<int32_t>(tables.size()) * 4, 0), 0);
    for (const tRow& row : rows) EXPECT_EQ(ksWriteVArray(data, row.data(), 1), 0);
    r->Assign(*data);
    ksClearVArray(data);
    return r;
  }
  static tRows Read(tReqResult& r) {
    const int32_t width = r.SrcItemLen() / 4;
    EXPECT_EQ(OpenResultReader(r, nullptr, -1, true), 0);
    std::vector<uint32_t> raw(static_cast<size_t>(r.RecCount() * width));
    if (!raw.empty()) {
      EXPECT_EQ(r.Reader()->LReadResults(reinterpret_cast<char*>(raw.data()), r.RecCount()),
                r.RecCount());
    }
    r.CloseReader();
    tRows rows;
    for (size_t i = 0; i < raw.size(); i += static_cast<size_t>(width)) {
      rows.emplace_back(raw.begin() + static_cast<ptrdiff_t>(i),
                        raw.begin() + static_cast<ptrdiff_t>(i) + width);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // What a nested loop gives for rows (X, A) and links (A, B).
  static tRows NestedLoop(const tRows& first, const tRows& links, bool drop, int16_t mode) {
    tRows out;
    auto make = [&](uint32_t x, uint32_t a, uint32_t b) {
      return drop ? tRow{x, b} : tRow{x, a, b};
    };
    std::vector<bool> linked(links.size());
    for (const tRow& f : first) {
      bool any = false;
      for (size_t l = 0; l < links.size(); ++l) {
        if (f[1] != 0 && f[1] == links[l][0]) {
          out.push_back(make(f[0], f[1], links[l][1]));
          any = linked[l] = true;
        }
      }
      if (!any && (mode & kLinkKeepRows) != 0) out.push_back(make(f[0], f[1], 0));
    }
    for (size_t l = 0; l < links.size(); ++l) {
      if (!linked[l] && (mode & kLinkKeepLinks) != 0) out.push_back(make(0, 0, links[l][1]));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  tTabHandle a_ = nullptr;
  tTabHandle b_ = nullptr;
};

// Random rows and links (repeated A handles, A handles without partner,
// handles 0 from earlier outer operations) in every mode, with and without
// dropping A, and with the link's tables in either order, marked exchanged
// or not: the output is always the nested loop's.
TEST_F(LinkResultsTest, EveryModeAndOrderMatchesANestedLoop) {
  std::mt19937 rng(7);
  tRows first;
  tRows links;
  for (uint32_t i = 0; i < 60; ++i) first.push_back({i + 1, static_cast<uint32_t>(rng() % 25)});
  for (uint32_t i = 0; i < 50; ++i) links.push_back({static_cast<uint32_t>(rng() % 30), 100 + i});
  // Links as (A, B), as (B, A) with the rows turned, and the same two
  // marked exchanged (the mark orients the pair; it never parts handles
  // from their tables).
  tRows turned;
  for (const tRow& l : links) turned.push_back({l[1], l[0]});
  std::vector<Owned<tReqResult>> forms;
  forms.push_back(RowsOf({a_, b_}, links));
  forms.push_back(RowsOf({b_, a_}, turned));
  forms.push_back(RowsOf({a_, b_}, links, kResExchanged));
  forms.push_back(RowsOf({b_, a_}, turned, kResExchanged));
  Owned<tReqResult> rows = RowsOf({t_, a_}, first);
  for (int16_t mode = 0; mode < 4; ++mode) {
    for (const bool drop : {false, true}) {
      const tRows want = NestedLoop(first, links, drop, mode);
      for (size_t f = 0; f < forms.size(); ++f) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " drop " << drop << " form " << f);
        tReqResult* out = nullptr;
        ASSERT_EQ(ksTablesLink(out, rows.get(), forms[f].get(), drop, mode), 0);
        EXPECT_EQ(ksResultsType(out), kResRows);
        EXPECT_EQ(out->Tables(),
                  drop ? (std::vector<tTabHandle>{t_, b_}) : (std::vector<tTabHandle>{t_, a_, b_}));
        EXPECT_EQ(Read(*out), want);
        ksClearResults(out);
      }
    }
  }
}

// The small cases: a row whose A record has three links gives three rows;
// with mode 1 a row without links gives B 0; links of A records no row has
// go unless mode bit 1 is set. A first operand that holds B already is
// matched on both handles.
TEST_F(LinkResultsTest, SmallLinksAndBAlreadyPresent) {
  Owned<tReqResult> rows = RowsOf({t_, a_}, {{1, 10}, {2, 20}});
  Owned<tReqResult> links = RowsOf({a_, b_}, {{10, 7}, {10, 8}, {10, 9}, {30, 5}});
  tReqResult* out = nullptr;
  ASSERT_EQ(ksTablesLink(out, rows.get(), links.get(), false, 0), 0);
  EXPECT_EQ(Read(*out), (tRows{{1, 10, 7}, {1, 10, 8}, {1, 10, 9}}));
  ksClearResults(out);
  ASSERT_EQ(ksTablesLink(out, rows.get(), links.get(), false, kLinkKeepRows), 0);
  EXPECT_EQ(Read(*out), (tRows{{1, 10, 7}, {1, 10, 8}, {1, 10, 9}, {2, 20, 0}}));
  ksClearResults(out);
  ASSERT_EQ(ksTablesLink(out, rows.get(), links.get(), true, kLinkKeepLinks), 0);
  EXPECT_EQ(Read(*out), (tRows{{0, 5}, {1, 7}, {1, 8}, {1, 9}}));
  ksClearResults(out);

  Owned<tReqResult> withB = RowsOf({t_, a_, b_}, {{1, 10, 8}, {2, 10, 6}, {3, 30, 5}});
  ASSERT_EQ(ksTablesLink(out, withB.get(), links.get(), false, kLinkKeepRows), 0);
  EXPECT_EQ(out->TableCount(), 3);
  EXPECT_EQ(Read(*out), (tRows{{1, 10, 8}, {2, 10, 0}, {3, 30, 5}}));
  ksClearResults(out);

  // Empty operands: nothing, or the kept side alone.
  Owned<tReqResult> noLinks = RowsOf({a_, b_}, {});
  ASSERT_EQ(ksTablesLink(out, rows.get(), noLinks.get(), false, kLinkKeepLinks), 0);
  EXPECT_EQ(out->RecCount(), 0);
  ksClearResults(out);
  ASSERT_EQ(ksTablesLink(out, rows.get(), noLinks.get(), false, kLinkKeepRows), 0);
  EXPECT_EQ(Read(*out), (tRows{{1, 10, 0}, {2, 20, 0}}));
  ksClearResults(out);
}

// Operands of the wrong kind or table count, the same operand twice, and
// a link that shares no table with the rows.
TEST_F(LinkResultsTest, Refusals) {
  Owned<tReqResult> rows = RowsOf({t_, a_}, {{1, 10}});
  Owned<tReqResult> links = RowsOf({a_, b_}, {{10, 7}});
  Owned<tReqResult> ordered = RowsOf({t_, a_}, {{1, 10}}, kResOrdered);
  Owned<tReqResult> three = RowsOf({t_, a_, b_}, {{1, 10, 7}});
  Owned<tReqResult> oneTable = RowsOf({a_}, {{10}});
  Owned<tReqResult> set = LiveRecords(t_);
  Owned<tReqResult> withinA = RowsOf({a_, a_}, {{10, 11}});
  Owned<tReqResult> bt = RowsOf({b_, t_}, {{7, 1}});
  struct Case {
    tReqResult* first;
    tReqResult* link;
    tKsStatus want;
  };
  const Case cases[] = {
      {nullptr, links.get(), kKsBadOperandKind},
      {rows.get(), nullptr, kKsBadOperandKind},
      {rows.get(), rows.get(), kKsBadOperandKind},
      {set.get(), links.get(), kKsBadOperandKind},
      {ordered.get(), links.get(), kKsBadOperandKind},
      {rows.get(), three.get(), kKsBadOperandKind},
      {oneTable.get(), links.get(), kKsBadOperandKind},
      {bt.get(), withinA.get(), kKsTablesNotLinked},
  };
  for (const Case& c : cases) {
    tReqResult* out = reinterpret_cast<tReqResult*>(&out);
    EXPECT_EQ(ksTablesLink(out, c.first, c.link, false, 0), c.want);
    EXPECT_EQ(out, nullptr);
  }
}

}  // namespace
