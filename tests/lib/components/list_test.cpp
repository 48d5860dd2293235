// tList and tStrings: growth, sorted and named insertion, ownership of items,
// change notifications and text.
#include "lib/components/list.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "lib/streams/memory_stream.h"

namespace {

// Counts its destructions.
class TCounted : public TObject {
  KALO_CLASS(TCounted, TObject)
 public:
  // `freed` may be null for an object that isn't counted; otherwise the counter must outlive the
  // object, because the destructor writes to it.
  explicit TCounted(int* freed = nullptr) : freed_(freed) {}
  ~TCounted() override {
    if (freed_ != nullptr) ++*freed_;
  }

 private:
  int* freed_;
};

// Only an exception of type E becomes text. Any other type escapes and fails the test, and when
// nothing is thrown the fixed text "no exception" shows up in the failed comparison.
template <class E, class F>
std::string MessageOf(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "no exception";
}

// A list of plain numbers: integer-typed, so it frees nothing.
Owned<tList> IntList() {
  auto list = MakeOwned<tList>();
  list->SetItemType(TypeInfoOf<int32_t>());
  return list;
}

std::vector<std::string> Names(const tList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetName(i));
  return out;
}

TEST(ListTest, CapacityGrowsByFourEightSixteen) {
  const struct {
    int adds;
    int capacity;
  } cases[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {17, 32}, {33, 48}};
  // Capacity is checked on both sides of a step: the 5th addition takes 4 to 8, the 9th takes 8 to
  // 16, the 17th takes 16 to 32, and the 33rd takes 32 to 48, so from 16 on the step stays at 16
  // instead of doubling.
  for (const auto& c : cases) {
    auto list = IntList();
    list->SetDuplicates(dupAccept);
    for (int i = 0; i < c.adds; ++i) list->Add(IntItem(i));
    EXPECT_EQ(list->Capacity(), c.capacity) << c.adds << " additions";
    EXPECT_EQ(list->Count(), c.adds);
  }
}

TEST(ListTest, IndexErrorsAndEmptyEnds) {
  auto list = IntList();
  EXPECT_EQ(MessageOf<EListError>([&] { list->First(); }), "Индекс списка вне границ");
  EXPECT_THROW(list->Last(), EListError);
  // A refused insertion must store nothing: after the single Add below, index 1 is still out of
  // range.
  EXPECT_THROW(list->Insert(1, IntItem(1)), EListError);
  list->Add(IntItem(7));
  EXPECT_THROW(list->Get(1), EListError);
  EXPECT_THROW(list->Get(-1), EListError);
  EXPECT_THROW(list->SetCount(-1), EListError);
  EXPECT_EQ(ItemInt(list->Last()), 7);
}

TEST(ListTest, SortedListHonoursDuplicatePolicy) {
  auto list = IntList();
  // Sorting is switched on while the list is empty, so each Add has to find its own place: 30,
  // then 10 30, then 10 20 30.
  list->SetSorted(true);
  for (int v : {30, 10, 20}) list->Add(IntItem(v));
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(ItemInt(list->Get(0)), 10);
  EXPECT_EQ(ItemInt(list->Get(2)), 30);

  // dupIgnore (the default): the index of the equal key, nothing inserted.
  EXPECT_EQ(list->Add(IntItem(20)), 1);
  EXPECT_EQ(list->Count(), 3);

  list->SetDuplicates(dupError);
  EXPECT_EQ(MessageOf<EListError>([&] { list->Add(IntItem(10)); }),
            "Невозможно повторение строк в списке");
  EXPECT_EQ(list->Count(), 3);

  // A sorted list inserts at the key's place whatever index is asked.
  EXPECT_EQ(list->Insert(0, IntItem(25)), 2);
  list->SetDuplicates(dupAccept);
  // The list holds 10 20 25 30 here. The second 20 goes in at index 1 and pushes 25 from index 2
  // to 3, which the lookup below relies on.
  EXPECT_EQ(list->Add(IntItem(20)), 1);  // before its equal
  EXPECT_EQ(list->Count(), 5);
  EXPECT_EQ(list->IndexOf(IntItem(25)), 3);
  EXPECT_EQ(list->IndexOf(IntItem(99)), -1);
}

// The operands are swapped to reverse the order: for a = 1 and b = 3 the result is 2, so 1 sorts
// after 3.
int Descending(void*, void* a, void* b) { return static_cast<int>(ItemInt(b) - ItemInt(a)); }

TEST(ListTest, CompareMethodOrdersTheKeys) {
  auto list = IntList();
  list->CompareMethod = tListSortCompare::FromFunction<&Descending>();
  for (int v : {1, 3, 2}) list->Add(IntItem(v));
  // The items were added unsorted as 1 3 2, so turning sorting on has to reorder what is already
  // there, using the comparison set above.
  list->SetSorted(true);
  EXPECT_EQ(ItemInt(list->Get(0)), 3);
  EXPECT_EQ(ItemInt(list->Get(2)), 1);
}

TEST(ListTest, NamedOperations) {
  auto list = IntList();
  EXPECT_EQ(MessageOf<EListError>([&] { list->AddName(nullptr, "a"); }),
            "Операция допустима только для списка с именами");
  EXPECT_EQ(list->GetName(0), "");  // an unnamed list has no names to check

  list->SetNamed(true);
  // Without dupAccept the second "alpha" could not be relied on to enter, and the removal below
  // needs two of them.
  list->SetDupNames(dupAccept);
  for (const char* n : {"delta", "alpha", "charlie", "alpha"}) list->AddName(IntItem(1), n);
  // Both index 1 and index 3 match; the first one is returned.
  EXPECT_EQ(list->IndexOfName("ALPHA"), 1);  // names ignore case by default
  EXPECT_EQ(list->IndexOf("charlie"), 2);
  EXPECT_EQ(list->IndexOfName("zulu"), -1);

  // The item is taken out first and then put back at index 2 of the remaining three, so "delta"
  // ends up before the last "alpha".
  list->Move(0, 2);  // the name travels with its item
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"alpha", "charlie", "delta", "alpha"}));
  // One call removes both entries named "alpha"; the 0 it returns is where the first of them
  // stood.
  EXPECT_EQ(list->RemoveByName("alpha"), 0);
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"charlie", "delta"}));

  list->SetDupNames(dupError);
  EXPECT_THROW(list->AddName(nullptr, "Delta"), EListError);
  list->SetDupNames(dupIgnore);
  // "Delta" equals the stored "delta" when case is ignored, so the index of the existing entry
  // comes back and the list keeps its two items.
  EXPECT_EQ(list->AddName(nullptr, "Delta"), 1);
  EXPECT_EQ(list->Count(), 2);
}

TEST(ListTest, SortedByNameKeepsOrderAndCaseNameResorts) {
  auto list = MakeOwned<tList>();
  list->SetDupNames(dupAccept);
  // Sorting by name needs names, so this call also turns Named on, as the next check shows.
  list->SetSortedByName(true);
  EXPECT_TRUE(list->Named());
  for (const char* n : {"b", "C", "a", "B"}) list->AddName(nullptr, n);
  EXPECT_EQ(list->IndexOfName("c"), 3);
  EXPECT_EQ(list->GetName(0), "a");

  // Changing the comparison must re-sort at once, because a search in a list ordered by the old
  // rule could miss names. The expected a b B C is not byte order, where capitals would come
  // before "a".
  list->SetCaseName(true);
  // Case-sensitive now, and the order agrees with the comparison in use.
  EXPECT_EQ(list->IndexOfName("c"), -1);
  EXPECT_EQ(list->IndexOfName("C"), 3);
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"a", "b", "B", "C"}));

  // Renaming an entry in a name-sorted list moves it: "z" leaves index 0 and settles at the end.
  list->PutName(0, "z");
  EXPECT_EQ(list->GetName(3), "z");
}

TEST(ListTest, GetByNameLikeThat) {
  auto list = MakeOwned<tList>();
  list->SetNamed(true);
  for (const char* n : {"Москва", "Минск", "Мурманск"}) list->AddName(nullptr, n);
  // "Москва" shares one letter with the text and "Минск" shares two, so index 1 wins.
  EXPECT_EQ(list->GetByNameLikeThat("Ми", 0), 1);   // best agreement
  EXPECT_EQ(list->GetByNameLikeThat("xyz", 0), 0);  // nothing agrees: start
  EXPECT_EQ(list->GetByNameLikeThat("Мо", 5), 5);   // start past the end

  list->SetSortedByName(true);  // Минск, Москва, Мурманск
  EXPECT_EQ(list->GetByNameLikeThat("Москва", 0), 1);
  EXPECT_EQ(list->GetByNameLikeThat("Мос", 0), 1);      // insertion point
  // The insertion point would be 1, but "Минск" just before it shares five letters with the text
  // while "Москва" shares only one, so the result steps back to 0.
  EXPECT_EQ(list->GetByNameLikeThat("Минскер", 0), 0);  // the name before agrees longer
  // The text sorts after every name and shares no letter with the last one, so the result equals
  // Count and is not the index of an existing item. Callers must allow for that.
  EXPECT_EQ(list->GetByNameLikeThat("Я", 0), 3);
}

TEST(ListTest, PutFreesTheOwnedItemUnlessTemporal) {
  int freed = 0;
  auto list = MakeOwned<tList>();
  // A class item type makes the list the owner of its objects, so whatever leaves a slot through
  // Put is destroyed.
  list->SetItemType(ClassTypeInfo(TCounted::StaticClass()));
  list->Add(new TCounted(&freed));
  list->Put(0, new TCounted(&freed));
  EXPECT_EQ(freed, 1);
  // Put has to notice that old and new are the same pointer; freeing the old one first would leave
  // the slot pointing at a destroyed object.
  list->Put(0, list->Get(0));  // the same object again is kept
  EXPECT_EQ(freed, 1);

  // A Temporal list frees nothing: the object in the slot stays ours.
  list->SetTemporal(true);
  // The pointer is taken over before the slot is cleared. After Put(0, nullptr) nothing else would
  // refer to the object, and it would leak.
  Owned<TCounted> kept(static_cast<TCounted*>(list->GetObject(0)));
  list->Put(0, nullptr);
  EXPECT_EQ(freed, 1);
  kept.reset();
  EXPECT_EQ(freed, 2);
}

TEST(ListTest, FreeAllAndDestructionFreeOnlyWhenOwning) {
  int freed = 0;
  {
    auto list = MakeOwned<tList>();
    list->SetItemType(ClassTypeInfo(TCounted::StaticClass()));
    list->SetDuplicates(dupAccept);
    for (int i = 0; i < 3; ++i) list->Add(new TCounted(&freed));
    // AtFree destroys one object and closes the gap. The other two are left for the list's
    // destructor at the end of the block, which brings the count to 3.
    list->AtFree(0);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(list->Count(), 2);
  }
  EXPECT_EQ(freed, 3);

  // Declared outside the block so that the objects outlive the list, and after `freed` so that
  // they are destroyed while the counter still exists.
  std::vector<Owned<TCounted>> mine;
  {
    auto list = MakeOwned<tList>();
    list->SetTemporal(true);
    list->SetItemType(ClassTypeInfo(TCounted::StaticClass()));
    for (int i = 0; i < 2; ++i) {
      mine.emplace_back(new TCounted(&freed));
      list->Add(mine.back().get());
    }
    // FreeAll on a Temporal list only empties it; the objects still belong to `mine`, so `freed`
    // stays at 3.
    list->FreeAll();
    EXPECT_EQ(list->Count(), 0);
  }
  EXPECT_EQ(freed, 3);
}

TEST(ListTest, StringTypedListKeepsCopies) {
  auto list = MakeOwned<tList>();
  list->SetItemType(TypeInfoOf<std::string>());
  list->SetNamed(true);
  list->PutValue("city", "Тверь");
  std::string s = "Псков";
  list->PutValue("town", s);
  // The caller's string changes after the call, so the check below passes only if the list stored
  // a copy of the text.
  s = "changed";
  EXPECT_EQ(list->GetValue("town"), "Псков");
  EXPECT_EQ(list->GetValue("city"), "Тверь");
  list->PutValue("city", "Омск");
  EXPECT_EQ(list->GetValue("city"), "Омск");
  // An unknown name yields an empty string instead of an exception, so it can't be told apart from
  // an empty value.
  EXPECT_EQ(list->GetValue("none"), "");
  list->Delete(0);
  EXPECT_EQ(list->GetString(0), "Псков");
}

TEST(ListTest, PackExchangeAndRemove) {
  auto list = IntList();
  list->SetDuplicates(dupAccept);
  for (int v : {1, 0, 2, 0, 3}) list->Add(IntItem(v));
  // Pack drops the two zero items and closes the gaps, leaving 1 2 3. The exchange then makes it 3
  // 2 1, so removing 2 returns index 1.
  list->Pack();
  ASSERT_EQ(list->Count(), 3);
  list->Exchange(0, 2);
  EXPECT_EQ(ItemInt(list->Get(0)), 3);
  EXPECT_EQ(list->Remove(IntItem(2)), 1);
  EXPECT_EQ(list->Remove(IntItem(2)), -1);
  // Clear gives up the storage as well as the items.
  list->Clear();
  EXPECT_EQ(list->Capacity(), 0);
}

struct ChangeLog {
  int changing = 0;
  int changed = 0;
  bool fail = false;
  void OnChanging(TObject*) { ++changing; }
  void OnChanged(TObject*) {
    ++changed;
    // Thrown after counting, so a refused change still shows in `changed`.
    if (fail) throw EListError("refused");
  }
};

TEST(ListTest, NotificationsAndFailedInsertion) {
  ChangeLog log;
  auto list = IntList();
  list->OnChanging = tNotifyEvent::Bind<&ChangeLog::OnChanging>(&log);
  list->OnChange = tNotifyEvent::Bind<&ChangeLog::OnChanged>(&log);
  list->Add(IntItem(1));
  EXPECT_EQ(log.changing, 1);
  EXPECT_EQ(log.changed, 1);

  // The two additions inside the update pair are reported as one change, so each counter rises
  // from 1 to 2 and not to 3.
  list->BeginUpdate();
  list->Add(IntItem(2));
  list->Add(IntItem(3));
  list->EndUpdate();
  EXPECT_EQ(log.changing, 2);
  EXPECT_EQ(log.changed, 2);

  // A change that its notification refuses leaves the list as it was.
  log.fail = true;
  // OnChange throws once the insertion is under way, so the list has to undo it: three items
  // again, with 1 back at index 0.
  EXPECT_THROW(list->Insert(0, IntItem(9)), EListError);
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(ItemInt(list->Get(0)), 1);
  log.fail = false;
}

TEST(ListTest, SortMovesNamesWithItems) {
  auto list = IntList();
  list->SetNamed(true);
  const int values[] = {5, 3, 9, 1, 7, 3, 8, 2, 6, 4};
  // Each name spells its item's value, so a name parted from its item shows up whatever the final
  // order is. The value 3 occurs twice, but both entries have the same name, so the order of equal
  // items doesn't matter.
  for (int v : values) list->AddName(IntItem(v), std::to_string(v));
  list->Sort(tListSortCompare());
  for (int i = 0; i < list->Count(); ++i) {
    EXPECT_EQ(list->GetName(i), std::to_string(ItemInt(list->Get(i))));
    if (i > 0) {
      EXPECT_LE(ItemInt(list->Get(i - 1)), ItemInt(list->Get(i)));
    }
  }
}

// Two threads add to a plain counter under the list's lock, each entering it
// twice (the lock is reentrant): unless the lock keeps them apart, increments
// are lost and the sanitizers see the race.
TEST(ListTest, MultiThreadLockKeepsThreadsApartAndIsReentrant) {
  auto list = MakeOwned<tList>();
  list->LockList();  // not MultiThread: nothing happens
  list->UnLockList();
  // Must be set before the second thread starts, because LockList does nothing until then.
  list->SetMultiThread(true);
  constexpr int kRounds = 20000;
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < kRounds; ++i) {
      list->LockList();
      list->LockList();
      // The increment is split into a read and a write so that a failing lock would lose updates:
      // if both threads read 5, both write 6.
      const int seen = counter;
      counter = seen + 1;
      list->UnLockList();
      list->UnLockList();
    }
  };
  std::thread other(work);
  work();
  // Joining first makes the read of `counter` below free of a race, and keeps the list alive for
  // as long as the other thread uses it.
  other.join();
  EXPECT_EQ(counter, 2 * kRounds);
}

TEST(StringsTest, TextLinesEndAtCrLfOrBoth) {
  auto strings = MakeOwned<tStrings>();
  // The text has three different line ends; CR LF counts as one, and the final one does not begin
  // an empty fourth line.
  strings->SetTextStr("a\rb\nc\r\n");
  ASSERT_EQ(strings->Count(), 3);
  EXPECT_EQ(Names(*strings), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(strings->GetTextStr(), "a\r\nb\r\nc\r\n");

  // Two line ends in a row keep the empty line between them, and "y" counts as a line without a
  // terminator.
  strings->SetTextStr("x\r\n\r\ny");
  EXPECT_EQ(Names(*strings), (std::vector<std::string>{"x", "", "y"}));
  strings->SetTextStr("");
  EXPECT_EQ(strings->Count(), 0);
  EXPECT_EQ(strings->GetTextStr(), "");
}

TEST(StringsTest, StreamsFromThePositionToTheEnd) {
  auto stream = MakeOwned<tMemoryStream>();
  stream->WriteString("skip|один\r\nдва");
  // Position 5 is just past "skip|", so those bytes must not appear in the first line.
  stream->SetPosition(5);
  auto strings = MakeOwned<tStrings>();
  strings->LoadFromStream(*stream);
  EXPECT_EQ(Names(*strings), (std::vector<std::string>{"один", "два"}));

  auto out = MakeOwned<tMemoryStream>();
  strings->SaveToStream(*out);
  EXPECT_EQ(std::string(static_cast<char*>(out->Memory()), out->Size()), "один\r\nдва\r\n");
}

}  // namespace
