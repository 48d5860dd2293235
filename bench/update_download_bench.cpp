// A 200 MB update downloaded from the local HTTP server of the transfer
// tests by the downloader's transfer client, against the curl command line
// fetching the same file from the same server into a file. The file and the
// server live in a temporary folder that is removed at the end; times are
// wall-clock, since the command line runs in a process of its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/ratio.h"
#include "core/core_unit.h"
#include "downloader/transfer/curl_ftp_client.h"
#include "lib/lib_unit.h"
#include "platform/os/process.h"
#include "tests/downloader/transfer_server.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr size_t kFileSize = size_t{200} << 20;
constexpr char kFileName[] = "update.upd";

TempDir& Dir() {
  static TempDir folder;
  return folder;
}

// The source folder with the file, and its server: made once.
const std::string& SourceUrl() {
  static std::unique_ptr<TransferServer> server;
  static const std::string url = [] {
    const std::string source = Dir().path() + "/source";
    std::filesystem::create_directories(source);
    const int fd = open((source + "/" + kFileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string block(size_t{1} << 20, '\0');
    uint32_t x = 12345;
    for (size_t done = 0; done < kFileSize; done += block.size()) {
      for (char& c : block) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
      if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
    }
    close(fd);
    server = std::make_unique<TransferServer>(
        std::vector<std::string>{"http", source, Dir().path() + "/requests.log"});
    return "http://127.0.0.1:" + std::to_string(server->port()) + "/";
  }();
  return url;
}

void CheckSize(benchmark::State& state, const std::string& file) {
  std::error_code failed;
  if (std::filesystem::file_size(file, failed) != kFileSize) state.SkipWithError("incomplete file");
}

void BM_TransferClientDownload(benchmark::State& state) {
  // The client logs through the core and the library.
  static const bool started = (StartCore(), StartLib(false), true);
  (void)started;
  const std::string& url = SourceUrl();
  const std::string target = Dir().path() + "/ours.upd";
  TCurlFTPClient client(url);
  for (auto _ : state) {
    std::filesystem::remove(target);
    client.Download("", kFileName, target, "");
  }
  CheckSize(state, target);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_CurlCommandLine(benchmark::State& state) {
  const std::string& url = SourceUrl();
  const std::string target = Dir().path() + "/reference.upd";
  for (auto _ : state) {
    pid_t pid = -1;
    int code = -1;
    if (os::SpawnProcess({"curl", "-s", "-f", "-o", target, url + kFileName}, os::SpawnOptions{},
                         &pid) != 0 ||
        os::WaitProcess(pid, &code) != 0 || code != 0) {
      state.SkipWithError("curl failed");
      break;
    }
  }
  CheckSize(state, target);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

BENCHMARK(BM_TransferClientDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
KALO_RATIO("update_download_vs_curl", "BM_TransferClientDownload/iterations:5/real_time",
           "BM_CurlCommandLine/iterations:5/real_time");

}  // namespace
