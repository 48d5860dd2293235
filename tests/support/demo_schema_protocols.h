// The demo database's load errors of the state system's answers to the
// sends of registrations: "T_ERR_IG" for the answers in "TER_ANSW" (foreign
// guests) and "T_ERR_RF" for those in "ANSW_RF" (Russian citizens), each an
// error text linked to its answer. Fields shared with other groups are found
// or added by name. Included by
// tests/descriptions/schema/kst_test_util.h after its demo helpers.
#pragma once

// demo::DemoColumn and its helpers.
#include "tests/support/demo_schema_registrations.h"

namespace ksttest {

inline void AddProtocolDemoTables(TSchemaDef* d) {
  using demo::AddDemoTable;
  using demo::kAutoKey;
  using demo::kData;
  using demo::kLink;

  AddDemoTable(d, "T_ERR_IG", "Ошибки загрузки регистраций ИГ",
               {{"КодОшОтвИГ", "Код ошибки", indLongInt, 11, kAutoKey},
                {"КодОтвИГ", "Код ответа", indLongInt, 11, kLink},
                {"Text", "Текст", indASCII, 250, kData}});
  AddDemoTable(d, "T_ERR_RF", "Ошибки загрузки регистраций граждан РФ",
               {{"КодОшОтвРФ", "Код ошибки", indLongInt, 11, kAutoKey},
                {"КодОтвРФ", "Код ответа", indLongInt, 11, kLink},
                {"Text", "Текст", indASCII, 250, kData}});
}

}  // namespace ksttest
