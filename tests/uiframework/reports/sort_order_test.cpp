// The sort order lists as one table of commands over a table of five
// fields: 1 key, 2 text, 3 date, 4 memo, 5 number.
#include "uiframework/reports/sort_order.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs single commands on a pair of lists, the fields still available and the chosen sort order,
// and compares both afterwards. Entries are field numbers counted from 1, negative for descending,
// while commands take list positions counted from 0. A field placed in the order leaves the
// available list and comes back without its sign.
std::vector<tSortLists::FieldInfo> Fields() {
  return {{1, kKeyFieldFlag}, {1, 0}, {3, 0}, {kMemoFieldType, 0}, {2, 0}};
}

struct Case {
  std::string what;
  std::vector<int32_t> sort;
  std::function<void(tSortLists&)> act;
  std::vector<int32_t> available, result;
};

TEST(SortOrder, CommandsMoveReorderAndInvertEntries) {
  const std::vector<Case> cases = {
      {"memo never offered, kept when named", {4, -2}, [](tSortLists&) {}, {1, 3, 5}, {4, -2}},
      {"memo left out, named or not", {}, [](tSortLists&) {}, {1, 2, 3, 5}, {}},
      {"Invert turns -3 into 3 in place",
       {1, -3, 5},
       [](tSortLists& l) { l.Invert({1}); },
       {2},
       {1, 3, 5}},
      {"Right appends ascending in order",
       {},
       [](tSortLists& l) {
         // The available list is {1, 2, 3, 5}, so positions 0 and 2 mean fields 1 and 3.
         l.Right({0, 2});
       },
       {2, 5},
       {1, 3}},
      {"Left returns in field order",
       {-5, 1, -2},
       [](tSortLists& l) {
         l.Left({0, 1, 2});
       },
       {1, 2, 3, 5},
       {}},
      {"Left between fields", {-3}, [](tSortLists& l) { l.Left({0}); }, {1, 2, 3, 5}, {}},
      {"Up moves a block",
       {1, 2, 3},
       [](tSortLists& l) {
         l.Up({1, 2});
       },
       {5},
       {2, 3, 1}},
      {"Up keeps the first", {1, 2, 3}, [](tSortLists& l) { l.Up({0}); }, {5}, {1, 2, 3}},
      {"Down from the last",
       {1, 2, 3},
       [](tSortLists& l) {
         // Working from the last position keeps the block together: 2 passes 3, then 1 passes 3.
         // Starting with the first would give {2, 3, 1}.
         l.Down({0, 1});
       },
       {5},
       {3, 1, 2}},
      {"descending dragged within becomes ascending",
       {1, -2, 3},
       [](tSortLists& l) { l.DropOnSort(true, {1}, 0, true); },
       {5},
       {2, 1, 3}},
      {"dragged below the target",
       {1, -2, 3},
       [](tSortLists& l) { l.DropOnSort(true, {0}, 2, false); },
       {5},
       {-2, 3, 1}},
      {"fields dropped after the target, in order",
       {1, 3},
       [](tSortLists& l) {
         // Positions 0 and 1 are fields 2 and 5 here, because 1 and 3 are taken and memo 4 is not
         // offered.
         l.DropOnSort(false, {0, 1}, 0, false);
       },
       {},
       {1, 2, 5, 3}},
      {"dropped below the last",
       {1},
       [](tSortLists& l) { l.DropOnSort(false, {1}, -1, true); },
       {2, 5},
       {1, 3}},
      {"dropped back on the fields",
       {-5, 2},
       [](tSortLists& l) { l.DropOnAvailable({0}); },
       {1, 3, 5},
       {2}},
  };
  for (const Case& c : cases) {
    tSortLists lists(Fields(), c.sort);
    c.act(lists);
    EXPECT_EQ(lists.Available(), c.available) << c.what;
    EXPECT_EQ(lists.Sort(), c.result) << c.what;
  }
  tSortLists lists(Fields(), {-1, 2});
  // The sign is ignored when looking up the field, and a number beyond the five fields is simply
  // no key.
  EXPECT_TRUE(lists.IsKey(-1));
  EXPECT_FALSE(lists.IsKey(2));
  EXPECT_FALSE(lists.IsKey(9));
  // Up returns the new positions of the moved entries, so the caller can select them again.
  EXPECT_EQ(lists.Up({1}), std::vector<int>{0}) << "the selection follows";
}

}  // namespace
