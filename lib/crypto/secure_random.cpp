/*
 * Fills buffers from the system generator and draws small numbers from it.
 */
#include "lib/crypto/secure_random.h"

#include <cstdint>

#include "platform/os/errors.h"
#include "platform/os/random.h"
#include "platform/rtl/exception.h"

void FillRandomOrRaise(void* buffer, size_t size) {
  if (const int err = os::FillRandom(buffer, size); err != 0) {
    throw EOSError("Генератор случайных чисел недоступен: " + os::ErrorText(err), err);
  }
}

unsigned RandomBelow(unsigned bound) {
  // For bound 10 the limit is 250; bytes 250 to 255 are redrawn, as they would favour 0 to 5.
  const unsigned limit = 256 - 256 % bound;
  for (;;) {
    uint8_t byte;
    FillRandomOrRaise(&byte, 1);
    if (byte < limit) return byte % bound;
  }
}
