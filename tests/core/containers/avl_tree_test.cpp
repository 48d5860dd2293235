/*
 * Runs tAVLTree against records whose release is counted, so both the order of the contents and
 * the ownership of nodes can be checked. TRecAdapter tells the tree how to compare, measure and
 * free a Rec, and writes to a Counters object that each test declares before its tree, because the
 * adapter still uses it while the tree is torn down. At and Contents read records back through
 * cursors. A cursor keeps the nodes it refers to alive, so FreeItem may come long after Delete, or
 * even after the tree itself is gone.
 */
#include "core/containers/avl_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// A record: key, then an id that orders records with equal keys.
struct Rec {
  int32_t key;
  // Decides only between records with equal keys. Two records with the same key and the same id
  // count as one element, which the tree refuses even when duplicate keys are allowed.
  int32_t id;
};

// Filled in by TRecAdapter. Several trees may share one object, and the totals then cover all of
// them.
struct Counters {
  int freedItems = 0;
  int adaptersFreed = 0;
};

class TRecAdapter : public tTreeDataAdapter {
  KALO_CLASS(TRecAdapter, tTreeDataAdapter)
 public:
  // With duplicates false a second record with the same key is an error. A length of 0 makes every
  // insertion fail, which the error test uses.
  TRecAdapter(Counters* counters, bool duplicates, int length = sizeof(Rec))
      : tTreeDataAdapter(duplicates), counters_(counters), length_(length) {}
  ~TRecAdapter() override { ++counters_->adaptersFreed; }

  int CompareKey(const void* k1, const void* k2) override {
    int a = *static_cast<const int32_t*>(k1), b = *static_cast<const int32_t*>(k2);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  // Returns the address of the key alone, so a search by key takes a pointer to a plain int, while
  // FindData takes a pointer to a whole Rec.
  const void* ExtractKey(const void* p) override { return &static_cast<const Rec*>(p)->key; }
  int CompareData(const void* p1, const void* p2) override {
    int a = static_cast<const Rec*>(p1)->id, b = static_cast<const Rec*>(p2)->id;
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  int DataLength(const void*) override { return length_; }
  // Only counts the call and releases no memory. That lets the same adapter serve ndtReference
  // trees, whose records belong to the test.
  void FreeItem(void*) override { ++counters_->freedItems; }

 private:
  Counters* counters_;
  int length_;
};

// A cursor that is not the tree's kind.
class TAlienCursor : public tEnumerator {
  KALO_CLASS(TAlienCursor, tEnumerator)
 public:
  void* Current() override { return nullptr; }
  bool Next(uint8_t) override { return false; }
};

using Owner = Owned<tAVLTree>;
using CursorOwner = Owned<tEnumerator>;

// Returns a copy, so the values stay usable after the cursor moves on or its record is deleted.
// The cursor must stand on a record.
Rec At(tEnumerator* cursor) { return *static_cast<Rec*>(cursor->Current()); }

// Every record in ascending order, read with a fresh cursor.
std::vector<std::pair<int, int>> Contents(tAVLTree* tree) {
  std::vector<std::pair<int, int>> out;
  // Find gives no cursor for an empty tree, and the result is then an empty vector. Otherwise the
  // cursor already stands on the first record, hence the loop that reads before it moves.
  CursorOwner cursor(tree->Find(kFindFirst, nullptr));
  if (!cursor) return out;
  do {
    Rec r = At(cursor.get());
    out.emplace_back(r.key, r.id);
  } while (cursor->Next(kTreeForward));
  return out;
}

// Pairs compare by key and then by id, the same order that CompareKey and CompareData give, so the
// result can be compared with Contents directly.
std::vector<std::pair<int, int>> Sorted(const std::multiset<std::pair<int, int>>& model) {
  return {model.begin(), model.end()};
}

TEST(AVLTreeTest, OrderedInsertsStayBalanced) {
  Counters counters;
  Owner tree(new tAVLTree(ndtCopy, new TRecAdapter(&counters, false)));
  // Ascending keys are the worst input for a plain search tree: without rotations the height would
  // be 1000.
  for (int i = 1; i <= 1000; ++i) {
    Rec r{i, 0};
    tree->Insert(&r);
  }
  // An AVL tree of n nodes is lower than about 1.44 * log2(n + 2). For n = 1000 that is 1.44 *
  // 9.97 = 14.35, so at most 14 levels are accepted.
  EXPECT_LE(tree->Height(), static_cast<int>(1.44 * std::log2(1002.0)));
  EXPECT_TRUE(tree->CheckInvariants());
  auto contents = Contents(tree.get());
  ASSERT_EQ(contents.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(contents[i].first, i + 1);

  {  // Backwards from the last record.
    CursorOwner cursor(tree->Find(kFindLast, nullptr));
    int expected = 1000;
    do {
      EXPECT_EQ(At(cursor.get()).key, expected--);
    } while (cursor->Next(kTreeBackward));
    // Reaching 0 shows that exactly 1000 records were visited, as the value drops by one for each.
    EXPECT_EQ(expected, 0);
  }

  tree.reset();
  EXPECT_EQ(counters.freedItems, 1000);
  // The tree owns its adapter and deletes it once the nodes are gone.
  EXPECT_EQ(counters.adaptersFreed, 1);
}

// Random inserts and deletes against std::multiset, with cursors kept alive
// across the changes: each cursor's neighbour must always be the multiset's,
// also after its own record was deleted under it.
class AVLTreeRandomTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(AVLTreeRandomTest, MatchesMultisetUnderRandomChangesWithLiveCursors) {
  Counters counters;
  Owner tree(new tAVLTree(ndtCopy, new TRecAdapter(&counters, true)));
  std::multiset<std::pair<int, int>> model;  // (key, id); ids are unique
  std::mt19937 rng(GetParam());
  std::vector<tEnumerator*> cursors;
  int nextId = 0, inserted = 0;

  // Gives the neighbour of r in the model, or {-1, -1} when there is none; real keys are never
  // negative. It works whether or not r is still present. With (5,1), (5,4), (7,2) and r = (5,4),
  // forward gives (7,2) and backward (5,1), and the answers are the same after (5,4) has been
  // erased.
  auto successorInModel = [&](std::pair<int, int> r, uint8_t direction) {
    if (direction == kTreeForward) {
      auto it = model.upper_bound(r);
      return it == model.end() ? std::pair<int, int>{-1, -1} : *it;
    }
    auto it = model.lower_bound(r);
    return it == model.begin() ? std::pair<int, int>{-1, -1} : *std::prev(it);
  };

  for (int step = 0; step < 6000; ++step) {
    // Of ten values, 0 to 4 insert, 5 to 7 delete and 8 to 9 move a cursor, so the tree tends to
    // grow. An empty model forces an insertion, which also keeps the modulo by model.size() below
    // from dividing by zero.
    int op = rng() % 10;
    if (op < 5 || model.empty()) {
      // Only 200 different keys over thousands of steps make equal keys common, so the order by id
      // is exercised too.
      Rec r{static_cast<int32_t>(rng() % 200), nextId++};
      if (cursors.size() < 12 && rng() % 4 == 0) {
        tEnumerator* cursor = nullptr;
        tree->InsertCursor(&r, cursor);
        EXPECT_EQ(At(cursor).id, r.id);
        cursors.push_back(cursor);
      } else {
        tree->Insert(&r);
      }
      model.insert({r.key, r.id});
      ++inserted;
    } else if (op < 8) {
      // Delete a random record through a temporary cursor, or one under a
      // live cursor (which then keeps the deleted node).
      auto it = std::next(model.begin(), rng() % model.size());
      Rec r{it->first, it->second};
      if (!cursors.empty() && rng() % 2 == 0) {
        tEnumerator* cursor = cursors[rng() % cursors.size()];
        auto* tc = static_cast<tTreeEnumerator*>(cursor);
        // A cursor whose record is already deleted has nothing more to delete. The step then falls
        // through and removes the randomly chosen record instead.
        if (!tc->IsDeleted()) {
          // The record is copied before the deletion because the model entry to erase is the one
          // under the cursor, not the one picked at random above.
          Rec under = At(cursor);
          tree->Delete(cursor);
          EXPECT_TRUE(tc->IsDeleted());
          model.erase(model.find({under.key, under.id}));
          continue;
        }
      }
      // Live cursors may happen to stand on this record as well. They then become cursors on a
      // deleted node without having taken part in the deletion.
      CursorOwner cursor(tree->FindData(&r));
      ASSERT_TRUE(cursor);
      tree->Delete(cursor.get());
      model.erase(it);
    } else {
      // Move a live cursor and compare with the model.
      if (cursors.empty()) continue;
      size_t index = rng() % cursors.size();
      tEnumerator* cursor = cursors[index];
      uint8_t direction = rng() % 2;
      // Readable even if the record has been deleted, since the cursor still holds its node. The
      // expected neighbour is worked out from it before the move.
      Rec r = At(cursor);
      auto expected = successorInModel({r.key, r.id}, direction);
      bool moved = cursor->Next(direction);
      ASSERT_EQ(moved, expected.first >= 0) << "step " << step;
      if (moved) {
        EXPECT_EQ((std::pair<int, int>{At(cursor).key, At(cursor).id}), expected) << step;
      } else if (static_cast<tTreeEnumerator*>(cursor)->IsDeleted()) {
        // A cursor stuck on a deleted record at an end is of no further use.
        FreeObject(cursor);
        cursors.erase(cursors.begin() + index);
      }
    }
    // The full comparison walks the whole tree, so it is made only now and then.
    if (step % 500 == 0) {
      ASSERT_TRUE(tree->CheckInvariants()) << step;
      ASSERT_EQ(Contents(tree.get()), Sorted(model));
    }
  }
  EXPECT_TRUE(tree->CheckInvariants());
  EXPECT_EQ(Contents(tree.get()), Sorted(model));

  // Freeing the cursors and the tree releases every record exactly once.
  for (tEnumerator* cursor : cursors) FreeObject(cursor);
  tree.reset();
  // Counts the records deleted during the run as well as those left in the tree at the end, so a
  // leak and a double release both show up.
  EXPECT_EQ(counters.freedItems, inserted);
  EXPECT_EQ(counters.adaptersFreed, 1);
}

// Fixed seeds make a failing run repeatable.
INSTANTIATE_TEST_SUITE_P(Seeds, AVLTreeRandomTest, ::testing::Values(1u, 7u, 20240611u));

TEST(AVLTreeTest, DeletedRecordIsFreedOnceWhenItsCursorGoes) {
  Counters counters;
  Owner tree(new tAVLTree(ndtCopy, new TRecAdapter(&counters, false)));
  for (int i = 1; i <= 7; ++i) {
    Rec r{i, 0};
    tree->Insert(&r);
  }
  int key = 4;  // the root: the deletion moves a node from its left subtree
  CursorOwner cursor(tree->Find(kFindEqual, &key));
  tree->Delete(cursor.get());
  // The record has left the tree, but the cursor still holds its node, so it is not freed yet.
  EXPECT_EQ(counters.freedItems, 0);
  EXPECT_EQ(At(cursor.get()).key, 4);  // still readable
  tree->Delete(cursor.get());          // already deleted: nothing happens
  EXPECT_FALSE(tree->KeyExists(&key));
  EXPECT_TRUE(tree->CheckInvariants());
  // It still moves to the neighbours of the place where it stood.
  CursorOwner other(tree->Find(kFindEqual, &key));
  EXPECT_FALSE(other);
  ASSERT_TRUE(cursor->Next(kTreeForward));
  EXPECT_EQ(At(cursor.get()).key, 5);
  EXPECT_EQ(counters.freedItems, 1);  // moving let the deleted node go
  cursor.reset();
  EXPECT_EQ(counters.freedItems, 1);
}

// More cursors on one node than 13 bits can count: the node must stay
// until the last of them lets it go.
TEST(AVLTreeTest, ManyCursorsOnOneNode) {
  Counters counters;
  Owner tree(new tAVLTree(ndtCopy, new TRecAdapter(&counters, false)));
  Rec r{1, 0};
  tree->Insert(&r);
  std::vector<CursorOwner> cursors;
  // 8200 is 8 more than 2^13 = 8192. A counter of 13 bits would have wrapped round to 8 and
  // released the node while thousands of cursors still pointed at it.
  for (int i = 0; i < 8200; ++i) cursors.emplace_back(tree->Find(kFindFirst, nullptr));
  tree->Delete(cursors.front().get());
  while (cursors.size() > 1) cursors.pop_back();
  EXPECT_EQ(counters.freedItems, 0);
  EXPECT_EQ(At(cursors.front().get()).key, 1);
  cursors.clear();
  EXPECT_EQ(counters.freedItems, 1);
}

TEST(AVLTreeTest, CursorPathSurvivesRotations) {
  Counters counters;
  Owner tree(new tAVLTree(ndtCopy, new TRecAdapter(&counters, false)));
  Rec r1{10, 0}, r2{20, 0};
  tree->Insert(&r1);
  tEnumerator* raw = nullptr;
  // Inserts the record and hands back a new cursor on it through the reference. The caller has to
  // free that cursor, so it goes into an owner at once.
  tree->InsertCursor(&r2, raw);
  CursorOwner cursor(raw);
  // Each insertion rotates the nodes above the cursor's record.
  for (int k = 30; k <= 90; k += 10) {
    // The cursor's record 20 changes its place on the way. Inserting 30 makes 20 the root, and
    // inserting 60 makes 40 the root with 20 as its left child, so a path remembered from the
    // first position would be wrong.
    Rec r{k, 0};
    tree->Insert(&r);
  }
  // These keys land directly beside 20, between it and its former neighbours 10 and 30. The cursor
  // must find them although they came after it was placed.
  for (int k : {15, 25}) {
    Rec r{k, 0};
    tree->Insert(&r);
  }
  ASSERT_TRUE(cursor->Next(kTreeForward));
  EXPECT_EQ(At(cursor.get()).key, 25);
  ASSERT_TRUE(cursor->Next(kTreeBackward));
  ASSERT_TRUE(cursor->Next(kTreeBackward));
  EXPECT_EQ(At(cursor.get()).key, 15);
}

TEST(AVLTreeTest, FindModes) {
  Counters counters;
  Owner tree(new tAVLTree(ndtCopy, new TRecAdapter(&counters, true)));
  // In tree order the ids are 7, 1, 2, 3, 4, 5, 6, for the keys 5, 10, 20, 20, 20, 30, 40.
  std::vector<Rec> recs = {{10, 1}, {20, 2}, {20, 3}, {20, 4}, {30, 5}, {40, 6}, {5, 7}};
  for (const Rec& r : recs) tree->Insert(&r);

  // The flags for equal, greater and less select a set of records, and first or last picks its
  // end. Last and greater for key 20 selects 30 and 40 and gives 40, id 6. Greater with less means
  // any key but the given one. With first or last alone the key is ignored.
  struct Case {
    uint8_t mode;
    int key;
    int id;  // expected record id, 0 for none
  } cases[] = {
      {kFindFirst | kFindEqual, 20, 2},
      {kFindLast | kFindEqual, 20, 4},
      {kFindFirst | kFindEqual | kFindGreater, 20, 2},
      {kFindFirst | kFindGreater, 20, 5},
      {kFindLast | kFindGreater, 20, 6},
      {kFindLast | kFindLess, 20, 1},
      {kFindFirst | kFindLess, 20, 7},
      {kFindLast | kFindLess | kFindEqual, 20, 4},
      {kFindFirst, 0, 7},
      {kFindLast, 0, 6},
      {kFindFirst | kFindGreater | kFindLess, 5, 1},
      {kFindLast | kFindGreater | kFindLess, 40, 5},
      {kFindEqual, 25, 0},
      {kFindFirst | kFindGreater, 40, 0},
      {kFindLast | kFindLess, 5, 0},
  };
  for (const Case& c : cases) {
    CursorOwner cursor(tree->Find(c.mode, &c.key));
    if (c.id == 0) {
      EXPECT_FALSE(cursor) << int(c.mode) << " " << c.key;
    } else {
      ASSERT_TRUE(cursor) << int(c.mode) << " " << c.key;
      EXPECT_EQ(At(cursor.get()).id, c.id) << int(c.mode) << " " << c.key;
    }
  }
  int key = 20;
  // Starting from null, a successful FindCursor creates the cursor, and the caller frees it. A
  // failed search leaves an existing cursor untouched.
  tEnumerator* cursor = nullptr;
  EXPECT_TRUE(tree->FindCursor(kFindLast | kFindEqual, &key, cursor));
  EXPECT_EQ(At(cursor).id, 4);
  key = 99;
  EXPECT_FALSE(tree->FindCursor(kFindEqual, &key, cursor));
  EXPECT_EQ(At(cursor).id, 4);  // left where it was
  FreeObject(cursor);

  Rec probe{20, 3};
  CursorOwner exact(tree->FindData(&probe));
  ASSERT_TRUE(exact);
  EXPECT_EQ(At(exact.get()).id, 3);
  // Key 20 exists, but no record has both key 20 and id 9, and FindData requires both to match.
  probe.id = 9;
  EXPECT_FALSE(CursorOwner(tree->FindData(&probe)));
}

TEST(AVLTreeTest, ErrorsLeaveTheTreeUnchanged) {
  Counters counters;
  Owner unique(new tAVLTree(ndtCopy, new TRecAdapter(&counters, false)));
  // The same key with different ids: refused by the tree with unique keys, accepted by the one
  // with duplicates.
  Rec a{1, 1}, b{1, 2};
  unique->Insert(&a);
  try {
    unique->Insert(&b);
    FAIL();
  } catch (const ETreeError& e) {
    EXPECT_EQ(e.Message(), "Ошибка (tAVLTree): дублирование уникального ключа.");
  }
  Owner dups(new tAVLTree(ndtCopy, new TRecAdapter(&counters, true)));
  dups->Insert(&a);
  dups->Insert(&b);
  try {
    dups->Insert(&a);
    FAIL();
  } catch (const ETreeError& e) {
    EXPECT_EQ(e.Message(), "Ошибка (tAVLTree): дублирование элемента.");
  }
  EXPECT_EQ(Contents(dups.get()), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}}));

  Owner empty(new tAVLTree(ndtCopy, new TRecAdapter(&counters, false, 0)));
  try {
    empty->Insert(&a);
    FAIL();
  } catch (const ETreeError& e) {
    EXPECT_EQ(e.Message(),
              "tNodeHelper.CreateNode: попытка создания узла с нулевым размером области данных.");
  }
  EXPECT_TRUE(empty->IsEmpty());

  tAVLNode* node = nullptr;
  tTreePath path;
  try {
    // The node is missing as well, yet the message is about the direction, so the direction is
    // checked first. The table below makes the same call with a valid direction and gets the error
    // about the node.
    unique->Next(node, path, 2);
    FAIL();
  } catch (const ETreeError& e) {
    EXPECT_EQ(e.Message(), "tAVLTree.Next: недопустимое направление поиска: 2.");
  }
  EXPECT_EQ(tAVLTree::InverseDirection(0), 1);

  // Cursors of another tree or another class are refused.
  CursorOwner foreign(dups->CreateEnumerator());
  CursorOwner alien(new TAlienCursor);
  int key = 1;
  // FindCursor takes the cursor pointer by reference and needs a variable to bind to. Ownership
  // stays with foreign and alien.
  tEnumerator* foreignRaw = foreign.get();
  tEnumerator* alienRaw = alien.get();
  struct Case {
    // Wrapped in a function so that the call is made inside the try block of the loop below, not
    // while the table is being built.
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { unique->Next(node, path, kTreeForward); },
       "tAVLTree: Невозможно построить путь.\r\nНе задан узел."},
      {[] { tAVLTree::InverseDirection(3); },
       "tAVLTree.InverseDirection: недопустимое направление поиска: 3."},
      {[&] { unique->FindCursor(kFindEqual, &key, foreignRaw); },
       "Ошибка при поиске данных в дереве: передан курсор на другое дерево."},
      {[&] { unique->FindCursor(kFindEqual, &key, alienRaw); },
       "Ошибка при поиске данных в дереве: курсор не предназначен для работы с деревом "
       "tAVLTree."},
      {[&] { unique->Delete(alien.get()); },
       "Ошибка.\r\nТолько tTreeEnumerator и его потомки могут использоваться для удаления.\r\n"
       "Однако в процедуру удаления был передан объект другого класса.\r\n"
       "Обратитесь к разработчику."},
      {[] { new tTreeEnumerator(nullptr); }, "tTreeEnumerator: Дерево не существует. Id = 1."},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.message;
    } catch (const ETreeError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // A cursor of another tree cannot delete here either.
  EXPECT_THROW(unique->Delete(foreign.get()), ETreeError);
}

TEST(AVLTreeTest, CursorOutlivesTree) {
  Counters counters;
  auto* tree = new tAVLTree(ndtReference, new TRecAdapter(&counters, false));
  // Filled completely before the insertions, because the tree keeps the addresses of these
  // elements and growth of the vector would move them.
  std::vector<Rec> recs = {{1, 0}, {2, 0}, {3, 0}};
  for (Rec& r : recs) tree->Insert(&r);
  int key = 3;
  CursorOwner cursor(tree->Find(kFindEqual, &key));
  EXPECT_EQ(cursor->Current(), &recs[2]);  // by reference: the caller's record
  FreeObject(tree);
  EXPECT_EQ(counters.freedItems, 1);  // the unreferenced record (3's path holds the root)
  // The adapter must outlive the tree here, because it is still needed to free the nodes that the
  // cursor holds.
  EXPECT_EQ(counters.adaptersFreed, 0);
  EXPECT_EQ(cursor->Current(), &recs[2]);
  try {
    cursor->Next(kTreeForward);
    FAIL();
  } catch (const ETreeError& e) {
    EXPECT_EQ(e.Message(), "tTreeEnumerator: Дерево не существует. Id = 6.");
  }
  cursor.reset();
  // Dropping the cursor releases records 2 and 3, the root and the end of its path, and the
  // adapter goes with the last of them.
  EXPECT_EQ(counters.freedItems, 3);
  EXPECT_EQ(counters.adaptersFreed, 1);
}

}  // namespace
