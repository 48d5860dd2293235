// Tables with hand-built indexes (index_files.h): the head and the records
// file made by the table manager, the permanent part, associator and journal
// head written by hand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/tables/index_files.h"
#include "tests/engine/tables/manager_fixture.h"

class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(tm_.Activate(), 0); }
  void TearDown() override {
    if (handle_ != nullptr) {
      EXPECT_EQ(amTableClose(handle_), 0);
    }
  }

  // Creates table T with `elems`, data password "DK", no read or write
  // password.
  void CreateTable(const std::vector<ELEMENT>& elems) {
    elems_ = elems;
    tTabHandle h = nullptr;
    ASSERT_EQ(amTableCreate(Path(), "DK", "", h, elems.data(), static_cast<int32_t>(elems.size()),
                            kOpenShared, ""),
              0);
    recLength_ = (*h)->RecordLength();
    ASSERT_EQ(amTableClose(h), 0);
  }
  static uint8_t PageByte(int16_t element) { return PageByteOf("DK", element); }
  void PutParts(int32_t n, const std::vector<std::string>& blocks) {
    PutIndexedParts(Path(), n, recLength_, "DK", static_cast<uint16_t>(elems_.size()), blocks);
  }
  std::string Associator(int32_t n, const std::vector<std::string>& blocks) const {
    return AssociatorBytes(n, static_cast<uint16_t>(elems_.size()), blocks);
  }
  tKsStatus Open(uint32_t mode = kOpenShared | kOpenNoWrite) {
    return amTableOpen(Path(), "", "", handle_, mode);
  }
  tTab& Table() { return **handle_; }
  std::string Path() const { return dir_ / "T"; }

  TempDir dir_;
  TmContext tm_{dir_.path()};
  std::vector<ELEMENT> elems_;
  int32_t recLength_ = 0;
  tTabHandle handle_ = nullptr;
};
