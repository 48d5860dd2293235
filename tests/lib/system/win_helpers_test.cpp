// Tests of the system helpers.
#include "lib/system/win_helpers.h"

#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/rtl/coding.h"

namespace {

TEST(WindowsVersionTest, FamiliesAndVersions) {
  const struct {
    tPlatformFamily family;
    uint32_t major, minor;
    const char* sp;
    uint32_t kernel;
    tWindowsVersion expected;
  } cases[] = {
      {pfWin9x, 4, 0, "", 0, wvWin95},      {pfWin9x, 4, 0, "B", 0, wvWin95OSR2},
      {pfWin9x, 4, 0, "C", 0, wvWin95OSR2}, {pfWin9x, 4, 10, "", 0, wvWin98},
      {pfWin9x, 4, 10, "A", 0, wvWin98SE},  {pfWin9x, 4, 10, "A", 0x4005A, wvWinME},
      {pfWin9x, 4, 90, "", 0, wvWinME},     {pfWin9x, 4, 91, "", 0, wvUnknown},
      {pfWinNT, 3, 1, "", 0, wvWinNT31},    {pfWinNT, 3, 5, "", 0, wvWinNT35},
      {pfWinNT, 3, 51, "", 0, wvWinNT351},  {pfWinNT, 4, 0, "", 0, wvWinNT4},
      {pfWinNT, 5, 0, "", 0, wvWin2000},    {pfWinNT, 5, 1, "", 0, wvWinXP},
      {pfWinNT, 5, 2, "", 0, wvWin2003},    {pfWinNT, 6, 0, "", 0, wvUnknown},
      {pfOther, 5, 1, "", 0, wvUnknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsVersionOf(c.family, c.major, c.minor, c.sp, c.kernel), c.expected)
        << c.family << " " << c.major << "." << c.minor << " " << c.sp;
  }
  EXPECT_EQ(GetWindowsVersion(), wvUnknown);
}

TEST(ProcedureAddressTest, BoundByNameOnFirstUse) {
  void* proc = nullptr;
  GetProcedureAddress(proc, "libm.so.6", "cos");
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(reinterpret_cast<double (*)(double)>(proc)(0.0), 1.0);
  // Already bound: neither loaded nor looked up again, even by a wrong name.
  void* const first = proc;
  GetProcedureAddress(proc, "libkalo-missing.so", "nothing");
  EXPECT_EQ(proc, first);

  void* none = nullptr;
  try {
    GetProcedureAddress(none, "libkalo-missing.so", "cos");
    FAIL();
  } catch (const ELoadLibraryError& e) {
    EXPECT_EQ(e.Message(), "Ошибка загрузки DLL \"libkalo-missing.so\".");
  }
  try {
    GetProcedureAddress(none, "libm.so.6", "no_such_procedure");
    FAIL();
  } catch (const EGetProcAddressError& e) {
    EXPECT_EQ(e.Message(),
              "Функция с именем \"no_such_procedure\" отсутствует в DLL \"libm.so.6\".");
  }
  EXPECT_EQ(none, nullptr);
}

void Put32At(std::string& s, size_t at, uint32_t v) { EncodeFixed32(&s[at], v); }
void Put16At(std::string& s, size_t at, uint16_t v) { EncodeFixed16(&s[at], v); }

// A PE32 file built by hand: one section ".rsrc" at RVA 0x1000 (file offset
// 512) holding the resource tree type 16 / name 1 / language 0x419 and the
// VS_VERSIONINFO block.
std::string HandMadePe() {
  std::string f(512 + 180, '\0');
  f[0] = 'M';
  f[1] = 'Z';
  Put32At(f, 60, 64);
  f.replace(64, 4, std::string("PE\0\0", 4));
  Put16At(f, 64 + 4, 0x14C);
  Put16At(f, 64 + 6, 1);     // sections
  Put16At(f, 64 + 20, 120);  // optional header: 96 + 3 directories
  const size_t opt = 88;
  Put16At(f, opt, 0x10B);
  Put32At(f, opt + 92, 3);
  Put32At(f, opt + 96 + 16, 0x1000);
  Put32At(f, opt + 96 + 20, 180);
  const size_t sec = opt + 120;
  f.replace(sec, 5, ".rsrc");
  Put32At(f, sec + 8, 180);
  Put32At(f, sec + 12, 0x1000);
  Put32At(f, sec + 16, 180);
  Put32At(f, sec + 20, 512);
  const size_t root = 512;
  Put16At(f, root + 14, 1);
  Put32At(f, root + 16, 16);
  Put32At(f, root + 20, 0x80000000u | 24);
  Put16At(f, root + 24 + 14, 1);
  Put32At(f, root + 24 + 16, 1);
  Put32At(f, root + 24 + 20, 0x80000000u | 48);
  Put16At(f, root + 48 + 14, 1);
  Put32At(f, root + 48 + 16, 0x419);
  Put32At(f, root + 48 + 20, 72);
  Put32At(f, root + 72, 0x1000 + 88);
  Put32At(f, root + 72 + 4, 92);
  const size_t block = root + 88;
  Put16At(f, block, 92);
  Put16At(f, block + 2, 52);
  const char16_t key[] = u"VS_VERSION_INFO";
  for (size_t i = 0; i < std::size(key); ++i) Put16At(f, block + 6 + 2 * i, key[i]);
  for (uint32_t i = 0; i < 13; ++i) Put32At(f, block + 40 + 4 * i, 0xFEEF04BD + i);
  return f;
}

TEST(VersionFixedFileInfoTest, ReadsTheRootBlockAndRejectsDamage) {
  TempDir dir;
  const std::string path = dir / "kalo_version.exe";
  auto write = [&](const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  const std::string good = HandMadePe();
  write(good);
  tVSFixedFileInfo info;
  ASSERT_TRUE(VersionFixedFileInfo(path, info));
  EXPECT_EQ(info.Signature, 0xFEEF04BDu);
  EXPECT_EQ(info.FileVersionMS, 0xFEEF04BDu + 2);
  EXPECT_EQ(info.FileDateLS, 0xFEEF04BDu + 12);

  // A root value that is not 52 bytes long.
  std::string shortValue = good;
  Put16At(shortValue, 512 + 88 + 2, 50);
  write(shortValue);
  EXPECT_FALSE(VersionFixedFileInfo(path, info));
  // Every truncation and flipped byte gives an answer, never a crash.
  for (size_t n = 0; n < good.size(); n += 7) {
    write(good.substr(0, n));
    EXPECT_FALSE(VersionFixedFileInfo(path, info)) << n;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0xFF);
    write(bad);
    VersionFixedFileInfo(path, info);
  }
  std::remove(path.c_str());
  EXPECT_FALSE(VersionFixedFileInfo(path, info));
}

}  // namespace
