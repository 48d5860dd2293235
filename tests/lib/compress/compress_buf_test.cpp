// One-shot deflate and inflate of whole buffers.
#include "lib/compress/compress_buf.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "lib/compress/component_zlib_stream.h"

namespace {

std::string Sample(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += "номер " + std::to_string(i * i % 977) + "; ";
  s.resize(n);
  return s;
}

TEST(CompressBuf, RoundTripsAtLevelNine) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{5000}, size_t{300000}}) {
    SCOPED_TRACE(size);
    const std::string plain = Sample(size);
    std::string packed;
    CompressBuf(plain.data(), static_cast<int32_t>(plain.size()), packed);
    // Exactly zlib's one-shot output at level 9.
    std::string reference(compressBound(plain.size()), '\0');
    uLongf length = reference.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(reference.data()), &length,
                        reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 9),
              Z_OK);
    reference.resize(length);
    EXPECT_EQ(packed, reference);
    // No estimate, a low one (the buffer grows), the exact one.
    for (int32_t estimate : {0, 1, static_cast<int32_t>(size)}) {
      std::string out;
      DecompressBuf(packed.data(), static_cast<int32_t>(packed.size()), estimate, out);
      EXPECT_EQ(out, plain);
    }
  }
}

TEST(CompressBuf, DamagedOrCutInputRaises) {
  const std::string plain = Sample(20000);
  std::string packed;
  CompressBuf(plain.data(), static_cast<int32_t>(plain.size()), packed);
  std::string badBlock = packed;
  badBlock[2] = '\xFF';
  std::string dictionary = packed;  // asks for a preset dictionary
  dictionary[1] = '\xF9';           // 78 F9: FDICT set, header check still holds
  for (const std::string& damaged :
       {badBlock, packed.substr(0, packed.size() / 2), dictionary, std::string()}) {
    std::string out;
    EXPECT_THROW(DecompressBuf(damaged.data(), static_cast<int32_t>(damaged.size()), 0, out),
                 szlib::EDecompressionError);
  }
}

}  // namespace
