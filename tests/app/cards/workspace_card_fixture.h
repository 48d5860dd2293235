// Cards of the workspace in tests: the guest domain's card fixture over a
// small schema of the registration tables and what they point at, a
// connection that numbers new records' automatic keys, the hotel's
// configuration fields, and a clock that stands on 10 June 2025 at noon.
#pragma once

#include <cmath>
#include <string>

#include "app/workspace/kalo_config.h"
#include "dbui/auth/key_with_id.h"
#include "platform/os/wall_clock.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/sconnection.h"

namespace cardtest {

using ksttest::demo::kAutoKey;
using ksttest::demo::kData;
using ksttest::demo::kInput;
using ksttest::demo::kLink;
using testsupport::Day;

// A primary key given by the rows themselves.
inline constexpr uint32_t kKey = kSfPrimaryKey | kSfShowInDetails;

// The default schema of WorkspaceCardTest. Tables keyed with kAutoKey take their key from the
// connection, while those keyed with kKey expect the row to bring it, so a test that fills ADDRESS
// or COMPANY must pass the key among its values.
inline void DescribeTables(TSchemaDef* d) {
  using ksttest::demo::AddDemoTable;
  // The number and date are key columns of both REGISTRY and REG_RF, so they are written once and
  // appended to each table through the pointer AddDemoTable returns. The named list keeps its
  // elements alive until the function ends, which covers both uses.
  const std::initializer_list<ksttest::demo::DemoColumn> registration = {
      {"N регистр", "Номер регистрации", indLongInt, 11, kSfKey | kSfCanInput | kSfShowInGrid},
      {"ДатаРегист", "Дата регистрации", indDate, 10, kSfKey | kSfCanInput | kSfShowInGrid},
  };
  TSubSchema* registry =
      AddDemoTable(d, "REGISTRY", "Регистрации ИГ",
                   {
                       {"КодРегистр", "Код регистрации", indLongInt, 11, kAutoKey},
                       {"Фамилия", "Фамилия", indASCII, 30, kData},
                       {"КодРегТер", "Идентификатор регистрации", indASCII, 36, kInput},
                       {"ДатаУбытия", "Дата убытия", indDate, 10, kInput},
                       {"ДокумИГ", "Документ", indLongInt, 11, kInput},
                       {"КодОрганиз", "Организация", indLongInt, 11, kInput},
                       {"АдрРегистр", "Адрес регистрации", indLongInt, 11, kInput},
                   });
  ksttest::demo::AddColumns(d, registry, registration);
  TSubSchema* regRF = AddDemoTable(d, "REG_RF", "Регистрации граждан РФ",
                                   {{"КодРегРФ", "Код регистрации", indLongInt, 11, kAutoKey}});
  ksttest::demo::AddColumns(d, regRF, registration);
  ksttest::AddRegFileDemoTable(d);
  AddDemoTable(d, "REG_PROT", "Протокол выгрузок регистраций ИГ",
               {
                   {"КодЗаписи", "Код записи", indLongInt, 11, kAutoKey},
                   {"КодРегистр", "Регистрация", indLongInt, 11, kLink},
                   {"ДатаОбраб", "Дата обработки", indDate, 10, kInput},
                   {"КодПроток", "Посылка", indLongInt, 11, kInput},
               });
  AddDemoTable(d, "ADDRESS", "Адреса",
               {
                   {"КодАдреса", "Адрес", indLongInt, 11, kKey},
                   {"ТипАдреса", "Тип адреса", indByte, 3, kInput},
                   {"Регион", "Регион", indASCII, 60, kData},
               });
  // КодАдреса only refers to an address here; a row needs a КодАНФ of its own besides. ADDR_REG is
  // built the same way, with КодАдрРег as its key.
  AddDemoTable(d, "A_N_FIAS", "Адреса вне классификатора",
               {
                   {"КодАНФ", "Код записи", indLongInt, 11, kKey},
                   {"КодАдреса", "Адрес", indLongInt, 11, kInput},
                   {"Регион", "Регион", indASCII, 60, kData},
                   {"Город", "Город", indASCII, 60, kData},
                   {"НасПункт", "Населённый пункт", indASCII, 60, kData},
               });
  AddDemoTable(d, "PROTOCOL", "Протокол выгрузок",
               {
                   {"КодПроток", "Посылка", indLongInt, 11, kKey},
                   {"ТипВыгруз", "Тип выгрузки", indByte, 3, kInput},
               });
  AddDemoTable(d, "TER_ANSW", "Ответы МВД",
               {
                   {"КодОтвИГ", "Код ответа", indLongInt, 11, kKey},
                   {"КодЗаписи", "Запись протокола", indLongInt, 11, kInput},
               });
  AddDemoTable(d, "DOCUMENT", "Документы",
               {
                   {"КодДокум", "Код документа", indLongInt, 11, kKey},
                   {"СрокДейств", "Срок действия", indDate, 10, kInput},
               });
  AddDemoTable(d, "COMPANY", "Организации",
               {
                   {"КодОрганиз", "Организация", indLongInt, 11, kKey},
                   {"КодАктЗап", "Актуальность записи", indByte, 3, kInput},
               });
  AddDemoTable(d, "ADDR_REG", "Адреса гостиницы",
               {
                   {"КодАдрРег", "Код адреса гостиницы", indLongInt, 11, kKey},
                   {"КодАдреса", "Адрес", indLongInt, 11, kInput},
                   {"КодАктуал", "Актуальность", indByte, 3, kInput},
               });
}

// Noon, so that the local date is the same in every time zone of a
// station.
inline int64_t NoonNs(int y, int m, int d) {
  // For 10 June 2025 the day number is 45818; less 25569 that is 20249 days since 1970, or
  // 1749513600 seconds, and 43200 more gives noon, 1749556800. Rounding is done on whole seconds
  // and the step to nanoseconds in 64-bit integers, because a double could not hold a number near
  // 1.7e18 to the nanosecond.
  return static_cast<int64_t>(std::llround((Day(y, m, d) - 25569.0) * 86400.0 + 43200.0)) *
         1000000000;
}

// Adds the key numbering, the configuration and the fixed clock to the guest card fixture. A
// derived fixture that overrides SetUp or TearDown must call these, its own set-up after the base
// and its own clean-up before it.
class WorkspaceCardTest : public GuestCardTest {
 protected:
  // A derived fixture passes another describing routine when its cards need more tables, as the
  // check tests do with DescribeCheckTables.
  explicit WorkspaceCardTest(const EngineConnection::Describe& Describe = DescribeTables)
      : GuestCardTest(Describe) {}

  // The base comes first because it provides the connection that the following steps reconfigure.
  void SetUp() override {
    GuestCardTest::SetUp();
    SetupKeyWithIdHandlers(true);
    // The key feature is a connection parameter, so the connection is closed before it is changed
    // and opened again with it. Datasets opened earlier would not outlive this; tests open theirs
    // after SetUp.
    Connection()->Close();
    Connection()->ConnectParams()->SetValue(kDBFeaturesParam, kFeatureKeyWithId);
    Connection()->Open();
    // Both configuration handlers are registered before InitConfigure, so that the hotel's fields
    // and their defaults are known when the configuration is built.
    SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&hnd_DefineKaloConfigFields), true);
    SetupAppEventHandler(kEvConfigDefaults, ProcToEventHandler(&hnd_SetKaloConfigDefaults), true);
    InitConfigure();
  }
  // Undoes SetUp in reverse: the configuration goes while its handlers are still registered, and
  // the base, which owns the connection's set-up, goes last. A handler left registered would reach
  // into later tests of the same process.
  void TearDown() override {
    DoneConfigure();
    SetupAppEventHandler(kEvConfigDefaults, ProcToEventHandler(&hnd_SetKaloConfigDefaults), false);
    SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&hnd_DefineKaloConfigFields), false);
    SetupKeyWithIdHandlers(false);
    GuestCardTest::TearDown();
  }
  // Appends and posts a row; its KeyField as the table gave it.
  int32_t AddRow(const char* Table, const char* KeyField, testsupport::TRowValues Values) {
    // Each call opens a dataset of its own and frees it on return, so a dataset the test already
    // holds keeps its position.
    Owned<TDataSet> t(Connection()->OpenDataSet(Table, true));
    t->Append();
    for (const auto& [name, value] : Values) t->FieldByName(name)->SetAsVariant(value);
    t->Post();
    // Read after Post, while the new row is still current, so that an automatic key is the stored
    // one. In a table keyed with kKey this is simply the value the caller passed.
    return t->FieldByName(KeyField)->AsInteger();
  }
  // The number of rows of Table.
  int Count(const char* Table) {
    Owned<TDataSet> t(Connection()->OpenDataSet(Table, true));
    return t->RecordCount();
  }

  // Declared before useClock_, which points at it: members are built in this order and destroyed
  // in reverse, so the clock outlives its use. Both exist before SetUp and last beyond TearDown,
  // so all the set-up and clean-up runs at the fixed time.
  os::ManualWallClock clock_{NoonNs(2025, 6, 10)};
  os::ScopedWallClock useClock_{&clock_};
};

}  // namespace cardtest
