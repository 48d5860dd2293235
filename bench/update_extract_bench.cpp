// One 100 MB item of an update package (7z, LZMA) taken out to a file by
// ExtractFileFrom7z, against libarchive's own read loop writing the same item
// to a file. The package is made once in a temporary folder that is removed
// at the end.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/update/inst_seven_zip_utils.h"
#include "bench/support/ratio.h"
#include "core/core_unit.h"
#include "lib/lib_unit.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr size_t kItemSize = size_t{100} << 20;
constexpr char kItemName[] = "db/exe/setup.bin";

TempDir& Dir() {
  static TempDir folder;
  return folder;
}

// Text-like lines with numbers and a random block now and then, as set-up
// programs and their data compress: the package is made once.
const std::string& Package() {
  static const std::string file = [] {
    const std::string name = Dir().path() + "/package.upd";
    archive* writer = archive_write_new();
    archive_write_set_format_7zip(writer);
    archive_write_set_format_option(writer, "7zip", "compression-level", "1");
    archive_write_open_filename(writer, name.c_str());
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, kItemName);
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(kItemSize));
    archive_write_header(writer, entry);
    std::string block;
    uint32_t x = 12345;
    for (size_t done = 0; done < kItemSize; done += block.size()) {
      block.clear();
      while (block.size() < (size_t{1} << 20)) {
        x = x * 1103515245u + 12345u;
        if ((x >> 20) % 16 == 0)
          for (int i = 0; i < 512; ++i, x = x * 1103515245u + 12345u)
            block.push_back(char(x >> 24));
        else
          block += "entry " + std::to_string((x >> 8) % 100000) + " guest room\n";
      }
      block.resize(std::min(block.size(), kItemSize - done));
      archive_write_data(writer, block.data(), block.size());
    }
    archive_entry_free(entry);
    archive_write_close(writer);
    archive_write_free(writer);
    return name;
  }();
  return file;
}

void BM_ExtractFileFrom7z(benchmark::State& state) {
  // The extraction's progress window is asked of the core and the library.
  static const bool started = (StartCore(), StartLib(false), true);
  (void)started;
  const std::string& package = Package();
  const std::string target = Dir().path() + "/ours.bin";
  for (auto _ : state)
    if (!ExtractFileFrom7z(package, kItemName, target)) state.SkipWithError("item not found");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kItemSize));
}

void BM_LibarchiveReadLoop(benchmark::State& state) {
  const std::string& package = Package();
  const std::string target = Dir().path() + "/reference.bin";
  for (auto _ : state) {
    archive* reader = archive_read_new();
    archive_read_support_format_7zip(reader);
    archive_read_open_filename(reader, package.c_str(), 65536);
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
      if (std::strcmp(archive_entry_pathname(entry), kItemName) != 0) continue;
      const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      archive_read_data_into_fd(reader, fd);
      close(fd);
    }
    archive_read_free(reader);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kItemSize));
}

BENCHMARK(BM_ExtractFileFrom7z)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibarchiveReadLoop)->Unit(benchmark::kMillisecond);
KALO_RATIO("extract7z_vs_libarchive", "BM_ExtractFileFrom7z", "BM_LibarchiveReadLoop");

}  // namespace
