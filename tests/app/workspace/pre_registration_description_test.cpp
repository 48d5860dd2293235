// A pre-registration is named by the guest and the dates of the stay, with
// the parts it lacks left out; a missing record or another table is not
// described here.
#include "app/workspace/pre_registration_description.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/object_descriptions.h"

using testsupport::AddRow;
using testsupport::Day;

namespace {

TEST(PreRegistrationDescription, TheGuestAndTheDatesOfTheStay) {
  EngineConnection db([](TSchemaDef* d) {
    ksttest::AddPersonDemoTables(d);
    ksttest::AddRegistrationDemoTables(d);
    ksttest::AddWorkspaceDemoTables(d);
  });
  AddRow(db.Connection(), "PREDREG",
         {{"КодПредРег", 1},
          {"Фамилия", "Смит"},
          {"Имя", "Джон"},
          {"ДатаРегист", "01.03.2025"},
          {"ДатаУбытия", "05.03.2025"}});
  AddRow(db.Connection(), "PREDREG", {{"КодПредРег", 2}, {"Фамилия", "Ли"}});
  InstallAppEventHandler(kEvGetObjectDescription, ProcToEventHandler(&hnd_DescribePreRegistration));
  std::string full, bare, missing, other;
  EXPECT_TRUE(TryGetObjectDescription(db.Connection(), "predreg", "КодПредРег", full, 1));
  EXPECT_TRUE(TryGetObjectDescription(db.Connection(), "PREDREG", "КодПредРег", bare, 2));
  EXPECT_FALSE(TryGetObjectDescription(db.Connection(), "PREDREG", "КодПредРег", missing, 3));
  EXPECT_FALSE(TryGetObjectDescription(db.Connection(), "REGISTRY", "КодРегистр", other, 1));
  RemoveAppEventHandler(kEvGetObjectDescription, ProcToEventHandler(&hnd_DescribePreRegistration));
  // Dates as the program shows them (its short date format).
  EXPECT_EQ(full, "Смит Джон, регистрация 01.03.2025, убытие 05.03.2025");
  EXPECT_EQ(bare, "Ли");
  EXPECT_EQ(missing, "");
}

}  // namespace
