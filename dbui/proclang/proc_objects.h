// Objects that the system functions enter into the machine's object table
// for a module: byte buffers of a known size, the only memory that byte
// input and output through an object reference may reach.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/object.h"

// A block of bytes owned by the machine; FuncPasStr hands one out holding a
// zero-terminated copy of a string.
class TProcBuffer : public TObject {
  KALO_CLASS(TProcBuffer, TObject)
 public:
  std::vector<uint8_t> Bytes;
};
