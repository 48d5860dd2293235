/*
 * Checks that tBinData4Storage and the header tests beside it read the older binary data layout
 * and refuse anything else with an exact message. The fixture writes a lock file holding 256
 * volume sizes and, beside it, volumes with a 10-byte head followed by values, each stored as
 * "bd", a flag byte and the bytes. A storage is then pointed at the lock file with Reset and asked
 * for a volume number, a start and a length. The files must exist before Reset, since a missing or
 * damaged lock file is refused there.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dblayer/bindata/bindata4_storage.h"
#include "dblayer/bindata/bindata_files.h"
#include "lib/compress/zlib_stream.h"
#include "platform/classes/memory_stream.h"
#include "tests/dblayer/bindata/bindata_fixture.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/error_text.h"

namespace {

using namespace bindatatest;

// Lays the two-volume store that the reading tests share. Volume sizes in the lock file have to
// agree with the volume files, so both are written together.
class OldBinDataTest : public StoreTest {
 public:
  // Volume 0: "hello" plain at 10 (length 8); volume 1: a compressed value
  // at 10.
  void WriteStore() {
    packed_ = Compressed(Value(7, 3000));
    // One entry for each volume 0 to 255; an entry left at zero stands for an empty volume. Volume
    // 0 has 10 bytes of head, 3 of "bd" and flag, and 5 of "hello", which makes 18.
    int32_t sizes[256] = {};
    sizes[0] = 18;
    // The packed length depends on the compressor, so it is computed: 10 for the head and 3 for
    // "bd" and the flag make the 13.
    sizes[1] = static_cast<int32_t>(13 + packed_.size());
    WriteBytes(LockName(), OldLockBytes(sizes));
    // The zero flag is appended as a char, because a zero inside a string literal would end the
    // text there and lose "hello".
    WriteBytes(Volume(0), OldVolumeHead() + "bd" + '\0' + "hello");
    WriteBytes(Volume(1), OldVolumeHead() + "bd" + '\1' + packed_);
  }
  // The length covers the 3 bytes of "bd" and flag as well as the value, so "hello" is asked for
  // with 8.
  std::string Read(tBinData4Storage& store, int32_t n, uint32_t start, uint32_t length) {
    Owned<TStream> s(store.GetReadStream(n, start, length));
    return ReadAllOf(s.get());
  }

  std::string packed_;
};

// A lock file of the older form is a 4-byte CRC followed by 256 sizes of 4 bytes, 1028 in all.
// Extra bytes after them are accepted, one byte fewer is not.
TEST_F(OldBinDataTest, LockFileIsToldFromTheCurrentOne) {
  const struct {
    const char* what;
    std::string bytes;
    bool older;
  } cases[] = {
      {"1028 bytes with the CRC", OldLockBytes(nullptr), true},
      {"longer, CRC still first", OldLockBytes(nullptr, 10), true},
      {"current lock file", LockFileBytes(nullptr), false},
      {"1027 bytes", OldLockBytes(nullptr).substr(0, 1027), false},
      {"CRC off by one bit", std::string(1, '\x01') + OldLockBytes(nullptr).substr(1), false},
  };
  for (const auto& c : cases) {
    WriteBytes(LockName(), c.bytes);
    EXPECT_EQ(IsBinData4(LockName()), c.older) << c.what;
  }
  // A missing file answers false here, while Reset raises for it.
  EXPECT_FALSE(IsBinData4(dir_ / "NONE.KVL"));
}

// The head is looked for at the start of the stream wherever the stream stands, in exact letter
// case, and the caller's position is put back. The five letters "MERID" with nothing after them do
// not suffice.
TEST_F(OldBinDataTest, OneFileHead) {
  const struct {
    std::string bytes;
    bool accepted;
  } cases[] = {{"MERID+rest", true}, {"Merid+rest", false}, {"MERId+", false}, {"MERID", false}};
  for (const auto& c : cases) {
    auto s = StreamOf(c.bytes);
    s->SetPosition(3);
    EXPECT_EQ(CheckOldOneFileBinDataFileHeader(s.get()), c.accepted) << c.bytes;
    EXPECT_EQ(s->Position(), 3);
  }
  EXPECT_FALSE(CheckOldOneFileBinDataFileHeader(nullptr));
}

TEST_F(OldBinDataTest, ReadsPlainCompressedAndEmptyValues) {
  WriteStore();
  tBinData4Storage store;
  store.Reset(LockName(), true);
  EXPECT_EQ(Read(store, 0, 10, 8), "hello");
  EXPECT_EQ(Read(store, 1, 10, static_cast<uint32_t>(3 + packed_.size())), Value(7, 3000));
  // Start 0 with length 0 is how an empty value is addressed. Start 0 with any other length, such
  // as 5, is refused below.
  EXPECT_EQ(Read(store, 0, 0, 0), "");
  EXPECT_EQ(store.GetVolumeSize(1), static_cast<int32_t>(13 + packed_.size()));
  EXPECT_EQ(store.GetNonEmptyVolumeNumbers(), (std::vector<int32_t>{0, 1}));
  // 9 is no flag used in the volumes, so the 1 seen later must have come from the value's own flag
  // byte.
  uint8_t flag = 9;
  EXPECT_EQ(store.GetExistentStream(0, 0, flag), nullptr);
  TStream* at = store.GetExistentStream(1, 10, flag);
  EXPECT_EQ(flag, 1);
  // The stream is left past "bd" and the flag, 10 + 3, on the first packed byte.
  EXPECT_EQ(at->Position(), 13);
  // Cached read-only mode reads the same through its page.
  store.SetVirtual(true);
  EXPECT_EQ(Read(store, 0, 10, 8), "hello");
  store.ClearVirtual();
  EXPECT_EQ(store.LockCount(), 0);
}

TEST_F(OldBinDataTest, Refusals) {
  const std::string vol0 = Volume(0);
  // Starts 10 and 16 with lengths 9 and 3 both end at 19, one past the volume's 18, yet the
  // messages differ: at 16 the 3-byte value head itself does not fit, at 10 it does and only the
  // length is wrong. Start 11 with length 7 ends exactly at 18, so there only the missing "bd" can
  // fail.
  const struct {
    const char* what;
    std::function<void(OldBinDataTest&, tBinData4Storage&)> act;
    std::string message;
  } cases[] = {
      {"start 0, length 5", [](auto& t, auto& s) { t.Read(s, 0, 0, 5); },
       "Неверные параметры бинарных данных.Файл: \"" + vol0 +
           "\". Номер тома: 0. Позиция: 0. Длина: 5"},
      {"length past the volume", [](auto& t, auto& s) { t.Read(s, 0, 10, 9); },
       "Неверные параметры бинарных данных.Файл: \"" + vol0 +
           "\". Номер тома: 0. Позиция: 10. Длина: 9"},
      {"length below the head", [](auto& t, auto& s) { t.Read(s, 0, 10, 2); },
       "Неверные параметры бинарных данных.Файл: \"" + vol0 +
           "\". Номер тома: 0. Позиция: 10. Длина: 2"},
      {"head past the end", [](auto& t, auto& s) { t.Read(s, 0, 16, 3); },
       "Ошибка при получении данных из хранилища: некорректный заголовок ресурса (по "
       "размеру).\r\nФайл: \"" +
           vol0 + "\". Номер тома: 0. Размер: 18. Позиция: 16."},
      {"no \"bd\"", [](auto& t, auto& s) { t.Read(s, 0, 11, 7); },
       "Ошибка при получении данных из хранилища: некорректный заголовок ресурса.\r\nФайл: \"" +
           vol0 + "\". Номер тома: 0. Позиция: 11."},
      {"missing volume", [](auto& t, auto& s) { t.Read(s, 5, 10, 8); },
       "Невозможно открыть поток на том 5 хранилища \"" + LockName() + "\": файл \"" +
           GetPartName(LockName(), 5) + "\" не существует."},
      {"current volume head",
       [](auto& t, auto& s) {
         t.WriteBytes(t.Volume(2), VolumeHead(14));
         t.Read(s, 2, 14, 3);
       },
       "Невоможно получить том 2 хранилища \"" + LockName() + "\": Файл \"" +
           GetPartName(LockName(), 2) + "\" не является файлом бинарных данных или повреждён."},
      {"unlock without lock", [](auto&, auto& s) { s.Unlock(); },
       "Попытка снятия блокировки со свободного хранилища бинарных данных."},
      {"unlock while cached for writing",
       [](auto&, auto& s) {
         s.SetVirtual(false);
         s.Unlock();
       },
       "Попытка снятия блокировки с хранилища с кэшем на запись."},
      {"volume 256", [](auto&, auto& s) { s.GetVolumeSize(256); },
       "Невозможно получить том 256 хранилища \"" + LockName() +
           "\". Превышено максимальное число томов (255)"},
  };
  for (const auto& c : cases) {
    // Files and storage are made anew for each case, since a case may leave the storage cached for
    // writing.
    WriteStore();
    tBinData4Storage store;
    store.Reset(LockName(), true);
    EXPECT_EQ(ErrorText<EBinData4Error>([&] { c.act(*this, store); }), c.message) << c.what;
  }
}

// The second case has the right length with its last byte replaced, so it passes the size check
// and fails on the CRC.
TEST_F(OldBinDataTest, LockFileRefusedWhenShortOrDamaged) {
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {OldLockBytes(nullptr).substr(0, 1027),
       "Неверный размер файла блокировок бинарных данных.\rФайл \"" + LockName() + "\"."},
      {OldLockBytes(nullptr).substr(0, 1027) + "x",
       "Файл блокировок бинарных данных повреждён.\rФайл \"" + LockName() + "\"."},
  };
  for (const auto& c : cases) {
    WriteBytes(LockName(), c.bytes);
    tBinData4Storage store;
    EXPECT_EQ(ErrorText<EBinData4Error>([&] { store.Reset(LockName(), true); }), c.message);
  }
  tBinData4Storage store;
  EXPECT_NE(ErrorText<EBinData4Error>([&] { store.Reset(dir_ / "NONE.KVL", true); }),
            "<no error>");
}

TEST_F(OldBinDataTest, NewVolumeGetsOnlyTheHead) {
  WriteStore();
  tBinData4Storage store;
  store.Reset(LockName(), true);
  // A new volume holds just its 10-byte head, so 10 is the one position where its first value can
  // start; 11 would leave a gap.
  EXPECT_NE(ErrorText<EBinData4Error>([&] { store.GetStream(3, 11, true); }), "<no error>");
  EXPECT_EQ(store.GetStream(3, 10, true)->Position(), 10);
  EXPECT_EQ(FileBytes(Volume(3)), OldVolumeHead());
}

// Every truncation and flipped byte of the volumes and the lock file gives
// the value or a clean refusal.
TEST_F(OldBinDataTest, DamagedFilesAreRefusedCleanly) {
  WriteStore();
  const std::string lock = FileBytes(LockName());
  const std::string vol0 = FileBytes(Volume(0));
  const std::string vol1 = FileBytes(Volume(1));
  const auto tryRead = [&](int32_t n, uint32_t length) {
    // Only Exception is caught: anything else thrown, or a crash, fails the test.
    try {
      tBinData4Storage store;
      store.Reset(LockName(), true);
      Read(store, n, 10, length);
    } catch (const Exception&) {
    }
  };
  ForEachDamagedCopy(vol0, {0x01, 0x80}, [&](const std::string& bad) {
    WriteBytes(Volume(0), bad);
    tryRead(0, 8);
  });
  // The whole volume goes back first, so that one file at a time is damaged.
  WriteBytes(Volume(0), vol0);
  ForEachDamagedCopy(vol1, {0x01, 0x80}, [&](const std::string& bad) {
    WriteBytes(Volume(1), bad);
    // The length comes from the undamaged volume, so a truncated copy is asked for more than it
    // holds.
    tryRead(1, static_cast<uint32_t>(vol1.size() - 10));
  });
  WriteBytes(Volume(1), vol1);
  // An empty lock file, the CRC alone, and one byte short of the full table.
  for (size_t n : {0, 4, 1027}) {
    WriteBytes(LockName(), lock.substr(0, n));
    tryRead(0, 8);
  }
}

}  // namespace
