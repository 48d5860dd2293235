// Cards over the demo database's registration, protocol and answer tables
// for the protocol cards, the export history and the saving of exported
// packages: the workspace's card fixture on those tables, with the program
// settings table and the export types registered as the program starts.
#pragma once

#include "app/common/registration_export_types.h"
#include "guestdomain/export/export_types.h"
#include "tests/app/cards/workspace_card_fixture.h"
#include "tests/support/settings_schema.h"

namespace cardtest {

inline void DescribeProtocolTables(TSchemaDef* d) {
  DescribeSettingsTable(d);
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddExportDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  ksttest::AddProtocolDemoTables(d);
}

class ProtocolCardTest : public WorkspaceCardTest {
 protected:
  ProtocolCardTest() : WorkspaceCardTest(DescribeProtocolTables) {}
  void SetUp() override {
    WorkspaceCardTest::SetUp();
    if (ExportTerritoryTypes.empty()) RegisterRegistrationExportTypes();
  }
  void TearDown() override {
    card = {};
    WorkspaceCardTest::TearDown();
  }
  // A send of ExportType exported at Date and Time (a fraction of a day).
  int32_t AddSend(int32_t ExportType, TDateTime Date, double Time, int32_t Number = 1) {
    return AddRow("PROTOCOL", "КодПроток",
                  {{"ТипВыгруз", ExportType},
                   {"ДатаВыгруз", Date},
                   {"ВремяВыгр", Time},
                   {"N посылки", Number}});
  }
  GuestCard card;
};

}  // namespace cardtest
