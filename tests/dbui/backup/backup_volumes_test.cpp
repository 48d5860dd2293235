// The backup's volume files: generations of multi-volume archives over one
// base name, volumes that end short before the content volume, the check
// sums a restore verifies, and the order in which an old archive goes.
#include "dbui/backup/backup_volumes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "dbui/archive/archive_errors.h"
#include "dbui/archive/archiver.h"
#include "dbui/backup/db_backup_names.h"
#include "platform/os/fault_fs.h"
#include "platform/rtl/coding.h"
#include "tests/dbui/archive/archive_files.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
constexpr int64_t L = 65536;

using archivetest::Pattern;

std::string ReadAll(TStream* s) {
  std::string out, piece(4096, '\0');
  for (int32_t n; (n = s->Read(piece.data(), int32_t(piece.size()))) > 0;)
    out.append(piece, 0, size_t(n));
  return out;
}

// Writes the resources (name, bytes) stored (method 0) or packed into the
// archive B with volumes of L bytes (0: one volume), as the backup does.
void WriteArchive(const std::string& base,
                  const std::vector<std::pair<std::string, std::string>>& resources, int method,
                  int64_t volumeSize) {
  DeleteVolumeFiles(base, ".mdba");
  tArchiver a(base, "");
  tBackupVolumeFiles files(&a, true);
  if (volumeSize > 0) a.SetVolumeSize(volumeSize);
  a.SetCompressionMethod(method);
  for (const auto& [name, bytes] : resources) {
    Owned<TSCompressionStream> s(a.CreateResource(name));
    s->WriteBuffer(bytes.data(), int32_t(bytes.size()));
    FinishWrappedCompressionStreamIfFound(s.get());
  }
  a.Finish();
}

// Verifies the archive, then reads every resource back.
std::vector<std::string> ReadArchive(const std::string& base, bool multi,
                                     const std::vector<std::string>& names) {
  tExtractor x(base, "");
  tBackupVolumeFiles files(&x, false);
  x.SetMultiVolumed(multi);
  x.VerifyVolumes();
  std::vector<std::string> out;
  for (const std::string& name : names) {
    Owned<tDecompressionStream> s(x.OpenResource(name));
    out.push_back(ReadAll(s.get()));
  }
  return out;
}

// Sixty generations of one backup name with 64 KiB volumes, many of them
// with data that end just before a volume end, so that the content does not
// fit behind them and the volume is closed short: every one restores, and
// its content volume's head gives the true place of its first byte.
TEST(BackupVolumes, SixtyGenerationsOfShortAndFullVolumesAllRestore) {
  TempDir dir;
  const std::string base = dir / "hotel";
  int shortVolumes = 0;
  for (int g = 0; g < 60; ++g) {
    // Stored data end d bytes before the end of volume m (each volume has a
    // 40-byte head); every third generation is packed and ends anywhere.
    const int64_t m = 1 + g % 4;
    const int64_t d = 1 + (g * 7) % 90;
    const int method = g % 3 == 2 ? 1 : 0;
    const size_t first = method == 0 ? size_t(m * L - 40 * m - d - 3000) : size_t(30000 + 9000 * g);
    const std::vector<std::pair<std::string, std::string>> resources = {
        {"HOTEL", Pattern(3000, g)}, {"TABLES", Pattern(first, 100 + g)}};
    WriteArchive(base, resources, method, L);
    const std::string head = testsupport::ReadFile(base + "_000.mdba").substr(0, 40);
    ASSERT_EQ(head.size(), 40u) << g;
    const uint64_t offset = DecodeFixed64(head.data() + 24);
    const uint32_t number = DecodeFixed32(head.data() + 32);
    if (offset != uint64_t(number - 1) * uint64_t(L)) {
      ++shortVolumes;
      EXPECT_LT(fs::file_size(VolumeFileName(base, number - 1, number)), uint64_t(L)) << g;
    }
    std::vector<std::string> back;
    ASSERT_NO_THROW(back = ReadArchive(base, true, {"HOTEL", "TABLES"})) << "generation " << g;
    EXPECT_TRUE(back[0] == resources[0].second && back[1] == resources[1].second)
        << "generation " << g;
  }
  EXPECT_GE(shortVolumes, 20);
}

// A stored archive (no packing, nothing else to notice damage) with a page
// of zeros is refused: in its data by the check sum of its volume, in one
// volume as over several; an untouched one passes.
TEST(BackupVolumes, ADamagedStoredArchiveIsRefused) {
  TempDir dir;
  for (const int64_t volumeSize : {int64_t{0}, L}) {
    const std::string base = dir / (volumeSize == 0 ? "single" : "multi");
    const std::vector<std::pair<std::string, std::string>> resources = {
        {"HOTEL", Pattern(5000, 1)}, {"TABLES", Pattern(size_t(3 * L), 2)}};
    WriteArchive(base, resources, 0, volumeSize);
    const std::string file =
        volumeSize == 0 ? SingleVolumeFileName(base) : VolumeFileName(base, 2, 4);
    const std::string good = testsupport::ReadFile(file);
    EXPECT_NO_THROW(ReadArchive(base, volumeSize != 0, {"HOTEL", "TABLES"}));
    for (const size_t at : {size_t{4096}, good.size() / 2, good.size() - 4096}) {
      std::string bad = good;
      bad.replace(at, 4096, std::string(4096, '\0'));
      testsupport::WriteFile(file, bad);
      // Zeros over the content are refused by the content itself.
      EXPECT_THROW(ReadArchive(base, volumeSize != 0, {"HOTEL", "TABLES"}), ESException)
          << base << " zeroed at " << at;
      if (at < good.size() / 2 + 1) {
        tExtractor x(base, "");
        tBackupVolumeFiles files(&x, false);
        x.SetMultiVolumed(volumeSize != 0);
        EXPECT_THROW(x.VerifyVolumes(), EExtractor_WrongVolume) << base << " zeroed at " << at;
      }
    }
    testsupport::WriteFile(file, good);
  }
}

// A byte changed on its way to the disk (in a volume's data, in its head,
// in the check sum patched into it; in one volume or in any of several) is
// found when the volume is read back after its sync: the backup fails, the
// volume keeps its temporary name and no content volume is left under its
// final name. The next backup, written without fault, restores.
TEST(BackupVolumes, AByteChangedOnItsWayToTheDiskFailsTheBackup) {
  TempDir dir;
  for (const int64_t volumeSize : {int64_t{0}, L}) {
    const std::string base = dir / (volumeSize == 0 ? "single" : "multi");
    const std::string contentFile =
        volumeSize == 0 ? SingleVolumeFileName(base) : VolumeFileName(base, 0, 0);
    const std::vector<std::pair<std::string, std::string>> resources = {
        {"HOTEL", Pattern(5000, 1)}, {"TABLES", Pattern(size_t(3 * L), 2)}};
    os::FaultFileSystem faults;
    os::ScopedFileSystem scoped(&faults);
    const uint64_t before = faults.WriteCount();
    WriteArchive(base, resources, 0, volumeSize);
    const uint64_t writes = faults.WriteCount() - before;
    ASSERT_GE(writes, 4u);
    // (The first write, the head of the first volume, is written again when
    // that volume takes the content.)
    for (const uint64_t nth : {uint64_t{2}, writes / 2, writes - 1, writes}) {
      faults.CorruptWrite(nth, 10, ".tmp");
      EXPECT_THROW(WriteArchive(base, resources, 0, volumeSize), EArchiver_VolumeNotWritten)
          << base << " write " << nth << " of " << writes;
      EXPECT_FALSE(fs::exists(contentFile)) << base << " write " << nth;
      DeleteVolumeFiles(base, ".tmp");
    }
    ASSERT_NO_THROW(WriteArchive(base, resources, 0, volumeSize)) << base;
    const std::vector<std::string> back = ReadArchive(base, volumeSize != 0, {"HOTEL", "TABLES"});
    EXPECT_TRUE(back[0] == resources[0].second && back[1] == resources[1].second) << base;
  }
}

// An old archive of the same name goes content volume first, so that a
// deletion cut short never leaves a content volume whose volumes are gone.
TEST(BackupVolumes, AnOldArchiveLosesItsContentVolumeFirst) {
  TempDir dir;
  const std::string base = dir / "hotel";
  for (const char* n : {"_001", "_002", "_000", "_003"})
    testsupport::WriteFile(base + n + ".mdba", n);
  os::FaultFileSystem faults;
  os::ScopedFileSystem scoped(&faults);
  bool contentFirst = false;
  faults.BeforeChange(2, [&] { contentFirst = !fs::exists(base + "_000.mdba"); });
  EXPECT_TRUE(DeleteVolumeFiles(base, ".mdba"));
  EXPECT_TRUE(contentFirst);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
