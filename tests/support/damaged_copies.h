// Damaged copies of well-formed bytes for the tests of readers: every
// truncation, then every byte flipped by each mask.
#pragma once

#include <initializer_list>
#include <string>

template <class F>
void ForEachDamagedCopy(const std::string& good, std::initializer_list<int> flips, F&& use) {
  for (size_t n = 0; n < good.size(); ++n) use(good.substr(0, n));
  for (size_t i = 0; i < good.size(); ++i) {
    for (int flip : flips) {
      std::string bad = good;
      bad[i] = static_cast<char>(bad[i] ^ flip);
      use(bad);
    }
  }
}
