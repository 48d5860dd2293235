// A started engine I/O level in a fresh folder for the table file tests,
// with helpers that put hand-made bytes into files and read files back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/checksum/crc_step.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/tables/head_edit.h"
#include "tests/engine/io/io_fixture.h"
#include "tests/support/temp_dir.h"

class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(io_.Activate(), 0); }
  void TearDown() override {
    for (tDBFile* f : open_) amClose(f);
  }

  std::string Path(const std::string& name) const { return dir_ / name; }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Opened read-write; closed when the test ends.
  tDBFile* Open(const std::string& name) {
    tDBFile* f = nullptr;
    EXPECT_EQ(amOpen(Path(name), 0, f), 0) << name;
    if (f != nullptr) open_.push_back(f);
    return f;
  }
  // Closes a file of Open before the test ends.
  void Close(tDBFile* f) {
    std::erase(open_, f);
    amClose(f);
  }

  TempDir dir_;
  IoContext io_{dir_.path(), "ST", 1};

 private:
  std::vector<tDBFile*> open_;
};

// Little-endian pieces for building fixtures by hand.
inline std::string U16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string U24(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16)};
}
inline std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(v >> 16); }
// The common header: magic, 0, minor version, major version, kind.
inline std::string Header(uint8_t minor, uint8_t kind, uint8_t major = 2) {
  return std::string("Kestar") + '\0' + static_cast<char>(minor) + static_cast<char>(major) +
         static_cast<char>(kind);
}
// Writes the check sum of `s` (CRC steps from all bits set, with the four
// bytes at `at` still zero) into those bytes.
inline void SealCRC(std::string& s, size_t at) {
  s.replace(at, 4, 4, '\0');
  s.replace(at, 4, U32(UpDateCRC(0xFFFFFFFFu, s.data(), s.size())));
}

// An element in the caller's form.
inline ELEMENT Elem(const char* name, uint8_t kind, uint16_t size, uint16_t pos, uint8_t type,
                    uint8_t flags) {
  ELEMENT e{};
  e.Size = size;
  e.Pos = pos;
  e.Kind = kind;
  e.Type = type;
  e.Flags = flags;
  std::strncpy(e.Name, name, 10);
  return e;
}
// A 16-byte element description of the head file.
inline std::string Desc(const std::string& name, uint8_t b10, uint8_t b11, uint16_t w12,
                        uint16_t w14) {
  return name + std::string(10 - name.size(), '\0') + static_cast<char>(b10) +
         static_cast<char>(b11) + U16(w12) + U16(w14);
}
