// The demo database made in a fresh folder of the test (the program's own
// maker, rows and all), open on a station of its own with the login over
// its users and roles. Tests read it; nothing outside the folder changes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/demo_database.h"
#include "dblayer/startup/ks_init.h"
#include "dbui/auth/auth_kestar_handlers.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_handlers.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/support/engine_connection.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/library_start.h"

// The libraries a test of the program's windows over a database needs,
// started for its suite and stopped after it.
inline void StartWindowLibraries() {
  StartWidgets();
  StartComponentLoader();
  StartTarqCommon();
}
inline void StopWindowLibraries() {
  StopTarqCommon();
  StopComponentLoader();
}

class DemoDatabaseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWindowLibraries(); }
  static void TearDownTestSuite() { StopWindowLibraries(); }
  void SetUp() override {
    SetupEngineTestHandlers(true);
    InstallAuthorizationKestarHhandlers(true);
    kst_ = EnsureDemoDatabase(root_.path() + "/demo");
    connection_ = MakeOwned<TMeridDB_Connection>();
    connection_->SetDBDName(kst_);
    connection_->SetMainDatabase(true);
    connection_->Open();
  }
  void TearDown() override {
    connection_.reset();
    if (IsKsInstalled()) ksUnInstall();
    InstallAuthorizationKestarHhandlers(false);
    SetupEngineTestHandlers(false);
  }

  // A box the libraries show over the demo is answered at once and kept,
  // never waited for.
  ShownMessages shown_;
  TempDir root_;
  dbtest::EngineStation station_{root_.path(), "ST1"};
  std::string kst_;
  Owned<TMeridDB_Connection> connection_;
};
