// A started table level for the table manager tests: a context with an
// active I/O manager and a table manager, put into the calling thread's slot,
// in a fresh folder; and the elements of a small table.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/tables/table_manager.h"
#include "tests/engine/tables/tables_fixture.h"

// One table-level context in this thread, on `root` + "/temp".
class TmContext {
 public:
  explicit TmContext(const std::string& root, const std::string& station = "ST",
                     int32_t files = 800, int waitSeconds = 1)
      : context_(new tContextTM) {
    context_->IOManager().SetParam(files, waitSeconds, 1, 32, root + "/temp", station);
    SetKsThreadContext(context_.get());
  }
  ~TmContext() { SetKsThreadContext(nullptr); }
  TmContext(const TmContext&) = delete;
  TmContext& operator=(const TmContext&) = delete;

  tKsStatus Activate() { return context_->IOManager().Activate(); }
  // Makes this context the thread's: several stations can take turns in one
  // thread.
  void Use() { SetKsThreadContext(context_.get()); }
  tTableManager& Manager() { return context_->TableManager(); }
  tDataIOManager& IO() { return context_->IOManager(); }
  const tErrorInfo& Error() { return context_->ErrorInfo().Info(); }

 private:
  Owned<tContextTM> context_;
};

// ID: surrogate key (type 8); NAME: text of 20, key; SUM: signed 32-bit;
// G: unique group of NAME and SUM; S: key on NAME's characters 3..7.
inline std::vector<ELEMENT> SampleElements() {
  return {Elem("ID", 0, 4, 0, 8, 3), Elem("NAME", 0, 20, 0, 0, 1), Elem("SUM", 0, 4, 0, 7, 0),
          Elem("G", 1, 2, 2, 0, 2), Elem("S", 2, 3, 2, 5, 1)};
}

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(tm_.Activate(), 0); }

  std::string Path(const std::string& name) const { return dir_ / name; }
  tKsStatus Create(const std::string& name, uint32_t mode, const std::string& data = "DK",
                   const std::string& read = "RK", const std::string& write = "WK") {
    std::vector<ELEMENT> elems = SampleElements();
    tTabHandle h = nullptr;
    const tKsStatus st = amTableCreate(Path(name), data, read, h, elems.data(),
                                       static_cast<int32_t>(elems.size()), mode, write);
    if (h != nullptr) {
      EXPECT_EQ(amTableClose(h), 0);
    }
    return st;
  }

  TempDir dir_;
  TmContext tm_{dir_.path()};
};
