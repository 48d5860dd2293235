// Unpredictable numbers for keys, tables and salts, from the operating
// system's cryptographic generator; a failing generator raises instead of
// falling back to a predictable one.
#pragma once

#include <cstddef>

// Fills `size` bytes at `buffer`; raises EOSError when the generator fails.
void FillRandomOrRaise(void* buffer, size_t size);

// A uniform random number in 0 .. bound-1 (1 <= bound <= 256), without the
// bias of a plain remainder.
unsigned RandomBelow(unsigned bound);
