// Reads through the shared page cache: a process reads a 50 MB file through
// a paged image, and a second process of the same station then reads it
// again and takes every byte from the cache: no read reaches the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/cache/paged_image.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "tests/engine/io/io_fixture.h"
#include "tests/support/child_process.h"

namespace {

constexpr int32_t kFileSize = 50 * 1024 * 1024;
constexpr int32_t kChunk = 64 * 1024;
constexpr int32_t kPoolKB = 64 * 1024;

// A whole file as one cached object; misses are read through `raw`, a file
// of its own without a cache, so they show up as its read events.
class FileImage : public tPagedObjectImage {
 public:
  FileImage(tCRDictionary& dictionary, tDBFile& raw)
      : tPagedObjectImage(dictionary, raw.FileName(), "PAGES", 1), raw_(raw) {
    SetHardRead(tDoRead::Bind<&FileImage::HardRead>(this));
    AddToPool();
  }
  int32_t ObjectSize() override { return raw_.FileLength(); }
  int32_t CacheableBytes(int32_t, int32_t, int32_t len) override { return len; }
  void NotifyCacheRead(int32_t count) override { fromCache += count; }

  int64_t fromCache = 0;

 private:
  int32_t HardRead(int32_t, uint32_t pos, void* buf, uint32_t len) {
    raw_.FFileSeek(static_cast<int32_t>(pos), 0);
    return raw_.FileRead(buf, static_cast<int32_t>(len), false);
  }
  tDBFile& raw_;
};

struct ReadResult {
  int64_t fromCache = 0;
  int rawReads = 0;   // hard reads (events of the raw file)
  int fileReads = 0;  // requests (events of the cached file)
  bool sameBytes = true;
};

// Two files of `path` in this process, the cached one reading through a
// paged image of the whole file. The image keeps its pages in the pool for
// as long as the reader lives.
class CachedReader {
 public:
  CachedReader(IoContext& io, const std::string& path) : io_(io) {
    ok_ = amOpen(path, kDBOpenReadOnly | kDBOpenShared, raw_) == 0 &&
          amOpen(path, kDBOpenReadOnly | kDBOpenShared, file_) == 0;
    if (!ok_) return;
    image_.reset(new FileImage(*io.Manager().Dictionary(), *raw_));
    file_->SetCacheImage(image_.get(), 0);
  }
  ~CachedReader() {
    image_.reset();
    amClose(file_);
    amClose(raw_);
  }

  // Reads the file sequentially in kChunk requests.
  ReadResult Read() {
    ReadResult r;
    if (!ok_) {
      r.sameBytes = false;
      return r;
    }
    io_.Events().events.clear();
    image_->fromCache = 0;
    file_->FFileSeek(0, 0);
    std::vector<char> buf(kChunk);
    for (int32_t pos = 0; pos < kFileSize; pos += kChunk) {
      if (file_->FileRead(buf.data(), kChunk, true) != kChunk) r.sameBytes = false;
      for (int32_t i = 0; i < kChunk; i += 4096) {
        int32_t stamp;
        std::memcpy(&stamp, buf.data() + i, 4);
        if (stamp != pos + i) r.sameBytes = false;
      }
    }
    r.fromCache = image_->fromCache;
    for (const IoEvents::Event& e : io_.Events().events) {
      if (e.info.Operation != 2) continue;
      ++(e.file == file_->FileName() && e.info.B == kChunk ? r.fileReads : r.rawReads);
    }
    return r;
  }

 private:
  IoContext& io_;
  bool ok_ = false;
  tDBFile* raw_ = nullptr;
  tDBFile* file_ = nullptr;
  Owned<FileImage> image_;
};

TEST(CachedRead, SecondProcessTakesEveryByteFromTheCache) {
  TempDir dir;
  const std::string path = dir / "BIG.KDR";
  {
    // Every 4 KiB page starts with its own offset.
    std::ofstream out(path, std::ios::binary);
    std::vector<char> page(4096, 'p');
    for (int32_t pos = 0; pos < kFileSize; pos += 4096) {
      std::memcpy(page.data(), &pos, 4);
      out.write(page.data(), 4096);
    }
  }
  // The first process fills the cache and stays, so the pool lives on.
  ChildProcess first([&](ChildProcess& self) {
    IoContext io(dir.path(), "ST", 5, kPoolKB);
    if (io.Activate() != 0) _exit(1);
    CachedReader reader(io, path);
    const ReadResult r = reader.Read();
    if (!r.sameBytes || r.rawReads == 0) _exit(2);
    self.Ready();
    self.AwaitRelease();
    _exit(0);
  });
  ASSERT_TRUE(first.WaitReady());

  IoContext io(dir.path(), "ST", 5, kPoolKB);
  ASSERT_EQ(io.Activate(), 0);
  ReadResult r;
  {
    CachedReader reader(io, path);
    r = reader.Read();
  }
  first.Release();
  EXPECT_EQ(first.Join(), 0);
  EXPECT_TRUE(r.sameBytes);
  EXPECT_EQ(r.fileReads, kFileSize / kChunk);
  EXPECT_EQ(r.rawReads, 0);
  EXPECT_EQ(r.fromCache, kFileSize);
}

}  // namespace
