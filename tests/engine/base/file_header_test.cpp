// The common engine file header.
#include "engine/base/file_header.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

KSHEAD Header(const char (&magic)[7], uint8_t zero, uint8_t minor, uint8_t major, uint8_t kind) {
  KSHEAD h{};
  std::memcpy(h.bytes, magic, 6);
  h.bytes[6] = zero;
  h.bytes[7] = minor;
  h.bytes[8] = major;
  h.bytes[9] = kind;
  return h;
}

}  // namespace

TEST(FileHeader, FormIsByteExact) {
  KSHEAD h{};
  std::memset(h.bytes, 0xEE, sizeof h.bytes);
  amFormKestarHeader(h, 8);
  const uint8_t expected[10] = {'K', 'e', 's', 't', 'a', 'r', 0, 1, 2, 8};
  EXPECT_EQ(std::memcmp(h.bytes, expected, 10), 0);
}

TEST(FileHeader, TestStatuses) {
  struct Case {
    KSHEAD head;
    int16_t kind;
    tKsStatus status;
  } cases[] = {
      {Header("Kestar", 0, 1, 2, 0), 0, 0},
      {Header("Kestar", 0, 3, 2, 1), 1, 0},
      {Header("Kestar", 0, 4, 2, 2), 2, 0},
      {Header("Kestar", 0, 1, 2, 8), 8, 0},
      {Header("Kestar", 0x5A, 1, 2, 3), 3, 0},   // byte 6 is not checked
      {Header("Kestar", 0, 4, 2, 2), 1, -52},    // kind 2 tested as kind 1
      {Header("Kestar", 0, 1, 2, 0), 256, -52},  // a kind beyond a byte never matches
      {Header("Kestar", 0, 1, 3, 0), 0, -53},    // newer major version
      {Header("Kestar", 0, 1, 1, 0), 0, -111},   // older major version
      {Header("Kestar", 0, 0, 2, 0), 0, -111},   // older minor version
      {Header("Kestar", 0, 2, 2, 0), 0, -53},    // newer minor version
      {Header("Kestar", 0, 3, 2, 2), 2, -111},   // kind 2 expects 4
      {Header("kestar", 0, 1, 2, 0), 0, -39},    // magic compared with case
      {Header("KSTAR ", 0, 1, 2, 0), 0, -39},
      {Header("Kestar", 0, 9, 9, 9), 0, -52},  // kind before version
  };
  for (const Case& c : cases) {
    EXPECT_EQ(amTestKsHeader(c.head, c.kind), c.status)
        << "minor " << int(c.head.bytes[7]) << " major " << int(c.head.bytes[8]) << " kind "
        << int(c.head.bytes[9]) << " tested as " << c.kind;
  }
}

TEST(FileHeader, WriterSetsTheMinorVersionOfKinds1And2) {
  for (uint8_t kind : {uint8_t{1}, uint8_t{2}}) {
    KSHEAD h{};
    amFormKestarHeader(h, kind);
    EXPECT_EQ(amTestKsHeader(h, kind), -111);  // minor 1 is older than the kind's
    h.bytes[7] = KsMinorVersion(kind);
    EXPECT_EQ(amTestKsHeader(h, kind), 0);
  }
}
