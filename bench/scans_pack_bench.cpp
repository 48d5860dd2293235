// Packing the twelve scans of one registration, each 3000 x 4000 pixels, as
// the export does (ten merged into one TIFF of at most 700000 bytes, two
// limited to 128000 bytes each) against encoding the same twelve pictures
// once with libjpeg at the scans' usual quality 65.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "guestdomain/scans/scan_codecs.h"
#include "guestdomain/scans/scans_packer.h"
#include "tests/guestdomain/scans/scan_pictures.h"
#include "uiframework/datasets/cnf_hnd.h"

namespace {

constexpr int kScans = 12;

struct Scans {
  std::string folder;
  std::vector<RgbImage> pictures;
  std::vector<std::string> jpegs;  // as the scanner delivered them
  ~Scans() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

const Scans& Source() {
  static const Scans scans = [] {
    Scans s;
    char pattern[] = "/tmp/kalo-bench-XXXXXX";
    s.folder = mkdtemp(pattern);
    for (int i = 0; i < kScans; ++i) {
      s.pictures.push_back(scantest::DocumentPage(3000, 4000, static_cast<uint32_t>(i), 40));
      s.jpegs.push_back(EncodeJpeg(s.pictures.back(), 90));
    }
    return s;
  }();
  return scans;
}

void BM_PackTwelveScans(benchmark::State& state) {
  const Scans& source = Source();
  cnf_var_ScanJPEGQuality = 65;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = source.folder + "/run";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TScannedImagesPacker packer(nullptr, "", dir, "p", 700000, 128000, 10);
    for (int i = 0; i < kScans; ++i) {
      const std::string name = dir + "/" + std::to_string(i) + ".dat";
      WriteScanFile(name, source.jpegs[i]);
      packer.AddScan(TScannedImageTempFile(i, kScanFormatJPEG, name));
    }
    state.ResumeTiming();
    packer.Execute();
    if (!packer.Errors.empty()) state.SkipWithError(packer.Errors.c_str());
  }
}

void BM_EncodeTwelveScansOnce(benchmark::State& state) {
  const Scans& source = Source();
  for (auto _ : state) {
    for (const RgbImage& picture : source.pictures) {
      std::string jpeg = EncodeJpeg(picture, 65);
      benchmark::DoNotOptimize(jpeg.data());
    }
  }
}

BENCHMARK(BM_EncodeTwelveScansOnce)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PackTwelveScans)->Unit(benchmark::kMillisecond)->Iterations(2);
KALO_RATIO("scans_pack_vs_encode_once", "BM_PackTwelveScans/iterations:2",
           "BM_EncodeTwelveScansOnce/iterations:2");

}  // namespace
