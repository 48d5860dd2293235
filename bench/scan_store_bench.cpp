// Storing a scanned page: a document frame's default store of an A4 page
// scanned at 300 dpi (SANE's test scanner), as a JPEG of the configured
// quality written into the field, against Qt saving the same picture as a
// JPEG of the same quality.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>

#include "bench/support/ratio.h"
#include "platform/classes/memory_dataset.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/forms/input/blob_input.h"
#include "uiframework/forms/input/scan_utils.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

// One A4 page at 300 dpi from the test scanner, scanned once.
const QImage& Page() {
  static const QImage page = [] {
    char pattern[] = "/tmp/kalo-bench-sane-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    std::ofstream(dir + "/dll.conf") << "test\n";
    std::ofstream(dir + "/test.conf")
        << "number_of_devices 1\nmode Color\ndepth 8\nresolution 300\n"
           "test-picture \"Color pattern\"\ngeometry_max 300.0\nbr_x 210.0\nbr_y 297.0\n";
    setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
    QImage out;
    ScanPages(0, 1, [&](TBitmap* bitmap) { out = bitmap->Image(); });
    std::filesystem::remove_all(dir);
    return out;
  }();
  return page;
}

void BM_ScanStore(benchmark::State& state) {
  StartWidgets();
  TBitmap bitmap;
  bitmap.SetImage(Page());
  TInMemoryDataSet ds;
  ds.FieldDefs()->Add("Скан", ftBlob);
  ds.Open();
  ds.Append();
  TDataSource source;
  source.SetDataSet(&ds);
  TDBInputCustomBLOB input(nullptr);
  input.SetDataSource(&source);
  input.SetFieldName("Скан");
  int64_t bytes = 0;
  for (auto _ : state) {
    input.LoadBitmapFromScanner(&bitmap);
    bytes += As<TBlobField>(ds.FieldByName("Скан"))->BlobSize();
  }
  benchmark::DoNotOptimize(bytes);
  ds.Cancel();
}

void BM_QImageSave(benchmark::State& state) {
  const QImage page = Page().convertToFormat(QImage::Format_RGB888);
  int64_t bytes = 0;
  for (auto _ : state) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", cnf_var_ScanJPEGQuality);
    bytes += data.size();
  }
  benchmark::DoNotOptimize(bytes);
}

}  // namespace

BENCHMARK(BM_ScanStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QImageSave)->Unit(benchmark::kMillisecond);
KALO_RATIO("scan_store_vs_qimage", "BM_ScanStore", "BM_QImageSave");
