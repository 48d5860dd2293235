// The template engine filling 10,000 band records (three fields each) into
// an RTF template, data file to result file, against the same
// substitutions done with std::string::find / replace in a plain loop over
// the same files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/support/ratio.h"
#include "uiframework/reports/rtf_template.h"

namespace {

// Times a template report against a hand-written substitution loop, both reading the same data and
// template files and overwriting the same result file. TheFiles writes the inputs on first use,
// before the timed loop, and removes their folder at exit. Each timed turn includes reading the
// inputs and writing the result.
constexpr int kRecords = 10000;
const char kTemplate[] = "{\\rtf1 Guests\\par #D1#[#NAME# #ROOM# #NIGHTS#]\\par #1D# End}";

struct Files {
  std::string dir, data, templ, result;
  Files() {
    dir = (std::filesystem::temp_directory_path() / "kalo-rtf-bench").string();
    std::filesystem::create_directories(dir);
    data = dir + "/data.txt";
    templ = dir + "/template.rtf";
    result = dir + "/result.rtf";
    std::ofstream(templ) << kTemplate;
    std::ofstream out(data);
    // Record 305 becomes "|1:NAME:Guest305|1:ROOM:105|1:NIGHTS:11". The stream closes when the
    // constructor ends, so the data is on file before a benchmark reads it.
    for (int i = 0; i < kRecords; ++i)
      out << "|1:NAME:Guest" << i << "|1:ROOM:" << 100 + i % 300 << "|1:NIGHTS:" << i % 14 << "\n";
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

Files& TheFiles() {
  static Files files;
  return files;
}

void BM_RtfTemplate(benchmark::State& state) {
  Files& f = TheFiles();
  for (auto _ : state) {
    int lines = 0;
    benchmark::DoNotOptimize(rtf_CreateReport(f.data, f.templ, f.result, nullptr, lines));
  }
}
BENCHMARK(BM_RtfTemplate)->Unit(benchmark::kMillisecond);

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The search resumes after the inserted text, so a value that contains the marker is not replaced
// again. from must not be empty, as an empty string matches at every position.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

void BM_FindReplace(benchmark::State& state) {
  Files& f = TheFiles();
  for (auto _ : state) {
    const std::string templ = ReadAll(f.templ), data = ReadAll(f.data);
    // Both band markers are 4 characters long, hence the 4 in the offsets below.
    const size_t open = templ.find("#D1#"), close = templ.find("#1D#");
    const std::string band = templ.substr(open + 4, close - open - 4);
    std::string out = templ.substr(0, open);
    for (size_t at = 0; at < data.size();) {
      size_t end = data.find('\n', at);
      if (end == std::string::npos) end = data.size();
      const std::string line = data.substr(at, end - at);
      at = end + 1;
      std::string row = band;
      for (size_t p = 0; p < line.size();) {
        // In "|1:NAME:Guest0|1:ROOM:100" the first turn finds name = 3, colon = 7 and next = 14.
        // After the last field find returns npos, which min cuts to the line's end.
        const size_t name = line.find(':', p + 1) + 1, colon = line.find(':', name);
        const size_t next = std::min(line.find("|1:", colon), line.size());
        ReplaceAll(row, "#" + line.substr(name, colon - name) + "#",
                   line.substr(colon + 1, next - colon - 1));
        p = next;
      }
      out += row;
    }
    out += templ.substr(close + 4);
    std::ofstream(f.result, std::ios::binary) << out;
  }
}
BENCHMARK(BM_FindReplace)->Unit(benchmark::kMillisecond);

KALO_RATIO("rtf_template_vs_replace", "BM_RtfTemplate", "BM_FindReplace");

}  // namespace
