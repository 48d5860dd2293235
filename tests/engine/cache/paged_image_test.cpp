// Paged object images: pieces of a read, hits and misses, what may be
// cached, skip thresholds, eviction of the least used pages, the clock's
// wrap, and pages shared between processes.
#include "engine/cache/paged_image.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/cache/crash_point.h"
#include "engine/cache/dictionary.h"
#include "engine/cache/page_pool.h"
#include "engine/cache/pool.h"
#include "tests/engine/cache/cache_fixture.h"

namespace {

using namespace cache_test;
using Reads = std::vector<std::pair<uint32_t, uint32_t>>;

std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
  return s;
}

// An object held in a string, settled in "the file" up to `settled`.
class tTestPagedImage : public tPagedObjectImage {
  KALO_CLASS(tTestPagedImage, tPagedObjectImage)
 public:
  tTestPagedImage(tCRDictionary& dict, const std::string& name, const std::string& file,
                  int32_t settled)
      : tPagedObjectImage(dict, name, "PPool", 3), settled(settled), file_(file) {
    SetHardRead(tDoRead::Bind<&tTestPagedImage::HardRead>(this));
    AddToPool();
  }

  int32_t ObjectSize() override { return static_cast<int32_t>(file_.size()); }
  int32_t CacheableBytes(int32_t, int32_t pos, int32_t) override { return settled - pos; }
  void NotifyCacheRead(int32_t count) override { notified += count; }

  int32_t HardRead(int32_t, uint32_t pos, void* buf, uint32_t len) {
    reads.emplace_back(pos, len);
    const uint32_t n = pos >= file_.size() ? 0 : std::min<uint32_t>(len, file_.size() - pos);
    std::memcpy(buf, file_.data() + pos, n);
    return static_cast<int32_t>(n);
  }

  // Reads through the cache; the bytes must be the file's.
  Reads ReadChecked(uint32_t pos, uint32_t len) {
    reads.clear();
    std::string out(len, '\0');
    EXPECT_EQ(Read(0, pos, out.data(), len), static_cast<int32_t>(len));
    EXPECT_TRUE(out == file_.substr(pos, len)) << "at " << pos << " for " << len;
    return reads;
  }

  void SetFile(const std::string& file) { file_ = file; }

  int32_t settled;
  int32_t notified = 0;
  Reads reads;

 private:
  std::string file_;
};

// Runs `check` on the pool under its lock.
template <class F>
void InPool(tObjectImage& image, F check) {
  tPoolLock lock(*image.Pool());
  tPagePool pages(*image.Pool());
  check(pages);
}

// used + free = N; the index is a permutation of the slots whose used part is
// sorted by descending object and page; the age list holds the used slots.
void ExpectConsistent(tPagePool& p) {
  const int32_t n = p.Slots();
  ASSERT_EQ(p.UsedSlots() + p.FreeSlots(), n);
  std::vector<int32_t> index;
  std::vector<int32_t> ages;
  for (int32_t i = 0; i < n; ++i) index.push_back(p.Index(i));
  for (int32_t i = 0; i < p.UsedSlots(); ++i) ages.push_back(p.Age(i));
  std::vector<int32_t> sorted = index;
  std::sort(sorted.begin(), sorted.end());
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(sorted[i], i);
  for (int32_t i = 1; i < p.UsedSlots(); ++i) {
    const char* a = p.Entry(index[i - 1]);
    const char* b = p.Entry(index[i]);
    const auto key = [](const char* e) {
      return std::make_pair(static_cast<int32_t>(DecodeFixed32(e)),
                            static_cast<int32_t>(DecodeFixed32(e + 4) & ~0xFFF));
    };
    EXPECT_GT(key(a), key(b));
  }
  std::vector<int32_t> used(index.begin(), index.begin() + p.UsedSlots());
  std::sort(used.begin(), used.end());
  std::sort(ages.begin(), ages.end());
  EXPECT_EQ(used, ages);
}

int32_t ValidBytes(tPagedObjectImage& image, uint32_t pos) {
  tPoolLock lock(*image.Pool());
  const char* e = image.FindAData(0, pos);
  return e == nullptr ? 0 : static_cast<int32_t>(DecodeFixed32(e + 4) & 0xFFF) + 1;
}

class PagedImageTest : public ::testing::Test {
 protected:
  Owned<tTestPagedImage> Image(size_t size, int32_t settled, int32_t poolKB = 1024) {
    dict_->SetPoolKB(poolKB);
    return MakeOwned<tTestPagedImage>(*dict_, dir_.path() + "/t.kdr", Pattern(size), settled);
  }

  TempDir dir_;
  Owned<tCRDictionary> dict_ = MakeOwned<tCRDictionary>(dir_.path(), nullptr);
};

TEST_F(PagedImageTest, ColdPagesAreReadWholeThenHit) {
  Owned<tTestPagedImage> image = Image(20000, 20000);
  // 10,000 bytes from 100: pieces of 3,996, 4,096 and 1,908 bytes, each page
  // read whole because all of it may be cached.
  EXPECT_EQ(image->ReadChecked(100, 10000), (Reads{{0, 4096}, {4096, 4096}, {8192, 4096}}));
  EXPECT_EQ(image->notified, 0);
  EXPECT_EQ(image->ReadChecked(100, 10000), Reads{});
  EXPECT_EQ(image->notified, 10000);
  InPool(*image, [](tPagePool& p) {
    EXPECT_EQ(p.UsedSlots(), 3);
    EXPECT_EQ(p.Misses(), 3);
    EXPECT_EQ(p.Hits(), 3);
    ExpectConsistent(p);
  });
}

TEST_F(PagedImageTest, OnlySettledBytesAreCached) {
  Owned<tTestPagedImage> image = Image(20000, 4196);
  EXPECT_EQ(image->ReadChecked(0, 12000), (Reads{{0, 4096}, {4096, 4096}, {8192, 3808}}));
  EXPECT_EQ(ValidBytes(*image, 0), 4096);
  EXPECT_EQ(ValidBytes(*image, 4096), 100);
  EXPECT_EQ(ValidBytes(*image, 8192), 0);  // beyond the settled end

  // 100 valid bytes, a read at 50 for 200: 50 from the slot, the rest from
  // the file, which may now be cached up to the page's end.
  image->settled = 20000;
  image->notified = 0;
  EXPECT_EQ(image->ReadChecked(4096 + 50, 200), (Reads{{4196, 3996}}));
  EXPECT_EQ(image->notified, 50);
  EXPECT_EQ(ValidBytes(*image, 4096), 4096);
  EXPECT_EQ(image->ReadChecked(4096, 4096), Reads{});
}

TEST_F(PagedImageTest, APageKeepsOnlyBytesThatWereRead) {
  // The object ends 3,616 bytes into its last page, of which 100 are cached.
  Owned<tTestPagedImage> image = Image(20000, 16384 + 100);
  image->ReadChecked(16384, 50);
  EXPECT_EQ(ValidBytes(*image, 16384), 100);
  // The object says far more is settled than exists; a read beyond the
  // valid bytes fetches the rest of the object, and only that is kept.
  image->settled = 1 << 30;
  EXPECT_EQ(image->ReadChecked(16384 + 300, 10), (Reads{{16484, 3516}}));
  EXPECT_EQ(ValidBytes(*image, 16384), 3616);
  // When the object grows, its new bytes come from the file, not the slot.
  image->SetFile(Pattern(24576));
  EXPECT_EQ(image->ReadChecked(20000, 100), (Reads{{20000, 4096 - 3616}}));
  EXPECT_EQ(image->ReadChecked(16384, 4096), Reads{});
}

TEST_F(PagedImageTest, OnlyReadsPastTheObjectFail) {
  // The object claims far more settled bytes than it has: a cold read within
  // it still reads only what exists.
  Owned<tTestPagedImage> image = Image(5000, 1 << 30);
  EXPECT_EQ(image->ReadChecked(4096, 904), (Reads{{4096, 904}}));
  EXPECT_EQ(ValidBytes(*image, 4096), 904);
  std::string out(3000, '\0');
  EXPECT_EQ(image->Read(0, 4990, out.data(), 100), -1);  // cached part, then a short read
  EXPECT_EQ(image->Read(0, 0, out.data(), 100), 100);
  EXPECT_EQ(image->Read(0, 3000, out.data(), 3000), -1);  // cold page, then a short read
}

TEST_F(PagedImageTest, PagesBelowTheSkipThresholdGoStraightToTheFile) {
  // A reserve of 8 KiB: only the object's last 8 KiB may be cached.
  Owned<tTestPagedImage> image = Image(20000, 20000, 8);
  image->ReadChecked(0, 20000);
  EXPECT_EQ(image->ReadChecked(0, 20000), (Reads{{0, 4096}, {4096, 4096}, {8192, 4096}}));
  EXPECT_EQ(ValidBytes(*image, 12288), 4096);
  EXPECT_EQ(ValidBytes(*image, 16384), 20000 - 16384);
  InPool(*image, [](tPagePool& p) {
    EXPECT_EQ(p.UsedSlots(), 2);
    EXPECT_EQ(p.Misses(), 2);  // pages that may not be cached do not count
    EXPECT_EQ(p.Hits(), 2);
  });
}

TEST_F(PagedImageTest, EvictionFreesTheLeastUsedPages) {
  // A reserve of 72 slots: the pool grows once, from 32 to 64 slots.
  Owned<tTestPagedImage> image = Image(70 * 4096, 70 * 4096, 72 * 4);
  for (uint32_t page = 0; page < 64; ++page) image->ReadChecked(page * 4096, 4096);
  InPool(*image, [](tPagePool& p) {
    EXPECT_EQ(p.Slots(), 64);
    EXPECT_EQ(p.FreeSlots(), 0);
    ExpectConsistent(p);
  });
  for (uint32_t page = 1; page < 64; ++page) {
    EXPECT_EQ(image->ReadChecked(page * 4096, 4096), Reads{});
  }
  // Full, and too little reserve left to grow: 5% of 64 used slots go, the
  // pages with the lowest decayed weight: page 0 (never used again), then the
  // pages whose second use lies furthest back.
  EXPECT_EQ(image->ReadChecked(64 * 4096, 4096), (Reads{{64 * 4096, 4096}}));
  InPool(*image, [](tPagePool& p) {
    EXPECT_EQ(p.Slots(), 64);
    EXPECT_EQ(p.UsedSlots(), 62);
    ExpectConsistent(p);
  });
  for (uint32_t page : {0u, 1u, 2u}) EXPECT_EQ(ValidBytes(*image, page * 4096), 0) << page;
  for (uint32_t page : {3u, 63u, 64u}) EXPECT_EQ(ValidBytes(*image, page * 4096), 4096) << page;
  // The slots of pages 1 and 2, found by earlier hits, are free or hold page
  // 64 now: reading those pages again goes to the file.
  for (uint32_t page : {1u, 2u}) {
    EXPECT_EQ(image->ReadChecked(page * 4096, 4096), (Reads{{page * 4096, 4096}})) << page;
  }
}

TEST_F(PagedImageTest, ClockWrapKeepsTheDecayedWeights) {
  Owned<tTestPagedImage> image = Image(20000, 20000);
  const std::string data(4096, 'x');
  InPool(*image, [&](tPagePool& p) {
    const int32_t n = image->Number();
    int32_t k = 2;
    p.IncTime(INT32_MAX - 10000);
    p.PageOut(n, 0, 4096, data.data(), k);
    p.IncTime(3000);
    p.PageOut(n, 4096, 4096, data.data(), k);
    p.IncTime(3000);
    bool found = false;
    char* first = p.Entry(p.Index(p.FindPos(n, 0, found)));
    ASSERT_TRUE(found);
    p.UpDateStatistics(first);
    const auto weights = [&] {
      std::vector<double> w;
      for (int32_t page : {0, 4096}) {
        const char* e = p.Entry(p.Index(p.FindPos(n, page, found)));
        w.push_back(p.Decayed(static_cast<int32_t>(DecodeFixed32(e + 12)),
                              static_cast<int32_t>(DecodeFixed32(e + 8))));
      }
      return w;
    };
    const std::vector<double> before = weights();
    const int64_t clock = p.Clock();
    p.IncTime(5000);  // passes 2^31 - 1
    EXPECT_EQ(p.Clock(), clock + 5000 - (int64_t{1} << 30));
    const std::vector<double> after = weights();
    const double decay = std::exp(-5000 * 6.93147e-6);
    EXPECT_GT(before[0], before[1]);
    EXPECT_GT(after[0], after[1]);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(after[i], before[i] * decay, 1.0);
  });
}

TEST(PagedImageProcessTest, PagesCachedByAnotherProcessAreHits) {
  TempDir dir;
  const std::string file = Pattern(30000);
  Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
  dict->SetPoolKB(1024);
  Owned<tTestPagedImage> image =
      MakeOwned<tTestPagedImage>(*dict, dir.path() + "/t.kdr", file, 30000);
  ChildProcess child([&] {
    Owned<tCRDictionary> theirs = MakeOwned<tCRDictionary>(dir.path(), nullptr);
    theirs->SetPoolKB(1024);
    Owned<tTestPagedImage> reader =
        MakeOwned<tTestPagedImage>(*theirs, dir.path() + "/T.KDR", file, 30000);
    if (reader->Number() != image->Number()) return 1;
    std::string out(20000, '\0');
    return reader->Read(0, 5000, out.data(), 20000) == 20000 && reader->reads.size() == 6 ? 0 : 2;
  });
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(image->ReadChecked(5000, 20000), Reads{});
  EXPECT_EQ(image->notified, 20000);
  const int32_t number = image->Number();
  image.reset();  // the last user anywhere: its pages and descriptor go
  tCacheResource* pool = dict->FindPool("PPool");
  ASSERT_NE(pool, nullptr);
  tPoolLock lock(*pool);
  tPagePool pages(*pool);
  EXPECT_EQ(pages.UsedSlots(), 0);
  EXPECT_EQ(pages.FreeSlots(), pages.Slots());
  EXPECT_EQ(pages.FindObject(number), nullptr);
  ExpectConsistent(pages);
}

// A process killed at any step of a change to the pool (a page-out, a grow,
// the release of the last use of an object) leaves it to the next process,
// which finds the pool emptied; every read afterwards, here and in a fresh
// process, gives the file's bytes.
namespace crash {

int stepsLeft = 0;
void KillAtStep() {
  if (--stepsLeft == 0) ::raise(SIGKILL);
}

// Three objects with bytes of their own, so a page served for the wrong one
// shows.
std::string File(char which, int32_t pages) {
  std::string s = Pattern(static_cast<size_t>(pages) * 4096);
  for (size_t i = 0; i < s.size(); i += 97) s[i] = which;
  return s;
}

struct Scenario {
  const char* what;
  int32_t parentPages;  // pages of A the surviving process caches first
  // What the doomed process does with its own dictionary.
  void (*act)(tCRDictionary& dict, const std::string& dir);
};

Owned<tTestPagedImage> Object(tCRDictionary& dict, const std::string& dir, char which) {
  const std::string file = File(which, 40);
  return MakeOwned<tTestPagedImage>(dict, dir + "/" + which + ".kdr", file,
                                    static_cast<int32_t>(file.size()));
}

const Scenario kScenarios[] = {
    {"page-out", 4,
     [](tCRDictionary& dict, const std::string& dir) {
       Object(dict, dir, 'B')->ReadChecked(0, 3 * 4096);
     }},
    {"grow", 32,  // the pool is full: the next page-out grows it first
     [](tCRDictionary& dict, const std::string& dir) {
       Object(dict, dir, 'B')->ReadChecked(0, 2 * 4096);
     }},
    {"release", 4,
     [](tCRDictionary& dict, const std::string& dir) {
       Owned<tTestPagedImage> c = Object(dict, dir, 'C');
       c->ReadChecked(0, 3 * 4096);
       c.reset();  // the last use anywhere: descriptor and pages go
     }},
};

bool ReadsAreTheFiles(tCRDictionary& dict, const std::string& dir) {
  for (const char which : {'A', 'B', 'C'}) {
    Owned<tTestPagedImage> image = Object(dict, dir, which);
    image->ReadChecked(100, 20 * 4096);
    image->ReadChecked(0, 40 * 4096);
  }
  return !::testing::Test::HasFailure();
}

}  // namespace crash

TEST(PagedImageProcessTest, APoolLeftHalfChangedIsResetByTheNextProcess) {
  for (const crash::Scenario& scenario : crash::kScenarios) {
    SCOPED_TRACE(scenario.what);
    bool finished = false;
    for (int step = 1; !finished && step < 200; ++step) {
      SCOPED_TRACE(step);
      TempDir dir;
      Owned<tCRDictionary> dict = MakeOwned<tCRDictionary>(dir.path(), nullptr);
      dict->SetPoolKB(1024);
      Owned<tTestPagedImage> a = crash::Object(*dict, dir.path(), 'A');
      a->ReadChecked(0, scenario.parentPages * 4096);
      ChildProcess doomed([&] {
        Owned<tCRDictionary> theirs = MakeOwned<tCRDictionary>(dir.path(), nullptr);
        theirs->SetPoolKB(1024);
        crash::stepsLeft = step;
        CacheStepHook = &crash::KillAtStep;
        scenario.act(*theirs, dir.path());
      });
      const int rc = doomed.Join();
      finished = rc == 0;
      if (!finished) {
        ASSERT_EQ(rc, 128 + SIGKILL);
        InPool(*a, [](tPagePool& pages) { EXPECT_FALSE(pages.IsSetUp()); });
      }
      a->ReadChecked(0, 40 * 4096);
      EXPECT_EQ(a->ReadChecked(0, 40 * 4096), Reads{});  // cached again
      InPool(*a, [](tPagePool& pages) { ExpectConsistent(pages); });
      ChildProcess fresh([&] {
        Owned<tCRDictionary> theirs = MakeOwned<tCRDictionary>(dir.path(), nullptr);
        theirs->SetPoolKB(1024);
        return crash::ReadsAreTheFiles(*theirs, dir.path()) ? 0 : 1;
      });
      EXPECT_EQ(fresh.Join(), 0);
    }
    EXPECT_TRUE(finished);
  }
}

}  // namespace
