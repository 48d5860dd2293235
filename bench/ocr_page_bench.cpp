// Reading the machine-readable zone of one 200 dpi passport scan as the
// program does (RecognizeMRZ: a recogniser made for the file, the page read
// in grey, straightened and its zone's two lines cut out and read one by
// one, put right and checked, the file removed)
// against the engine's own command on the same file ("tesseract page.jpg
// stdout", a process of its own that reads the page as text), which every
// run also starts afresh.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ocr/mrz.h"
#include "bench/support/ratio.h"
#include "tests/app/ocr/mrz_pages.h"

extern char** environ;

namespace {

// The scan as JPEG in a folder of the benchmark's own.
const std::string& PageFile() {
  static const std::string file = [] {
    static int argc = 1;
    static char name[] = "ocr_page_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    char pattern[] = "/tmp/kalo-bench-XXXXXX";
    const std::string path = std::string(mkdtemp(pattern)) + "/page.jpg";
    mrzpages::MakePage(1).Image.save(QString::fromStdString(path), "JPG", 85);
    return path;
  }();
  return file;
}

void BM_ProgramReadsTheZone(benchmark::State& state) {
  const std::string copy = PageFile() + ".scan.jpg";
  for (auto _ : state) {
    // The program removes the scan it read: a fresh copy each time.
    std::filesystem::copy_file(PageFile(), copy, std::filesystem::copy_options::overwrite_existing);
    TMRZ mrz;
    RecognizeMRZ(copy, mrz);
    benchmark::DoNotOptimize(mrz.Line2.data());
  }
}

void BM_TesseractCommand(benchmark::State& state) {
  for (auto _ : state) {
    const std::string& page = PageFile();
    char program[] = "tesseract";
    char out[] = "stdout";
    char lang[] = "-l";
    char eng[] = "eng";
    char* argv[] = {program, const_cast<char*>(page.c_str()), out, lang, eng, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("the tesseract command is not installed");
      break;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

// A recognition takes about a second: a few runs each, so that a busy
// machine weighs on both alike.
BENCHMARK(BM_TesseractCommand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramReadsTheZone)->Unit(benchmark::kMillisecond)->Iterations(5);
KALO_RATIO("ocr_page_vs_tesseract_cli", "BM_ProgramReadsTheZone/iterations:5",
           "BM_TesseractCommand/iterations:5");

}  // namespace
