// The shared main of every benchmark program: runs the benchmarks with the
// console reporter and prints the registered ratio lines at the end.
#include "bench/support/ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace bench {
namespace {

struct Ratio {
  std::string name, ours, reference;
};

std::vector<Ratio>& Ratios() {
  static std::vector<Ratio> ratios;
  return ratios;
}

// Remembers the real time per iteration of every run while printing as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  // No colours: the ratio lines must stand alone on their lines for the
  // scripts that follow them from run to run.
  RecordingReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

bool RegisterRatio(const std::string& name, const std::string& ours,
                   const std::string& reference) {
  Ratios().push_back({name, ours, reference});
  return true;
}

}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& r : bench::Ratios()) {
    auto ours = reporter.times().find(r.ours);
    auto ref = reporter.times().find(r.reference);
    if (ours == reporter.times().end() || ref == reporter.times().end() || ref->second <= 0) {
      std::printf("ratio %s n/a\n", r.name.c_str());
      continue;
    }
    std::printf("ratio %s %.3f\n", r.name.c_str(), ours->second / ref->second);
  }
  benchmark::Shutdown();
  return 0;
}
