// The work sessions ("SEANS") as the clock check at log-in and its protocol
// read them: the key, the log-in and log-out dates and times.
#pragma once

#include <utility>

#include "tests/dblayer/tables/schema_fixture.h"

inline TSubSchema* AddSessionsTable(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* seans = dbtest::AddTable(d, "SEANS", "Сеансы работы", kSubKindEngine);
  dbtest::Use(seans, field("КодСеанса", indLongInt, 11), kSfMain | kSfUnique);
  for (auto [name, type] : {std::pair{"ДатаВхода", indDate},
                            {"ВремяВхода", indTime},
                            {"ДатаВыхода", indDate},
                            {"ВремяВыход", indTime}}) {
    dbtest::Use(seans, field(name, type, type == indDate ? 10 : 8), kSfData);
  }
  return seans;
}
