// Converting a 50 MB file to Base64 text and back through the guest domain's
// file routines (read in blocks, checked, written to a temporary file, synced
// and renamed into place) against the general library's encoder and decoder
// run on the whole buffer in memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/support/ratio.h"
#include "guestdomain/common/base64_files.h"
#include "lib/checksum/base64.h"

namespace {

constexpr size_t kSize = 50u * 1024 * 1024;

const std::string& Plain() {
  static const std::string plain = [] {
    std::mt19937 random(42);
    std::string s(kSize, '\0');
    for (char& c : s) c = char(random());
    return s;
  }();
  return plain;
}

const std::string& Text() {
  static const std::string text = [] {
    std::string t;
    Base64Encode(Plain(), t, kBase64NoLineBreaks);
    return t;
  }();
  return text;
}

// Removes its folder when the program ends.
struct RemoveFolder {
  std::string path;
  ~RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// A folder of the benchmark's own with the source files written once.
const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/kalo-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    static const RemoveFolder remove{dir};
    std::ofstream(dir + "/plain.bin", std::ios::binary) << Plain();
    std::ofstream(dir + "/text.b64", std::ios::binary) << Text();
    return dir;
  }();
  return folder;
}

void BM_FileToBase64(benchmark::State& state) {
  Folder();  // made before the clock runs
  for (auto _ : state) {
    FileToBase64(Folder() + "/plain.bin", Folder() + "/out.b64", "");
    // Packages get new names: each run writes a new target.
    state.PauseTiming();
    std::filesystem::remove(Folder() + "/out.b64");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kSize));
}

void BM_Base64EncodeInMemory(benchmark::State& state) {
  std::string text;
  Plain();
  for (auto _ : state) {
    Base64Encode(Plain(), text, kBase64NoLineBreaks);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kSize));
}

void BM_FileFromBase64(benchmark::State& state) {
  Folder();
  for (auto _ : state) {
    FileFromBase64(Folder() + "/text.b64", Folder() + "/out.bin", "");
    state.PauseTiming();
    std::filesystem::remove(Folder() + "/out.bin");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kSize));
}

void BM_Base64DecodeInMemory(benchmark::State& state) {
  std::string plain;
  Text();
  for (auto _ : state) {
    Base64Decode(Text(), plain);
    benchmark::DoNotOptimize(plain.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kSize));
}

BENCHMARK(BM_Base64EncodeInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileToBase64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64DecodeInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileFromBase64)->Unit(benchmark::kMillisecond);
KALO_RATIO("file_to_base64_vs_encode_in_memory", "BM_FileToBase64", "BM_Base64EncodeInMemory");
KALO_RATIO("file_from_base64_vs_decode_in_memory", "BM_FileFromBase64", "BM_Base64DecodeInMemory");

}  // namespace
