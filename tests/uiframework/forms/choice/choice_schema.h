// The schema of the related-record choice tests: a dictionary DICT (an
// integer key КОД, its meaning НАЗВАНИЕ, the flag of a hidden record), owners OWNERS whose field
// СТРАНА "Страна" holds a dictionary key, and the link table LINKS that
// ties several dictionary records to one owner, the towns TOWNS whose
// meaning is the dictionary's НАЗВАНИЕ under the table's own name
// "Название"; the dictionary's rows and a chooser of an owner's country.
#pragma once

#include <string>

#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "uiframework/forms/choice/db_object_choice.h"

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
  tpSchemaField* name = field("НАЗВАНИЕ", "Название", indASCII, 40);
  Use(dict, name, kTyped | kSfIsMean);
  Use(dict, field("НеПоказыв.", "Не показывать", indBoolean, 1), kTyped);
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
  TSubSchema* towns = AddTable(d, "TOWNS", "Города", kSubKindEngine);
  Use(towns, code, kSfMain | kSfUnique);
  Use(towns, name, kTyped | kSfIsMean, "Название", "Название");
  for (TSubSchema* t : {dict, owners, links, towns}) t->PutModeOpen(7);
  return d;
}

// DICT rows 1..Count named "Страна <n>".
inline void AddCountries(dbtest::EngineDb& Db, int32_t Count) {
  for (int32_t n = 1; n <= Count; ++n) {
    const std::string oem = os::AnsiToOem("Страна " + std::to_string(n));
    dbtest::EngineDb::Add(Db.Table("DICT"), {{"КОД", n}}, {{"НАЗВАНИЕ", oem.c_str()}});
  }
}

// A 400 x 120 form with a chooser of Source's СТРАНА among DICT's КОД.
inline TDBObjectChoice* NewCountryChooser(Owned<TForm>& Form, TDataSource* Source) {
  Form = MakeOwned<TForm>();
  Form->SetBounds(0, 0, 400, 120);
  auto* choice = new TDBObjectChoice(Form.get());
  choice->SetParent(Form.get());
  choice->SetBounds(10, 10, 300, 21);
  choice->TableName = "DICT";
  choice->KeyName = "КОД";
  choice->SetDataSource(Source);
  choice->SetFieldName("СТРАНА");
  return choice;
}

}  // namespace choicetest
