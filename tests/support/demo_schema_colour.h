// The demo registrations' status column: "Статус" on "REGISTRY" and
// "REG_RF", the cell in which the lists draw the icons of registrations
// rejected at export or blocked by a user. Fields shared with other groups
// are found or added by name. Included by
// tests/descriptions/schema/kst_test_util.h after its demo helpers.
#pragma once

#include <stdexcept>
#include <string>

// demo::DemoColumn and its helpers.
#include "tests/support/demo_schema_registrations.h"

namespace ksttest {

inline void AddColourDemoFields(TSchemaDef* d) {
  for (const char* name : {"REGISTRY", "REG_RF"}) {
    TSubSchema* t = d->FindSubSchemaAddr(name);
    if (t == nullptr) throw std::logic_error(std::string("demo table missing: ") + name);
    if (t->FindField("Статус") < 0)
      demo::AddColumns(d, t, {{"Статус", "Статус", indASCII, 4, demo::kData}});
  }
}

}  // namespace ksttest
