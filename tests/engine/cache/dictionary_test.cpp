// The shared cache's resource dictionary: its file layout, numbering and use
// counts, across real processes.
#include "engine/cache/dictionary.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/cache/dictionary_format.h"
#include "platform/os/codepage.h"
#include "tests/engine/cache/cache_fixture.h"

namespace {

using namespace cache_test;

std::string DictFile(const TempDir& dir) { return dir.path() + "/" + kDictFileName; }

// The leading length counts the whole entry: two 4-byte integers, the name and its closing zero,
// which makes 9 plus the name.
std::string GroupEntry(const std::string& name) {
  return Le32(9 + static_cast<int32_t>(name.size())) + Le32(0) + name + std::string(1, '\0');
}

// 17 is four integers and the zero after the name. The key has no length of its own; it is what
// remains of the entry. `group` is the byte offset of the folder's group entry in the file, so the
// first group has 16, just after the header.
std::string ResEntry(int32_t number, int32_t group, int32_t uses, const std::string& name,
                     const std::string& key) {
  return Le32(17 + static_cast<int32_t>(name.size() + key.size())) + Le32(number) + Le32(group) +
         Le32(uses) + name + std::string(1, '\0') + key;
}

TEST(CacheDictionaryTest, EmptyDictionaryIsSixteenBytesInUse) {
  TempDir dir;
  Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
  const std::string bytes = ReadFile(DictFile(dir));
  ASSERT_GE(bytes.size(), 16u);
  // The second integer is the number of bytes in use, here the header alone. The file itself may
  // be longer, so the tests compare just the part in use.
  EXPECT_EQ(bytes.substr(0, 16), Le32(0x10000) + Le32(16) + Le32(0) + Le32(0));
  EXPECT_EQ(dict->Folder(), os::UpperCase1251(dir.path()));
}

TEST(CacheDictionaryTest, EntriesFollowTheLayout) {
  TempDir dir;
  Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
  const std::string folder = os::UpperCase1251(dir.path() + "/tabs");
  // The key holds a zero byte, so its length is passed separately, and the expected keys below are
  // built with an explicit length too.
  const int32_t a = dict->AddResource(dir.path() + "/tabs/people.kdr", "\x01\x00", 2);
  const int32_t b = dict->AddResource(dir.path() + "/tabs/people.kdr", "\x02\x00", 2);
  // A second folder's group goes in front of the resources, which move up.
  const int32_t c = dict->AddResource(dir.path() + "/x/t.kas", "", 0);
  // The same file with another key is another resource with its own number, though both share one
  // group entry.
  EXPECT_NE(a, b);
  EXPECT_GT(a, 0);

  const std::string groups = GroupEntry(folder) + GroupEntry(os::UpperCase1251(dir.path() + "/x"));
  // The second group begins where the first one ends: 16 + 9 + the length of the folder name. The
  // entries of a and b must still refer to offset 16 after they have moved.
  const int32_t second = 16 + static_cast<int32_t>(GroupEntry(folder).size());
  const std::string resources = ResEntry(a, 16, 1, "PEOPLE.KDR", std::string("\x01\x00", 2)) +
                                ResEntry(b, 16, 1, "PEOPLE.KDR", std::string("\x02\x00", 2)) +
                                ResEntry(c, second, 1, "T.KAS", "");
  const int32_t used = 16 + static_cast<int32_t>(groups.size() + resources.size());
  const std::string expected = Le32(0x10000) + Le32(used) + Le32(2) + Le32(3) + groups + resources;
  EXPECT_EQ(ReadFile(DictFile(dir)).substr(0, used), expected);
}

TEST(CacheDictionaryTest, NamesFoldCaseAndUsesAreCounted) {
  TempDir dir;
  Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
  const int32_t n = dict->AddResource(dir.path() + "/Data/T1.kdr", "k", 1);
  // The same object, spelled differently.
  EXPECT_EQ(dict->AddResource(dir.path() + "/data/./t1.KDR", "k", 1), n);
  // None of these folders exists, so the "." and ".." parts have to be resolved on the name
  // itself.
  EXPECT_EQ(dict->AddResource(dir.path() + "/x/../DATA/t1.kdr", "k", 1), n);
  // File names are folded but the key is compared byte by byte, so "K" makes a second resource.
  EXPECT_NE(dict->AddResource(dir.path() + "/data/t1.kdr", "K", 1), n);

  // Three spellings gave n three uses, so the first two calls return false. True means that the
  // resource is not in the dictionary after the call, which also holds for a number it does not
  // know.
  EXPECT_FALSE(dict->FreeResource(n));
  EXPECT_FALSE(dict->FreeResource(n));
  EXPECT_TRUE(dict->FreeResource(n));  // the last use removes the entry
  EXPECT_TRUE(dict->FreeResource(n));  // no such resource any more
  EXPECT_TRUE(dict->FreeResource(123456));
  const std::string bytes = ReadFile(DictFile(dir));
  // The resource with key "K" is what remains.
  EXPECT_EQ(Int32At(bytes, kDictResourceCountOffset), 1);
  EXPECT_EQ(Int32At(bytes, kDictGroupCountOffset), 1);  // groups stay
}

TEST(CacheDictionaryTest, GrowsBeyondOnePage) {
  TempDir dir;
  Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
  std::vector<int32_t> numbers;
  // Each entry takes 317 bytes plus its name, so 40 of them need more than 12,680 bytes.
  const std::string key(300, 'k');  // entries of ~330 bytes: many pages
  for (int i = 0; i < 40; ++i) {
    numbers.push_back(dict->AddResource(dir.path() + "/t" + std::to_string(i), key.data(), 300));
  }
  for (int i = 0; i < 40; ++i) {
    // Adding the same names again must find the entries written before and during the growth, and
    // return their numbers.
    EXPECT_EQ(dict->AddResource(dir.path() + "/t" + std::to_string(i), key.data(), 300),
              numbers[i]);
  }
  // unique drops equal neighbours and so needs sorted input. Sorting has to wait until here,
  // because the loop above relies on numbers[i] belonging to name i.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

TEST(CacheDictionaryTest, TwoProcessesShareOneEntry) {
  TempDir dir;
  const std::string table = dir.path() + "/t/people.kdr";
  ChildProcess child([&](ChildProcess& self) {
    Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
    const int32_t n = dict->AddResource(table, "key", 3);
    self.Ready(n);
    // The child keeps its use until the parent has added its own and looked at the count. If it
    // left earlier, the parent would become the first user and the shared entry could not be
    // observed.
    self.AwaitRelease();
    self.Ready(dict->FreeResource(n) ? 1 : 0);
  });
  int32_t theirs = -1;
  ASSERT_TRUE(child.WaitReady(&theirs));
  Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
  const int32_t ours = dict->AddResource(table, "key", 3);
  EXPECT_EQ(ours, theirs);
  std::string bytes = ReadFile(DictFile(dir));
  // The one group entry follows the 16-byte header, so the first resource entry begins right after
  // it.
  const int32_t res =
      16 + static_cast<int32_t>(GroupEntry(os::UpperCase1251(dir.path() + "/t")).size());
  EXPECT_EQ(Int32At(bytes, res + kResNumberOffset), ours);
  EXPECT_EQ(Int32At(bytes, res + kResUseCountOffset), 2);

  child.Release();
  int32_t freed = -1;
  ASSERT_TRUE(child.WaitReady(&freed));
  EXPECT_EQ(freed, 0);  // still used here
  EXPECT_EQ(child.Join(), 0);
  EXPECT_TRUE(dict->FreeResource(ours));
  bytes = ReadFile(DictFile(dir));
  EXPECT_EQ(Int32At(bytes, kDictResourceCountOffset), 0);
  // Removing the last resource takes its bytes out of the part in use, which then ends where that
  // entry began; the group entry before it remains.
  EXPECT_EQ(Int32At(bytes, kDictUsedOffset), res);
}

TEST(CacheDictionaryTest, LeftoversOfAKilledLastUserAreDiscarded) {
  TempDir dir;
  ChildProcess child([&](ChildProcess& self) {
    Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
    dict->AddResource(dir.path() + "/t.kdr", "k", 1);
    self.Ready();
    // pause returns after a handled signal, hence the loop. The child has to stay inside this
    // function, since leaving it would destroy the dictionary and end its use in the normal way.
    for (;;) ::pause();
  });
  ASSERT_TRUE(child.WaitReady());
  EXPECT_EQ(Int32At(ReadFile(DictFile(dir)), kDictResourceCountOffset), 1);
  child.Kill();
  // SIGKILL cannot be caught, so no destructor runs in the child. Join comes before the new
  // dictionary is opened, so that the child is gone and the parent really is the first user.
  EXPECT_EQ(child.Join(), 128 + SIGKILL);
  // Its use can never be given back; the next first user starts afresh.
  Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
  const std::string bytes = ReadFile(DictFile(dir));
  EXPECT_EQ(bytes.substr(0, 16), Le32(0x10000) + Le32(16) + Le32(0) + Le32(0));
}

// A process killed while it holds the dictionary's lock may have left it
// halfway through a change: the next to lock it, a user all along, finds it
// empty and goes on from there.
TEST(CacheDictionaryTest, ADictionaryLeftByAKilledHolderStartsEmpty) {
  TempDir dir;
  Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
  dict->AddResource(dir.path() + "/a.kdr", "k", 1);
  ChildProcess child([&](ChildProcess& self) {
    Owned<tCRDictionary> theirs = MakeOwned<tCRDictionary>(dir.path(), nullptr);
    theirs->AddResource(dir.path() + "/b.kdr", "k", 1);
    // The lock is taken after the child's entry is complete and is still held when the kill
    // arrives.
    theirs->Lock();
    self.Ready();
    for (;;) ::pause();
  });
  ASSERT_TRUE(child.WaitReady());
  child.Kill();
  // This call comes before Join, so the child may still be dying; the entry can be added once its
  // lock has been released.
  const int32_t number = dict->AddResource(dir.path() + "/c.kdr", "k", 1);
  EXPECT_EQ(child.Join(), 128 + SIGKILL);
  const std::string folder = os::UpperCase1251(dir.path());
  // 23 is the new resource entry: 17 + 5 for "C.KDR" + 1 for the key. The entries for a.kdr and
  // b.kdr are both gone, including the one this process added itself, and the folder's group has
  // been created again at offset 16.
  const std::string expected = Le32(0x10000) + Le32(16 + 9 + folder.size() + 23) + Le32(1) +
                               Le32(1) + GroupEntry(folder) + ResEntry(number, 16, 1, "C.KDR", "k");
  EXPECT_EQ(ReadFile(DictFile(dir)).substr(0, expected.size()), expected);
  EXPECT_TRUE(dict->FreeResource(number));
}

}  // namespace
