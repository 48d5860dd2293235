// Value limits of the request tests.
#pragma once

#include <cstdint>

#include "dblayer/requests/req_limit.h"
#include "platform/rtl/coding.h"

namespace dbtest {

inline tLimit* IntLimit(int16_t v) {
  char bytes[2];
  EncodeFixed16(bytes, static_cast<uint16_t>(v));
  return NewVLimit(0, indInteger, 0, bytes);
}

}  // namespace dbtest
