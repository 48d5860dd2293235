// The shared main of every benchmark program: runs the benchmarks with the
// console reporter and prints the registered ratio lines at the end.
#include "bench/support/ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <utility>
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

struct Measured {
  std::string name;
  double ours, reference;
};

std::vector<Measured>& MeasuredRatios() {
  static std::vector<Measured> ratios;
  return ratios;
}

struct Timed {
  std::string name, benchmark;
};

std::vector<Timed>& Times() {
  static std::vector<Timed> times;
  return times;
}

std::vector<std::function<void()>>& EndSteps() {
  static std::vector<std::function<void()>> steps;
  return steps;
}

// Remembers the real time per iteration of every run while printing as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  // No colours: the ratio lines must stand alone on their lines for the
  // scripts that follow them from run to run.
  RecordingReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations <= 0) continue;
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      seconds_[run.benchmark_name()] =
          run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& times() const { return times_; }
  // Real seconds per iteration.
  const std::map<std::string, double>& seconds() const { return seconds_; }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> seconds_;
};

}  // namespace

bool RegisterRatio(const std::string& name, const std::string& ours, const std::string& reference) {
  Ratios().push_back({name, ours, reference});
  return true;
}

void AddMeasuredRatio(const std::string& name, double ours, double reference) {
  MeasuredRatios().push_back({name, ours, reference});
}

bool RegisterTime(const std::string& name, const std::string& benchmark) {
  Times().push_back({name, benchmark});
  return true;
}

bool RunAtEnd(std::function<void()> step) {
  EndSteps().push_back(std::move(step));
  return true;
}

}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& step : bench::EndSteps()) step();
  for (const auto& r : bench::Ratios()) {
    auto ours = reporter.times().find(r.ours);
    auto ref = reporter.times().find(r.reference);
    if (ours == reporter.times().end() || ref == reporter.times().end() || ref->second <= 0) {
      std::printf("ratio %s n/a\n", r.name.c_str());
      continue;
    }
    std::printf("ratio %s %.3f\n", r.name.c_str(), ours->second / ref->second);
  }
  for (const auto& m : bench::MeasuredRatios()) {
    if (m.reference <= 0) {
      std::printf("ratio %s n/a\n", m.name.c_str());
      continue;
    }
    std::printf("ratio %s %.3f\n", m.name.c_str(), m.ours / m.reference);
  }
  for (const auto& t : bench::Times()) {
    auto seconds = reporter.seconds().find(t.benchmark);
    if (seconds == reporter.seconds().end()) {
      std::printf("time %s n/a\n", t.name.c_str());
      continue;
    }
    std::printf("time %s %.3f ms\n", t.name.c_str(), seconds->second * 1000.0);
  }
  benchmark::Shutdown();
  return 0;
}
