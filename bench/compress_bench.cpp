// Compressing and decompressing 100 MB of mixed text (words, numbers,
// Cyrillic) through the compressed-stream format (TCompressionStream /
// TDecompressionStream over memory streams) against zlib's own deflate and
// inflate at the same level, with the same 16 KB packed-side buffer. Both
// sides work in memory; ours also keeps the CRCs and the header.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "lib/compress/zlib_stream.h"
#include "platform/classes/memory_stream.h"

namespace {

// Plain() makes one repeatable text and Packed() compresses it once; both are kept for the whole
// run and shared by the benchmarks. The two compressing benchmarks feed the text in 64 KB pieces,
// and the two decompressing ones read it back in pieces of the same size. The zlib loops manage
// their 16 KB packed side by hand, as a stream user would not have to. Both decompressing loops
// compare the total length with kPlainSize, so a run that stops early is reported as an error
// instead of a good time.
constexpr size_t kPlainSize = 100u * 1024 * 1024;
constexpr int32_t kPiece = 64 * 1024;        // what callers hand over per call
constexpr size_t kPackedBuffer = 16 * 1024;  // the stream's own buffer size

// The generator starts from a fixed seed, so every run compresses the same bytes.
const std::string& Plain() {
  static const std::string text = [] {
    static const char* const kWords[] = {"гость ", "номер ",       "hotel ",   "Москва ",
                                         "room ",  "регистрация ", "паспорт ", "check-in ",
                                         "улица ", "Ленина ",      "дом ",     "booking\r\n"};
    std::string s;
    // One pass adds at most 29 bytes, a 23-byte word plus five digits and a space, so the 64 spare
    // bytes cover the overshoot without a reallocation.
    s.reserve(kPlainSize + 64);
    uint32_t x = 12345;
    while (s.size() < kPlainSize) {
      // The product wraps modulo 2^32, as unsigned arithmetic does. The first x is 3554416254: x
      // >> 16 is 54236, which picks word 8, and x >> 8 divides by 3, so 51015 follows it.
      x = x * 1103515245u + 12345u;
      s += kWords[(x >> 16) % 12];
      if ((x >> 8) % 3 == 0) s += std::to_string((x >> 4) % 100000) + ' ';
    }
    // Cuts the overshoot to the exact size, possibly in the middle of a word or of a two-byte
    // letter; the data is only bytes here.
    s.resize(kPlainSize);
    return s;
  }();
  return text;
}

// The packed form of Plain() by our stream, made once.
const std::string& Packed() {
  static const std::string packed = [] {
    auto m = MakeOwned<TMemoryStream>();
    {
      // The inner block destroys the compressor before the memory stream is read, so the string is
      // taken only after the packing has ended.
      auto c = MakeOwned<TCompressionStream>(clDefault, m.get(), false);
      c->WriteBuffer(Plain().data(), static_cast<int32_t>(Plain().size()));
    }
    return std::string(m->Memory(), m->Size());
  }();
  return packed;
}

void BM_StreamCompress(benchmark::State& state) {
  const std::string& plain = Plain();
  auto m = MakeOwned<TMemoryStream>();
  m->SetSize(static_cast<int64_t>(plain.size()));  // room once, overwritten in place
  for (auto _ : state) {
    // Each iteration writes over the previous result from the start. The stream keeps its full
    // size, so its Size() does not tell the packed length here.
    m->SetPosition(0);
    auto c = MakeOwned<TCompressionStream>(clDefault, m.get(), false);
    // 100 MB divides into 1,600 full pieces; the min matters only if kPlainSize stops being a
    // multiple of kPiece.
    for (size_t done = 0; done < plain.size(); done += kPiece) {
      c->Write(plain.data() + done,
               static_cast<int32_t>(std::min<size_t>(kPiece, plain.size() - done)));
    }
    c->Close();
    benchmark::DoNotOptimize(m->Memory());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}

void BM_ZlibDeflate(benchmark::State& state) {
  const std::string& plain = Plain();
  std::string out(plain.size(), '\0');
  std::vector<unsigned char> buffer(kPackedBuffer);
  for (auto _ : state) {
    z_stream zs{};
    deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    size_t written = 0;
    // Moves the filled part of the buffer to out and hands the whole buffer back to zlib. The
    // count comes from avail_out, so it also works for the last, partly filled buffer. The
    // replaced and new lengths are equal, so out keeps its size.
    auto drain = [&] {
      const size_t n = buffer.size() - zs.avail_out;
      out.replace(written, n, reinterpret_cast<const char*>(buffer.data()), n);
      written += n;
      zs.next_out = buffer.data();
      zs.avail_out = static_cast<uInt>(buffer.size());
    };
    zs.next_out = buffer.data();
    zs.avail_out = static_cast<uInt>(buffer.size());
    for (size_t done = 0; done < plain.size(); done += kPiece) {
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data() + done));
      zs.avail_in = static_cast<uInt>(std::min<size_t>(kPiece, plain.size() - done));
      // One deflate call may stop with input left because the output is full, so the piece is
      // offered again until it is used up.
      while (zs.avail_in > 0) {
        deflate(&zs, Z_NO_FLUSH);
        if (zs.avail_out == 0) drain();
      }
    }
    // With no input left, Z_FINISH is repeated until zlib has written out all it still holds. A
    // full buffer is drained between calls, and the last one is drained even when partly filled.
    for (int rc = Z_OK; rc != Z_STREAM_END;) {
      rc = deflate(&zs, Z_FINISH);
      if (zs.avail_out == 0 || rc == Z_STREAM_END) drain();
    }
    deflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}

void BM_StreamDecompress(benchmark::State& state) {
  const std::string& packed = Packed();
  auto m = MakeOwned<TMemoryStream>();
  m->WriteBuffer(packed.data(), static_cast<int32_t>(packed.size()));
  std::vector<char> out(kPiece);
  for (auto _ : state) {
    m->SetPosition(0);
    auto d = MakeOwned<TDecompressionStream>(m.get(), false);
    size_t total = 0;
    // Read may return less than a full piece, so the lengths are summed; a result of 0 or below
    // ends the loop.
    for (int32_t n; (n = d->Read(out.data(), kPiece)) > 0;) total += static_cast<size_t>(n);
    if (total != kPlainSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
}

void BM_ZlibInflate(benchmark::State& state) {
  // The same deflate data, without our header.
  const std::string packed = Packed().substr(24);
  std::vector<char> out(kPiece);
  for (auto _ : state) {
    z_stream zs{};
    inflateInit(&zs);
    size_t offered = 0, total = 0;
    for (int rc = Z_OK; rc != Z_STREAM_END;) {
      zs.next_out = reinterpret_cast<Bytef*>(out.data());
      zs.avail_out = kPiece;
      // Fills one output piece, which may take several packed buffers; the end of the data can
      // leave it short.
      while (zs.avail_out > 0 && rc != Z_STREAM_END) {
        // avail_in starts at 0, so the first pass loads the first packed buffer here.
        if (zs.avail_in == 0) {
          // Once all the packed data is offered, k is 0. If the stream has not ended by then,
          // inflate makes no progress and returns the negative Z_BUF_ERROR, so cut-off data cannot
          // loop forever.
          const size_t k = std::min(kPackedBuffer, packed.size() - offered);
          zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + offered));
          zs.avail_in = static_cast<uInt>(k);
          offered += k;
        }
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc < 0) break;
      }
      // The break above leaves only the inner loop; this one ends the outer loop as well, and the
      // missing bytes then show up in the total.
      if (rc < 0) break;
      total += kPiece - zs.avail_out;
    }
    inflateEnd(&zs);
    if (total != kPlainSize) state.SkipWithError("short inflate");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
}

BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamDecompress)->Unit(benchmark::kMillisecond);
// The names must match the registered benchmarks; with no fixed iteration count they carry no
// suffix.
KALO_RATIO("compress_vs_zlib_deflate", "BM_StreamCompress", "BM_ZlibDeflate");
KALO_RATIO("decompress_vs_zlib_inflate", "BM_StreamDecompress", "BM_ZlibInflate");

}  // namespace
