// The characters of numbers, the ownership of documents and the question
// about a migration card without a series, on a registration's record.
#include "app/cards/registry_number_validators.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/widgets/stdctrls.h"
#include "tests/app/cards/new_record_validation.h"
#include "tests/app/records/lock_tables.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "uiframework/input/record_control.h"

namespace {

using testsupport::AddRow;

class RegistryNumbers : public WidgetsTest {
 protected:
  void SetUp() override {
    AddRow(db_.Connection(), "GR_DOC", {{"КодВидДок", 9}, {"КодГруппы", kCyrillicNumberGroup}});
    // Document 50 is the identity document of person 2.
    AddRow(db_.Connection(), "REGISTRY", {{"КодРегистр", 1}, {"КодЛица", 2}, {"ДокумИГ", 50}});
    AddRow(db_.Connection(), "REGISTRY", {{"КодРегистр", 2}, {"МК_Номер", "1234"}});
    AddRow(db_.Connection(), "REGISTRY", {{"КодРегистр", 3}, {"МК_Номер", "5678"}});
    data_.reset(db_.Connection()->OpenDataSet("REGISTRY", true));
    new TFVKaloRegistryNumber(GetRecordController(data_.get()));
    new TFVRegistryVisaIdentifier(GetRecordController(data_.get()));
  }
  std::string Field(const char* Name,
                    std::initializer_list<std::pair<const char*, Variant>> Values) {
    return NewRecordFieldMessage(data_.get(), Name, Values);
  }

  EngineConnection db_{DescribeLockTables};
  Owned<TDataSet> data_;
};

TEST_F(RegistryNumbers, NumbersTakeCyrillicLettersAndDigitsOnly) {
  const std::string bad = "Поле Номер миграционной карты содержит недопустимые символы";
  EXPECT_EQ(Field("МК_Номер", {{"МК_Номер", "АБЁё0129яЯ"}}), "");
  EXPECT_EQ(Field("МК_Номер", {{"МК_Номер", "АБ12C4"}}), bad);  // a Latin C
  EXPECT_EQ(Field("МК_Номер", {{"МК_Номер", "12 34"}}), bad);
  // The residence document's number only for types of group 4.
  EXPECT_EQ(Field("НомерДокум", {{"НомерДокум", "AB12"}, {"КодВидДок", 2}}), "");
  EXPECT_EQ(Field("НомерДокум", {{"НомерДокум", "AB12"}, {"КодВидДок", 9}}),
            "Поле Номер содержит недопустимые символы");
}

TEST_F(RegistryNumbers, ADocumentOfAnotherPersonIsRefused) {
  const std::string other = _SDocumentOfAnotherPerson;
  EXPECT_EQ(Field("ДокумИГ", {{"КодЛица", 1}, {"СвязьИГ", 1}, {"ДокумИГ", 50}}), other);
  EXPECT_EQ(Field("ДокумИГ", {{"КодЛица", 2}, {"СвязьИГ", 1}, {"ДокумИГ", 50}}), "");
  EXPECT_EQ(Field("ДокумИГ", {{"КодЛица", 1}, {"СвязьИГ", 2}, {"ДокумИГ", 50}}), "");
  EXPECT_EQ(Field("ДокумИГ", {{"КодЛица", 1}, {"СвязьИГ", 1}, {"ДокумИГ", 51}}), "");
  // The host side's document is nobody's identity document.
  EXPECT_EQ(Field("ДокПрСтор", {{"ДокПрСтор", 50}}), other);
  EXPECT_EQ(Field("ДокПрСтор", {{"СвязьИГ", 1}, {"ДокумИГ", 51}, {"ДокПрСтор", 51}}), other);
  EXPECT_EQ(Field("ДокПрСтор", {{"СвязьИГ", 2}, {"ДокумИГ", 51}, {"ДокПрСтор", 51}}), "");
}

// The series question on posting registration Key, answered with the
// button Button ("Yes": fill, "No": missing indeed; nullptr: not expected).
// Whether the post was let through, and whether the question came.
struct Posted {
  bool accepted;
  bool asked;
};

TEST_F(RegistryNumbers, AMissingSeriesIsAskedOncePerRecord) {
  new TFVKaloMigrationCardSerial(GetRecordController(data_.get()));
  auto post = [&](int32_t Key, const char* Button) {
    static bool asked;
    asked = false;
    EXPECT_TRUE(data_->Locate("КодРегистр", {Variant(Key)}, {}));
    QTimer::singleShot(0, [Button] {
      TCustomForm* dialog = Screen()->FocusedForm();
      if (dialog == nullptr || dialog->FindComponent("Yes") == nullptr) return;
      asked = true;
      auto* button = As<TButton>(dialog->FindComponent(Button != nullptr ? Button : "Yes"));
      EXPECT_EQ(As<TButton>(dialog->FindComponent("Yes"))->Caption(), _SFillSeries);
      EXPECT_EQ(As<TButton>(dialog->FindComponent("No"))->Caption(), _SNoSeries);
      EXPECT_EQ(As<TButton>(dialog->FindComponent("No"))->Hint(), _SNoSeriesHint);
      dialog->SetModalResult(button->ModalResult());
    });
    bool accepted = true;
    try {
      GetRecordController(data_.get())->ValidateRecord();
    } catch (const EAbortValidation&) {
      ADD_FAILURE() << "the question aborts without a message";
    } catch (const EAbort&) {
      accepted = false;
    }
    QCoreApplication::processEvents();
    return Posted{accepted, asked};
  };
  Posted p = post(2, "Yes");
  EXPECT_TRUE(p.asked);
  EXPECT_FALSE(p.accepted);
  p = post(2, "No");
  EXPECT_TRUE(p.asked && p.accepted);
  p = post(2, nullptr);
  EXPECT_FALSE(p.asked);
  EXPECT_TRUE(p.accepted);
  // Another record is asked for itself.
  p = post(3, "No");
  EXPECT_TRUE(p.asked && p.accepted);
  // A record without a migration card number is never asked.
  p = post(1, nullptr);
  EXPECT_FALSE(p.asked);
  EXPECT_TRUE(p.accepted);
}

}  // namespace

namespace {

TEST_F(RegistryNumbers, AVisaWithATwoDigitSeriesWantsItsIdentifier) {
  struct Case {
    int type;
    const char* series;
    bool wanted;
  };
  for (const Case& c :
       {Case{2, "12", true}, Case{2, "1A", false}, Case{2, "123", false}, Case{3, "12", false}}) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.series);
    EXPECT_EQ(!Field("ИдентВизы", {{"КодВидДок", c.type}, {"Серия", c.series}}).empty(), c.wanted);
    EXPECT_EQ(Field("ИдентВизы", {{"КодВидДок", c.type}, {"Серия", c.series}, {"ИдентВизы", "V"}}),
              "");
  }
}

}  // namespace
