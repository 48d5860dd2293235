// The compare method that the engine's sorts, searches and indexes use: a
// routine with a data word, called as Compare(Data, A, B) and returning a
// negative number, 0 or a positive number (A < B, equal, A > B).
//
// The data word is the routine's own: for field compares it carries the number
// of bytes to compare, for group compares the address of the group's
// component array.
#pragma once

#include <cstdint>

#include "platform/rtl/delegate.h"

using tCmpMethod = Delegate<int(const void* a, const void* b)>;
using tCmpCode = tCmpMethod::Thunk;  // int (*)(void* data, const void* a, const void* b)

// Fills `method` with `code` and `data`.
inline void SetCmpMethod(tCmpMethod& method, tCmpCode code, void* data) {
  method = tCmpMethod::FromFunctionPointer(code, data);
}

// A length carried in the data word, and back.
inline void* CmpLengthData(uint32_t length) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(length));
}
inline uint32_t CmpDataLength(const void* data) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
}

// The compare of text and byte keys: the bytes compared unsigned over the
// length carried in the data word, the first difference deciding (-1, 0, 1).
int CmpKeyBytes(void* data, const void* a, const void* b);
// True when `method` is CmpKeyBytes; `length` := the length it compares. The
// sorts then compare in place rather than through the method (same results).
bool IsKeyBytesMethod(const tCmpMethod& method, uint32_t& length);
