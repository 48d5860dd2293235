#include <gtest/gtest.h>

#include <filesystem>

#include "core/bus/bus.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/bindata/bindata_streams.h"
#include "engine/base/cipher.h"
#include "tests/dblayer/bindata/bindata_fixture.h"

namespace {

using namespace bindatatest;
using testsupport::Hex;

constexpr char kKey[] = "KEY12345";

void AnswerKey(void*, TComEvent& event) {
  auto* key = static_cast<char*>(event.Data);
  key[0] = 8;
  std::memcpy(key + 1, kKey, 8);
  event.Handled = true;
}

class BinDataResourceTest : public StoreTest {
 protected:
  void Open(bool multi) {
    store_.Reset(LockName(), true, multi);
    InstallEventHandler(&store_, kEvBinDataCryptoKey, ProcToEventHandler(&AnswerKey));
  }
  tBinDataStorage store_;
};

TEST_F(BinDataResourceTest, TwoPutsAreByteExact) {
  Open(false);
  const std::string a = Value(1, 100), b = Value(2, 50);
  const tBinDataResourceInfo ia = Put(store_, a), ib = Put(store_, b);
  EXPECT_EQ(ia.Volume, 0);
  EXPECT_EQ(ia.Start, 14u);
  EXPECT_EQ(ia.Length, 116u);
  EXPECT_EQ(ib.Start, 130u);
  EXPECT_EQ(ib.Length, 66u);
  EXPECT_EQ(VolumeUsed(0), 196);
  EXPECT_EQ(LockEntry(0), 196);
  const auto head = [](uint32_t start, uint32_t length, const std::string& data) {
    const uint32_t crc = UpDateCRC(0xFFFFFFFFu, data.data(), data.size());
    std::string h = "bd" + Le32(start) + Le32(length) + Le32(crc) + std::string(1, '\0');
    return h + std::string(1, static_cast<char>(ResourceCheckByte(h.data())));
  };
  EXPECT_EQ(FileBytes(Volume(0)), VolumeHead(196) + head(14, 116, a) + a + head(130, 66, b) + b);
  EXPECT_EQ(ia.CRC, static_cast<int32_t>(UpDateCRC(0xFFFFFFFFu, a.data(), a.size())));
  EXPECT_EQ(Get(store_, ia), a);
  EXPECT_EQ(Get(store_, ib), b);
  EXPECT_EQ(store_.CrcOfResource(0, 130), ib.CRC);
}

TEST_F(BinDataResourceTest, ResourceCrcNeverStoresTheMinimum) {
  Open(false);
  std::string value = "payload";
  value += ForgeCrc(UpDateCRC(0xFFFFFFFFu, value.data(), value.size()), 0x80000000u);
  const tBinDataResourceInfo info = Put(store_, value);
  EXPECT_EQ(info.CRC, static_cast<int32_t>(0x80000001u));
  EXPECT_EQ(FileBytes(Volume(0)).substr(14 + 10, 4), Hex("01 00 00 80"));
  EXPECT_EQ(store_.CrcOfResource(0, 14), info.CRC);
}

TEST_F(BinDataResourceTest, EmptyPutStoresNothing) {
  Open(false);
  const tBinDataResourceInfo info = Put(store_, "");
  EXPECT_EQ(info.Volume, 0);
  EXPECT_EQ(info.Start, 0u);
  EXPECT_EQ(info.Length, 0u);
  EXPECT_EQ(info.CRC, 0);
  EXPECT_FALSE(std::filesystem::exists(Volume(0)));
  Owned<TStream> s(store_.GetReadStream(0, 0));
  EXPECT_EQ(s->Size(), 0);
}

TEST_F(BinDataResourceTest, RoundTripsOfEveryForm) {
  Open(true);
  const struct {
    uint8_t flags;
    size_t size;
  } cases[] = {{0, 1}, {1, 5000}, {2, 10000}, {3, 70000}, {3, 1}, {2, 4096}};
  std::vector<tBinDataResourceInfo> infos;
  for (const auto& c : cases) infos.push_back(Put(store_, Value(c.flags * 7 + 1, c.size), c.flags));
  for (size_t i = 0; i < infos.size(); ++i) {
    EXPECT_EQ(Get(store_, infos[i]), Value(cases[i].flags * 7 + 1, cases[i].size)) << i;
    const std::string vol = FileBytes(Volume(0));
    EXPECT_EQ(static_cast<uint8_t>(vol[infos[i].Start + 14]), cases[i].flags) << i;
    EXPECT_EQ(store_.CrcOfResource(0, infos[i].Start), infos[i].CRC) << i;
  }
  // Enciphered data is not the plain value.
  const std::string vol = FileBytes(Volume(0));
  EXPECT_NE(vol.substr(infos[2].Start + 16, 100), Value(15, 100));
}

TEST_F(BinDataResourceTest, EncipheredReadFromTheMiddle) {
  Open(false);
  const std::string value = Value(9, 10000);
  const tBinDataResourceInfo info = Put(store_, value, kResourceEnciphered);
  Owned<TStream> s(store_.GetReadStream(0, info.Start));
  s->SetPosition(5000);
  char buf[3000];
  s->ReadBuffer(buf, sizeof buf);
  EXPECT_EQ(std::string(buf, sizeof buf), value.substr(5000, 3000));
  EXPECT_EQ(Get(store_, info), value);
}

TEST(BinDataCryptoStream, BlocksAcrossABoundary) {
  // 100 bytes written at 4050 from the origin: 46 of block 0, 54 of block 1.
  Owned<TMemoryStream> inner(new TMemoryStream());
  tCryptoStream crypto(inner.get(), kKey);
  const std::string plain = Value(3, 4150);
  crypto.WriteBuffer(plain.data(), 4050);
  crypto.WriteBuffer(plain.data() + 4050, 100);
  EXPECT_EQ(inner->Size(), 4150);
  std::string expected = plain;
  tPSWD p;
  amPreparePswd(p, kKey);
  PASS b0, b1;
  amInitPswd(p, 0, 4096, b0);
  amInitPswd(p, 1, 4096, b1);
  amCryptData(expected.data(), 0, 4096, b0);
  amCryptData(expected.data() + 4096, 0, 54, b1);
  std::string stored(4150, '\0');
  inner->SetPosition(0);
  inner->ReadBuffer(stored.data(), 4150);
  EXPECT_EQ(stored, expected);
  EXPECT_NE(stored.substr(4000, 96), plain.substr(4000, 96));
  EXPECT_EQ(plain.substr(4050, 100), Value(3, 4150).substr(4050, 100));  // caller's buffer kept
  inner->SetPosition(4090);
  char back[20];
  crypto.ReadBuffer(back, sizeof back);
  EXPECT_EQ(std::string(back, 20), plain.substr(4090, 20));
}

TEST(BinDataEmptyStream, Operations) {
  tEmptyStream s;
  EXPECT_EQ(s.Read(nullptr, 0), 0);
  EXPECT_EQ(s.Write(nullptr, 0), 0);
  EXPECT_EQ(s.Seek(0, soEnd), 0);
  EXPECT_EQ(s.Size(), 0);
  const struct {
    std::function<void()> act;
    const char* word;
  } cases[] = {{[&] { s.Write("x", 1); }, "запись"},
               {[&] {
                  char c;
                  s.Read(&c, 1);
                },
                "чтение"},
               {[&] { s.Seek(1, soBeginning); }, "позиционирование"}};
  for (const auto& c : cases) {
    try {
      c.act();
      ADD_FAILURE() << c.word;
    } catch (const EEmptyStreamError& e) {
      EXPECT_EQ(e.Message(), std::string("Поток не поддерживает операцию \"") + c.word + "\".");
    }
  }
}

TEST_F(BinDataResourceTest, VolumeChoiceAndLimits) {
  Open(true);
  // Volume 0 at 700 MiB minus 10 bytes (a sparse file).
  int32_t sizes[256] = {};
  sizes[0] = static_cast<int32_t>(kMultiVolumeLimit - 10);
  store_.Close();
  WriteBytes(LockName(), LockFileBytes(sizes));
  WriteBytes(Volume(0), VolumeHead(kMultiVolumeLimit - 10));
  std::filesystem::resize_file(Volume(0), kMultiVolumeLimit - 10);
  Open(true);
  EXPECT_EQ(store_.GetSuitableVolumeNumber(10), 0);
  EXPECT_EQ(store_.GetSuitableVolumeNumber(11), 1);
  const tBinDataResourceInfo info = Put(store_, Value(4, 11));
  EXPECT_EQ(info.Volume, 1);
  EXPECT_EQ(info.Start, 14u);
  try {
    store_.GetSuitableVolumeNumber(734003201);
    ADD_FAILURE();
  } catch (const EBinDataError& e) {
    EXPECT_NE(e.Message().find("записи 734003201 байт"), std::string::npos);
    EXPECT_NE(e.Message().find("Превышен максимальный размер тома (734003200)."),
              std::string::npos);
  }
}

TEST_F(BinDataResourceTest, PutErrorsLeaveTheUsedSize) {
  Open(false);
  Put(store_, "first");
  const int32_t used = VolumeUsed(0);
  // A ready resource whose expected CRC is wrong.
  auto data = StreamOf("stored bytes");
  tBinDataHeader head;
  head.Length = 12;
  head.CRC = 1234;
  tBinDataResourceInfo info;
  EXPECT_THROW(store_.PutResource(data.get(), head, info, true), EBinDataError);
  EXPECT_EQ(VolumeUsed(0), used);
  EXPECT_EQ(LockEntry(0), used);
  // The right CRC goes in and reads back.
  data->SetPosition(0);
  head.CRC = ResourceCrc(UpDateCRC(0xFFFFFFFFu, "stored bytes", 12));
  store_.PutResource(data.get(), head, info, true);
  EXPECT_EQ(info.Start, static_cast<uint32_t>(used));
  EXPECT_EQ(Get(store_, info), "stored bytes");
  const tBinDataResourceInfo last = info;
  // A source shorter than the count, and no source.
  auto shortSource = StreamOf("abc");
  EXPECT_THROW(store_.PutData(shortSource.get(), 4, info, 0), EBinDataError);
  EXPECT_THROW(store_.PutData(nullptr, 4, info, 0), EBinDataError);
  EXPECT_EQ(store_.LockCount(), 0);
  EXPECT_EQ(VolumeUsed(0), static_cast<int32_t>(last.Start + last.Length));
}

TEST_F(BinDataResourceTest, DamagedCompressedDataFailsCleanly) {
  Open(false);
  const tBinDataResourceInfo info = Put(store_, Value(5, 20000), kResourceCompressed);
  store_.Close();
  // Stored bytes changed behind the head (compressed header, packed data,
  // the last bytes), then the volume cut short.
  const std::string vol = FileBytes(Volume(0));
  for (size_t at : {size_t{info.Start} + 16 + 5, size_t{info.Start} + 16 + 30, vol.size() - 3}) {
    std::string bad = vol;
    bad[at] ^= 0x5A;
    WriteBytes(Volume(0), bad);
    Open(false);
    EXPECT_ANY_THROW(Get(store_, info)) << at;
    store_.Close();
  }
  WriteBytes(Volume(0), vol.substr(0, vol.size() - 10));
  Open(false);
  EXPECT_THROW(Get(store_, info), EBinDataError);
}

}  // namespace
