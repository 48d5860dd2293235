/*
 * Runs a binary data store against real files in a scratch directory. A test writes the lock file
 * and volumes as raw bytes, or lets the store create them, then checks the results through the
 * store, the files and a second open that probes range locks. The used size of a volume is kept
 * twice, in the lock file's entry and in the volume's own head, and much of the checking concerns
 * how the two are reconciled and when they reach the disk. Volume 0 belongs to a single-volume
 * store, while higher numbers need the multi-volume flag of Reset.
 */
#include "dblayer/bindata/bindata_storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "core/exceptions/exceptions.h"
#include "dblayer/bindata/store_lock.h"
#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "tests/dblayer/bindata/bindata_fixture.h"

namespace {

using namespace bindatatest;

class BinDataStorageTest : public StoreTest {
 public:
  // Another open of the file holds a lock on [offset, offset + length).
  bool Held(const std::string& name, uint64_t offset, uint64_t length) const {
    // The probe opens the file anew because the locks to be seen belong to other opens in this
    // same process. It asks for a shared range, so a shared lock held elsewhere is no conflict and
    // only an exclusive one gives true.
    std::unique_ptr<os::File> file;
    bool conflict = false;
    EXPECT_EQ(os::CurrentFileSystem()->Open(name, os::kOpenRead, 0, &file), 0);
    EXPECT_EQ(os::TestRange(file->Fd(), offset, length, os::LockKind::kShared, &conflict), 0);
    return conflict;
  }
  // Entry n gets the size and the other 255 stay zero. The previous lock file is overwritten.
  void LockFileWith(int n, int32_t size) {
    int32_t sizes[256] = {};
    sizes[n] = size;
    WriteBytes(LockName(), LockFileBytes(sizes));
  }
};

// The store's refusals, each with the text it must carry.
TEST_F(BinDataStorageTest, Refusals) {
  const struct {
    const char* what;
    bool multi;
    std::function<void(BinDataStorageTest&, tBinDataStorage&)> act;
    // Only a fragment is compared, since the full text can include the path of the scratch
    // directory.
    std::string message;
  } cases[] = {
      {"unlock without lock", false, [](auto&, auto& s) { s.Unlock(true); },
       "Попытка снятия блокировки со свободного хранилища бинарных данных."},
      {"14 against 20", false,
       [](auto& t, auto& s) {
         // The head is 14 bytes long and names itself as the used size, so the volume and the OS
         // agree on 14 and only the lock file's 20 is out of step.
         t.WriteBytes(t.Volume(0), VolumeHead(14));
         t.LockFileWith(0, 20);
         s.GetVolumeSize(0);
       },
       "\". \r\nВ томе размер 14, в файле блокировок -- 20, по данным ОС -- 14."},
      {"size past the file", false,
       [](auto& t, auto& s) {
         // Here both records agree on 40 but the file ends after its 14-byte head, so agreement
         // between the two records is not enough to accept a size.
         t.WriteBytes(t.Volume(0), VolumeHead(40));
         t.LockFileWith(0, 40);
         s.GetVolumeSize(0);
       },
       "В томе размер 40, в файле блокировок -- 40, по данным ОС -- 14."},
      {"position 15 on a missing volume", true,
       [](auto&, auto& s) { s.GetVolumeStream(3, true, 15); },
       "не существует. Попытка позиционирования за конец файла: позиция 15, размер 14."},
      {"missing volume without create", true,
       [](auto&, auto& s) { s.GetVolumeStream(3, false, 14); }, "T.k03\" не существует."},
      {"volume 2 of a single-volume store", false,
       [](auto&, auto& s) { s.GetVolumeStream(2, true, 14); },
       "Невозможно получить том 2 хранилища"},
      {"volume 2 of a single-volume store (maximum)", false,
       [](auto&, auto& s) { s.GetVolumeStream(2, true, 14); }, "максимальное число томов (1)"},
      {"volume 256", true, [](auto&, auto& s) { s.GetVolumeStream(256, true, 14); },
       "максимальное число томов (255)"},
      {"volume -1", true, [](auto&, auto& s) { s.GetVolumeStream(-1, true, 14); },
       "Неверный номер тома: -1."},
      {"not a volume", true,
       [](auto& t, auto& s) {
         // Six bytes cannot fill a 14-byte head, so the file is refused as a volume even though it
         // exists.
         t.WriteBytes(t.Volume(4), "Merid+");
         s.GetVolumeStream(4, false, 14);
       },
       "не является файлом бинарных данных или повреждён."},
      {"cached mode without the lock", false,
       [](auto&, auto& s) {
         s.SetVirtual(true);
         s.CheckValid(true);
       },
       "Попытка записи в хранилище, открытое только для чтения."},
      {"put in cached mode without the lock", false,
       [](auto& t, auto& s) {
         s.SetVirtual(true);
         t.Put(s, "x");
       },
       "Попытка записи в хранилище, открытое только для чтения."},
      {"reset of a missing lock file", false,
       [](auto& t, auto& s) { s.Reset(t.dir_ / "none.KVL", false, false); },
       "none.KVL\" не найден."},
      {"put half without the lock", false,
       [](auto&, auto& s) {
         // BeforePut is called directly with no Lock before it, which the store must refuse before
         // handing out a volume.
         tBinDataResourceInfo info;
         TStream* volume = nullptr;
         s.BeforePut(1, info, volume);
       },
       "Невозможно записать ресурс в хранилище"},
      {"closed store", false,
       [](auto&, auto& s) {
         s.Close();
         s.Lock();
       },
       "Попытка работы с неинициализированным хранилищем."},
  };
  for (const auto& c : cases) {
    // Each case starts in an empty directory, otherwise the damaged volume 0 of one case would
    // decide the outcome of the next. The previous store lives in the loop body, so it is already
    // destroyed when its files are removed.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    tBinDataStorage store;
    store.Reset(LockName(), true, c.multi);
    try {
      c.act(*this, store);
      // Reached only when nothing was thrown, so a refusal that goes missing fails the test
      // instead of passing unnoticed.
      ADD_FAILURE() << c.what;
    } catch (const EError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.what << ": " << e.Message();
    }
  }
}

TEST_F(BinDataStorageTest, ABusyStoreIsWaitedForThenRefused) {
  // Two store objects are two opens: they exclude each other like stations.
  tBinDataStorage holder, other;
  holder.Reset(LockName(), true, false);
  other.Reset(LockName(), false, false);
  holder.Lock();
  // The wait is a process-wide setting, so it is saved here and put back before the test goes on.
  const int32_t wait = BinDataLockWaitMs();
  SetBinDataLockWaitMs(60);
  EXPECT_THROW(other.Lock(), EOSError);
  // A failed Lock must not count, or the store would later need an Unlock for a lock it never got.
  EXPECT_EQ(other.LockCount(), 0);
  SetBinDataLockWaitMs(wait);
  holder.Unlock(true);
  Put(other, "now");
  EXPECT_EQ(other.LockCount(), 0);
}

TEST_F(BinDataStorageTest, ResetCreatesALockFile) {
  tBinDataStorage store;
  store.Reset(LockName(), true, false);
  EXPECT_EQ(FileBytes(LockName()), LockFileBytes(nullptr));
  EXPECT_FALSE(Held(LockName(), 0, kLockFileSize));
}

TEST_F(BinDataStorageTest, EmptyVolumeAgreesWithZero) {
  WriteBytes(Volume(0), VolumeHead(14));
  tBinDataStorage store;
  store.Reset(LockName(), true, false);
  store.Lock();
  EXPECT_EQ(store.GetVolumeSize(0), 14u);  // its own size at the first touch
  EXPECT_EQ(store.GetVolumeSize(0), 0u);   // the lock file's afterwards
  // Touching the volume under the store's lock also locked its head. The Unlock below has to
  // release both files.
  EXPECT_TRUE(Held(Volume(0), 0, kVolumeHeadSize));
  store.Unlock(true);
  EXPECT_FALSE(Held(Volume(0), 0, kVolumeHeadSize));
  EXPECT_FALSE(Held(LockName(), 0, kLockFileSize));
}

// A crash tore the volume's own size (written after the synced lock file):
// the lock file's size stands when the resources lead up to it, puts go on
// and the volume's size is written whole again.
TEST_F(BinDataStorageTest, ATornVolumeSizeIsTakenFromTheResources) {
  tBinDataStorage store;
  store.Reset(LockName(), true, false);
  const tBinDataResourceInfo a = Put(store, "first");
  const tBinDataResourceInfo b = Put(store, "second");
  const int32_t used = VolumeUsed(0);
  ASSERT_EQ(used, static_cast<int32_t>(b.Start + b.Length));
  // With 14 head bytes and 16 bytes before each value, "first" lies at 14 to 35 and "second" at 35
  // to 57, so used is 57. The torn sizes are then 0xFFFF0039 (only the low half right), 3 (inside
  // the head) and 36 (one byte into the second resource).
  for (const std::string& torn : {Le32(0xFFFF0000u | static_cast<uint32_t>(used)), Le32(3),
                                  Le32(static_cast<uint32_t>(a.Start + a.Length + 1))}) {
    std::string bytes = FileBytes(Volume(0));
    bytes.replace(kVolumeUsedSizeOffset, 4, torn);
    WriteBytes(Volume(0), bytes);
    store.Lock();
    EXPECT_EQ(store.GetVolumeSize(0), static_cast<uint32_t>(used));
    store.Unlock(true);
    // Nothing was put in this round, so the Lock, size query and Unlock alone repaired the head.
    EXPECT_EQ(VolumeUsed(0), used);
  }
  const tBinDataResourceInfo c = Put(store, "third");
  EXPECT_EQ(c.Start, static_cast<uint32_t>(used));
  EXPECT_EQ(Get(store, a), "first");
  EXPECT_EQ(Get(store, c), "third");
  // A volume the lock file does not use holds nothing whatever it says.
  WriteBytes(Volume(0), VolumeHead(0xDEAD));
  LockFileWith(0, 0);
  store.Lock();
  EXPECT_EQ(store.GetVolumeSize(0), 14u);
  store.Unlock(true);
}

TEST_F(BinDataStorageTest, CreatesVolumesOnDemand) {
  tBinDataStorage store;
  store.Reset(LockName(), true, true);
  // Position 14 is the end of a new volume's head, the furthest position that a volume just
  // created allows.
  store.GetVolumeStream(3, true, 14);
  EXPECT_EQ(FileBytes(Volume(3)), VolumeHead(14));
  EXPECT_EQ(FileBytes(LockName()), LockFileBytes(nullptr));  // creation leaves the lock file
}

TEST_F(BinDataStorageTest, CloseOfATwiceLockedStoreReleasesAll) {
  tBinDataStorage store;
  store.Reset(LockName(), true, false);
  store.Lock();
  // Locks nest. With two Locks and no Unlock, Close has to bring the count to zero, not just down
  // by one.
  store.Lock();
  Put(store, "value");
  EXPECT_TRUE(Held(LockName(), 0, kLockFileSize));
  store.Close();
  EXPECT_EQ(store.LockCount(), 0);
  EXPECT_FALSE(Held(LockName(), 0, kLockFileSize));
  EXPECT_FALSE(Held(Volume(0), 0, kVolumeHeadSize));
  EXPECT_EQ(LockEntry(0), 14 + 16 + 5);  // the sizes reached the files
  EXPECT_EQ(VolumeUsed(0), 14 + 16 + 5);
}

TEST_F(BinDataStorageTest, DeleteUnusedVolumesAndResetMissing) {
  int32_t sizes[256] = {};
  sizes[2] = 30;
  sizes[6] = 30;  // no file
  WriteBytes(LockName(), LockFileBytes(sizes));
  // The file is 14 + 16 + 20 = 50 bytes long but only 30 are in use. The 20 bytes of 'x' are a
  // tail that DeleteUnusedVolumes cuts off.
  WriteBytes(Volume(2), VolumeHead(30) + std::string(16, 'r') + std::string(20, 'x'));
  WriteBytes(Volume(5), VolumeHead(14));
  tBinDataStorage store;
  store.Reset(LockName(), false, true);
  EXPECT_THROW(store.GetNonEmptyVolumeNumbers(), EBinDataError);  // 6 is in use but missing
  EXPECT_EQ(store.GetNonEmptyVolumeNumbers1(), (std::vector<int32_t>{2, 5}));  // 5 says 14
  // Clears the entry of volume 6, which has no file. Without this the strict listing at the end
  // would throw again.
  store.ResetNonExistsingVolumes();
  EXPECT_EQ(LockEntry(6), 0);
  EXPECT_EQ(LockEntry(2), 30);
  store.DeleteUnusedVolumes();
  EXPECT_FALSE(std::filesystem::exists(Volume(5)));
  EXPECT_EQ(FileBytes(Volume(2)).size(), 30u);
  EXPECT_EQ(store.GetNonEmptyVolumeNumbers(), std::vector<int32_t>{2});
}

TEST_F(BinDataStorageTest, CopyAndMove) {
  tBinDataStorage store;
  store.Reset(LockName(), true, true);
  const tBinDataResourceInfo a = Put(store, Value(1, 300), kResourceCompressed);
  const std::string copy = dir_ / "C.KVL";
  // Volumes are copied with their offsets unchanged, so the resource info from the first store
  // also finds the value in the copy.
  store.Copy(copy, false);
  EXPECT_EQ(FileBytes(copy), FileBytes(LockName()));
  tBinDataStorage copied;
  copied.Reset(copy, false, true);
  EXPECT_EQ(Get(copied, a), Value(1, 300));
  const std::string moved = dir_ / "M.KVL";
  // With true the files move and the store follows them: the old lock file is gone, and later
  // reads and Remove work on the new name.
  copied.Copy(moved, true);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(Get(copied, a), Value(1, 300));
  EXPECT_EQ(copied.LockFileName(), moved);
  copied.Remove();
  EXPECT_FALSE(std::filesystem::exists(moved));
  EXPECT_FALSE(std::filesystem::exists(GetPartName(moved, 0)));
}

TEST_F(BinDataStorageTest, CachedModeWithTheLockWrites) {
  tBinDataStorage store;
  store.Reset(LockName(), true, false);
  // The same put is refused after SetVirtual(true) without a lock. With false it is accepted.
  store.SetVirtual(false);
  const tBinDataResourceInfo a = Put(store, Value(2, 9000));
  EXPECT_EQ(Get(store, a), Value(2, 9000));
  store.ClearVirtual(false);
  EXPECT_FALSE(store.fVirtualize());
  // After ClearVirtual the cached bytes are in the files: both sizes match the end of the
  // resource, and the volume has no padding past it.
  EXPECT_EQ(VolumeUsed(0), static_cast<int32_t>(a.Start + a.Length));
  EXPECT_EQ(LockEntry(0), VolumeUsed(0));
  EXPECT_EQ(FileBytes(Volume(0)).size(), a.Start + a.Length);
}

}  // namespace
