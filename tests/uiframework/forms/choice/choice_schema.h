// The schema of the related-record choice tests: a dictionary DICT (an
// integer key КОД and its meaning НАЗВАНИЕ), owners OWNERS whose field
// СТРАНА "Страна" holds a dictionary key, and the link table LINKS that
// ties several dictionary records to one owner.
#pragma once

#include <string>

#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/dblayer/tables/schema_fixture.h"

namespace choicetest {

inline TSchemaDef* ChoiceSchema(const std::string& folder) {
  using dbtest::AddSchemaField;
  using dbtest::AddTable;
  using dbtest::Use;
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = [&](const char* name, const char* title, DataType type, uint16_t size) {
    return AddSchemaField(d, new tpSchemaField(d), name, title, type, size);
  };
  constexpr uint32_t kTyped = kSfData | kSfCanInput | kSfCanEdit | kSfShowInGrid;
  tpSchemaField* code = field("КОД", "Код", indLongInt, 11);
  tpSchemaField* owner = field("ВЛАДЕЛЕЦ", "Владелец", indLongInt, 11);
  TSubSchema* dict = AddTable(d, "DICT", "Страны", kSubKindEngine);
  Use(dict, code, kSfMain | kSfUnique);
  Use(dict, field("НАЗВАНИЕ", "Название", indASCII, 40), kTyped | kSfIsMean);
  TSubSchema* owners =
      AddTable(d, "OWNERS", "Владельцы", kSubKindEngine, kSubCanAdd | kSubCanEdit | kSubCanDelete);
  Use(owners, owner, kSfMain | kSfUnique | kSfAutoAssign);
  Use(owners, field("СТРАНА", "Страна", indLongInt, 11), kTyped);
  TSubSchema* links =
      AddTable(d, "LINKS", "Связи", kSubKindEngine, kSubCanAdd | kSubCanEdit | kSubCanDelete);
  Use(links, field("ЛИНК", "Связь", indLongInt, 11), kSfMain | kSfUnique | kSfAutoAssign);
  Use(links, owner, kSfKey);
  Use(links, code, kSfKey);
  Use(links, field("ПРИМЕЧ", "Примечание", indASCII, 20), kTyped);
  for (TSubSchema* t : {dict, owners, links}) t->PutModeOpen(7);
  return d;
}

}  // namespace choicetest
