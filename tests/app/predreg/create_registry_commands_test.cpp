// The commands that make registrations from pre-registrations: the list's
// two commands enabled by what the list shows, the batch over several
// pre-registrations (one with its address only as text is skipped and
// counted as not made) and the batch stopped from the stop button that a
// duplicate dialog gets during it. The dialog with its stop button is drawn
// for a look.
#include "app/predreg/create_registry_commands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/notices/buttons_panel.h"
#include "app/predreg/create_registry_record.h"
#include "app/predreg/duplicate_selector.h"
#include "app/workspace/new_record_form.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/predreg/creation_fixture.h"
#include "tests/support/deadline.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "tests/support/window_shot.h"
#include "uiframework/forms/shell/progress_forms.h"

namespace {

using testsupport::AddRow;

// The text of a message dialog.
std::string MessageOf(TCustomForm* Dialog) {
  // The label is looked up by its component name and dereferenced at once, so pass only dialogs
  // that carry a "Message" label, such as the batch's ask, its stop question and its final counts.
  return As<TLabel>(FindComponentByName(Dialog, "Message", false))->Caption();
}

// Shared fixture for the list's commands, the batch and the card's button. Tests set up a
// ModalScript before starting a command, because the dialogs come up inside the call and have to
// be answered there.
class CreateRegistryCommands : public creationtest::CreationTest {
 protected:
  // The table description is a parameter so that a derived fixture can run the same helpers over
  // other tables, as FailingBatch does.
  explicit CreateRegistryCommands(
      const EngineConnection::Describe& Describe = creationtest::DescribeCreationTables)
      : CreationTest(Describe) {}
  // Runs the batch over every pre-registration; returns its final text.
  std::string CreateAll() {
    // The batch walks whatever rows this data set holds, so rows must be added before the call.
    // The final text is read from the executor after CreateAll returns, whether the batch ran to
    // its end or was stopped.
    Owned<TDataSet> all(Connection()->OpenDataSet("PREDREG", true));
    TBatchCreateRegistryRecordExecutor executor(Connection());
    executor.CreateAll(all.get());
    return executor.FinalText();
  }
  // Guests made here differ only in surname, document number and text address. A PERSON row with
  // the same surname, first name and country but sex 2 therefore differs from such a guest in sex
  // alone, which is what brings up the duplicate dialog. A non-empty TextAddress makes the batch
  // skip the row.
  void AddPreRegistration(const char* Surname, const char* Number, const char* TextAddress = "") {
    AddRow(Connection(), "PREDREG",
           {{"КодРежВвод", 2},
            {"Фамилия", Surname},
            {"Имя", "Джон"},
            {"КодГос-ва", 40},
            {"КодПола", 1},
            {"Вид ДУЛ", 10},
            {"Номер ДУЛ", Number},
            {"ТипСвязи", "1"},
            {"АдрМЖСтрок", TextAddress}});
  }
  // Keeps a test from waiting endlessly on a dialog that no script step answers.
  Deadline deadline_{20000};
};

TEST_F(CreateRegistryCommands, TheListsCommandsFollowItsRecords) {
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = BrowserForm("PREDREG", 600, 300, browser);
  auto* plugin = new TCreateRegistryRecordPlugIn(GetConnector(browser));
  // Both actions are updated before they are read, since their enabled state follows the list only
  // on Update. The pair holds the single creation first and the batch second.
  const auto enabled = [&] {
    plugin->CreateAction()->Update();
    plugin->BatchAction()->Update();
    return std::pair{plugin->CreateAction()->Enabled(), plugin->BatchAction()->Enabled()};
  };
  EXPECT_EQ(enabled(), std::pair(false, false));
  // Rows are added past the browser's own data set, so it is closed and opened again to see them.
  const auto reopen = [&] {
    browser->GetDataSet()->Close();
    browser->GetDataSet()->Open();
  };
  AddPreRegistration("Смит", "1");
  reopen();
  // One record is enough for the single creation, but the batch is offered only from two on.
  EXPECT_EQ(enabled(), std::pair(true, false));
  AddPreRegistration("Браун", "2");
  reopen();
  EXPECT_EQ(enabled(), std::pair(true, true));
}

TEST_F(CreateRegistryCommands, TheBatchSkipsATextAddressAndCountsIt) {
  AddPreRegistration("Смит", "1");
  AddPreRegistration("Браун", "2", "Москва");
  AddPreRegistration("Грин", "3");
  std::string asked, final;
  // The steps answer dialogs in the order they come up: first the question before the batch, then
  // the final counts.
  ModalScript script({[&](TCustomForm* Dialog) {
                        asked = MessageOf(Dialog);
                        Dialog->SetModalResult(mrOk);
                      },
                      [&](TCustomForm* Dialog) {
                        final = MessageOf(Dialog);
                        Dialog->SetModalResult(mrOk);
                      }});
  const std::string finalText = CreateAll();
  // The question counts all three rows, including the one with a text address; that one is sorted
  // out only while the batch runs, giving 2 made and 1 not made.
  EXPECT_EQ(asked, "Пакетное формирование регистраций\r\n\r\nСформировать 3 регистрации");
  EXPECT_EQ(finalText, "Работа завершена.\r\nСформировано регистраций: 2\r\nНе сформировано: 1");
  EXPECT_EQ(final, "Пакетное формирование регистраций\r\n\r\n" + finalText);
  EXPECT_EQ(Count("REGISTRY"), 2);
  // The two pre-registrations that became registrations are deleted; the skipped one stays.
  EXPECT_EQ(Count("PREDREG"), 1);
}

// The first guest's person differs only in sex: its duplicate dialog gets
// the stop button, which ends the batch after a Yes.
TEST_F(CreateRegistryCommands, TheStopButtonOfADialogEndsTheBatch) {
  AddRow(Connection(), "PERSON",
         {{"Фамилия", "Смит"}, {"Имя", "Джон"}, {"КодГос-ва", 40}, {"КодПола", 2}});
  AddPreRegistration("Смит", "1");
  AddPreRegistration("Грин", "3");
  std::string question, cancelText;
  bool progressShown = false;
  // Four dialogs are expected in this order: the ask, the duplicate dialog, the stop question and
  // the final counts.
  ModalScript script({[](TCustomForm* Dialog) { Dialog->SetModalResult(mrOk); },
                      [&](TCustomForm* Dialog) {
                        auto* stop =
                            As<TButton>(FindComponentByName(Dialog, "Button_StopBatch", true));
                        ASSERT_NE(stop, nullptr);
                        EXPECT_EQ(stop->Caption(), _SBatchStop);
                        WindowShot(Dialog, "duplicate_person_in_batch.png");
                        // The executor does not hand out its progress window, so it is searched
                        // for among the open forms while the duplicate dialog is still up.
                        for (int i = 0; i < Screen()->FormCount(); ++i) {
                          if (auto* window = As<TFormProgress>(Screen()->Forms(i))) {
                            progressShown = true;
                            cancelText = As<TButton>(window->Button_Cancel)->Caption();
                            WindowShot(window, "batch_progress.png");
                          }
                        }
                        // This step sets no modal result of its own: the click has to bring up the
                        // question, which the next step answers with Yes, and then end the
                        // duplicate dialog.
                        stop->Click();
                      },
                      [&](TCustomForm* Dialog) {
                        question = MessageOf(Dialog);
                        Dialog->SetModalResult(mrYes);
                      },
                      [](TCustomForm* Dialog) { Dialog->SetModalResult(mrOk); }});
  const std::string finalText = CreateAll();
  EXPECT_EQ(script.Done(), 4u);
  EXPECT_EQ(question, _SBatchStopQuestion);
  ASSERT_TRUE(progressShown);
  EXPECT_EQ(cancelText, _SBatchStop);
  // Both the guest whose dialog was stopped and the one the batch did not reach count as not made,
  // hence 0 and 2.
  EXPECT_EQ(
      finalText,
      "Операция завершена пользователем.\r\nСформировано регистраций: 0\r\nНе сформировано: 2");
  EXPECT_EQ(Count("REGISTRY"), 0);
  EXPECT_EQ(Count("PREDREG"), 2);
}

// A record card announced during a batch gets the stop button on its panel
// of extra buttons, beside the buttons other handlers put there; it stops
// the batch like the dialog's.
TEST_F(CreateRegistryCommands, ARecordCardOfABatchGetsTheStopButtonOnItsButtonsPanel) {
  AddRow(Connection(), "PERSON",
         {{"Фамилия", "Смит"}, {"Имя", "Джон"}, {"КодГос-ва", 40}, {"КодПола", 2}});
  AddPreRegistration("Смит", "1");
  ModalScript script({[](TCustomForm* Dialog) { Dialog->SetModalResult(mrOk); },
                      [&](TCustomForm* Dialog) {
                        // The duplicate dialog serves here only as a moment when the batch is
                        // running; the card is made by hand and announced with the event.
                        TForm* made = nullptr;
                        TDataSet* madeRecord = nullptr;
                        CreateNewRecordForm(Connection(), "PERSON", made, madeRecord);
                        Owned<TForm> card(made);
                        Owned<TDataSet> record(madeRecord);
                        TButton* other = GetButtonsPanel(card.get())->AddButton("Другая");
                        // The event carries the address of a TCustomForm pointer, so the card
                        // needs a variable of exactly that type.
                        TCustomForm* shown = card.get();
                        SendEvent(GetAppEventList(), kEvCreateRegistryWindowShown, &shown);
                        auto* stop =
                            As<TButton>(FindComponentByName(card.get(), "Button_StopBatch", true));
                        ASSERT_NE(stop, nullptr);
                        EXPECT_EQ(stop->Caption(), _SBatchStop);
                        // The stop button sits in a container of its own inside the panel, so its
                        // grandparent is the other button's parent.
                        EXPECT_EQ(stop->Parent()->Parent(), other->Parent());
                        card->Show();
                        QCoreApplication::processEvents();
                        WindowShot(card.get(), "stop_button_on_card.png");
                        stop->Click();
                        // The stop button belonged to the card this time, so the duplicate dialog
                        // is closed explicitly.
                        Dialog->SetModalResult(mrCancel);
                      },
                      [](TCustomForm* Dialog) { Dialog->SetModalResult(mrYes); },
                      [](TCustomForm* Dialog) { Dialog->SetModalResult(mrOk); }});
  EXPECT_EQ(
      CreateAll(),
      "Операция завершена пользователем.\r\nСформировано регистраций: 0\r\nНе сформировано: 1");
  EXPECT_EQ(script.Done(), 4u);
}

// The card's button: an interactive creation whose registration card the
// user confirms; the card of the deleted pre-registration then closes.
TEST_F(CreateRegistryCommands, TheCardsButtonMakesTheRegistrationAndClosesTheCard) {
  AddPreRegistration("Смит", "1");
  GuestCard card = OpenCard("PREDREG", "{3B9B0F36-DA72-4110-AC8B-6D6A72B6D877}", ROW_MODIFY);
  new TFHCreateRegistryRecord(card.form.get());
  auto* button = As<TButton>(FindComponentByName(card.form.get(), "Button_CreateRegistry", true));
  ASSERT_TRUE(button->Enabled());
  ModalScript script({[](TCustomForm* Registration) { Registration->SetModalResult(mrOk); }});
  button->Click();
  EXPECT_EQ(script.Done(), 1u) << "the registration's card is shown";
  // The result is mrCancel although the registration was made: the card's own record no longer
  // exists.
  EXPECT_EQ(card.form->ModalResult(), mrCancel);
  EXPECT_EQ(Count("REGISTRY"), 1);
  EXPECT_EQ(Count("PREDREG"), 0);
}

// Uses tables where a PR_HOLD row refers to a pre-registration and so keeps it from being deleted.
class FailingBatch : public CreateRegistryCommands {
 protected:
  FailingBatch() : CreateRegistryCommands(creationtest::DescribeWithAHoldingLink) {}
};

// The third of five pre-registrations is still linked from another table,
// so its finish fails: run from the list's command, the error reaches the
// user once the progress window and the batch's handler are gone, and the
// two registrations made before stay.
TEST_F(FailingBatch, AnErrorEndsTheBatchAfterItsWindowsAndKeepsWhatWasMade) {
  const char* surnames[] = {"Смит", "Браун", "Грин", "Уайт", "Блэк"};
  for (int n = 0; n < 5; ++n) AddPreRegistration(surnames[n], std::to_string(n + 1).c_str());
  // Keys follow the order of insertion from 1, so 3 is the row added with n = 2.
  AddRow(Connection(), "PR_HOLD", {{"КодПредРег", 3}});
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = BrowserForm("PREDREG", 600, 300, browser);
  auto* plugin = new TCreateRegistryRecordPlugIn(GetConnector(browser));
  TMenuItem* command = nullptr;
  TMenuItem* items = browser->Menu()->Items();
  // The command is recognised by its action, not by its caption or position.
  for (int i = 0; i < items->Count(); ++i)
    if (items->Items(i)->Action() == plugin->BatchAction()) command = items->Items(i);
  ASSERT_NE(command, nullptr) << "the batch is a command of the list's menu";
  plugin->BatchAction()->Update();
  // The error's box, and whether a progress window was still up when it came.
  static std::vector<std::pair<std::string, bool>> errors;
  // The list is static because the message procedure below captures nothing; it outlives the test,
  // so it is emptied first.
  errors.clear();
  ShownMessages restored;
  MessageBoxWindowProc = [](const std::string& Text, int, int) {
    // The open forms are checked while the box is being shown; after the trigger returns it would
    // be too late to tell which went first.
    bool progress = false;
    for (int i = 0; i < Screen()->FormCount(); ++i)
      if (As<TFormProgress>(Screen()->Forms(i)) != nullptr) progress = true;
    errors.emplace_back(Text, progress);
    return kMbResultOk;
  };
  // The second step is a trap: a final counts dialog, or any other after the ask, fails the test.
  ModalScript script({[](TCustomForm* Ask) { Ask->SetModalResult(mrOk); },
                      [](TCustomForm* Unexpected) {
                        ADD_FAILURE() << "shown: " << MessageOf(Unexpected);
                        Unexpected->SetModalResult(mrOk);
                      }});
  command->QtAction()->trigger();
  EXPECT_EQ(script.Done(), 1u) << "the ask only: no final counts";
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(errors[0].first.empty());
  EXPECT_FALSE(errors[0].second) << "the progress window is gone before the error is shown";
  EXPECT_EQ(Count("REGISTRY"), 3) << "the third is made before its finish fails";
  Owned<TDataSet> left(Connection()->OpenDataSet("PREDREG", true));
  std::vector<std::string> kept;
  for (left->First(); !left->Eof(); left->Next())
    kept.push_back(left->FieldByName("Фамилия")->AsString());
  // Rows 1 and 2 were finished and deleted, row 3 could not be deleted, and rows 4 and 5 were not
  // reached.
  EXPECT_EQ(kept, (std::vector<std::string>{"Грин", "Уайт", "Блэк"}));
  // No stop button is handed out any more.
  TForm* made = nullptr;
  TDataSet* madeRecord = nullptr;
  // A card announced after the failed batch shows whether its handler still listens.
  CreateNewRecordForm(Connection(), "PERSON", made, madeRecord);
  Owned<TForm> card(made);
  Owned<TDataSet> record(madeRecord);
  TCustomForm* shown = card.get();
  SendEvent(GetAppEventList(), kEvCreateRegistryWindowShown, &shown);
  EXPECT_FALSE(IsComponentFoundByName(card.get(), "Button_StopBatch", true));
}

}  // namespace

// The last digit picks the form, except that 11 to 14 take the plural used for 5. So 21 goes with
// 1 and 24 with 2, while 11 does not follow 1, and 112, ending in 12, does not follow 2.
TEST(BatchAskText, TheWordTakesTheFormTheNumberAsks) {
  const std::pair<int, const char*> cases[] = {
      {1, "Сформировать 1 регистрацию"},    {2, "Сформировать 2 регистрации"},
      {5, "Сформировать 5 регистраций"},    {11, "Сформировать 11 регистраций"},
      {21, "Сформировать 21 регистрацию"},  {24, "Сформировать 24 регистрации"},
      {112, "Сформировать 112 регистраций"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(BatchAskText(count), text) << count;
}
