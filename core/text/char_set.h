// A set of single-byte characters (a "set of char"), for word
// delimiters and character classes.
#pragma once

#include <bitset>
#include <string_view>

class TCharSet {
 public:
  TCharSet() = default;
  // The set of the bytes of `chars`.
  static TCharSet Of(std::string_view chars) {
    TCharSet set;
    for (char c : chars) set.Add(c);
    return set;
  }
  TCharSet& Add(char c) {
    bits_.set(static_cast<unsigned char>(c));
    return *this;
  }
  // Adds the bytes lo .. hi inclusive.
  TCharSet& AddRange(unsigned char lo, unsigned char hi) {
    for (unsigned c = lo; c <= hi; ++c) bits_.set(c);
    return *this;
  }
  bool Contains(char c) const { return bits_.test(static_cast<unsigned char>(c)); }

 private:
  std::bitset<256> bits_;
};
