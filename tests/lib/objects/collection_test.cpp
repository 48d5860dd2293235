// Tests of the collection family: growth and index errors, sorted search and
// insertion, and the stored forms against bytes built by hand from the
// layout in collection_format.h.
#include "lib/objects/collection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/text/short_str.h"
#include "lib/objects/file_collection.h"
#include "lib/objects/object_stream.h"
#include "lib/objects/record_collections.h"
#include "lib/objects/string_collections.h"
#include "tests/lib/objects/mem_stream.h"

using namespace objlib;
using objlib_test::Bytes;
using objlib_test::MemStream;

namespace {

// Sorted collection of plain ints that it does not own, keyed by value.
class tIntCollection : public tSortedCollection {
 public:
  using tSortedCollection::tSortedCollection;
  // The items must be dropped here: once the base destructor runs, virtual calls no longer reach
  // the FreeItem below, and these ints were never allocated by the collection.
  ~tIntCollection() override { DeleteAll(); }
  int Compare(const void* a, const void* b) override {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
  }
  void FreeItem(void*) override {}
};

// Turns the outcome into text so that a message can be compared directly. Other exception types
// pass through and fail the test.
std::string CollectionError(const std::function<void()>& f) {
  try {
    f();
  } catch (const ECollectionException& e) {
    return e.Message();
  }
  return "no error";
}

// The copy is allocated with new[] and has room for the terminator; the collection it is inserted
// into takes it over.
char* NewCStr(const char* s) {
  char* p = new char[std::strlen(s) + 1];
  std::strcpy(p, s);
  return p;
}

// An NR record: `prefix` bytes, then the key as short string.
uint8_t* NewNRRecord(const std::string& prefix, const std::string& key) {
  // One byte holds the key length, so keys must stay within 255 characters. Prefix "\x01\x02" with
  // key "beta" makes seven bytes: 1, 2, 4, then the letters. Records come from NewRecord and go
  // back through DisposeRecord.
  uint8_t* r = NewRecord(prefix.size() + 1 + key.size());
  std::memcpy(r, prefix.data(), prefix.size());
  r[prefix.size()] = static_cast<uint8_t>(key.size());
  std::memcpy(r + prefix.size() + 1, key.data(), key.size());
  return r;
}

template <class T>
Owned<T> Load(const std::string& bytes) {
  MemStream s(bytes);
  Owned<T> c(new T(s));
  // The constructor must consume the form to its last byte; a leftover would mean that a field was
  // misread or skipped.
  EXPECT_EQ(s.GetPos(), s.GetSize());
  return c;
}

// Store writes the bare contents; the class marker seen in the registry test is added by the
// stream's Put.
std::string Stored(tSObject& c) {
  MemStream s;
  c.Store(s);
  return s.data;
}

}  // namespace

TEST(CollectionTest, GrowthStepsAndOverflow) {
  struct Case {
    int16_t limit, delta;
    int16_t limitAfterGrowth;  // 0: the growth fails with -2
  };
  // The step is the larger of Delta and, above 1024, a sixteenth of the limit held to 256: 2000 /
  // 16 = 125 gives 2125, while 8000 / 16 = 500 is cut to 256 and gives 8256. From 16300 a step of
  // 256 would reach 16556, so the limit stops at 16380.
  const Case cases[] = {
      {3, 0, 0},          // Delta 0: exactly `limit` items
      {0, 4, 4},          //
      {2000, 8, 2125},    // above 1024: a sixteenth
      {2000, 200, 2200},  // never less than Delta
      {8000, 8, 8256},    // at most 256
      {16380, 8, 0},      // the cap
      {16300, 256, 16380},
  };
  int dummy = 0;
  for (const Case& c : cases) {
    tTempCollection coll(c.limit, c.delta);
    // The same address can be inserted repeatedly because a temp collection neither compares nor
    // frees its items.
    for (int i = 0; i < c.limit; ++i) coll.Insert(&dummy);
    // Filling the collection exactly must not trigger growth; only the insert after it does.
    ASSERT_EQ(coll.Limit(), c.limit);
    if (c.limitAfterGrowth == 0) {
      EXPECT_EQ(CollectionError([&] { coll.Insert(&dummy); }), "Переполнение коллекции") << c.limit;
      // The refused insert must not have counted the item before failing.
      EXPECT_EQ(coll.Count(), c.limit);
    } else {
      coll.Insert(&dummy);
      EXPECT_EQ(coll.Limit(), c.limitAfterGrowth) << c.limit;
    }
  }
}

TEST(CollectionTest, IndexOperationsAndErrors) {
  int a = 1, b = 2, c = 3;
  tTempCollection coll(2, 2);
  coll.AtInsert(0, &b);
  // Inserting at 0 moves &b up to index 1, so the order is a, b and then c at the end.
  coll.AtInsert(0, &a);
  coll.AtInsert(2, &c);  // index may equal Count
  EXPECT_EQ(coll.At(0), &a);
  EXPECT_EQ(coll.At(2), &c);
  EXPECT_EQ(coll.IndexOf(&c), 2);
  coll.Delete(&b);
  EXPECT_EQ(coll.Count(), 2);
  EXPECT_EQ(coll.At(1), &c);
  EXPECT_EQ(CollectionError([&] { coll.At(2); }), "Индекс коллекции (2) вне границ");
  EXPECT_EQ(CollectionError([&] { coll.AtInsert(3, &a); }), "Индекс коллекции (3) вне границ");
  EXPECT_EQ(CollectionError([&] { coll.AtPut(-1, &a); }), "Индекс коллекции (-1) вне границ");
  // The pointer is already gone, so the lookup yields -1 and that value shows up in the message.
  EXPECT_EQ(CollectionError([&] { coll.Delete(&b); }), "Индекс коллекции (-1) вне границ");
  coll.SetLimit(0);  // never below Count
  EXPECT_EQ(coll.Limit(), 2);
}

TEST(CollectionTest, PackAndFreeing) {
  int a = 1, b = 2;
  tTempCollection coll(4, 4);
  for (void* p : {static_cast<void*>(nullptr), static_cast<void*>(&a), static_cast<void*>(nullptr),
                  static_cast<void*>(&b)}) {
    coll.Insert(p);
  }
  // Pack removes the nil items and closes the gaps while keeping the order of the others.
  coll.Pack();
  ASSERT_EQ(coll.Count(), 2);
  EXPECT_EQ(coll.At(0), &a);
  EXPECT_EQ(coll.At(1), &b);
  tTempCollection nils(2, 2);
  nils.Insert(nullptr);
  nils.Insert(nullptr);
  nils.Pack();
  EXPECT_EQ(nils.Count(), 0);

  // Owning collections free what they hold (the sanitizer checks leaks and
  // double frees); a temp collection frees nothing.
  tSObject* kept = new tSObject();
  {
    // The inner scope makes both destructors run before FreeObject below. If the temp collection
    // had freed `kept`, that call would free it a second time.
    Owned<tCollection> owner(new tCollection(2, 2));
    owner->Insert(new tSObject());
    owner->Insert(new tSObject());
    // One object is freed here and the other by the destructor; an item left in place after AtFree
    // would be freed twice.
    owner->AtFree(0);
    tTempCollection temp(1, 1);
    temp.Insert(kept);
    temp.FreeAll();
    EXPECT_EQ(temp.Count(), 0);
  }
  FreeObject(kept);
}

TEST(SortedCollectionTest, SearchAndInsert) {
  int v[] = {10, 20, 30};
  tIntCollection coll(4, 4);
  for (int& x : v) EXPECT_TRUE(coll.Insert(&x));
  struct Case {
    int key;
    bool found;
    int index;
  };
  for (const Case& c :
       {Case{5, false, 0}, Case{20, true, 1}, Case{25, false, 2}, Case{99, false, 3}}) {
    // The impossible start value shows that Search sets the index on a miss too. There it is the
    // place to insert: 25 gives 2, between 20 and 30, and 99 gives 3, which equals Count.
    int index = -5;
    EXPECT_EQ(coll.Search(&c.key, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  int dup = 20;
  EXPECT_FALSE(coll.Insert(&dup));
  EXPECT_EQ(coll.Count(), 3);
  EXPECT_EQ(coll.IndexOf(&dup), 1);  // without Duplicates: the position of the equal key

  coll.SetDuplicates(true);
  EXPECT_TRUE(coll.Insert(&dup));
  EXPECT_EQ(coll.At(1), &dup);  // in front of the equal keys
  // With duplicates allowed, IndexOf starts at the first equal key and walks on until the pointer
  // itself is met, passing `dup` at 1.
  EXPECT_EQ(coll.IndexOf(&v[1]), 2);
  int absent = 20;
  EXPECT_EQ(coll.IndexOf(&absent), -1);  // equal key, pointer not met
  int index = 0;
  // Search compares keys and not pointers, and reports the first of the equal ones.
  EXPECT_TRUE(coll.Search(&dup, index));
  EXPECT_EQ(index, 1);
}

TEST(CollectionStoreTest, StringCollections) {
  tStringCollection strings(4, 2);
  strings.Insert(NewShortStr("b"));
  strings.Insert(NewShortStr("B"));
  strings.Insert(nullptr);
  EXPECT_FALSE(strings.Insert(NullShortStr));  // equal to the nil item's empty key
  // Sorted byte-wise: nil (empty), "B", "b"; Duplicates last.
  const std::string shortForm = Bytes({3, 0, 4, 0, 2, 0, 0, 1, 'B', 1, 'b', 0});
  // The form opens with Count 3, Limit 4 and Delta 2 as 16-bit values, low byte first. Items
  // follow as length byte plus text, and the nil item is a bare 0, so nil and an empty string look
  // alike once stored.
  EXPECT_EQ(Stored(strings), shortForm);
  auto loaded = Load<tStringCollection>(shortForm);
  ASSERT_EQ(loaded->Count(), 3);
  EXPECT_EQ(ShortStrToString(static_cast<uint8_t*>(loaded->At(2))), "b");

  tStrCollection cstrs(2, 1);
  cstrs.SetDuplicates(true);
  cstrs.Insert(NewCStr("ёж"));
  cstrs.Insert(NewCStr("abc"));
  cstrs.Insert(nullptr);
  const std::string strForm =
      Bytes({3, 0, 3, 0, 1, 0, 0, 0, 3, 0, 'a', 'b', 'c', 2, 0, 0xB8, 0xE6, 1});
  // These strings carry a 16-bit length. The third insert raised Limit from 2 to 3, and "ёж" is
  // stored as its two Windows-1251 bytes.
  EXPECT_EQ(Stored(cstrs), strForm);
  auto loadedC = Load<tStrCollection>(strForm);
  EXPECT_TRUE(loadedC->Duplicates());
  // A stored length of 0 loads as a nil pointer, not as an allocated empty string.
  EXPECT_EQ(loadedC->At(0), nullptr);
  EXPECT_STREQ(static_cast<char*>(loadedC->At(2)), "ёж");
}

TEST(CollectionStoreTest, NRCollection) {
  tNRCollection coll(2, 2, 2, 40);
  coll.Insert(NewNRRecord("\x01\x02", "beta"));
  coll.Insert(NewNRRecord("\x03\x04", "ALPHA"));
  // A refused insert leaves ownership with the caller, hence the DisposeRecord below.
  uint8_t* refused = NewNRRecord("\x05\x06", "Beta");
  EXPECT_FALSE(coll.Insert(refused));
  DisposeRecord(refused);
  // Keys compare with ASCII letters folded: "Beta" equals "beta" and was refused.
  ASSERT_EQ(coll.Count(), 2);
  const std::string form = Bytes({40, 0, 2, 0,                        // RecordSize, KeyOffset
                                  2,  0, 2, 0,   2,   0,              // Count, Limit, Delta
                                  3,  4, 5, 'A', 'L', 'P', 'H', 'A',  //
                                  1,  2, 4, 'b', 'e', 't', 'a', 0});
  // Records are written up to the end of their key, 8 and 7 bytes here, and not padded to the
  // RecordSize of 40. "ALPHA" comes first although it was inserted second.
  EXPECT_EQ(Stored(coll), form);
  auto loaded = Load<tNRCollection>(form);
  EXPECT_EQ(loaded->RecordSize(), 40);
  EXPECT_EQ(loaded->KeyOffset(), 2);
  EXPECT_EQ(Stored(*loaded), form);

  // Equal RecordSize and KeyOffset still round-trip.
  tNRCollection equal(1, 1, 3, 3);
  // Three prefix bytes place the key's length byte at offset 3, matching KeyOffset.
  equal.Insert(NewNRRecord("xyz", "k"));
  auto back = Load<tNRCollection>(Stored(equal));
  EXPECT_EQ(back->KeyOffset(), 3);
  EXPECT_EQ(Stored(*back), Stored(equal));
}

TEST(CollectionStoreTest, RCollection) {
  tRCollection coll(2, 2, 3);
  uint8_t* r = NewRecord(3);
  std::memcpy(r, "abc", 3);
  coll.Insert(r);
  coll.Insert(nullptr);
  // ItemSize 3 follows the usual three header values, and a nil item is written as three zero
  // bytes so that the items keep a fixed width.
  const std::string form = Bytes({2, 0, 2, 0, 2, 0, 3, 0, 'a', 'b', 'c', 0, 0, 0});
  EXPECT_EQ(Stored(coll), form);
  auto loaded = Load<tRCollection>(form);
  EXPECT_EQ(loaded->ItemSize(), 3);
  EXPECT_EQ(std::memcmp(loaded->At(0), "abc", 3), 0);

  // An empty collection stores no ItemSize and loads with ItemSize 0.
  tRCollection empty(0, 4, 7);
  // Six header bytes are the whole form, so the ItemSize of 7 is lost on the way.
  EXPECT_EQ(Stored(empty), Bytes({0, 0, 0, 0, 4, 0}));
  EXPECT_EQ(Load<tRCollection>(Stored(empty))->ItemSize(), 0);

  // Records of size 0 round-trip: ItemSize is read once, not per item.
  tRCollection zero(2, 0, 0);
  zero.Insert(NewRecord(0));
  zero.Insert(NewRecord(0));
  // Eight bytes are stored whatever the number of items; Count alone says that there are two.
  EXPECT_EQ(Stored(zero), Bytes({2, 0, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Load<tRCollection>(Stored(zero))->Count(), 2);
}

TEST(CollectionStoreTest, FileCollectionOrderAndRoundTrip) {
  TFileCollection files(4, 4);
  auto add = [&](const char* name, int32_t attr) {
    files.Insert(new tFileSearchRec{0x5A21, 70000, attr, name});
  };
  add("..", kFileAttrDirectory);
  add("sub", kFileAttrDirectory);
  add("b.txt", 0x20);
  add("A.TXT", 0x20);
  std::vector<std::string> names;
  for (int i = 0; i < files.Count(); ++i) {
    names.push_back(static_cast<tFileSearchRec*>(files.At(i))->Name);
  }
  // Plain files come first with letter case ignored, then directories, and ".." goes last.
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "b.txt", "sub", ".."}));
  const std::string form = Stored(files);
  // The window skips the six header bytes. After the four bytes of 0x5A21 comes 70000 = 0x11170 in
  // eight bytes, low byte first, then four bytes of attributes, a 16-bit name length of 5 and the
  // first four letters of the name.
  EXPECT_EQ(form.substr(6, 22), Bytes({0x21, 0x5A, 0, 0, 0x70, 0x11, 1,   0,   0,   0,  0, 0,  //
                                       0x20, 0,    0, 0, 5,    0,    'A', '.', 'T', 'X'}));
  auto loaded = Load<TFileCollection>(form);
  EXPECT_EQ(Stored(*loaded), form);
}

TEST(CollectionStoreTest, PutAndGetThroughTheRegistry) {
  const std::pair<const char*, int16_t> ids[] = {{"tCollection", 50},    {"tStringCollection", 51},
                                                 {"tStrCollection", 60}, {"TFileCollection", 61},
                                                 {"tNRCollection", 54},  {"tRCollection", 55}};
  for (const auto& [name, id] : ids) {
    // A lookup by number must lead to the class of the expected name. These numbers appear in
    // stored data, so changing one would break reading it.
    const tStreamTypeEntry* e = IsRegistred(id, "");
    ASSERT_NE(e, nullptr) << name;
    EXPECT_STREQ(e->Type->Class->name, name);
  }
  EXPECT_EQ(IsRegistred(0, "tSortedCollection"), nullptr);
  EXPECT_EQ(IsRegistred(0, "tTempCollection"), nullptr);

  // A collection of objects: each item is an object record of its own.
  tCollection outer(1, 1);
  auto* inner = new tStrCollection(1, 1);
  inner->Insert(NewCStr("x"));
  // The outer collection now owns `inner` and frees it together with its string.
  outer.Insert(inner);
  outer.Insert(nullptr);
  MemStream s;
  s.Put(&outer);
  const std::string record = Bytes({0xFF, 0xFF, 11}) + "tCollection" + Bytes({2, 0, 2, 0, 1, 0}) +
                             Bytes({0xFF, 0xFF, 14}) + "tStrCollection" +
                             Bytes({1, 0, 1, 0, 1, 0, 1, 0, 'x', 0}) + Bytes({0, 0});
  // An object written by name starts with 0xFF 0xFF, the length of the name and the name itself,
  // then its contents; the nested object repeats this and a nil item is two zero bytes. The first
  // eight bytes of the stream are left out of the comparison.
  EXPECT_EQ(s.data.substr(8), record);

  // An earlier writer's numeric marker finds the same class.
  MemStream byId(Bytes({51, 0, 1, 0, 1, 0, 0, 0, 2, 'h', 'i', 0}));
  // The marker 51 is the registered number of tStringCollection, and the rest is its ordinary
  // stored form with one item, "hi".
  Owned<tSObject> obj(byId.Get());
  auto* strings = dynamic_cast<tStringCollection*>(obj.get());
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(ShortStrToString(static_cast<uint8_t*>(strings->At(0))), "hi");

  s.Seek(0);
  Owned<tSObject> back(s.Get());
  auto* coll = dynamic_cast<tCollection*>(back.get());
  ASSERT_NE(coll, nullptr);
  ASSERT_EQ(coll->Count(), 2);
  EXPECT_EQ(coll->At(1), nullptr);
  // Items come back as void*, which dynamic_cast does not accept, so the pointer is first turned
  // into the tSObject* it was stored as.
  auto* innerBack = dynamic_cast<tStrCollection*>(static_cast<tSObject*>(coll->At(0)));
  ASSERT_NE(innerBack, nullptr);
  EXPECT_STREQ(static_cast<char*>(innerBack->At(0)), "x");
}

TEST(CollectionStoreTest, CorruptFormsRaiseAndFreeWhatWasRead) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string collectionError;  // empty: a stream read error (-3)
    bool nr = false;
  };
  // Counts are signed 16-bit values: 0xFFFF reads as -1 and 0x7FFF as 32767. The two NR cases end
  // inside a record, one within its four prefix bytes and one after a single letter of a
  // three-letter key.
  const Case cases[] = {
      {"count above limit", Bytes({5, 0, 2, 0, 1, 0, 0, 1, 'a'}), "Переполнение коллекции"},
      {"negative count", Bytes({0xFF, 0xFF, 2, 0, 1, 0}), "Индекс коллекции (-1) вне границ"},
      {"count beyond 16380", Bytes({0xFF, 0x7F, 0xFF, 0x7F, 0, 0}), "Переполнение коллекции"},
      {"items cut short", Bytes({2, 0, 2, 0, 1, 0, 1, 'a', 3, 'b'}), ""},
      {"missing Duplicates", Bytes({1, 0, 1, 0, 1, 0, 1, 'a'}), ""},
      {"NR key length beyond the end", Bytes({0, 0, 4, 0, 1, 0, 1, 0, 1, 0, 1, 2}), "", true},
      {"NR key shorter than its length", Bytes({0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 9, 3, 'a'}), "",
       true},
  };
  for (const Case& c : cases) {
    MemStream s(c.bytes);
    try {
      if (c.nr) {
        // When the constructor throws, Owned never receives a pointer and the destructor of the
        // class does not run, so the items read so far must be released while the exception
        // unwinds.
        Owned<tNRCollection> coll(new tNRCollection(s));
      } else {
        Owned<tStringCollection> coll(new tStringCollection(s));
      }
      // Unlike FAIL, this records the failure and lets the remaining cases run.
      ADD_FAILURE() << c.what;
    } catch (const ECollectionException& e) {
      EXPECT_EQ(e.Message(), c.collectionError) << c.what;
    } catch (const EStreamException& e) {
      EXPECT_TRUE(c.collectionError.empty()) << c.what;
      EXPECT_EQ(e.Status, kStReadError) << c.what;
    }
  }
}
