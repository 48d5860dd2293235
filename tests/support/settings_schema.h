// The SETTINGS table of the database's own key-value settings, for test
// schemas that read or write settings.
#pragma once

#include "dbui/settings/ks_settings.h"
#include "tests/dblayer/tables/schema_fixture.h"

inline void DescribeSettingsTable(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* settings = dbtest::AddTable(d, kSettingsTable, "Настройки", kSubKindEngine);
  dbtest::Use(settings, field(kSettingsKeyField, indASCII, 40), kSfMain | kSfUnique);
  dbtest::Use(settings, field(kSettingsValueField, indASCII, 100), kSfData);
}
