// Writing 200 MB of mixed data (text, a random block like a JPEG's, zeros)
// as a one-resource archive at methods 2 and 5, against liblzma's raw
// encoder with the same settings writing the same bytes to a file; and an
// enciphered stored archive against the GOST encryption stream alone over a
// file. Files go to a temporary folder that is removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lzma.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "core/bus/bus.h"
#include "dbui/archive/archiver.h"
#include "lib/crypto/gost_streams.h"
#include "platform/classes/handle_stream.h"
#include "tests/dbui/archive/archive_files.h"

namespace {

constexpr size_t kPlainSize = 200u * 1024 * 1024;
constexpr int32_t kPiece = 64 * 1024;

const std::string& Plain() {
  static const std::string data = [] {
    static const char* const kWords[] = {"гость ", "номер ",   "hotel ", "Москва ",
                                         "room ",  "паспорт ", "\r\n"};
    std::string s;
    s.reserve(kPlainSize);
    uint32_t x = 12345;
    while (s.size() < kPlainSize) {
      for (size_t end = s.size() + 8 * 1024 * 1024; s.size() < end;) {  // text
        x = x * 1103515245u + 12345u;
        s += kWords[(x >> 16) % 7];
        if ((x >> 8) % 3 == 0) s += std::to_string((x >> 4) % 100000) + ' ';
      }
      for (int i = 0; i < 4 * 1024 * 1024; ++i) {  // random, as packed pictures are
        x = x * 1103515245u + 12345u;
        s.push_back(char(x >> 24));
      }
      s.append(4 * 1024 * 1024, '\0');  // zeros
    }
    s.resize(kPlainSize);
    return s;
  }();
  return data;
}

struct Folder {
  Folder() {
    char pattern[] = "/tmp/kalo-bench-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path;
};

Folder& Dir() {
  static Folder folder;
  return folder;
}

void WriteArchive(int method, const std::string& password) {
  tArchiver a(Dir().path + "/a", password);
  archivetest::ArchiveFiles files;
  files.Attach(&a);
  a.SetCompressionMethod(method);
  {
    Owned<TSCompressionStream> s(a.CreateResource("DATA"));
    const std::string& plain = Plain();
    for (size_t done = 0; done < plain.size(); done += kPiece)
      s->WriteBuffer(plain.data() + done, int32_t(std::min<size_t>(kPiece, plain.size() - done)));
    s->Finish();
  }
  a.Finish();
}

void BM_Archive(benchmark::State& state) {
  for (auto _ : state) WriteArchive(int(state.range(0)), "");
  state.SetBytesProcessed(int64_t(state.iterations() * kPlainSize));
}

void BM_RawLzma(benchmark::State& state) {
  const std::string& plain = Plain();
  std::vector<uint8_t> out(kPiece);
  for (auto _ : state) {
    lzma_options_lzma options;
    LZMALevelOptions(int(state.range(0)), &options);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&s, filters) != LZMA_OK) state.SkipWithError("encoder");
    int fd = open((Dir().path + "/raw").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    s.next_in = reinterpret_cast<const uint8_t*>(plain.data());
    s.avail_in = plain.size();
    for (lzma_ret ret = LZMA_OK; ret == LZMA_OK;) {
      s.next_out = out.data();
      s.avail_out = out.size();
      ret = lzma_code(&s, LZMA_FINISH);
      if (write(fd, out.data(), out.size() - s.avail_out) < 0) state.SkipWithError("write");
    }
    close(fd);
    lzma_end(&s);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kPlainSize));
}

void BM_ArchiveGost(benchmark::State& state) {
  for (auto _ : state) WriteArchive(0, "пароль");
  state.SetBytesProcessed(int64_t(state.iterations() * kPlainSize));
}

void BM_GostStream(benchmark::State& state) {
  const std::string& plain = Plain();
  for (auto _ : state) {
    TFileStream file(Dir().path + "/gost", fmCreate);
    TGOSTEncryptionStream cipher(&file);
    cipher.SetKeepBase(true);
    cipher.Cryptograph()->SetKeyAsString(ArchiveKey("пароль"));
    cipher.Cryptograph()->SetCTab(ArchiveSBox());
    for (size_t done = 0; done < plain.size(); done += kPiece)
      cipher.WriteBuffer(plain.data() + done,
                         int32_t(std::min<size_t>(kPiece, plain.size() - done)));
    cipher.Close();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kPlainSize));
}

BENCHMARK(BM_RawLzma)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Archive)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLzma)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Archive)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GostStream)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveGost)->Iterations(2)->Unit(benchmark::kMillisecond);
KALO_RATIO("archive_method2_vs_raw_lzma", "BM_Archive/2/iterations:1", "BM_RawLzma/2/iterations:1");
KALO_RATIO("archive_method5_vs_raw_lzma", "BM_Archive/5/iterations:1", "BM_RawLzma/5/iterations:1");
KALO_RATIO("archive_gost_vs_gost_stream", "BM_ArchiveGost/iterations:2",
           "BM_GostStream/iterations:2");

}  // namespace
