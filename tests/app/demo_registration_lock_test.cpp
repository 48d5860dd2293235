// A registration of the demo database locked from its card: the lock frame's
// button asks the reason among the demo's own reasons, and the lock's
// description then names the user and that reason, as the file section's
// checks and the unlock question quote it. The database is made fresh in
// the test's folder.
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <string>

#include "app/records/record_locks.h"
#include "app/records/registration_lock_frame.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/widgets/buttons.h"
#include "tests/app/demo_database_fixture.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/shell/authorization.h"

namespace {

class DemoRegistrationLock : public DemoDatabaseTest {
 protected:
  void SetUp() override {
    DemoDatabaseTest::SetUp();
    connection_->GetAuthorization()->LogIn(kDefaultDemoLogin, kDefaultDemoPassword);
  }
  // The code of the demo's reason named Name, 0 when it has none.
  int32_t ReasonCode(const std::string& Name) {
    Owned<TDataSet> reasons(connection_->OpenDataSet("S_BLOK", true));
    for (reasons->First(); !reasons->Eof(); reasons->Next())
      if (reasons->FieldByName("НазвБлок")->AsString() == Name)
        return reasons->FieldByName("КодБлок")->AsInteger();
    return 0;
  }
};

TEST_F(DemoRegistrationLock, ALockWithAReasonIsDescribedWithThatReason) {
  const int32_t reason = ReasonCode("Гость не заселился");
  ASSERT_NE(reason, 0);
  Owned<TDataSet> list(connection_->OpenDataSet("REGISTRY", true));
  Owned<TDataSet> record(connection_->OpenDataSet("REGISTRY", true));
  list->SetRecNo(2);
  record->SetRecNo(2);
  const int32_t key = record->FieldByName("КодРегистр")->AsInteger();
  std::string text;
  ASSERT_FALSE(DescribeRecordUserLock(connection_.get(), "REGISTRY", "КодРегистр", key, text));

  Owned<tCommonViewEditForm> card(CreateFormByCommand(list.get(), record.get(), "", ROW_MODIFY));
  ASSERT_NE(card, nullptr);
  TRegistrationLockFrame* frame = AddRegistrationLockFrame(card.get(), card->WorkSpace);
  ASSERT_NE(frame, nullptr);
  auto* button = As<TBitBtn>(FindComponentByName(frame, "BitBtn_LockRegistration", true));
  ASSERT_NE(button, nullptr);
  QTimer::singleShot(0, [reason] {
    TCustomForm* dialog = Screen()->FocusedForm();
    ASSERT_NE(dialog, nullptr);
    auto* source = As<TDataSource>(FindComponentByName(dialog, "DataSource", true));
    ASSERT_NE(source, nullptr);
    source->DataSet()->FieldByName("КодБлок")->SetAsInteger(reason);
    dialog->SetModalResult(mrOk);
  });
  button->Click();

  EXPECT_TRUE(IsRegistrationUserLocked(connection_.get(), key));
  ASSERT_TRUE(DescribeRecordUserLock(connection_.get(), "REGISTRY", "КодРегистр", key, text));
  EXPECT_EQ(text,
            "Данная регистрация была заблокирована пользователем \"Администратор\"\r\n"
            "по причине \"Гость не заселился\".");
  EXPECT_TRUE(shown_.texts.empty()) << shown_.texts.front();
}

}  // namespace
