// An engine context started through the API in a fresh folder, and the
// elements of a small table.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/ks_context.h"
#include "engine/ks.h"
#include "platform/os/fault_fs.h"
#include "tests/engine/tables/tables_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

// ID: surrogate key; NAME: text of 20, unique key; SUM: signed 32-bit;
// CITY: text of 12; NOTE: text of 30; G: group key of NAME and SUM; CITY3:
// key on CITY's first three characters.
inline tElementArray GuestElements() {
  return {Elem("ID", 0, 4, 0, 8, 3),    Elem("NAME", 0, 20, 0, 0, 2), Elem("SUM", 0, 4, 0, 7, 0),
          Elem("CITY", 0, 12, 0, 0, 0), Elem("NOTE", 0, 30, 0, 0, 0), Elem("G", 1, 2, 2, 0, 1),
          Elem("CITY3", 2, 1, 4, 3, 1)};
}

// The start parameters of a station of the database in `root`, whose
// transaction folder is made here (the engine expects it to exist).
inline INIT StartParams(const std::string& root, const std::string& station) {
  std::filesystem::create_directories(root + "/TRANS");
  INIT init;
  init.TempPath = root + "/temp";
  init.StationName = station;
  init.TransPath = root + "/TRANS";
  init.Mode = kKsModeTransactions;
  init.WaitTime = 1;  // a busy file is given up after a second
  return init;
}

// A context of this thread started on `root`, shut with the object.
class ApiContext {
 public:
  explicit ApiContext(const std::string& root, const std::string& station = "ST") {
    INIT init = StartParams(root, station);
    Start(init);
  }
  // Started with `init` (which receives what the start writes back).
  explicit ApiContext(INIT& init) { Start(init); }
  ~ApiContext() { ksShut(context_); }
  ApiContext(const ApiContext&) = delete;
  ApiContext& operator=(const ApiContext&) = delete;

  int16_t status() const { return status_; }
  tKsContextRef ref() const { return context_; }

 private:
  void Start(INIT& init) {
    ksCreate(context_);
    status_ = ksInit(context_, &init);
  }

  tKsContextRef context_ = nullptr;
  int16_t status_ = 0;
};

// The exit code of a process that StoppedAtChange stopped.
inline constexpr int kStoppedAtChange = 77;

// Runs `work` in a process of its own, with a context of `station` on
// `root` and every file behind a fault layer: just before the `nth` file
// change of `work`, the unsynced changes are lost and the process ends
// with kStoppedAtChange, as at a power cut; when `work` runs through, the
// power is cut after it. With `dropUnsyncedEntries` the cut also loses the
// names whose folder was not synced (FaultFileSystem::DropUnsyncedEntries).
// The exit code: 0 when `work` succeeded, 10 when the context did not
// start, 11 when `work` failed.
inline int StoppedAtChange(const std::string& root, const std::string& station, uint64_t nth,
                           const std::function<bool()>& work, bool dropUnsyncedEntries = false) {
  ChildProcess child([&](ChildProcess&) {
    SetKsThreadContext(nullptr);
    ApiContext ks(root, station);
    if (ks.status() != 0) return 10;
    // The station's own temp folder stays outside the crash.
    os::FaultFileSystem faults;
    os::ScopedFileSystem scope(&faults);
    faults.DropUnsyncedEntries(dropUnsyncedEntries);
    faults.BeforeChange(nth, [&faults] {
      faults.SimulateCrash();
      ::_exit(kStoppedAtChange);
    });
    const bool ok = work();
    // What `work` left unsynced is lost also when it ran through.
    faults.SimulateCrash();
    return ok ? 0 : 11;
  });
  return child.Join();
}

class ApiTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ks_.status(), 0); }
  std::string Path(const std::string& name) const { return dir_ / name; }
  int16_t Create(const std::string& name, int32_t mode, tKsTable& handle) {
    tElementArray elems = GuestElements();
    return ksTableCreate(Path(name), elems, "DKEY", "RK", "WK", mode, handle);
  }

  TempDir dir_;
  ApiContext ks_{dir_.path()};
};

// The record numbers of a result's rows: of its table `table` (0 the first).
inline std::vector<int32_t> ResultNumbers(tKsResult r, int16_t table = 0) {
  const tColNum col = ColNum(0, table);
  EXPECT_EQ(ksOpenResults(r, &col, 0), 0);
  std::vector<int32_t> out(static_cast<size_t>(ksResultsRecCount(r)));
  const auto bytes = static_cast<int32_t>(out.size() * 4);
  EXPECT_EQ(ksReadResults(r, out.data(), bytes), bytes);
  ksCloseResults(r);
  return out;
}
