// Random 4 KiB reads of a 200 MB file through the engine's file object and
// its shared page cache, against pread() on the same file. The file is in
// the operating system's cache for both.
// - warm: every page is in the engine's pool before timing;
// - cold: the pool is emptied before each batch, so every read misses, is
//   read from the file and offered to the pool.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "engine/cache/paged_image.h"
#include "engine/io/am_files.h"
#include "engine/io/context_io.h"
#include "engine/io/db_file.h"

namespace {

constexpr int32_t kFileSize = 200 * 1024 * 1024;
constexpr int32_t kPage = 4096;
constexpr int kBatch = 4096;  // reads per iteration
constexpr int32_t kPoolKB = 256 * 1024;

// The whole file as one cached object, read from `raw` on a miss.
class FileImage : public tPagedObjectImage {
 public:
  FileImage(tCRDictionary& dictionary, tDBFile& raw)
      : tPagedObjectImage(dictionary, raw.FileName(), "BENCH", 1), raw_(raw) {
    SetHardRead(tDoRead::Bind<&FileImage::HardRead>(this));
    AddToPool();
  }
  int32_t ObjectSize() override { return kFileSize; }
  int32_t CacheableBytes(int32_t, int32_t, int32_t len) override { return len; }

 private:
  int32_t HardRead(int32_t, uint32_t pos, void* buf, uint32_t len) {
    raw_.FFileSeek(static_cast<int32_t>(pos), 0);
    return raw_.FileReadD(buf, static_cast<int32_t>(len), false);
  }
  tDBFile& raw_;
};

// The file, an engine context with its temp folder, and the two engine
// files; made on first use, removed at exit.
class Setup {
 public:
  Setup() : root_("/tmp/kalo-engine-io-bench-" + std::to_string(getpid())) {
    std::filesystem::create_directories(root_);
    name_ = root_ + "/BIG.KDR";
    const int fd = open(name_.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    std::vector<char> page(kPage, 'p');
    for (int32_t pos = 0; pos < kFileSize; pos += kPage) {
      page[0] = static_cast<char>(pos / kPage);
      if (write(fd, page.data(), kPage) != kPage) break;
    }
    close(fd);
    fd_ = open(name_.c_str(), O_RDONLY | O_CLOEXEC);
    context_.reset(new tContextIO);
    context_->IOManager().SetParam(800, 5, 3, kPoolKB, root_ + "/temp", "BENCH");
    SetKsThreadContext(context_.get());
    context_->IOManager().Activate();
    amOpen(name_, kDBOpenReadOnly | kDBOpenShared, raw_);
    amOpen(name_, kDBOpenReadOnly | kDBOpenShared, file_);
    NewImage();
  }
  ~Setup() {
    file_->SetCacheImage(nullptr, 0);
    image_.reset();
    amClose(file_);
    amClose(raw_);
    context_.reset();
    close(fd_);
    std::filesystem::remove_all(root_);
  }

  // A fresh image: the last use of the old one drops its pages.
  void NewImage() {
    file_->SetCacheImage(nullptr, 0);
    image_.reset();
    image_.reset(new FileImage(*context_->IOManager().Dictionary(), *raw_));
    file_->SetCacheImage(image_.get(), 0);
  }
  // Reads the whole file through the cache.
  void Warm() {
    std::vector<char> buf(64 * 1024);
    file_->FFileSeek(0, 0);
    for (int32_t pos = 0; pos < kFileSize; pos += 64 * 1024)
      file_->FileRead(buf.data(), 64 * 1024, true);
  }

  tDBFile& File() { return *file_; }
  int Fd() const { return fd_; }
  const std::vector<int32_t>& Offsets() {
    if (offsets_.empty()) {
      std::mt19937 rng(42);
      std::uniform_int_distribution<int32_t> page(0, kFileSize / kPage - 1);
      for (int i = 0; i < kBatch; ++i) offsets_.push_back(page(rng) * kPage);
    }
    return offsets_;
  }

 private:
  std::string root_;
  std::string name_;
  int fd_ = -1;
  Owned<tContextIO> context_;
  tDBFile* raw_ = nullptr;
  tDBFile* file_ = nullptr;
  Owned<FileImage> image_;
  std::vector<int32_t> offsets_;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void ReadBatch(benchmark::State& state, tDBFile& file, const std::vector<int32_t>& offsets,
               char* buf) {
  for (int32_t off : offsets) {
    file.FFileSeek(off, 0);
    if (file.FileRead(buf, kPage, true) != kPage) state.SkipWithError("engine read failed");
  }
}

void BM_EngineReadWarm(benchmark::State& state) {
  Setup& s = TheSetup();
  s.Warm();
  std::vector<char> buf(kPage);
  for (auto _ : state) ReadBatch(state, s.File(), s.Offsets(), buf.data());
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_EngineReadCold(benchmark::State& state) {
  Setup& s = TheSetup();
  std::vector<char> buf(kPage);
  for (auto _ : state) {
    state.PauseTiming();
    s.NewImage();
    state.ResumeTiming();
    ReadBatch(state, s.File(), s.Offsets(), buf.data());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_PRead(benchmark::State& state) {
  Setup& s = TheSetup();
  std::vector<char> buf(kPage);
  for (auto _ : state) {
    for (int32_t off : s.Offsets()) {
      if (pread(s.Fd(), buf.data(), kPage, off) != kPage) state.SkipWithError("pread failed");
    }
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

BENCHMARK(BM_EngineReadWarm);
BENCHMARK(BM_EngineReadCold);
BENCHMARK(BM_PRead);

KALO_RATIO("engine_read_warm_vs_pread", "BM_EngineReadWarm", "BM_PRead");
KALO_RATIO("engine_read_cold_vs_pread", "BM_EngineReadCold", "BM_PRead");

}  // namespace
