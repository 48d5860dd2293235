// The guest tables of the demo database for making registrations from
// pre-registrations, with the record keys of the key-with-id feature (as in
// the program) and the dictionaries the new records' links are checked
// against: the states 40 (foreign) and 172 (Russia) and the document type 10.
#pragma once

#include "dbui/auth/key_with_id.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/table_rows.h"

namespace creationtest {

inline void DescribeCreationTables(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddAddressDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  ksttest::AddPreRegistrationCreationDemoTables(d);
}

// The creation tables and a table that still links pre-registrations, so
// that deleting a linked one (the creation's finish) is refused.
inline void DescribeWithAHoldingLink(TSchemaDef* d) {
  DescribeCreationTables(d);
  ksttest::demo::AddDemoTable(
      d, "PR_HOLD", "Ссылки на предварительные регистрации",
      {{"КодДержПР", "Код", indLongInt, 11, ksttest::demo::kAutoKey},
       {"КодПредРег", "Предварительная регистрация", indLongInt, 11, ksttest::demo::kLink}});
}

class CreationTest : public GuestCardTest {
 protected:
  explicit CreationTest(const EngineConnection::Describe& Describe = DescribeCreationTables)
      : GuestCardTest(Describe, kFeatureKeyWithId) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    for (int32_t state : {40, 172})
      testsupport::AddRow(Connection(), "S_STATE", {{"КодГос-ва", state}});
    testsupport::AddRow(Connection(), "S_DOCUM", {{"КодВидДок", 10}});
  }
  int Count(const char* Table) {
    Owned<TDataSet> t(Connection()->OpenDataSet(Table, true));
    return t->RecordCount();
  }
};

}  // namespace creationtest
