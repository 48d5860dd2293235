// Random bytes from the operating system's cryptographic generator, for keys
// and substitution tables that must not be predictable.
#pragma once

#include <cstddef>

namespace os {

// Fills `size` bytes at `buffer` (getrandom, retried on interruption and
// short reads). Returns 0, or the errno value when the generator fails.
int FillRandom(void* buffer, size_t size);

}  // namespace os
