// The compressed-stream format shared by the two compression-stream variants
// (zlib_stream.h over the class library's TStream, component_zlib_stream.h
// over the component framework's tStream) and their tests.
//
// A compressed stream is a 24-byte header at the stream's base position (the
// inner stream's position when the compressing or decompressing stream was
// made), followed at base + 24 by the packed data as zlib's deflate writes it
// (2-byte zlib header, deflate blocks, Adler-32). Integers are little-endian:
//
//   offset  size  meaning
//        0     4  version: 1 from the TStream variant, 0 from the tStream one
//        4     4  plain size: the bytes given to the compressor
//        8     4  plain CRC: CRC-32 update of the plain bytes from start 0
//       12     4  packed size: the bytes deflate produced (no cipher padding)
//       16     4  packed CRC: CRC-32 update of the packed bytes from start 0,
//                 taken before encryption
//       20     4  header CRC: CRC-32 update of bytes 0..19 from 0xFFFFFFFF
//                 (TStream variant); 0 in the tStream variant
//
// Every CRC is the library's update without final inversion (lib/checksum).
//
// Encrypted streams (GOST 28147-89 gamma with feedback, lib/crypto): the
// packed data is one cipher chain from a zero synchro written in whole 8-byte
// blocks (the last piece padded with bytes of no meaning); the header is
// enciphered on its own as 3 blocks, again from a zero synchro. Both chains
// start from the same value and nothing authenticates the data: this is the
// format other stations write and read, kept as it is. It hides the content
// from a casual look and nothing more; integrity rests on the CRC checks.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kCompressedHeaderSize = 24;
inline constexpr int32_t kCipherBlockSize = 8;

struct TCompressedHeader {
  uint32_t version = 0;
  uint32_t plainSize = 0;
  uint32_t plainCRC = 0;
  uint32_t packedSize = 0;
  uint32_t packedCRC = 0;
  uint32_t headerCRC = 0;
};

// Writes / reads the 24 header bytes at `bytes`.
void EncodeCompressedHeader(const TCompressedHeader& header, char* bytes);
TCompressedHeader DecodeCompressedHeader(const char* bytes);

// The CRC of the first 20 header bytes with start value 0xFFFFFFFF.
uint32_t CompressedHeaderCRC(const char* bytes);

// `seed` updated with `length` bytes of any length (crcOfArray takes at most
// 65535 a call).
uint32_t CrcOfBytes(const void* buffer, size_t length, uint32_t seed);

// `count` rounded up to whole cipher blocks.
inline int64_t RoundToCipherBlocks(int64_t count) {
  return (count + kCipherBlockSize - 1) / kCipherBlockSize * kCipherBlockSize;
}

// Compression levels and the zlib levels they stand for.
enum tCompressionLevel : uint8_t { clNone, clFastest, clDefault, clMax };
// 0, 1, -1 (zlib's default) and 9.
int ZlibLevel(tCompressionLevel level);
