// Objects that the system functions enter into the machine's object table
// for a module: byte buffers of a known size, the only memory that byte
// input and output through an object reference may reach, and the root of
// objects that stand for another one.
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

// An object that stands for another one, which it owns (a module keeps it
// in a variable of value type 19): disposing the variable frees the object
// it stands for.
class TProcWrapper : public TObject {
  KALO_CLASS(TProcWrapper, TObject)
 public:
  // Hands over the object it stands for (nil when none); the wrapper no
  // longer frees it.
  virtual TObject* TakeWrapped() = 0;
};
