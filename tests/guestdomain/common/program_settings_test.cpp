#include "guestdomain/common/program_settings.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"
#include "dbui/settings/ks_settings.h"
#include "tests/support/engine_connection.h"
#include "tests/support/settings_schema.h"

namespace {

TEST(ProgramSettingsTest, ReadOncePerSession) {
  EngineConnection db(DescribeSettingsTable);
  TMeridDB_Connection* c = db.Connection();
  TProgramSettingsRec s;
  ASSERT_TRUE(TryGetProgramSettings(c, s));
  EXPECT_EQ(s.CompanyName, "");
  EXPECT_FALSE(s.UseBase64FileTransfer);
  EXPECT_EQ(s.DefaultImportMode, 1);

  // Read at the first request: later changes wait for the next session.
  c->Close();
  c->Open();
  WriteStringSettingToDB(c, kCompanyNameKey, " Гостиница \"Заря\" ");
  WriteStringSettingToDB(c, kOwnerIdKey, "7701");
  WriteStringSettingToDB(c, kUseBase64FileTransferKey, "TRUE");
  WriteStringSettingToDB(c, kDefaultImportModeKey, "2");
  s = GetProgramSettings(c);
  EXPECT_EQ(s.CompanyName, "Гостиница \"Заря\"");
  EXPECT_EQ(s.OwnerId, "7701");
  EXPECT_TRUE(s.UseBase64FileTransfer);
  EXPECT_EQ(s.DefaultImportMode, 2);
  WriteStringSettingToDB(c, kCompanyNameKey, "Другая");
  WriteStringSettingToDB(c, kDefaultImportModeKey, "два");
  EXPECT_EQ(GetProgramSettings(c).CompanyName, "Гостиница \"Заря\"");

  c->Close();
  c->Open();
  s = GetProgramSettings(c);
  EXPECT_EQ(s.CompanyName, "Другая");
  EXPECT_EQ(s.DefaultImportMode, 1) << "not a number";
}

TEST(ProgramSettingsTest, NoConnectionOrNoSession) {
  TProgramSettingsRec s;
  EXPECT_FALSE(TryGetProgramSettings(nullptr, s));
  EXPECT_THROW(GetProgramSettings(nullptr), ESContractViolated);
  EngineConnection db(DescribeSettingsTable);
  Owned<TMeridDB_Connection> idle = db.NewConnection("HOTEL");
  EXPECT_FALSE(TryGetProgramSettings(idle.get(), s));
}

}  // namespace
