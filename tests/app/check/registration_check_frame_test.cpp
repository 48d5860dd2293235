// The check frame on a foreign guest's registration card, driven through
// its button: the mark is offered only for a refusal with the known error,
// set and cancelled with the card's data following, refused for a
// user-locked registration and kept while the last export waits; the
// history opens from its label. The card with a standing check is drawn.
#include "app/check/registration_check_frame.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "app/check/registration_checks.h"
#include "app/records/registration_lock_frame.h"
#include "app/workspace/workspace_slots.h"
#include "descriptions/db_const.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/cards/workspace_card_fixture.h"
#include "tests/app/check/check_tables.h"
#include "tests/support/mouse_input.h"
#include "tests/support/picture_ink.h"
#include "tests/support/shown_messages.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/layouts/load_form_by_layout.h"
#include "uiframework/forms/sections/section.h"

namespace {

constexpr char kRegistryFrame[] = "{07715E49-B875-40E6-ADAA-2BAF30A6059F}";
// Stands both in UserPrivateCode and as a key in USERS, so that the stored check can be compared
// with it.
constexpr int64_t kSupervisor = 42;
// The registration and the known error text must carry the same document type, or the text is not
// considered for the registration.
constexpr int32_t kVisa = 3;

// SetUp builds the one situation in which a mark is offered: a last export, refused, with an error
// that holds the only known text for the document type. Each test then changes a single condition
// and refreshes the frame.
class RegistrationCheckFrame : public cardtest::WorkspaceCardTest {
 protected:
  RegistrationCheckFrame() : WorkspaceCardTest(DescribeCheckTables) {}
  void SetUp() override {
    WorkspaceCardTest::SetUp();
    // The user code is global to the process; it is saved before anything here can fail, because
    // TearDown restores it even when SetUp stops at an assertion.
    savedUser_ = UserPrivateCode;
    UserPrivateCode = kSupervisor;
    // The free function is enough, as the key of USERS is given by the row; the fixture's own
    // AddRow serves where a numbered key is needed back.
    testsupport::AddRow(Connection(), "USERS",
                        {{"ЛичныйКод", kSupervisor}, {"ИмяПольз.", "Петров"}});
    reg_ = AddRow("REGISTRY", "КодРегистр", {{"Комната", "12"}, {"КодВидДок", kVisa}});
    // The rows form a chain by their keys: registration, its last protocol row, the answer to that
    // row, the answer's error text. Each key is needed before the next row can be added.
    const int32_t protocol =
        AddRow("REG_PROT", "КодЗаписи", {{"КодРегистр", reg_}, {"ПослВыгр", true}});
    const int32_t answer = AddRow("TER_ANSW", "КодОтвИГ",
                                  {{"КодЗаписи", protocol}, {"ТипОтвета", 2}, {"КодЗагруз", 2}});
    AddRow("T_ERR_IG", "КодОшОтвИГ",
           {{"КодОтвИГ", answer}, {"Text", "НЕСООТВЕТСТВИЕ СЕРИИ ДОКУМЕНТА"}});
    // The known text is found inside the answer's longer text without regard to case:
    // "несоответствие серии" matches "НЕСООТВЕТСТВИЕ СЕРИИ ДОКУМЕНТА".
    known_ = AddRow("S_ER_TXT", "КодТекстОш",
                    {{"КодВидДок", kVisa}, {"ТекстОшиб", "несоответствие серии"}});
    // Opened only after the rows are stored, so the frame's first look at the data already finds
    // the refusal.
    card_ = OpenCard("REGISTRY", kRegistryFrame, ROW_MODIFY);
    // Placed as the wiring places it, through its slot.
    TEvent_AddRegistrationLockFrame data{card_.form.get(), card_.form->WorkSpace};
    TComEvent event;
    event.Data = &data;
    ASSERT_TRUE(CallEventSlot("AddRegistrationCheckFrame", event));
    frame_ = As<TRegistrationCheckFrame>(card_.form->FindComponent("Frame_RegistrationCheck"));
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    // The card goes first, while the connection its datasets use is still open. The frame belongs
    // to the card's form, so frame_ must not be used after this.
    card_ = {};
    UserPrivateCode = savedUser_;
    WorkspaceCardTest::TearDown();
  }
  // Searches below frame_ anew on every call, so the helpers follow when a test puts another frame
  // in its place.
  template <class T>
  T* Part(const char* Name) {
    return As<T>(FindComponentByName(frame_, Name, true));
  }
  TBitBtn* Button() { return Part<TBitBtn>("BitBtn_CheckRegistration"); }
  std::string Status() { return Part<TLabel>("Label_Status")->Caption(); }
  bool HistoryEnabled() { return Part<TLabel>("Label_History")->Enabled(); }
  // A click of the user on the control, on the shown card.
  void ClickOn(TControl* Control) {
    // The form is shown and its events handled first, so that the control has its final size when
    // the centre is computed.
    card_.form->Show();
    QCoreApplication::processEvents();
    QWidget* widget = Control->Widget();
    ClickAt(widget, widget->rect().center());
  }
  // Clicks the button, agreeing to its question.
  void Toggle() {
    // Must exist before the click, since the question is asked while the click is handled. A
    // disabled button asks nothing, so the count of one also proves that the click took effect.
    ShownMessages agreed;
    ClickOn(Button());
    EXPECT_EQ(agreed.texts.size(), 1u);
  }
  // Changes the first row only, which suffices as the tables it is used on hold one row each. It
  // writes past the frame through a separate dataset, so the caller has to call Refresh before
  // looking at the button.
  void SetStored(const char* Table, const char* Field, const Variant& Value) {
    Owned<TDataSet> t(Connection()->OpenDataSet(Table, true));
    t->First();
    t->Edit();
    t->FieldByName(Field)->SetAsVariant(Value);
    t->Post();
  }

  GuestCard card_;
  TRegistrationCheckFrame* frame_ = nullptr;
  int32_t reg_ = 0, known_ = 0;
  int64_t savedUser_ = 0;
};

TEST_F(RegistrationCheckFrame, TheMarkIsSetShownAndCancelledThroughTheButton) {
  EXPECT_EQ(Status(), "Отметка о проверке данных не установлена");
  EXPECT_EQ(Button()->Caption(), "Установить отметку");
  EXPECT_TRUE(Button()->Enabled());
  EXPECT_FALSE(HistoryEnabled());

  Toggle();
  EXPECT_EQ(Status(), "Данные проверены");
  EXPECT_EQ(Button()->Caption(), "Снять отметку");
  EXPECT_TRUE(Button()->Enabled());
  EXPECT_TRUE(HistoryEnabled());
  // The same dataset is read again after the cancel below, where it must have become empty without
  // being fetched anew.
  TDataSet* check = frame_->CheckSource()->DataSet();
  ASSERT_FALSE(check->IsEmpty());
  EXPECT_EQ(check->FieldByName("Проверил")->AsLargeInt(), kSupervisor);
  EXPECT_EQ(check->FieldByName("КодТекстОш")->AsInteger(), known_);
  const QImage image = Draw(card_.form.get(), "registration_check_frame_checked.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height())));

  // A new send that waits for its answer keeps the mark.
  const int32_t send = AddRow("PRJ_PROT", "КодПрВыгр", {{"ТипВыгруз", 2}, {"Обработана", false}});
  // Exported and marked as the last, in a send not yet processed, and no protocol row refers to
  // it: this is what counts as waiting, although the older answer is still a refusal.
  AddRow("PRJ_RGIG", "КодПрВыгИГ",
         {{"КодПрВыгр", send}, {"КодРегистр", reg_}, {"КодЗагруз", 1}, {"ПослЭксп", true}});
  frame_->Refresh();
  EXPECT_FALSE(Button()->Enabled());
  // Once the send is processed it no longer waits, and the older refusal again allows the mark to
  // be cancelled.
  SetStored("PRJ_PROT", "Обработана", true);
  frame_->Refresh();
  ASSERT_TRUE(Button()->Enabled());

  Toggle();
  EXPECT_EQ(Status(), "Отметка о проверке данных не установлена");
  EXPECT_EQ(Button()->Caption(), "Установить отметку");
  EXPECT_TRUE(check->IsEmpty());
  // The cancelled check stays as history.
  EXPECT_TRUE(HistoryEnabled());
}

TEST_F(RegistrationCheckFrame, AUserLockedRegistrationCanNeitherBeMarkedNorUnmarked) {
  Toggle();
  ASSERT_EQ(Status(), "Данные проверены");
  // A nonzero КодБлок is the user's lock and 0 lifts it. The lock is tried first with a mark
  // standing and then, after the second Toggle, without one.
  SetStored("REGISTRY", "КодБлок", 5);
  frame_->Refresh();
  EXPECT_FALSE(Button()->Enabled());
  SetStored("REGISTRY", "КодБлок", 0);
  frame_->Refresh();
  Toggle();
  SetStored("REGISTRY", "КодБлок", 5);
  frame_->Refresh();
  // The caption shows that no mark stands, so the button is disabled by the lock alone.
  EXPECT_EQ(Button()->Caption(), "Установить отметку");
  EXPECT_FALSE(Button()->Enabled());
}

TEST_F(RegistrationCheckFrame, WithoutARefusalWithTheKnownErrorNothingCanBeMarked) {
  SetStored("TER_ANSW", "ТипОтвета", 1);
  frame_->Refresh();
  EXPECT_FALSE(Button()->Enabled());
  // The refusal is put back so that only the second known text can be the cause of the next
  // result. Two texts for one document type leave no single known error, even though the first
  // still matches.
  SetStored("TER_ANSW", "ТипОтвета", 2);
  AddRow("S_ER_TXT", "КодТекстОш", {{"КодВидДок", kVisa}, {"ТекстОшиб", "другая ошибка"}});
  frame_->Refresh();
  EXPECT_FALSE(Button()->Enabled());
}

TEST_F(RegistrationCheckFrame, TheHistoryLabelOpensTheChecksOfTheRegistration) {
  // Mark, cancel, mark again: one cancelled check and one active, hence the two rows expected at
  // the end.
  Toggle();
  Toggle();
  Toggle();
  EXPECT_EQ(frame_->HistorySection()->Caption(), "История проверок");
  card_.form->Show();
  QCoreApplication::processEvents();
  int rows = -1;
  // The history form is modal and the click does not return until it closes, so the look inside is
  // queued beforehand and runs in the form's own event loop. Pending events are handled before
  // this line, as otherwise the timer could fire with no form open.
  QTimer::singleShot(0, [&] {
    TCustomForm* shown = frame_->HistorySection()->Form();
    ASSERT_NE(shown, nullptr);
    if (TTableBrowser* browser = GetBrowser(shown)) rows = browser->GetDataSet()->RecordCount();
    shown->SetModalResult(mrCancel);
  });
  // Through the label, as the user opens it; both checks are listed.
  QWidget* label = Part<TLabel>("Label_History")->Widget();
  // ClickOn would not do here: it handles events before clicking and could fire the timer too
  // early.
  ClickAt(label, label->rect().center());
  EXPECT_EQ(rows, 2);
}

}  // namespace

namespace {

TEST_F(RegistrationCheckFrame, InAHiddenTabTheFrameWaitsUntilItsTabIsShown) {
  // The frame placed by SetUp is removed so that the one on the second tab is the only one on the
  // card.
  FreeObject(frame_);
  auto* pages = new TPageControl(card_.form.get());
  pages->SetParent(card_.form->WorkSpace);
  auto* first = new TTabSheet(card_.form.get());
  first->SetPageControl(pages);
  auto* second = new TTabSheet(card_.form.get());
  second->SetPageControl(pages);
  pages->SetActivePage(first);
  frame_ = AddRegistrationCheckFrame(card_.form.get(), second);
  {
    ShownMessages agreed;
    // Marked through the routine itself, as the button lies on the hidden tab and cannot be
    // clicked.
    MarkRegistrationChecked(Connection(), reg_, kVisa);
  }
  // While its tab is hidden the frame keeps its old status even when refreshed; showing the tab
  // then brings it up to date with no further call to Refresh.
  frame_->Refresh();
  EXPECT_EQ(Status(), "Отметка о проверке данных не установлена");
  pages->SetActivePage(second);
  EXPECT_EQ(Status(), "Данные проверены");
}

}  // namespace
