#include "guestdomain/cards/date_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/classes/fields.h"
#include "platform/os/wall_clock.h"
#include "tests/support/array_dataset.h"
#include "uiframework/input/field_validator.h"

namespace {

TDateTime Day(int d, int hour = 0) {
  TDateTime date = 0, time = 0;
  TryEncodeDate(2026, 12, d, date);
  TryEncodeTime(hour, 0, 0, 0, time);
  return date + time;
}

// Today is 18 December 2026 (noon, UTC).
class DateChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Выдан", "Окончание", "Заезд", "Продление", "Выезд"}) {
      ds_->FieldDefs()->Add(name, ftDate);
    }
    for (const char* name : {"ВремяЗаезда", "ВремяПродления", "ВремяВыезда"}) {
      ds_->FieldDefs()->Add(name, ftTime);
    }
    ds_->AddRow(std::vector<Variant>(8, Null()));
    ds_->Open();
    ds_->Edit();
    ds_->FieldByName("Выдан")->SetDisplayLabel("Дата выдачи");
  }
  void TearDown() override { ds_->Cancel(); }
  TField* F(const char* name) { return ds_->FieldByName(name); }
  void Set(const char* name, const Variant& value) { F(name)->SetAsVariant(value); }

  os::ManualWallClock clock_{int64_t{1797595200} * 1000000000};
  os::ScopedWallClock scoped_{&clock_};
  Owned<TArrayDataSet> ds_ = MakeOwned<TArrayDataSet>();
};

TEST_F(DateChecksTest, MessagesAgainstTodayAndAnotherDate) {
  struct Case {
    const char* what;
    Variant issued;
    Variant expiry;
    std::function<std::string(TField*, TField*)> check;
    std::string expected;
  };
  const std::string title = "дат%s выдачи документа";
  const std::string expiryTitle = "дат%s окончания действия документа";
  const Case cases[] = {
      {"today, less than", Day(18), Null(),
       [&](TField* a, TField*) { return CheckDateField(a, cdtmLessThan, title, false); },
       "Дата выдачи документа не должна быть равна текущей дате."},
      {"tomorrow, less or equal", Day(19), Null(),
       [&](TField* a, TField*) { return CheckDateField(a, cdtmLessEqual, title, false); },
       "Дата выдачи документа не должна быть больше текущей даты."},
      {"title without placeholder", Day(17), Null(),
       [&](TField* a, TField*) {
         return CheckDateField(a, cdtmGreaterEqual, "срок действия", false);
       },
       "Срок действия не должна быть меньше текущей даты."},
      {"equal mode, earlier", Day(17), Null(),
       [&](TField* a, TField*) { return CheckDateField(a, cdtmEqual, title, false); },
       "Дата выдачи документа не должна быть меньше текущей даты."},
      {"greater than, today", Day(18), Null(),
       [&](TField* a, TField*) { return CheckDateField(a, cdtmGreaterThan, title, false); },
       "Дата выдачи документа не должна быть равна текущей дате."},
      {"null date", Null(), Null(),
       [&](TField* a, TField*) { return CheckDateField(a, cdtmEqual, title, false); }, ""},
      {"pair equal", Day(10), Day(10),
       [&](TField* a, TField* b) {
         return CheckDateFieldPair(a, b, cdtmLessThan, title, expiryTitle, false);
       },
       "Дата выдачи документа не должна быть равна дате окончания действия документа."},
      {"pair reference ending in a comma", Day(12), Day(10),
       [&](TField* a, TField* b) {
         return CheckDateFieldPair(a, b, cdtmLessThan, title, "дат%s окончания,", false);
       },
       "Дата выдачи документа не должна быть больше даты окончания."},
      {"pair in order", Day(9), Day(10),
       [&](TField* a, TField* b) {
         return CheckDateFieldPair(a, b, cdtmLessThan, title, expiryTitle, false);
       },
       ""},
      {"pair with one empty", Day(12), Null(),
       [&](TField* a, TField* b) {
         return CheckDateFieldPair(a, b, cdtmLessThan, title, expiryTitle, false);
       },
       ""},
  };
  for (const Case& c : cases) {
    Set("Выдан", c.issued);
    Set("Окончание", c.expiry);
    EXPECT_EQ(c.check(F("Выдан"), F("Окончание")), c.expected) << c.what;
  }

  Set("Выдан", Day(19));
  try {
    CheckDateField(F("Выдан"), cdtmLessEqual, title, true);
    ADD_FAILURE() << "no rejection";
  } catch (EAbortValidation& e) {
    EXPECT_EQ(e.Message(), "Дата выдачи документа не должна быть больше текущей даты.");
  }
}

TEST_F(DateChecksTest, AgainstTheCurrentDateWithTheFieldsLabel) {
  struct Case {
    const char* what;
    Variant value;
    std::function<void(TField*)> check;
    std::string expected;  // empty: accepted
  };
  const Case cases[] = {
      {"label without the word Дата", Day(19),
       [](TField* f) { CheckDateIsNotGreaterThanCurrent(f, ""); },
       "Дата выдачи (19.12.2026) не должна быть больше текущей (18 декабря 2026 г.)."},
      {"today is allowed", Day(18), [](TField* f) { CheckDateIsNotGreaterThanCurrent(f, ""); }, ""},
      {"title in lower case", Day(17),
       [](TField* f) { CheckDateIsNotLessThanCurrent(f, "дата   прибытия  гостя"); },
       "Дата прибытия гостя (17.12.2026) не должна быть меньше текущей (18 декабря 2026 г.)."},
      {"equal denied", Day(18), [](TField* f) { CheckDateIsGreaterThanCurrent(f, "Выезд"); },
       "Дата Выезд (18.12.2026) должна быть больше текущей (18 декабря 2026 г.)."},
      {"later passes", Day(19), [](TField* f) { CheckDateIsGreaterThanCurrent(f, "Выезд"); }, ""},
      {"null passes", Null(), [](TField* f) { CheckDateIsGreaterThanCurrent(f, "Выезд"); }, ""},
  };
  for (const Case& c : cases) {
    Set("Выдан", c.value);
    std::string message;
    try {
      c.check(F("Выдан"));
    } catch (EAbortValidation& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, c.expected) << c.what;
  }
}

TEST_F(DateChecksTest, Sequences) {
  const std::vector<TDateTimeFieldsRec> dates = {
      {"Заезд", "заезда"}, {"Продление", "продления"}, {"Выезд", "выезда"}};
  const std::vector<TDateTimeFieldsRec> times = {{"Заезд", "ВремяЗаезда", "заезда"},
                                                 {"Продление", "ВремяПродления", "продления"},
                                                 {"Выезд", "ВремяВыезда", "выезда"}};
  struct Case {
    const char* what;
    Variant arrive, extend, leave, arriveTime, leaveTime;
    bool useTime, denyEqual;
    std::string expected;
  };
  const Variant none = Null();
  const Case cases[] = {
      {"the middle is empty: first against third", Day(20), none, Day(19), none, none, false, false,
       "Дата заезда (20.12.2026) не может быть больше даты выезда (19.12.2026)."},
      {"in order", Day(19), none, Day(20), none, none, false, true, ""},
      {"equal allowed", Day(19), none, Day(19), none, none, false, false, ""},
      {"equal denied", Day(19), none, Day(19), none, none, false, true,
       "Дата заезда (19.12.2026) не может быть равна дате выезда (19.12.2026)."},
      {"the last wrong pair", Day(22), Day(21), Day(20), none, none, false, false,
       "Дата продления (21.12.2026) не может быть больше даты выезда (20.12.2026)."},
      {"times decide on one day", Day(19), none, Day(19), Day(0, 14), Day(0, 12), true, false,
       "Дата-время заезда (19.12.2026 14:00:00) не могут быть больше даты-времени выезда "
       "(19.12.2026 12:00:00)."},
      {"equal date and time denied", Day(19), none, Day(19), Day(0, 12), Day(0, 12), true, true,
       "Дата-время заезда (19.12.2026 12:00:00) не может быть равна дате-времени выезда "
       "(19.12.2026 12:00:00)."},
      {"dates decide before times", Day(19), none, Day(20), Day(0, 14), Day(0, 12), true, true, ""},
      {"nothing filled", none, none, none, none, none, true, true, ""},
  };
  for (const Case& c : cases) {
    Set("Заезд", c.arrive);
    Set("Продление", c.extend);
    Set("Выезд", c.leave);
    Set("ВремяЗаезда", c.arriveTime);
    Set("ВремяВыезда", c.leaveTime);
    EXPECT_EQ(
        CheckDateTimeSequence(ds_.get(), c.useTime ? times : dates, c.useTime, c.denyEqual, false),
        c.expected)
        << c.what;
  }

  // Raising stops at the first wrong pair.
  Set("Заезд", Day(22));
  Set("Продление", Day(21));
  Set("Выезд", Day(20));
  try {
    CheckDateTimeSequence(ds_.get(), dates, false, false, true);
    ADD_FAILURE() << "no rejection";
  } catch (EAbortValidation& e) {
    EXPECT_EQ(e.Message(),
              "Дата заезда (22.12.2026) не может быть больше даты продления (21.12.2026).");
  }
}

}  // namespace
