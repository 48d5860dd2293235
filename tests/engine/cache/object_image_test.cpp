// Small object images in a shared pool: descriptors and data in the pool's
// areas, sharing between images and processes, release of the last use, and
// a pool whose lock holder is killed.
#include "engine/cache/object_image.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "engine/cache/dictionary.h"
#include "engine/cache/pool.h"
#include "engine/cache/small_pool_format.h"
#include "tests/engine/cache/cache_fixture.h"

namespace {

using namespace cache_test;

// A small object held in memory, with a 16-byte descriptor whose extra field
// carries a tag.
class tTestSmallImage : public tSmallObjectImage {
  KALO_CLASS(tTestSmallImage, tSmallObjectImage)
 public:
  tTestSmallImage(tCRDictionary& dict, const std::string& file, const std::string& data)
      : tSmallObjectImage(dict, "CRP"), file_(file), data_(data) {}

  bool IsRemoteData() override { return remote; }
  // A declaredSize of zero or more replaces only the size reported here; SetAData and FillCache go
  // on using the real length of data_.
  int32_t TotalDataSize() override {
    return declaredSize >= 0 ? declaredSize : static_cast<int32_t>(data_.size());
  }
  uint32_t ADataSize() override { return 16; }
  // Fills in only the last two of the descriptor's four 32-bit fields, the data size and the tag.
  // The number and offset in front of them are not set here, yet the tests expect them in the
  // pool.
  void SetAData(char* d) override {
    EncodeFixed32(d + kSmallDataSizeOffset, static_cast<uint32_t>(data_.size()));
    EncodeFixed32(d + 12, 0x7A7A);
  }
  // The throw comes before the copy, so a failed fill leaves dest untouched.
  void FillCache(char*, void* dest) override {
    if (failFill) throw Exception("read failed");
    std::memcpy(dest, data_.data(), data_.size());
  }
  // Images with the same path get the same id, which is what lets two of them share one cached
  // object. The key needs its explicit length of 4, since as a plain C string it would end at the
  // first zero byte.
  void CreateId(std::string& name, std::string& key) override {
    name = file_;
    key = std::string("\x01\x00\x00\x00", 4);
  }
  // The lock covers both the lookup and the copy, because releasing another object can move this
  // one's data. The size comes from the descriptor, not from data_, so an image sharing an object
  // returns the bytes that were cached first. Testing pos against size keeps the unsigned
  // subtraction from wrapping: 10 bytes asked at 0 of a 2-byte object give 2, and at position 2 or
  // beyond give 0.
  int32_t DoRead(int32_t, uint32_t pos, void* buf, uint32_t len) override {
    tPoolLock lock(*Pool());
    char* d = FindAData();
    if (d == nullptr) return 0;
    const uint32_t size = DecodeFixed32(d + kSmallDataSizeOffset);
    const uint32_t n = pos >= size ? 0 : std::min(len, size - pos);
    std::memcpy(buf, CachedData(d) + pos, n);
    return static_cast<int32_t>(n);
  }
  void NotifyCacheRead(int32_t count) override { notified += count; }

  bool remote = false;
  bool failFill = false;
  int32_t declaredSize = -1;
  int32_t notified = 0;

 private:
  std::string file_;
  std::string data_;
};

// Expected descriptor bytes in pool order; the tag must match the one SetAData writes.
std::string Descriptor(int32_t number, int32_t offset, int32_t size) {
  return Le32(number) + Le32(offset) + Le32(size) + Le32(0x7A7A);
}

// Trims the buffer to the count returned. A negative result becomes an empty string, so a failed
// read and one that finds nothing look alike here.
std::string Read(tObjectImage& image, uint32_t pos, uint32_t len) {
  std::string out(len, '\0');
  out.resize(std::max(0, image.Read(0, pos, out.data(), len)));
  return out;
}

// The file names are the pool name passed by the image's constructor plus a suffix: _A holds the
// count and descriptors, _R the data.
std::string PoolAllocBytes(const TempDir& dir) { return ReadFile(dir.path() + "/CRP_A"); }
std::string PoolDataBytes(const TempDir& dir) { return ReadFile(dir.path() + "/CRP_R"); }

class SmallImageTest : public ::testing::Test {
 protected:
  std::string AllocFile() { return PoolAllocBytes(dir_); }
  std::string DataFile() { return PoolDataBytes(dir_); }
  Owned<tTestSmallImage> Image(const std::string& name, const std::string& data) {
    return MakeOwned<tTestSmallImage>(*dict_, dir_.path() + "/" + name, data);
  }

  // The order of these members matters: dict_ is built from the other two and, as members are
  // destroyed in reverse, goes before the context it was given and the directory.
  TempDir dir_;
  Owned<tContext> context_ = MakeOwned<tContext>(SmallMachine());
  Owned<tCRDictionary> dict_ = MakeOwned<tCRDictionary>(dir_.path(), context_.get());
};

TEST_F(SmallImageTest, RemovingTheMiddleObjectClosesTheGap) {
  Owned<tTestSmallImage> a = Image("a.kdt", "AAAA");
  Owned<tTestSmallImage> b = Image("b.kdt", "BBBBBBB");
  Owned<tTestSmallImage> c = Image("c.kdt", "CC");
  a->AddToCache();
  b->AddToCache();
  c->AddToCache();
  // 52 bytes are the 4-byte count and three descriptors of 16. Data is packed without padding, so
  // the offsets are 0, 4 and 4 + 7 = 11.
  EXPECT_EQ(AllocFile().substr(0, 52), Le32(3) + Descriptor(a->Number(), 0, 4) +
                                           Descriptor(b->Number(), 4, 7) +
                                           Descriptor(c->Number(), 11, 2));
  EXPECT_EQ(DataFile().substr(0, 13), "AAAABBBBBBBCC");

  b.reset();  // the last use of b anywhere
  // c's data moves down by b's 7 bytes, from 11 to 4, and its descriptor takes b's place.
  EXPECT_EQ(AllocFile().substr(0, 36),
            Le32(2) + Descriptor(a->Number(), 0, 4) + Descriptor(c->Number(), 4, 2));
  EXPECT_EQ(DataFile().substr(0, 6), "AAAACC");
  EXPECT_EQ(Read(*c, 0, 10), "CC");
  EXPECT_EQ(Read(*a, 1, 2), "AA");
  // Only bytes delivered are counted: the request for 10 got 2, and a's read went to a's own
  // counter.
  EXPECT_EQ(c->notified, 2);
}

TEST_F(SmallImageTest, ASecondImageOfAnObjectSharesItsData) {
  Owned<tTestSmallImage> first = Image("t.kdt", "DATA");
  // Different contents under the same path show whose bytes were cached.
  Owned<tTestSmallImage> second = Image("t.kdt", "????");
  first->AddToCache();
  second->AddToCache();
  EXPECT_EQ(second->Number(), first->Number());
  EXPECT_EQ(Int32At(AllocFile(), kSmallCountOffset), 1);
  EXPECT_EQ(Read(*second, 0, 4), "DATA");
  first.reset();  // still used by the second image
  EXPECT_EQ(Read(*second, 0, 4), "DATA");
  second.reset();
  EXPECT_EQ(Int32At(AllocFile(), kSmallCountOffset), 0);
}

TEST_F(SmallImageTest, AFailedFillLeavesNoDescriptor) {
  Owned<tTestSmallImage> bad = Image("bad.kdt", "XXXX");
  bad->failFill = true;
  EXPECT_THROW(bad->AddToCache(), Exception);
  EXPECT_EQ(Int32At(AllocFile(), kSmallCountOffset), 0);
  Owned<tTestSmallImage> good = Image("good.kdt", "GOOD");
  good->AddToCache();
  // The new object starts at offset 0, so the failed one holds no data space either.
  EXPECT_EQ(AllocFile().substr(0, 20), Le32(1) + Descriptor(good->Number(), 0, 4));
  // Destroying an image whose fill failed must not take away anything that belongs to others.
  bad.reset();
  EXPECT_EQ(Read(*good, 0, 4), "GOOD");
}

TEST_F(SmallImageTest, CanUpLoadWithinTheMemoryBudget) {
  Owned<tTestSmallImage> image = Image("t.kdt", "DATA");
  EXPECT_TRUE(image->CanUpLoad());
  image->declaredSize = context_->MemBudget();  // with the pool's pages: too much
  EXPECT_FALSE(image->CanUpLoad());
  image->remote = true;  // remote data is always worth it
  EXPECT_TRUE(image->CanUpLoad());
  // remote is still set, so a failed dictionary outweighs even that.
  dict_->SetFailed();
  EXPECT_FALSE(image->CanUpLoad());
}

TEST_F(SmallImageTest, ImagesOutlivingTheirDictionaryAreDetached) {
  Owned<tTestSmallImage> image = Image("t.kdt", "DATA");
  Owned<tTestSmallImage> other = Image("t.kdt", "DATA");
  image->AddToCache();
  other->AddToCache();
  // Freeing the dictionary gives back both images' uses; the images must not
  // reach the freed pool afterwards.
  dict_.reset();
  EXPECT_EQ(image->Pool(), nullptr);
  EXPECT_EQ(image->Number(), -1);
  image.reset();
  other.reset();
}

TEST(SmallImageProcessTest, ObjectsCachedByAnotherProcessAreRead) {
  TempDir dir;
  ChildProcess child([&](ChildProcess& self) {
    Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
    Owned<tTestSmallImage> image = MakeOwned<tTestSmallImage>(*dict, dir.path() + "/t", "SHARED");
    image->AddToCache();
    self.Ready();
    self.AwaitRelease();
  });
  // The child must have cached its object before this process adds its own, or "local!" would be
  // the data stored.
  ASSERT_TRUE(child.WaitReady());
  Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
  Owned<tTestSmallImage> image = MakeOwned<tTestSmallImage>(*dict, dir.path() + "/t", "local!");
  image->AddToCache();
  EXPECT_EQ(Read(*image, 0, 6), "SHARED");
  child.Release();
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(Read(*image, 0, 6), "SHARED");  // the child's exit left it to us
}

// The holder may have died halfway through a change: the waiter gets the lock
// and finds the pool emptied, so only what is cached after that is served.
TEST(SmallImageProcessTest, AKilledLockHolderDoesNotStopTheOthers) {
  TempDir dir;
  ChildProcess child([&](ChildProcess& self) {
    // Waits so that the parent's "PP" is in the pool before this process takes the lock.
    self.AwaitRelease();
    Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
    Owned<tTestSmallImage> image = MakeOwned<tTestSmallImage>(*dict, dir.path() + "/a", "AAAA");
    image->AddToCache();
    image->Pool()->Lock();
    self.Ready();
    // Keeps the lock until the kill; pause returns after a handled signal, hence the loop.
    for (;;) ::pause();
  });
  Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
  Owned<tTestSmallImage> mine = MakeOwned<tTestSmallImage>(*dict, dir.path() + "/p", "PP");
  mine->AddToCache();
  child.Release();
  ASSERT_TRUE(child.WaitReady());
  Owned<tTestSmallImage> image;
  std::atomic<bool> added{false};
  std::thread waiter([&] {
    image = MakeOwned<tTestSmallImage>(*dict, dir.path() + "/b", "BBB");
    image->AddToCache();  // waits for the pool lock
    added = true;
  });
  ::usleep(100 * 1000);
  // After 100 ms the waiter is still blocked in AddToCache, as the child holds the lock.
  EXPECT_FALSE(added);
  child.Kill();
  // Join reports death by a signal as 128 plus its number, here 128 + 9 = 137.
  EXPECT_EQ(child.Join(), 128 + SIGKILL);
  waiter.join();
  EXPECT_TRUE(added);
  EXPECT_EQ(Read(*image, 0, 3), "BBB");
  EXPECT_EQ(Read(*mine, 0, 2), "");  // forgotten, not served
  // Only b is counted and its data starts the area, so neither "PP" nor "AAAA" kept a place.
  EXPECT_EQ(Int32At(PoolAllocBytes(dir), kSmallCountOffset), 1);
  EXPECT_EQ(PoolDataBytes(dir).substr(0, 3), "BBB");
}

TEST(SmallImageProcessTest, LeftoversOfAKilledLastUserAreDropped) {
  TempDir dir;
  ChildProcess child([&](ChildProcess& self) {
    Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
    Owned<tTestSmallImage> image = MakeOwned<tTestSmallImage>(*dict, dir.path() + "/a", "AAAA");
    image->AddToCache();
    self.Ready();
    for (;;) ::pause();
  });
  ASSERT_TRUE(child.WaitReady());
  child.Kill();
  EXPECT_EQ(child.Join(), 128 + SIGKILL);
  // SIGKILL runs no destructors, so the child's descriptor is still there with no process using
  // it.
  EXPECT_EQ(Int32At(PoolAllocBytes(dir), kSmallCountOffset), 1);
  Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
  Owned<tTestSmallImage> image = MakeOwned<tTestSmallImage>(*dict, dir.path() + "/b", "BB");
  image->AddToCache();
  // A count of 1 and offset 0 show that "AAAA" was gone before "BB" was placed; otherwise they
  // would be 2 and 4.
  EXPECT_EQ(PoolAllocBytes(dir).substr(0, 20), Le32(1) + Descriptor(image->Number(), 0, 2));
}

}  // namespace
