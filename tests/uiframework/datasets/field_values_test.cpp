/*
 * Checks small services around data set fields: typed values and their conversions, tests for
 * changed fields, a cache that remembers one record, descriptions asked of the application, and a
 * fixed warning text. The data set tests start from Persons(), an open two-row set held in memory,
 * and take it through edit, insert, cancel and post. Changes are judged against the values from
 * before the edit, so the order of Edit, change and check matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/dates/date_format.h"
#include "core/variants/variant_compare.h"
#include "tests/support/array_dataset.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/field_value_utils.h"
#include "uiframework/datasets/object_descriptions.h"
#include "uiframework/datasets/record_cache.h"

namespace {

Owned<TArrayDataSet> Persons() {
  auto ds = MakeOwned<TArrayDataSet>();
  ds->FieldDefs()->Add("ID", ftInteger);
  ds->FieldDefs()->Add("Name", ftString, 10);
  ds->AddRow({Variant(1), Variant("Анна")});
  ds->AddRow({Variant(2), Variant("Борис")});
  // Opening leaves the set on its first row, ID 1, which the tests rely on.
  ds->Open();
  return ds;
}

TEST(TFieldValue, TextsAndNumbersByType) {
  tCodeValue code;
  code.SetAsString("001.002");
  // Null, an empty variant and an all-zero code count as no data, though the code still has a
  // text, "000.000.000". The date row shows two day counts that differ by one: TDateTime 2.0 is
  // the day FullDate(1) prints.
  struct Case {
    TFieldValue value;
    std::string text;
    int32_t integer;
    bool exists;
  };
  const Case cases[] = {
      {{Null(), indNone}, "", 0, false},
      {{Variant(), indLongInt}, "", 0, false},
      {{Variant::FromDate(2.0), indDate}, FullDate(1), 2, true},
      {{code.GetAsVariant(), indCode}, "001.002", 0, true},
      {{EmptyCodeValue(3).GetAsVariant(), indCode}, "000.000.000", 0, false},
      {{Variant(42), indLongInt}, "42", 42, true},
      {{Variant("abc"), indASCII}, "abc", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.AsString(), c.text);
    // Codes and texts are not asked for an integer; the 0 in their rows is only a filler.
    if (c.value.DataType != indCode && c.value.DataType != indASCII) {
      EXPECT_EQ(c.value.AsInteger(), c.integer);
    }
    EXPECT_EQ(c.value.DataExist(), c.exists);
  }
  TFieldValue v{Variant(5), indLongInt};
  // Values of different types are compared as numbers: integer 5 equals floating 5.0.
  EXPECT_TRUE(v.Equal(TFieldValue{Variant(5.0), indDouble}));
  v.SetNull();
  EXPECT_TRUE(v.Value.IsNull());
  EXPECT_EQ(v.AsFloat(), 0);
  // Null and empty are two different variant states, so each has its own setter and its own check.
  v.SetEmpty();
  EXPECT_TRUE(v.Value.IsEmpty());
}

TEST(DataSetUtils, ChangesAreTestedAgainstTheOldValues) {
  auto ds = Persons();
  TField* id = ds->FieldByName("ID");
  TField* name = ds->FieldByName("Name");
  EXPECT_FALSE(IsFieldChanged(id));
  EXPECT_FALSE(Modified(ds.get(), nullptr));
  ds->Edit();
  id->SetAsInteger(7);
  struct Case {
    TField* except;
    bool modified;
  };
  // Only ID was changed. Leaving it out of the test leaves no change, while leaving out Name makes
  // no difference.
  const Case cases[] = {{nullptr, true}, {id, false}, {name, true}};
  for (const Case& c : cases) EXPECT_EQ(Modified(ds.get(), c.except), c.modified);
  EXPECT_TRUE(IsSomeFieldChanged(ds.get(), {"Name", "ID"}));
  EXPECT_FALSE(IsFieldChanged(ds.get(), "Name"));
  ds->Cancel();
  ds->Insert();
  EXPECT_TRUE(IsFieldChanged(name));  // untouched, yet new
  ds->Cancel();
  // A null field is a broken contract, an unknown field name a database error; callers can tell
  // the two apart by the exception.
  EXPECT_THROW(IsFieldChanged(nullptr), ESContractViolated);
  EXPECT_THROW(GetAsInteger(ds.get(), "Нет"), EDatabaseError);
}

TEST(DataSetUtils, FieldsByNameAndForcedModification) {
  auto ds = Persons();
  EXPECT_EQ(GetAsString(ds.get(), "Name"), "Анна");
  EXPECT_EQ(GetAsLargeInt(ds.get(), "ID"), 1);
  // The call puts a browsing data set into edit by itself. Modified() is then true although no
  // field was written, and the attribute records that it was forced.
  SetDataSetForceModified(ds.get());
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_TRUE(ds->Modified());
  EXPECT_FALSE(ds->get_Attr(kForcedModificationAttr).IsNull());
  // Field names are matched without regard to letter case.
  ClearFields(ds.get(), {"name"});
  EXPECT_TRUE(ds->FieldByName("Name")->IsNull());
  SetAsInteger(ds.get(), "ID", 9);
  ds->Post();
  EXPECT_EQ(GetAsInteger(ds.get(), "ID"), 9);
  auto other = Persons();
  other->Next();
  EXPECT_FALSE(IsFieldsEqual(ds.get(), "ID", other.get(), "ID"));
  // Name was cleared above, so two Nulls are compared here, and they count as equal.
  EXPECT_TRUE(IsFieldsEqual(ds.get(), "Name", ds.get(), "Name"));
}

TEST(TRecordCache, TellsWhetherTheCurrentRecordChanged) {
  auto ds = Persons();
  auto cache = MakeOwned<TRecordCache>();
  // With nothing saved, any record counts as changed.
  EXPECT_TRUE(cache->IsRecordChanged(ds.get()));
  cache->SaveRecord(ds.get());
  EXPECT_FALSE(cache->IsRecordChanged(ds.get()));
  ds->Next();
  EXPECT_TRUE(cache->IsRecordChanged(ds.get()));
  ds->Prior();
  // Going back to the saved record makes it unchanged again, so the cache compares records and
  // does not merely note that the set has moved.
  EXPECT_FALSE(cache->IsRecordChanged(ds.get()));
  cache->Clear();
  EXPECT_TRUE(cache->IsRecordChanged(ds.get()));
}

TEST(ObjectDescriptions, AskedOfTheApplication) {
  std::string description = "old";
  EXPECT_FALSE(TryGetObjectDescription(nullptr, "PERSON", "ID", description, Variant(1)));
  // Without an answer the old text is cleared, so a caller never shows a description left from
  // another object.
  EXPECT_EQ(description, "");
  auto answer = ProcToEventHandler([](void*, TComEvent& e) {
    auto* data = static_cast<TEvent_GetObjectDescription*>(e.Data);
    data->Description = data->TableName + " " + VarToStr(data->KeyValue);
    data->Result = true;
  });
  // The handler is kept in a variable so that the removal below names the same one.
  InstallAppEventHandler(kEvGetObjectDescription, answer);
  EXPECT_TRUE(TryGetObjectDescription(nullptr, "PERSON", "ID", description, Variant(7)));
  EXPECT_EQ(description, "PERSON 7");
  RemoveAppEventHandler(kEvGetObjectDescription, answer);
}

TEST(TarqCommonConsts, TooManyRecordsWarning) {
  // The limit appears three times in the text, the second argument once and the third twice, so
  // the third must fit both after "выполнение" and in the closing question.
  EXPECT_EQ(GetWarningMessageTooManyRecords(500, "покажет их", "отчёта"),
            "Количество записей в выборке превосходит количество, доступное для просмотра (500 "
            "записей). Поэтому программа произвольно выберет 500 записей и покажет их. "
            "Рекомендуем уменьшить количество записей в выборке до 500 записей или меньше. Это "
            "можно сделать, например, при помощи инкрементного поиска или дополнительных "
            "запросов. После чего повторите выполнение отчёта.\r\n\r\nПродолжить выполнение "
            "отчёта?");
}

}  // namespace
