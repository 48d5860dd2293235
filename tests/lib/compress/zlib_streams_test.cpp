// Both compression-stream variants against the compressed-stream format:
// byte-exact headers built from the layout, round trips with and without the
// cipher, the CRC checks and damaged or cut streams. The same cases run over
// the class library's streams (version 1, header CRC) and the component
// framework's (version 0, no header CRC).
#include <gtest/gtest.h>

#include <string>

#include "lib/checksum/crc.h"
#include "lib/compress/component_zlib_stream.h"
#include "lib/compress/zlib_stream.h"
#include "lib/streams/memory_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/coding.h"

namespace {

struct ClassLibVariant {
  using Memory = TMemoryStream;
  using Compressor = TCompressionStream;
  using Decompressor = TDecompressionStream;
  using EDecompress = EDecompressionError;
  static constexpr uint32_t kVersion = 1;
  static constexpr bool kHeaderCRC = true;
  static constexpr const char* kSeekRefused = _SBackwardSeek;
  static std::string Bytes(Memory& m) { return std::string(m.Memory(), m.Size()); }
};

struct ComponentVariant {
  using Memory = tMemoryStream;
  using Compressor = szlib::TCompressionStream;
  using Decompressor = szlib::TDecompressionStream;
  using EDecompress = szlib::EDecompressionError;
  static constexpr uint32_t kVersion = 0;
  static constexpr bool kHeaderCRC = false;
  static constexpr const char* kSeekRefused = szlib::_SDecompressSeek;
  static std::string Bytes(Memory& m) {
    return std::string(static_cast<const char*>(m.Memory()), m.Size());
  }
};

std::string Table() {
  return std::string(reinterpret_cast<const char*>(kGostCTabParamZ.data()), kGostCTabParamZ.size());
}

void SetKey(tCryptograph* c) {
  c->SetKeyAsString("0123456789abcdefghijklmnopqrstuv");
  c->SetCTabAsString(Table());
}

// Text with words, numbers and Cyrillic, compressible as real data is.
std::string Text(size_t n) {
  static const char* const kWords[] = {"гость ",  "номер ",      "hotel ",          "42 ",
                                       "Москва ", "1999-12-31 ", "регистрация\r\n", "room "};
  std::string s;
  for (uint32_t i = 0; s.size() < n; ++i) {
    s += kWords[(i * 7 + i / 3) % 8];
    if (i % 5 == 0) s += std::to_string(i * 2654435761u);
  }
  s.resize(n);
  return s;
}

// The header of the layout, field by field.
std::string Header(uint32_t version, uint32_t plainSize, uint32_t plainCRC, uint32_t packedSize,
                   uint32_t packedCRC, bool headerCRC) {
  std::string h;
  PutFixed32(&h, version);
  PutFixed32(&h, plainSize);
  PutFixed32(&h, plainCRC);
  PutFixed32(&h, packedSize);
  PutFixed32(&h, packedCRC);
  PutFixed32(&h, headerCRC ? crcOfArray(h.data(), 20, 0xFFFFFFFF) : 0);
  return h;
}

template <class V>
class ZlibStreams : public ::testing::Test {
 public:
  using Memory = typename V::Memory;

  static std::string Pack(const std::string& plain, tCompressionLevel level, bool encrypted) {
    auto m = MakeOwned<Memory>();
    {
      auto c = MakeOwned<typename V::Compressor>(level, m.get(), encrypted);
      if (encrypted) SetKey(c->Cryptograph());
      c->Write(plain.data(), static_cast<int32_t>(plain.size()));
    }
    return V::Bytes(*m);
  }

  static Owned<Memory> Load(const std::string& bytes, int32_t position = 0) {
    auto m = MakeOwned<Memory>();
    m->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    m->SetPosition(position);
    return m;
  }

  static Owned<typename V::Decompressor> Open(Memory* m, bool encrypted) {
    auto d = MakeOwned<typename V::Decompressor>(m, encrypted);
    if (encrypted) SetKey(d->Cryptograph());
    return d;
  }

  // Reads to the end in pieces of `piece` bytes.
  static std::string ReadAll(typename V::Decompressor& d, int32_t piece = 1000) {
    std::string out, buf(static_cast<size_t>(piece), '\0');
    for (int32_t n; (n = d.Read(buf.data(), piece)) > 0;) out.append(buf.data(), n);
    return out;
  }

  static std::string Unpack(const std::string& bytes, bool encrypted, int32_t position = 0) {
    auto m = Load(bytes, position);
    auto d = Open(m.get(), encrypted);
    return ReadAll(*d);
  }
};

using Variants = ::testing::Types<ClassLibVariant, ComponentVariant>;
TYPED_TEST_SUITE(ZlibStreams, Variants);

TYPED_TEST(ZlibStreams, EmptyStreamIsHeaderAndZlibEmptyOutput) {
  // zlib's output for no input at level 9: header 78 DA, an empty fixed
  // block, Adler-32 of nothing (1).
  const std::string packed("\x78\xDA\x03\x00\x00\x00\x00\x01", 8);
  const std::string expected =
      Header(TypeParam::kVersion, 0, 0, 8, crcOfArray(packed.data(), 8, 0), TypeParam::kHeaderCRC) +
      packed;
  EXPECT_EQ(this->Pack("", clMax, false), expected);
}

TYPED_TEST(ZlibStreams, SmallStreamStoredUncompressed) {
  // Level 0: zlib header 78 01, one final stored block (01, LEN 3, NLEN
  // ~3), the bytes, Adler-32 of "abc" big-endian.
  const std::string packed(
      "\x78\x01\x01\x03\x00\xFC\xFF"
      "abc\x02\x4D\x01\x27",
      14);
  const uint32_t plainCRC = crcOfArray("abc", 3, 0);
  const std::string expected = Header(TypeParam::kVersion, 3, plainCRC, 14,
                                      crcOfArray(packed.data(), 14, 0), TypeParam::kHeaderCRC) +
                               packed;
  EXPECT_EQ(this->Pack("abc", clNone, false), expected);
}

TYPED_TEST(ZlibStreams, RoundTrips) {
  struct Case {
    size_t size;
    tCompressionLevel level;
    bool encrypted;
  } cases[] = {{0, clMax, false},      {0, clMax, true},          {10, clDefault, true},
               {100000, clMax, false}, {300000, clFastest, true}, {70001, clNone, true},
               {70001, clNone, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, level " << int(c.level)
                                    << (c.encrypted ? ", encrypted" : ""));
    const std::string plain = Text(c.size);
    const std::string bytes = this->Pack(plain, c.level, c.encrypted);
    EXPECT_EQ(this->Unpack(bytes, c.encrypted), plain);
    auto m = this->Load(bytes);
    auto d = this->Open(m.get(), c.encrypted);
    EXPECT_EQ(d->GetSize(), static_cast<int64_t>(c.size));
    uint32_t packedCRC, plainCRC;
    d->GetCRCInfo(packedCRC, plainCRC);
    EXPECT_EQ(plainCRC, CrcOfBytes(plain.data(), plain.size(), 0));
    EXPECT_TRUE(d->CheckPackedCRC());
  }
}

TYPED_TEST(ZlibStreams, EncryptionCoversHeaderAndWholeBlocksOfPackedData) {
  const std::string plain = Text(10);
  const std::string clear = this->Pack(plain, clMax, false);
  const std::string secret = this->Pack(plain, clMax, true);
  const uint32_t packedSize = DecodeFixed32(clear.data() + 12);
  ASSERT_EQ(clear.size(), 24 + packedSize);
  EXPECT_EQ(secret.size(), 24 + RoundToCipherBlocks(packedSize));

  // Each part deciphers on its own from a zero synchro to the clear bytes.
  auto cipher = MakeOwned<tCryptograph>();
  SetKey(cipher.get());
  std::string header = secret.substr(0, 24);
  cipher->DecryptData(header.data(), 3);
  EXPECT_EQ(header, clear.substr(0, 24));
  cipher->ResetSynchroData();
  std::string data = secret.substr(24);
  cipher->DecryptData(data.data(), data.size() / 8);
  EXPECT_EQ(data.substr(0, packedSize), clear.substr(24));
}

TYPED_TEST(ZlibStreams, CheckPackedCRCFailsAfterOneByteFlips) {
  for (bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "encrypted" : "clear");
    const std::string plain = Text(5000);
    std::string bytes = this->Pack(plain, clMax, encrypted);
    {
      // Reading goes on where it was after the check.
      auto m = this->Load(bytes);
      auto d = this->Open(m.get(), encrypted);
      std::string head(100, '\0');
      ASSERT_EQ(d->Read(head.data(), 100), 100);
      EXPECT_TRUE(d->CheckPackedCRC());
      EXPECT_EQ(head + this->ReadAll(*d), plain);
    }
    bytes[24 + 30] ^= 0x01;
    auto m = this->Load(bytes);
    auto d = this->Open(m.get(), encrypted);
    EXPECT_FALSE(d->CheckPackedCRC());
  }
}

TYPED_TEST(ZlibStreams, DamagedOrCutPackedDataRaises) {
  const std::string bytes = this->Pack(Text(50000), clMax, false);
  std::string badBlock = bytes;
  badBlock[24 + 2] = '\xFF';  // first deflate block: reserved block type 3
  const std::string cut = bytes.substr(0, bytes.size() - 100);
  for (const std::string& damaged : {badBlock, cut}) {
    auto m = this->Load(damaged);
    auto d = this->Open(m.get(), false);
    EXPECT_THROW(this->ReadAll(*d), typename TypeParam::EDecompress);
  }
  try {
    this->Unpack(cut, false);
    FAIL();
  } catch (const typename TypeParam::EDecompress& e) {
    EXPECT_STREQ(e.what(), "Ошибка при развертывании, код (-5).");
  }
}

TYPED_TEST(ZlibStreams, CutDeflateDataOrWrongPlainSizeRaisesForAnyReadSize) {
  const std::string plain = Text(50000);
  const std::string bytes = this->Pack(plain, clMax, false);
  const std::string packed = bytes.substr(24);
  // A header that agrees with the packed bytes that follow it, with the
  // given plain size.
  auto rebuilt = [&](size_t packedLength, uint32_t plainSize) {
    const std::string data = packed.substr(0, packedLength);
    return Header(TypeParam::kVersion, plainSize, CrcOfBytes(plain.data(), plain.size(), 0),
                  static_cast<uint32_t>(data.size()), CrcOfBytes(data.data(), data.size(), 0),
                  TypeParam::kHeaderCRC) +
           data;
  };
  const auto size = static_cast<uint32_t>(plain.size());
  ASSERT_EQ(rebuilt(packed.size(), size), bytes);
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"cut in the middle", rebuilt(packed.size() / 2, size),
       "Ошибка при развертывании, код (-5)."},
      {"without its check value", rebuilt(packed.size() - 4, size),
       "Ошибка при развертывании, код (-5)."},
      {"plain size too small", rebuilt(packed.size(), size - 1),
       "Ошибка при развертывании, код (-3)."},
      {"plain size too large", rebuilt(packed.size(), size + 1),
       "Ошибка при развертывании, код (-3)."},
  };
  for (const auto& c : cases) {
    for (int32_t piece : {1, 1000, 1 << 20}) {
      SCOPED_TRACE(testing::Message() << c.what << ", pieces of " << piece);
      auto m = this->Load(c.bytes);
      auto d = this->Open(m.get(), false);
      try {
        this->ReadAll(*d, piece);
        ADD_FAILURE() << "no error";
      } catch (const typename TypeParam::EDecompress& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
}

TYPED_TEST(ZlibStreams, EveryCutOfAStreamRaises) {
  for (bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "encrypted" : "clear");
    const std::string bytes = this->Pack(Text(3000), clMax, encrypted);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      auto m = this->Load(bytes.substr(0, cut));
      auto d = this->Open(m.get(), encrypted);
      EXPECT_THROW(this->ReadAll(*d), Exception);
    }
  }
}

TYPED_TEST(ZlibStreams, ReadingPastTheEndReturnsWhatIsLeft) {
  const std::string plain = Text(300);
  auto m = this->Load(this->Pack(plain, clMax, true));
  auto d = this->Open(m.get(), true);
  std::string buf(1000, '\0');
  EXPECT_EQ(d->Read(buf.data(), 1000), 300);
  EXPECT_EQ(buf.substr(0, 300), plain);
  EXPECT_EQ(d->Read(buf.data(), 1000), 0);
}

TYPED_TEST(ZlibStreams, SeeksForwardRestartAndRefuseBackward) {
  const std::string plain = Text(20000);
  auto m = this->Load(this->Pack(plain, clDefault, true));
  auto d = this->Open(m.get(), true);
  EXPECT_EQ(d->Seek(5000, soBeginning), 5000);
  EXPECT_EQ(d->Seek(1000, soCurrent), 6000);
  EXPECT_EQ(d->Seek(6000, soBeginning), 6000);
  std::string buf(10, '\0');
  ASSERT_EQ(d->Read(buf.data(), 10), 10);
  EXPECT_EQ(buf, plain.substr(6000, 10));
  EXPECT_EQ(d->Seek(0, soCurrent), 6010);
  try {
    d->Seek(100, soBeginning);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), TypeParam::kSeekRefused);
  }
  EXPECT_THROW(d->Seek(-1, soEnd), typename TypeParam::EDecompress);
  EXPECT_EQ(d->Seek(0, soBeginning), 0);
  EXPECT_EQ(this->ReadAll(*d), plain);
  EXPECT_EQ(d->Seek(1000000, soCurrent), 20000);
}

TYPED_TEST(ZlibStreams, WritesAtTheBaseInPlace) {
  // Behind a prefix, over existing bytes: nothing after the data is cut.
  const std::string plain = Text(40);
  const std::string old(2000, 'x');
  auto m = this->Load("ABCDE" + old, 5);
  {
    auto c = MakeOwned<typename TypeParam::Compressor>(clMax, m.get(), false);
    c->Write(plain.data(), static_cast<int32_t>(plain.size()));
    c->Close();
    EXPECT_EQ(m->Position(), 5 + 24 + DecodeFixed32(TypeParam::Bytes(*m).data() + 5 + 12));
  }
  const std::string bytes = TypeParam::Bytes(*m);
  EXPECT_EQ(bytes.size(), 2005u);
  EXPECT_EQ(bytes.substr(0, 5), "ABCDE");
  EXPECT_EQ(bytes.back(), 'x');
  EXPECT_EQ(this->Unpack(bytes, false, 5), plain);
}

TYPED_TEST(ZlibStreams, CompressionRateAndCRCs) {
  auto m = MakeOwned<typename TypeParam::Memory>();
  auto c = MakeOwned<typename TypeParam::Compressor>(clMax, m.get(), false);
  EXPECT_EQ(c->GetCompressionRate(), 0);
  const std::string plain(100000, 'a');
  c->Write(plain.data(), 100000);
  EXPECT_EQ(c->Seek(0, soCurrent), 100000);
  c->Close();
  EXPECT_GT(c->GetCompressionRate(), 99);
  uint32_t packedCRC, plainCRC;
  c->GetCRCInfo(packedCRC, plainCRC);
  const std::string bytes = TypeParam::Bytes(*m);
  EXPECT_EQ(plainCRC, DecodeFixed32(bytes.data() + 8));
  EXPECT_EQ(packedCRC, DecodeFixed32(bytes.data() + 16));
}

// The class library's variant: header checks and its quiet refusals.

std::string ComponentBytes(const std::string& plain) {
  return ZlibStreams<ComponentVariant>::Pack(plain, clMax, false);
}

void ExpectCorruptHeader(const std::string& bytes) {
  auto m = ZlibStreams<ClassLibVariant>::Load(bytes);
  auto d = MakeOwned<TDecompressionStream>(m.get(), false);
  char c;
  try {
    d->Read(&c, 1);
    FAIL() << "accepted";
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), _SCorruptHeader);
    EXPECT_TRUE(e.GetExceptionFlag(0));
  }
  // Stays refused.
  EXPECT_THROW(d->GetSize(), EError);
}

TEST(ZlibStreamClassLib, HeaderChecks) {
  const std::string plain = Text(1000);
  std::string bytes = ZlibStreams<ClassLibVariant>::Pack(plain, clMax, false);
  EXPECT_EQ(ZlibStreams<ClassLibVariant>::Unpack(bytes, false), plain);
  bytes[4] ^= 0x10;  // plain size: the header CRC no longer matches
  ExpectCorruptHeader(bytes);
  ExpectCorruptHeader(bytes.substr(0, 20));

  // Version 0 has no header CRC: accepted with plausible sizes only.
  std::string v0 = ComponentBytes(plain);
  EXPECT_EQ(ZlibStreams<ClassLibVariant>::Unpack(v0, false), plain);
  EncodeFixed32(v0.data() + 12, static_cast<uint32_t>(v0.size() + 1));
  ExpectCorruptHeader(v0);
  EncodeFixed32(v0.data() + 12, 0x80000000u);
  ExpectCorruptHeader(v0);
}

TEST(ZlibStreamClassLib, RefusalsAndHeaderCRC) {
  auto m = MakeOwned<TMemoryStream>();
  auto c = MakeOwned<TCompressionStream>(clDefault, m.get(), false);
  char b = 0;
  EXPECT_EQ(c->Read(&b, 1), 0);
  EXPECT_THROW(c->Seek(0, soBeginning), ECompressionError);
  c->Write("xyz", 3);
  c->Close();
  const std::string bytes = ClassLibVariant::Bytes(*m);
  EXPECT_EQ(c->GetHeaderCRC(), DecodeFixed32(bytes.data() + 20));
  auto in = ZlibStreams<ClassLibVariant>::Load(bytes);
  auto d = MakeOwned<TDecompressionStream>(in.get(), false);
  EXPECT_EQ(d->Write("a", 1), 0);
  EXPECT_EQ(d->GetHeaderCRC(), DecodeFixed32(bytes.data() + 20));
  EXPECT_EQ(d->GetPackSize(), static_cast<int64_t>(bytes.size() - 24));
}

// The component framework's variant: no header checks, so a damaged size
// must still not lead a read astray; its refusals raise.

TEST(ZlibStreamComponent, ImplausiblePackedSizeRaisesOnRead) {
  const std::string plain = Text(3000);
  for (uint32_t packedSize : {0x7FFFFFF0u, 0xFFFFFFF0u}) {
    std::string bytes = ZlibStreams<ComponentVariant>::Pack(plain, clMax, false);
    EncodeFixed32(bytes.data() + 12, packedSize);
    EXPECT_THROW(ZlibStreams<ComponentVariant>::Unpack(bytes, false), szlib::EDecompressionError);
  }
  // Fewer than 24 bytes: no header at all.
  EXPECT_THROW(ZlibStreams<ComponentVariant>::Unpack(std::string(10, '\0'), false),
               szlib::EDecompressionError);
}

TEST(ZlibStreamComponent, RefusalsRaise) {
  auto m = MakeOwned<tMemoryStream>();
  auto c = MakeOwned<szlib::TCompressionStream>(clMax, m.get());
  char b;
  try {
    c->Read(&b, 1);
    FAIL();
  } catch (const szlib::ECompressionError& e) {
    EXPECT_STREQ(e.what(), szlib::_SCompressRead);
  }
  try {
    c->Seek(1, soFromCurrent);
    FAIL();
  } catch (const szlib::ECompressionError& e) {
    EXPECT_STREQ(e.what(), szlib::_SCompressSeek);
  }
  c->Close();
  m->SetPosition(0);
  auto d = MakeOwned<szlib::TDecompressionStream>(m.get());
  try {
    d->Write("a", 1);
    FAIL();
  } catch (const szlib::EDecompressionError& e) {
    EXPECT_STREQ(e.what(), szlib::_SDecompressWrite);
  }
}

TEST(ZlibStreamComponent, PrepareForAppendContinuesTheOldStream) {
  for (bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "encrypted" : "clear");
    const std::string first = Text(100000), second = "и ещё немного";
    auto m = MakeOwned<tMemoryStream>();
    m->Write("HEAD", 4);
    for (const std::string* part : {&first, &second}) {
      m->SetPosition(4);
      auto c = MakeOwned<szlib::TCompressionStream>(clMax, m.get(), encrypted);
      if (encrypted) SetKey(c->Cryptograph());
      c->PrepareForAppend();
      c->Write(part->data(), static_cast<int32_t>(part->size()));
    }
    EXPECT_EQ(ZlibStreams<ComponentVariant>::Unpack(ComponentVariant::Bytes(*m), encrypted, 4),
              first + second);
  }
}

struct ProgressCounter {
  void hnd_Progress(TObject*) { ++calls; }
  int calls = 0;
};

TEST(ZlibStreamComponent, ProgressAfterEachBuffer) {
  ProgressCounter counter;
  auto m = MakeOwned<tMemoryStream>();
  {
    auto c = MakeOwned<szlib::TCompressionStream>(clNone, m.get());
    c->SetOnProgress(szlib::TZlibProgressEvent::Bind<&ProgressCounter::hnd_Progress>(&counter));
    const std::string plain(200000, 'q');
    c->Write(plain.data(), 200000);
  }
  // Stored data is a little longer than the plain: three full 64 KB buffers
  // and a last piece.
  EXPECT_GT(m->Size(), 24 + 3 * 65536);
  EXPECT_EQ(counter.calls, 4);
}

}  // namespace
