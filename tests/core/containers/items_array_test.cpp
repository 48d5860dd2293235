/*
 * Exercises the pointer arrays: TItemsArray with its growth, limits and errors, its sorted form,
 * and the string array. Small subclasses replace FreeItem to show which items are released and
 * when. Each of them frees its items in its own destructor, because by the time the base
 * destructor runs, virtual calls no longer reach the subclass.
 */
#include "core/containers/items_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

// Makes a pointer out of a number. Such items are only compared and never dereferenced.
void* Ptr(intptr_t v) { return reinterpret_cast<void*>(v); }

// An array of plain numbers: nothing to free.
class TNumbers : public TItemsArray {
 public:
  using TItemsArray::TItemsArray;
  ~TNumbers() override { FreeAll(); }
  void FreeItem(void*) override {}
};

// Items start at 1, so item i holds i + 1 and none of them is null.
void Fill(TItemsArray& a, int n) {
  for (int i = 0; i < n; ++i) a.Insert(Ptr(i + 1));
}

struct Keyed {
  int key;
  int tag;
};

// Sorted by Keyed::key; owns its items.
class TKeyedArray : public TSortedItemsArray {
 public:
  TKeyedArray() : TSortedItemsArray(4, 4) {}
  ~TKeyedArray() override { FreeAll(); }
  void FreeItem(void* item) override { delete static_cast<Keyed*>(item); }
  int Compare(const void* k1, const void* k2) override {
    return static_cast<const Keyed*>(k1)->key - static_cast<const Keyed*>(k2)->key;
  }
  // The reference is valid only while the array still holds the item.
  const Keyed& Get(int i) const { return *static_cast<Keyed*>(At(i)); }
};

// Returns the message of the collection error that f raises, or "no error". Other exceptions pass
// through.
template <class F>
std::string CollectionError(F&& f) {
  try {
    f();
  } catch (const ECollectionException& e) {
    return e.Message();
  }
  return "no error";
}

TEST(ItemsArrayTest, GrowthSteps) {
  struct Case {
    int limit, delta, grown;
  } cases[] = {
      {10, 5, 15},          // small: by Delta
      {1024, 3, 1027},      // 1024 is still small
      {2048, 5, 2176},      // a sixteenth
      {8192, 5, 8448},      // a sixteenth, capped at 256
      {1100, 100, 1200},    // Delta wins over 68
      {16300, 100, 16380},  // capped at the maximum
  };
  for (const Case& c : cases) {
    // Up to 1024 the limit grows by Delta. Above that it grows by the larger of Delta and a
    // sixteenth of the limit, the sixteenth being capped at 256: 2048 gains 128, 8192 gains 256
    // instead of 512, and 1100 gains Delta 100 because a sixteenth is only 68.
    TNumbers a(c.limit, c.delta);
    Fill(a, c.limit);
    ASSERT_EQ(a.Limit(), c.limit);
    a.Insert(Ptr(-1));
    EXPECT_EQ(a.Limit(), c.grown) << "limit " << c.limit;
    EXPECT_EQ(a.At(c.limit), Ptr(-1));
  }
}

TEST(ItemsArrayTest, OverflowAt16381stItemAndWithZeroDelta) {
  TNumbers a(0, 1000);
  Fill(a, kMaxItemsArrayLimit);
  EXPECT_EQ(a.Count(), 16380);
  EXPECT_EQ(CollectionError([&] { a.Insert(Ptr(1)); }), "Переполнение коллекции");
  EXPECT_EQ(a.Count(), 16380);
  EXPECT_EQ(a.At(16379), Ptr(16380));

  TNumbers zero(3, 0);
  Fill(zero, 3);
  EXPECT_EQ(CollectionError([&] { zero.AtInsert(1, Ptr(9)); }), "Переполнение коллекции");
  // A larger limit still grows by a sixteenth.
  TNumbers big(2048, 0);
  // One item more than the limit forces a single growth, 2048 + 128 = 2176.
  Fill(big, 2049);
  EXPECT_EQ(big.Limit(), 2176);
}

TEST(ItemsArrayTest, IndexErrorsNameTheIndex) {
  TNumbers a(4, 4);
  Fill(a, 3);
  EXPECT_EQ(CollectionError([&] { a.At(3); }), "Индекс коллекции (3) вне границ");
  EXPECT_EQ(CollectionError([&] { a.AtInsert(4, Ptr(1)); }), "Индекс коллекции (4) вне границ");
  EXPECT_EQ(CollectionError([&] { a.AtDelete(-2); }), "Индекс коллекции (-2) вне границ");
  // The item is not in the array, so the search yields -1 and that is the index reported.
  EXPECT_EQ(CollectionError([&] { a.Delete(Ptr(77)); }), "Индекс коллекции (-1) вне границ");
  // A code without a text of its own gives an empty message.
  EXPECT_EQ(MakeCollectionException(-5, 1).Message(), "");
  // A collection error is logged with its dump.
  EXPECT_TRUE(MakeCollectionException(-2, 0).GetExceptionFlag(0));
  EXPECT_TRUE(MakeCollectionException(-2, 0).GetExceptionFlag(1));
}

TEST(ItemsArrayTest, InsertDeleteShiftAndSetLimitKeepsItems) {
  TNumbers a(2, 2);
  a.Insert(Ptr(1));
  a.Insert(Ptr(3));
  EXPECT_EQ(a.AtInsert(1, Ptr(2)), 1);
  // Inserting at 0 moves everything up and also forces the array past its limit of 2.
  a.AtInsert(0, Ptr(0));
  ASSERT_EQ(a.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.At(i), Ptr(i));
  a.AtDelete(1);
  a.Delete(Ptr(3));
  ASSERT_EQ(a.Count(), 2);
  EXPECT_EQ(a.At(0), Ptr(0));
  EXPECT_EQ(a.At(1), Ptr(2));
  a.SetLimit(0);  // never below Count
  EXPECT_EQ(a.Limit(), 2);
  a.SetLimit(20000);
  EXPECT_EQ(a.Limit(), 16380);
  EXPECT_EQ(a.At(1), Ptr(2));
}

// An object that counts its destructions.
class TCounted : public TObject {
 public:
  explicit TCounted(int* freed) : freed_(freed) {}
  ~TCounted() override { ++*freed_; }

 private:
  int* freed_;
};

TEST(ItemsArrayTest, FreeingReleasesObjectsButDeleteDoesNot) {
  int freed = 0;
  auto* kept = new TCounted(&freed);
  {
    Owned<TItemsArray> a(new TItemsArray(2, 2));
    a->Insert(kept);
    for (int i = 0; i < 3; ++i) a->Insert(new TCounted(&freed));
    a->Insert(nullptr);  // ignored when freed
    // Takes the pointer out without destroying the object, which the test then has to free itself.
    a->Delete(kept);
    EXPECT_EQ(freed, 0);
    a->AtFree(0);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(a->Count(), 3);
  }
  // One object went by AtFree and two with the array. The kept one is not among them.
  EXPECT_EQ(freed, 3);
  FreeObject(kept);
}

// Refuses to free the item 2.
class TStubborn : public TItemsArray {
 public:
  using TItemsArray::TItemsArray;
  ~TStubborn() override {
    FreeAllLogged(*this);
    // Copied out here because the member disappears together with the object.
    if (onDestroy != nullptr) *onDestroy = freed;
  }
  std::vector<intptr_t> freed;
  std::vector<intptr_t>* onDestroy = nullptr;  // receives `freed` at the end
  void FreeItem(void* item) override {
    // Each refusal is recorded as -1. The size check ends the refusals after five entries, so code
    // that kept retrying the item would finish instead of looping for ever.
    if (item == Ptr(2) && freed.size() < 5) {
      freed.push_back(-1);
      throw ECollectionException("busy");
    }
    freed.push_back(reinterpret_cast<intptr_t>(item));
  }
};

TEST(ItemsArrayTest, FailedFreeAllKeepsOnlyTheItemsNotFreed) {
  TStubborn a(4, 4);
  Fill(a, 4);
  EXPECT_THROW(a.FreeAll(), ECollectionException);
  // Item 1 was freed and item 2 was dropped although its release failed. Only 3 and 4 remain, so a
  // second call does not meet the failing item again.
  ASSERT_EQ(a.Count(), 2);
  EXPECT_EQ(a.At(0), Ptr(3));
  a.FreeAll();
  EXPECT_EQ(a.freed, (std::vector<intptr_t>{1, -1, 3, 4}));
}

// A destructor that cannot raise frees every item all the same and leaves a
// trace of each release that failed.
TEST(ItemsArrayTest, DestructorFreesEveryItemAndLogsTheFailure) {
  LogCapture log;
  std::vector<intptr_t> freed;
  {
    TStubborn a(4, 4);
    Fill(a, 4);
    a.onDestroy = &freed;
  }
  EXPECT_EQ(freed, (std::vector<intptr_t>{1, -1, 3, 4}));
  EXPECT_EQ(log.Count("busy"), 1);
}

TEST(SortedItemsArrayTest, DuplicatesRefusedOrPlacedBeforeTheFirstEqualKey) {
  TKeyedArray a;
  for (int key : {5, 1, 3}) a.Insert(new Keyed{key, 0});
  auto* dup = new Keyed{3, 1};
  // A refused item is not taken over, so the caller still has to delete it.
  EXPECT_EQ(a.InsertSorted(dup), -1);
  delete dup;
  EXPECT_EQ(a.Count(), 3);
  EXPECT_EQ(a.Get(0).key, 1);
  EXPECT_EQ(a.Get(2).key, 5);

  a.SetDuplicates(true);
  auto* second = new Keyed{3, 2};
  auto* third = new Keyed{3, 3};
  a.Insert(second);
  // The equal keys start at index 1, and a new one goes in front of them. The tags of key 3
  // therefore read 3, 2, 0, the latest first.
  EXPECT_EQ(a.InsertSorted(third), 1);
  ASSERT_EQ(a.Count(), 5);
  EXPECT_EQ(a.Get(1).tag, 3);
  EXPECT_EQ(a.Get(2).tag, 2);
  EXPECT_EQ(a.Get(3).tag, 0);
  // IndexOf finds the very pointer among equal keys.
  EXPECT_EQ(a.IndexOf(second), 2);
  Keyed stranger{3, 9};
  EXPECT_EQ(a.IndexOf(&stranger), -1);
  Keyed absent{4, 0};
  int at = 0;
  EXPECT_FALSE(a.Search(&absent, at));
  // For a missing key the position is where it would be inserted: after 1, 3, 3, 3 and before 5.
  EXPECT_EQ(at, 4);
}

TEST(StringItemsArrayTest, OrdinalOrderAndNoDuplicates) {
  TStringItemsArray s(2, 2);
  for (const char* t : {"b", "я", "B", "a", "b", "Я"}) s.Add(t);
  ASSERT_EQ(s.Count(), 5);
  const char* expected[] = {"B", "a", "b", "Я", "я"};  // bytes 0x42 0x61 0x62 0xDF 0xFF
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.Str(i), expected[i]);
  s.SetDuplicates(true);
  s.Add("b");
  EXPECT_EQ(s.Count(), 6);
}

}  // namespace
