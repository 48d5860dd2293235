// The user-lock frame on a registration card, driven through its button and
// the reason dialog: locking and unlocking store the reason, the user, the
// date and the time; the captions follow; unsaved changes are asked about.
// The card in the locked state is drawn for a look.
#include "app/records/registration_lock_frame.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <cmath>
#include <functional>

#include "app/records/dict_value_choice.h"
#include "app/workspace/workspace_slots.h"
#include "descriptions/db_const.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/records/lock_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"

namespace {

constexpr char kRegistryFrame[] = "{07715E49-B875-40E6-ADAA-2BAF30A6059F}";
constexpr int64_t kClerk = 7700000000123;

// Runs Step on the dialog that the next ShowModal opens, then closes it
// with Result.
void WhenShown(std::function<void(TCustomForm*)> Step, TModalResult Result) {
  QTimer::singleShot(0, [Step, Result] {
    TCustomForm* dialog = Screen()->FocusedForm();
    ASSERT_NE(dialog, nullptr);
    Step(dialog);
    dialog->SetModalResult(Result);
  });
}

class RegistrationLockFrame : public GuestCardTest {
 protected:
  RegistrationLockFrame() : GuestCardTest(DescribeLockTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    savedUser_ = UserPrivateCode;
    UserPrivateCode = kClerk;
    testsupport::AddRow(Connection(), "S_BLOK", {{"КодБлок", 5}, {"НазвБлок", "Ошибка ввода"}});
    testsupport::AddRow(Connection(), "USERS", {{"ЛичныйКод", kClerk}, {"ИмяПольз.", "Иванова"}});
    testsupport::AddRow(Connection(), "REGISTRY", {{"КодРегистр", 1}, {"Комната", "12"}});
    card_ = OpenCard("REGISTRY", kRegistryFrame, ROW_MODIFY);
    // Placed as the wiring places it, through its slot.
    TEvent_AddRegistrationLockFrame data{card_.form.get(), card_.form->WorkSpace};
    TComEvent event;
    event.Data = &data;
    ASSERT_TRUE(CallEventSlot("AddRegistrationLockFrame", event));
    frame_ = As<TRegistrationLockFrame>(card_.form->FindComponent("Frame_RegistrationLock"));
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    card_ = {};
    UserPrivateCode = savedUser_;
    GuestCardTest::TearDown();
  }
  TBitBtn* Button() {
    return As<TBitBtn>(FindComponentByName(frame_, "BitBtn_LockRegistration", true));
  }
  std::string GroupCaption() {
    return As<TControl>(FindComponentByName(frame_, "SGroupBox_RegistrationLock", true))->Caption();
  }
  // A stored integer, 0 when empty.
  int64_t StoredInt(const char* Field) {
    const Variant value = Stored("REGISTRY", 1, Field);
    return value.IsNull() ? 0 : value.ToInt64();
  }
  // Locks through the button, choosing reason 5 in the dialog; with a
  // Picture name the dialog is drawn once the reason is chosen.
  void LockWithReason(const std::string& Picture = "") {
    WhenShown(
        [this, Picture](TCustomForm* dialog) {
          EXPECT_EQ(dialog->Caption(), "Блокировка регистрации");
          auto* source = As<TDataSource>(FindComponentByName(dialog, "DataSource", true));
          source->DataSet()->FieldByName("КодБлок")->SetAsInteger(5);
          if (!Picture.empty()) {
            const QImage image = Draw(As<TForm>(dialog), Picture);
            EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height())));
          }
        },
        mrOk);
    Button()->Click();
  }

  GuestCard card_;
  TRegistrationLockFrame* frame_ = nullptr;
  int64_t savedUser_ = 0;
};

TEST_F(RegistrationLockFrame, LockingAndUnlockingStoreTheReasonUserDateAndTime) {
  EXPECT_EQ(GroupCaption(), "Состояние регистрации: разблокирована");
  EXPECT_EQ(Button()->Caption(), "Заблокировать...");
  EXPECT_TRUE(Button()->Enabled());

  LockWithReason("lock_reason_choice.png");
  const TDateTime today = std::floor(Now());
  EXPECT_EQ(StoredInt("КодБлок"), 5);
  EXPECT_EQ(StoredInt("КтоБлокир"), kClerk);
  EXPECT_EQ(Stored("REGISTRY", 1, "ДатаБлок").ToDouble(), today);
  EXPECT_FALSE(Stored("REGISTRY", 1, "ВремяБлок").IsNull());
  EXPECT_EQ(card_->FieldByName("КодБлок")->AsInteger(), 5);
  EXPECT_EQ(GroupCaption(), "Состояние регистрации: заблокирована");
  EXPECT_EQ(Button()->Caption(), "Разблокировать...");
  QImage image = Draw(card_.form.get(), "registration_lock_frame_locked.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), 120)));

  // Unlocking asks, quoting the lock, and stores who unlocked and when.
  UserPrivateCode = 42;
  {
    ShownMessages shown;
    Button()->Click();
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0],
              std::string("Данная регистрация была заблокирована пользователем \"Иванова\"\r\n"
                          "по причине \"Ошибка ввода\".\r\n\r\nПосле разблокирования "
                          "регистрация станет доступна для передачи в УВМ."));
  }
  EXPECT_EQ(StoredInt("КодБлок"), 0);
  EXPECT_EQ(StoredInt("КтоБлокир"), 42);
  EXPECT_EQ(Stored("REGISTRY", 1, "ДатаБлок").ToDouble(), today);
  EXPECT_EQ(GroupCaption(), "Состояние регистрации: разблокирована");
}

TEST_F(RegistrationLockFrame, CancellingTheReasonOrTheUnsavedChangesQuestionWritesNothing) {
  WhenShown([](TCustomForm*) {}, mrCancel);
  Button()->Click();
  EXPECT_EQ(StoredInt("КодБлок"), 0);

  // An edited record asks first; closing the question stops the lock and
  // keeps the edit.
  card_->Edit();
  card_->FieldByName("Комната")->SetAsString("14");
  frame_->UpdateAction();
  EXPECT_TRUE(Button()->Enabled());
  WhenShown([](TCustomForm*) {}, mrCancel);
  Button()->Click();
  EXPECT_EQ(card_->State(), dsEdit);
  EXPECT_EQ(StoredInt("КодБлок"), 0);
}

TEST_F(RegistrationLockFrame, SavingBeforeLockingPostsTheChangesFirst) {
  card_->Edit();
  card_->FieldByName("Комната")->SetAsString("14");
  QTimer::singleShot(0, [] {
    TCustomForm* question = Screen()->FocusedForm();
    ASSERT_NE(question, nullptr);
    auto* save = As<TButton>(question->FindComponent("Yes"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->Caption(), "Сохранить и блокировать");
    WhenShown(
        [](TCustomForm* dialog) {
          As<TDataSource>(FindComponentByName(dialog, "DataSource", true))
              ->DataSet()
              ->FieldByName("КодБлок")
              ->SetAsInteger(5);
        },
        mrOk);
    question->SetModalResult(save->ModalResult());
  });
  frame_->ToggleLock();
  EXPECT_EQ(Stored("REGISTRY", 1, "Комната").ToString(), "14");
  EXPECT_EQ(StoredInt("КодБлок"), 5);
}

}  // namespace
