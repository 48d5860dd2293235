// A fresh demo database made by the program itself (its "--demo-database"
// start) in the user's data folder of the test; its description's path.
// Its update downloader has just checked the source, so a login warns of no
// missing downloader.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/kalo_program.h"
#include "app/update/global_install_parameters.h"
#include "platform/rtl/date_time.h"
#include "tests/app/kalo_program_run.h"

namespace kalotest {

// "--demo-database" run: the demo made (when missing), the path of its
// description file that the program prints.
inline std::string MakeDemoByTheProgram() {
  ProgramRun make;
  testing::internal::CaptureStdout();
  EXPECT_EQ(make.Start({kDemoDatabaseOption}), 0);
  std::string kst = testing::internal::GetCapturedStdout();
  if (!kst.empty() && kst.back() == '\n') kst.pop_back();
  return kst;
}

inline std::string MakeProgramDemoDatabase() {
  const std::string kst = MakeDemoByTheProgram();
  const std::string dbDir = std::filesystem::path(kst).parent_path();
  WriteGlobalParam(dbDir, kGlobalCheckDateTime, UpdateTimeText(Now()));
  WriteGlobalParam(dbDir, kGlobalSuccessCheckDateTime, UpdateTimeText(Now()));
  return kst;
}

}  // namespace kalotest
