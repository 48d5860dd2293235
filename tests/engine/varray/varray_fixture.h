// An engine context for the array and spill tests: an active I/O level whose
// temp folder lies in a fresh folder, with a memory budget small enough that
// arrays of a few megabytes go to temporary files and are sorted in passes,
// plus helpers for arrays of 32-bit items. The context records the progress
// positions that the engine draws.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/compare_method.h"
#include "engine/io/context_io.h"
#include "tests/support/temp_dir.h"

// A machine of 4 MiB: a budget of 1 MiB, a memory share of 174,762 bytes,
// and at most 1 MiB of memory left to the engine.
inline os::MemoryStatus SmallMachine() {
  os::MemoryStatus status;
  status.totalPhysical = 4u * 1024 * 1024;
  status.freePhysical = status.totalPhysical;
  status.totalVirtual = 1ull << 40;
  return status;
}

// A context that records the progress positions drawn.
class ProgressContext : public tContextIO {
 public:
  using tContextIO::tContextIO;
  void DrawPI(void*, int32_t pos) override { draws.push_back(pos); }
  std::vector<int32_t> draws;
};

class VArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_.reset(new ProgressContext(SmallMachine()));
    context_->IOManager().SetParam(800, 5, 3, 32, dir_ / "temp", "ST");
    SetKsThreadContext(context_.get());
    ASSERT_EQ(context_->IOManager().Activate(), 0);
    baseline_ = TempFiles();
  }
  void TearDown() override {
    SetKsThreadContext(nullptr);
    context_.reset();
  }

  tDataIOManager& Manager() { return context_->IOManager(); }
  // Files in the temp folder beyond those the activation made.
  int TempFiles() {
    int n = -baseline_;
    for (const auto& e : std::filesystem::directory_iterator(Manager().TempFolder()))
      n += e.path().filename() != ".kstemp" ? 1 : 0;
    return n;
  }

  TempDir dir_;
  int baseline_ = 0;
  Owned<ProgressContext> context_;
};

// Compares two signed 32-bit items and counts the calls.
struct IntOrder {
  int64_t calls = 0;
  int Compare(const void* a, const void* b) {
    ++calls;
    int32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  tCmpMethod Method() { return tCmpMethod::Bind<&IntOrder::Compare>(this); }
};

inline int32_t ItemValue(const void* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
