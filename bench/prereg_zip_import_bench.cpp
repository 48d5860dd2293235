// A pre-registration delivery of 1,000 scans (50 MB, ZIP) taken in by the
// pre-registration file source (the archive's check within the import
// limits, its items unpacked to disk and placed in the temporary folder's
// scans) against libarchive's own read loop writing every item to a file of
// one folder. The delivery is made once in a temporary folder removed at the
// end.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/exchange/predreg_file_source.h"
#include "bench/support/archive_items.h"
#include "bench/support/ratio.h"
#include "core/sys/identity.h"
#include "platform/rtl/date_time.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
constexpr int kScans = 1000;
constexpr size_t kScanSize = 50 * 1000;

const std::string& Root() {
  static TempDir folder;
  return folder.path();
}

// Scans are JPEG pictures: bytes that do not pack, as random bytes do not.
const std::string& Delivery() {
  static const std::string file = [] {
    const std::string name = Root() + "/delivery.zip";
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_open_filename(writer, name.c_str());
    uint32_t x = 2463534242u;
    WriteArchiveItem(writer, "guests.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><guests/>");
    std::string scan(kScanSize, '\0');
    for (int i = 0; i < kScans; ++i) {
      for (char& c : scan) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
      }
      WriteArchiveItem(writer, "images/scan" + std::to_string(i) + ".jpg", scan);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return name;
  }();
  return file;
}

size_t FilesIn(const std::string& Folder) {
  size_t n = 0;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(Folder, ignored)) n += entry.is_regular_file();
  return n;
}

void BM_PreRegistrationZipImport(benchmark::State& state) {
  StartDirectory = Root() + "/data";
  fs::create_directories(StartDirectory + "/IMPORT");
  const std::string& delivery = Delivery();
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(delivery, StartDirectory + "/IMPORT/delivery.zip",
                  fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    TPredRegFileSource source("IMPORT", "SAVE", "ERROR");
    if (!source.Initialize(nullptr, Now()) || !source.Next())
      state.SkipWithError("the delivery was refused");
    if (FilesIn(source.ImagesTempDir) != kScans) state.SkipWithError("scans missing");
  }
}

void BM_LibarchiveReadLoop(benchmark::State& state) {
  const std::string& delivery = Delivery();
  const std::string out = Root() + "/REF/";
  for (auto _ : state) {
    // The file source empties its temporary folder before each batch too.
    fs::remove_all(out);
    fs::create_directories(out + "images");
    archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    archive_read_open_filename(reader, delivery.c_str(), 65536);
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
      const std::string target = out + archive_entry_pathname(entry);
      const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      archive_read_data_into_fd(reader, fd);
      close(fd);
    }
    archive_read_free(reader);
    if (FilesIn(out + "images") != kScans) state.SkipWithError("scans missing");
  }
}

BENCHMARK(BM_PreRegistrationZipImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibarchiveReadLoop)->Unit(benchmark::kMillisecond);
KALO_RATIO("prereg_zip_import_vs_libarchive", "BM_PreRegistrationZipImport",
           "BM_LibarchiveReadLoop");

}  // namespace
