#include "dblayer/startup/sys_parms.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/os/memory_status.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace {

class SysParms : public ::testing::Test {
 protected:
  ~SysParms() override { os::SystemMemory::setLimit(0); }
  std::string Settings(const std::string& memory) {
    std::string name = dir.path() + "/sys" + std::to_string(++files) + ".ini";
    std::ofstream(name) << "; system settings\r\n[Other]\r\nMEMORY=1\r\n[parameters]\r\n  memory = " << memory
                        << "\r\n";
    return name;
  }
  TempDir dir;
  int files = 0;
};

TEST_F(SysParms, TheOptionInAnyCaseAndOnlyTheFirst) {
  std::string a = Settings("0"), b = Settings("0");
  std::string name;
  EXPECT_FALSE(ParamIniFileName({"/X", "CNF:" + a}, name));
  EXPECT_EQ(name, "");
  EXPECT_TRUE(ParamIniFileName({"/x", "/cnf:" + a, "/CNF:" + b}, name));
  EXPECT_EQ(name, a);
  EXPECT_EQ(ErrorText([&] { ParamIniFileName({"/Cnf:" + dir.path() + "/none.ini"}, name); }),
            "Не найден файл с системными настройками " + dir.path() + "/none.ini");
  EXPECT_EQ(EvalCnfParams(std::vector<std::string>{"/other"}), CnfMemory::NoSettings);
}

TEST_F(SysParms, MemoryLimitAsTheSizingSeesIt) {
  const uint64_t installed = os::SystemMemory::installed();
  ASSERT_GT(installed, uint64_t{0});
  const uint64_t installedMiB = installed >> 20;
  struct Case {
    std::string memory;
    CnfMemory result;
    uint64_t seen;  // what the sizing sees afterwards
  } cases[] = {
      {"0", CnfMemory::NoLimit, installed},
      {"-5", CnfMemory::NoLimit, installed},
      {"много", CnfMemory::NoLimit, installed},
      {"", CnfMemory::NoLimit, installed},
      {std::to_string(installedMiB + 1000), CnfMemory::AboveInstalled, installed},
      {"99999999999999999999", CnfMemory::NoLimit, installed},
      {"64", CnfMemory::Applied, uint64_t{64} << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memory);
    os::SystemMemory::setLimit(0);
    EXPECT_EQ(EvalCnfParams({"/CNF:" + Settings(c.memory)}), c.result);
    EXPECT_EQ(os::SystemMemory::total(), c.seen);
    EXPECT_EQ(os::QueryMemoryStatus().totalPhysical, c.seen);
  }
  // 3000 and 4096 MiB pass 2^31 bytes: compared and kept in 64 bits.
  for (uint64_t mib : {3000, 4096}) {
    if (installedMiB <= mib) continue;
    os::SystemMemory::setLimit(0);
    EXPECT_EQ(EvalCnfParams({"/CNF:" + Settings(std::to_string(mib))}), CnfMemory::Applied);
    EXPECT_EQ(os::QueryMemoryStatus().totalPhysical, mib << 20);
  }
}

TEST(IniValue, SectionsKeysAndComments) {
  const std::string text = "[A]\nk=1\n;k=2\n[ b ]\nK = two words \n";
  EXPECT_EQ(IniValue(text, "a", "K"), "1");
  EXPECT_EQ(IniValue(text, "B", "k"), "two words");
  EXPECT_EQ(IniValue(text, "C", "k"), "");
}

}  // namespace
