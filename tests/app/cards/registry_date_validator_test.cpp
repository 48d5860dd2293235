// The registration's date relations as one table: for each rule the value
// of the validated field that just passes and the one that just fails, with
// the message byte for byte; the exception of documents of group 25; and
// no check while the other date is empty.
#include "app/cards/registry_date_validator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/cards/new_record_validation.h"
#include "tests/app/records/lock_tables.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "uiframework/input/record_control.h"

namespace {

using testsupport::AddRow;
using testsupport::Day;

constexpr char kDoc[] = "документа, подтверждающего право на пребывание (проживание) в РФ";

class RegistryDates : public ::testing::Test {
 protected:
  void SetUp() override {
    AddRow(db_.Connection(), "GR_DOC", {{"КодВидДок", 7}, {"КодГруппы", 25}});
    data_.reset(db_.Connection()->OpenDataSet("REGISTRY", true));
    new TKaloRegistryDateValidator(GetRecordController(data_.get()));
  }
  // A new record with the values; the message of validating Field (empty
  // when accepted).
  std::string Check(const char* Field,
                    std::initializer_list<std::pair<const char*, Variant>> Values) {
    return NewRecordFieldMessage(data_.get(), Field, Values);
  }

  EngineConnection db_{DescribeLockTables};
  Owned<TDataSet> data_;
};

TEST_F(RegistryDates, EachRuleHasItsBoundaryAndItsMessage) {
  const TDateTime r = Day(2025, 3, 10);  // the registration date
  const TDateTime today = std::floor(Now());
  const std::string doc = kDoc;
  struct Case {
    const char* field;
    const char* other;
    Variant otherValue;
    TDateTime passes, fails;
    std::string message;
  };
  const Case cases[] = {
      {"СрокПребыв", "СрокДейств", r + 4, r + 4, r + 5, _SStayExceedsValidity},
      {"СрокПребыв", "ДатаРегист", r, r, r - 1,
       "Дата окончания срока пребывания в РФ не должна быть меньше даты регистрации."},
      {"СрокПребыв", "ДатаУбытПл", r + 10, r + 10, r + 9,
       "Дата окончания срока пребывания в РФ не должна быть меньше даты планируемого убытия."},
      {"ДатаВыдачи", "Комната", "1", today, today + 1,
       "Дата выдачи " + doc + ", не должна быть больше текущей даты."},
      {"ДатаВыдачи", "СрокДейств", r - 5, r - 5, r - 4,
       "Дата выдачи " + doc + ", не должна быть больше даты окончания срока действия " + doc + "."},
      {"ДатаВыдачи", "ДатаРегист", r, r, r + 1,
       "Дата выдачи " + doc + ", не должна быть больше даты регистрации."},
      {"СрокДейств", "СрокПребыв", r + 4, r + 4, r + 3, _SStayExceedsValidity},
      {"СрокДейств", "ДатаВыдачи", r - 5, r - 5, r - 6,
       "Дата окончания срока действия " + doc + ", не должна быть меньше даты выдачи " + doc + "."},
      {"СрокДейств", "ДатаРегист", r, r, r - 1,
       "Дата окончания срока действия " + doc + ", не должна быть меньше даты регистрации."},
      {"ДатаРегист", "ДатаУбытия", r, r, r + 1,
       "Дата регистрации не должна быть больше даты убытия."},
      {"ДатаРегист", "ДатаВыдачи", r, r, r - 1,
       "Дата регистрации не должна быть меньше даты выдачи " + doc + "."},
      {"ДатаРегист", "СрокПребыв", r, r, r + 1,
       "Дата регистрации не должна быть больше даты окончания срока пребывания в РФ."},
      {"ДатаРегист", "СрокДейств", r, r, r + 1,
       "Дата регистрации не должна быть больше даты окончания срока действия " + doc + "."},
      {"ДатаРегист", "ДатаУбытПл", r, r, r + 1,
       "Дата регистрации не должна быть больше даты планируемого убытия."},
      {"ДатаВъезда", "Комната", "1", today, today + 1,
       "Дата въезда в РФ не должна быть больше текущей даты."},
      {"ДатаУбытПл", "ДатаРегист", r, r, r - 1,
       "Дата планируемого убытия не должна быть меньше даты регистрации."},
      {"ДатаУбытПл", "СрокПребыв", r + 3, r + 3, r + 4,
       "Дата планируемого убытия не должна быть больше даты окончания срока пребывания в РФ."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " against " + c.other);
    EXPECT_EQ(Check(c.field, {{c.field, c.passes}, {c.other, c.otherValue}}), "");
    EXPECT_EQ(Check(c.field, {{c.field, c.fails}, {c.other, c.otherValue}}), c.message);
    // Without the other date nothing is compared.
    if (std::string(c.other) != "Комната") {
      EXPECT_EQ(Check(c.field, {{c.field, c.fails}}), "");
    }
  }
}

TEST_F(RegistryDates, DocumentsOfGroup25MayBeIssuedAfterTheRegistration) {
  const TDateTime r = Day(2025, 3, 10);
  EXPECT_EQ(Check("ДатаВыдачи", {{"ДатаВыдачи", r + 1}, {"ДатаРегист", r}, {"КодВидДок", 7}}), "");
  EXPECT_EQ(Check("ДатаРегист", {{"ДатаВыдачи", r + 1}, {"ДатаРегист", r}, {"КодВидДок", 7}}), "");
  EXPECT_NE(Check("ДатаРегист", {{"ДатаВыдачи", r + 1}, {"ДатаРегист", r}, {"КодВидДок", 2}}), "");
}

}  // namespace
