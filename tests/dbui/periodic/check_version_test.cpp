// The version check of the main database against the project's version in
// the database's registry.
#include "dbui/periodic/check_version.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/registry/reg_def.h"
#include "dblayer/registry/db_reg.h"
#include "dblayer/startup/subd.h"
#include "tests/dblayer/registry/reg_db.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace {

class CheckVersion : public ::testing::Test {
 protected:
  // The check is installed after the database is made main, and every test starts with it reading
  // the registry table REGS.
  CheckVersion() : db_(dir_.path(), "ST", true) {
    auto* subd = static_cast<TSubd*>(db_.e.db);
    subd->SetMain(true);
    InstallCheckVersion("REGS");
  }
  // An empty table name removes the check, which would otherwise stay installed for the whole
  // application.
  ~CheckVersion() override { InstallCheckVersion(""); }
  TSubd* Db() { return static_cast<TSubd*>(db_.e.db); }
  void Record(const std::string& version) {
    Owned<tRegNode> node(CreateDBReg(Db(), "REGS"));
    // The flag true creates the project's key when it is absent; a second call overwrites the
    // value.
    node->OpenNode("\\Projects\\" + ProjectVersionInfo().InternalName, true);
    WriteAscii(node.get(), "Version", version);
  }
  // What opening the database says; empty when it opens.
  std::string Open() {
    // Sends the opening event by itself, so the check can be repeated without closing and opening
    // the database.
    tEvent_SubdOpen data{Db(), false};
    const std::string text =
        ErrorText([&] { SendEvent(GetAppEventList(), kEvSubdOpen, &data); });
    return text == "<no error>" ? std::string() : text;
  }

  // Declared before db_, which is built from its path, and therefore destroyed after it.
  TempDir dir_;
  regtest::RegDb db_;
};

TEST_F(CheckVersion, TheRecordedVersionDecides) {
  const TFileVersionInfo info = ProjectVersionInfo();
  EXPECT_EQ(Open(), _SCheckVerNoVersion) << "no version recorded";
  // Starts with a value to show that a failed read clears it.
  std::string version = "x";
  EXPECT_FALSE(TryReadProjectVersionFromDB(Db(), info.InternalName, "REGS", version));
  EXPECT_EQ(version, "");

  Record(info.FileVersion);
  EXPECT_EQ(Open(), "");
  EXPECT_TRUE(TryReadProjectVersionFromDB(Db(), info.InternalName, "REGS", version));
  EXPECT_EQ(version, info.FileVersion);

  // The added ".9" makes the recorded text differ from the program's own version.
  Record(info.FileVersion + ".9");
  EXPECT_EQ(Open(), "Версия программы \"" + info.FileDescription +
                        "\" не совпадает с версией Утилиты администратора.");
  // A handler words the message its own way.
  const auto reword = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<tEvent_CheckVer_InvalidVersion*>(event.Data)->Message = "Обновите программу.";
    event.Handled = true;
  });
  InstallAppEventHandler(kEvCheckVerInvalidVersion, reword);
  EXPECT_EQ(Open(), "Обновите программу.");
  RemoveAppEventHandler(kEvCheckVerInvalidVersion, reword);
}

TEST_F(CheckVersion, OtherDatabasesAndOtherFailures) {
  Db()->SetMain(false);
  EXPECT_EQ(Open(), "") << "only the main database is checked";
  Db()->SetMain(true);
  // A registry table that is missing or cannot hold a registry is the
  // registry's refusal: the installation message.
  for (const char* table : {"НЕТ", "PLAIN"}) {
    InstallCheckVersion(table);
    EXPECT_EQ(Open(), _SCheckVerNoVersion) << table;
  }
  InstallCheckVersion("");
  EXPECT_EQ(Open(), "") << "removed";
}

}  // namespace
