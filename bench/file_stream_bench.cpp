// Sequential reading of a 200 MB file through the system's cached file
// stream (CreateFileStream: 16 pages of 2048 bytes) against plain read()
// calls with a 64 KB buffer. Both read the file in 64 KB pieces from the
// operating system's cache (the file is read once before timing).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "core/streams/cache_routines.h"

namespace {

constexpr int64_t kFileSize = 200LL * 1024 * 1024;
constexpr int32_t kPiece = 64 * 1024;

// The test file in /tmp, made on first use and deleted at exit.
class BenchFile {
 public:
  BenchFile() : name_("/tmp/kalo-file-stream-bench-" + std::to_string(getpid()) + ".bin") {
    int fd = open(name_.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    std::vector<char> piece(kPiece);
    for (int64_t done = 0; done < kFileSize; done += kPiece) {
      for (int32_t i = 0; i < kPiece; i += 4096) piece[i] = static_cast<char>(done / kPiece + i);
      if (write(fd, piece.data(), kPiece) != kPiece) break;
    }
    close(fd);
  }
  ~BenchFile() { unlink(name_.c_str()); }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

const std::string& FileName() {
  static BenchFile file;
  return file.Name();
}

void BM_FileStreamRead(benchmark::State& state) {
  const std::string& name = FileName();
  std::vector<char> buffer(kPiece);
  for (auto _ : state) {
    Owned<TStream> stream(CreateFileStream(name, fmOpenRead | fmShareDenyNone, false));
    int64_t total = 0;
    for (int32_t n; (n = stream->Read(buffer.data(), kPiece)) > 0;) total += n;
    if (total != kFileSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_PosixRead(benchmark::State& state) {
  const std::string& name = FileName();
  std::vector<char> buffer(kPiece);
  for (auto _ : state) {
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    int64_t total = 0;
    for (ssize_t n; (n = read(fd, buffer.data(), kPiece)) > 0;) total += n;
    close(fd);
    if (total != kFileSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

BENCHMARK(BM_PosixRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileStreamRead)->Unit(benchmark::kMillisecond);
KALO_RATIO("file_stream_read_vs_read", "BM_FileStreamRead", "BM_PosixRead");

}  // namespace
