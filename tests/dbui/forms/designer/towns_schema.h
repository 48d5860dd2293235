// A schema of countries, towns and their guests for the designer's tests,
// and the child node of a field-tree node by its text.
#pragma once

#include <string>

#include "tests/dblayer/tables/schema_fixture.h"
#include "uiframework/forms/requests/field_viewer.h"

namespace designertest {

// LANDS (CID main, COUNTRY), TOWNS (TID main, TOWN_NAME, CID a key: the
// town's country) and GUESTS (GID main, SURNAME, TID a key: the guest's
// town), every field shown in the grid.
inline void DescribeTowns(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* tid = field("TID", indLongInt, 11);
  tpSchemaField* townName = field("TOWN_NAME", indASCII, 20);
  tpSchemaField* gid = field("GID", indLongInt, 11);
  tpSchemaField* surname = field("SURNAME", indASCII, 20);
  tpSchemaField* cid = field("CID", indLongInt, 11);
  tpSchemaField* country = field("COUNTRY", indASCII, 20);
  const uint32_t main = kSfMain | kSfUnique | kSfShowInGrid;
  TSubSchema* countries = dbtest::AddTable(d, "LANDS", "Страны", kSubKindEngine);
  dbtest::Use(countries, cid, main);
  dbtest::Use(countries, country, kSfData | kSfShowInGrid);
  TSubSchema* towns = dbtest::AddTable(d, "TOWNS", "Города", kSubKindEngine);
  dbtest::Use(towns, tid, main);
  dbtest::Use(towns, townName, kSfData | kSfShowInGrid);
  dbtest::Use(towns, cid, kSfKey | kSfShowInGrid);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, gid, main);
  dbtest::Use(guests, surname, kSfData | kSfShowInGrid);
  dbtest::Use(guests, tid, kSfKey | kSfShowInGrid);
}

inline tNodeAdapter* Child(tNodeAdapter* parent, const std::string& text) {
  for (tNodeAdapter* node = parent->GetFirstChild(); node != nullptr; node = node->GetNextSibling())
    if (node->GetText() == text) return node;
  return nullptr;
}

}  // namespace designertest
