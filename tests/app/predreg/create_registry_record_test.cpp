// Registrations made from pre-registrations over the demo's guest tables:
// a foreign guest with a new person and document, a citizen of Russia into
// "REG_RF" (a filled legal representative is never asked about), a person
// that differs from the pre-registration only in sex chosen in the
// duplicate dialog, going back from the dialog leaving everything as it
// was, and an address kept only as text refused. The dialogs are drawn for
// a look.
#include "app/predreg/create_registry_record.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/cards/disable_access.h"
#include "app/cards/frame_choice.h"
#include "app/predreg/created_record_source.h"
#include "app/predreg/duplicate_selector.h"
#include "app/predreg/predreg_match.h"
#include "app/workspace/new_record_form.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/predreg/creation_fixture.h"
#include "tests/support/deadline.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "tests/support/window_shot.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/choice/db_object_choice.h"

namespace {

using testsupport::AddRow;

// A key pressed and released as the keyboard sends it.
void PressKey(QWidget* Target, Qt::Key Key) {
  QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier);
  QApplication::sendEvent(Target, &press);
  QApplication::sendEvent(Target, &release);
}

class CreateRegistryRecord : public creationtest::CreationTest {
 protected:
  explicit CreateRegistryRecord(
      const EngineConnection::Describe& Describe = creationtest::DescribeCreationTables)
      : CreationTest(Describe) {}
  void AddPreRegistration(std::initializer_list<std::pair<const char*, Variant>> Extra) {
    Owned<TDataSet> t(Connection()->OpenDataSet("PREDREG", true));
    t->Append();
    for (const auto& [name, value] :
         std::initializer_list<std::pair<const char*, Variant>>{{"КодРежВвод", 2},
                                                                {"Фамилия", "Смит"},
                                                                {"Имя", "Джон"},
                                                                {"ФамилияЛат", "SMITH"},
                                                                {"ИмяЛат", "JOHN"},
                                                                {"КодГос-ва", 40},
                                                                {"КодПола", 1},
                                                                {"Вид ДУЛ", 10},
                                                                {"Номер ДУЛ", "123456"},
                                                                {"ТипСвязи", "1"},
                                                                {"Комната", "12"}})
      t->FieldByName(name)->SetAsVariant(value);
    for (const auto& [name, value] : Extra) t->FieldByName(name)->SetAsVariant(value);
    t->Post();
    AddRow(Connection(), "IMP_REG",
           {{"КодПредРег", t->FieldByName("КодПредРег")->AsInteger()}, {"ПротПриема", 1}});
  }
  int Run(bool Unattended = true) {
    Owned<TDataSet> pre(Connection()->OpenDataSet("PREDREG", true));
    pre->First();
    TCreateRegistryRecord run(Connection(), Unattended, pre.get());
    ShownMessages shown;
    const int result = run.Run();
    messages_ = shown.texts;
    registration_ = run.RegistrationKey();
    return result;
  }
  Variant Value(const char* Table, const char* Field, int RecNo = 1) {
    return Stored(Table, RecNo, Field);
  }

  // A new person's card carrying the record source of the first
  // pre-registration and person 1.
  struct SourceCard {
    Owned<TForm> card;
    Owned<TDataSet> record;
    TCreatedRecordSourceFrame* source = nullptr;
  };
  SourceCard PersonCardWithSource() {
    TForm* made = nullptr;
    TDataSet* madeRecord = nullptr;
    CreateNewRecordForm(Connection(), "PERSON", made, madeRecord);
    SourceCard shown{Owned<TForm>(made), Owned<TDataSet>(madeRecord)};
    auto* form = As<tCommonViewEditForm>(made);
    if (form != nullptr) shown.source = new TCreatedRecordSourceFrame(form, 1, false, 1, 0);
    return shown;
  }

  int32_t registration_ = 0;
  std::vector<std::string> messages_;
  // A card shown where none should be cancels instead of waiting.
  Deadline deadline_{5000};
};

TEST_F(CreateRegistryRecord, AForeignGuestGetsPersonDocumentAndRegistration) {
  AddPreRegistration({});
  ASSERT_EQ(Run(), kRegistryCreated) << (messages_.empty() ? "" : messages_[0]);
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(Count("PERSON"), 1);
  EXPECT_EQ(Value("PERSON", "Фамилия").ToString(), "Смит");
  EXPECT_EQ(Value("PERSON", "ФамилияЛат").ToString(), "SMITH");
  ASSERT_EQ(Count("DOCUMENT"), 1);
  EXPECT_EQ(Value("DOCUMENT", "НомерДокум").ToString(), "123456");
  ASSERT_EQ(Count("REGISTRY"), 1);
  EXPECT_EQ(Value("REGISTRY", "КодЛица"), Value("PERSON", "КодЛица"));
  EXPECT_EQ(Value("REGISTRY", "ДокумИГ"), Value("DOCUMENT", "КодДокум"));
  EXPECT_EQ(Value("REGISTRY", "Комната").ToString(), "12");
  // The pre-registration is gone, its import row names the registration.
  EXPECT_EQ(Count("PREDREG"), 0);
  EXPECT_EQ(Value("IMP_REG", "КодРегистр").ToInt64(), registration_);
  EXPECT_EQ(Value("REGISTRY", "КодРегистр").ToInt64(), registration_);
}

TEST_F(CreateRegistryRecord, ARussianCitizenGoesToRegRFWithoutARepresentative) {
  AddPreRegistration(
      {{"КодГос-ва", 172}, {"ЗКодГос-ва", 40}, {"ЗФамилия", "Смит"}, {"ЗНомерДок", "999"}});
  ASSERT_EQ(Run(), kRegistryCreated);
  EXPECT_EQ(Count("REGISTRY"), 0);
  ASSERT_EQ(Count("REG_RF"), 1);
  ASSERT_EQ(Count("PERS_RF"), 1);
  EXPECT_EQ(Count("PERSON"), 0);
  EXPECT_EQ(Count("LEG_REPR"), 0);
  EXPECT_EQ(Value("REG_RF", "КодЛицаРФ"), Value("PERS_RF", "КодЛицаРФ"));
  EXPECT_EQ(Value("IMP_REG", "КодРегРФ").ToInt64(), registration_);
  EXPECT_EQ(Count("PREDREG"), 0);
}

// A foreign child with a foreign representative: the representative's
// person and its record are made, its document (never made here) left out.
TEST_F(CreateRegistryRecord, ARepresentativeIsMadeForAForeignGuest) {
  AddPreRegistration({{"ЗКодГос-ва", 40},
                      {"ЗФамилия", "Смит"},
                      {"ЗИмя", "Питер"},
                      {"ЗКодВидДок", 10},
                      {"ЗНомерДок", "777"}});
  ASSERT_EQ(Run(), kRegistryCreated);
  ASSERT_EQ(Count("PERSON"), 2);
  EXPECT_EQ(Value("PERSON", "Имя", 1).ToString(), "Питер");
  ASSERT_EQ(Count("LEG_REPR"), 1);
  EXPECT_EQ(Value("LEG_REPR", "КодЛица"), Value("PERSON", "КодЛица", 1));
  EXPECT_EQ(Count("DOCUMENT"), 1);
  EXPECT_EQ(Value("REGISTRY", "КодЗакПред"), Value("LEG_REPR", "КодЗакПред"));
  EXPECT_EQ(Value("REGISTRY", "КодЛица"), Value("PERSON", "КодЛица", 2));
}

TEST_F(CreateRegistryRecord, AnEqualPersonAndItsDocumentAreReusedSilently) {
  AddRow(Connection(), "PERSON",
         {{"Фамилия", "Смит"}, {"Имя", "Джон"}, {"КодГос-ва", 40}, {"КодПола", 1}});
  AddRow(Connection(), "DOCUMENT", {{"КодВидДок", 10}, {"НомерДокум", "123456"}});
  AddPreRegistration({});
  ModalScript unexpected({[](TCustomForm* Dialog) {
    ADD_FAILURE() << "shown: " << Dialog->ClassName();
    Dialog->SetModalResult(mrCancel);
  }});
  ASSERT_EQ(Run(), kRegistryCreated);
  EXPECT_EQ(Count("PERSON"), 1);
  EXPECT_EQ(Count("DOCUMENT"), 1);
  EXPECT_EQ(Value("REGISTRY", "КодЛица"), Value("PERSON", "КодЛица"));
}

// The person differs only in sex: the dialog offers it, continuing takes it.
TEST_F(CreateRegistryRecord, ThePersonChosenInTheDuplicateDialogIsReused) {
  AddRow(Connection(), "PERSON",
         {{"Фамилия", "Смит"}, {"Имя", "Джон"}, {"КодГос-ва", 40}, {"КодПола", 2}});
  AddPreRegistration({});
  std::string caption;
  ModalScript script({[&](TCustomForm* Dialog) {
    caption = Dialog->Caption();
    WindowShot(Dialog, "duplicate_person.png");
    Dialog->SetModalResult(mrOk);
  }});
  ASSERT_EQ(Run(), kRegistryCreated);
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(caption, _SDuplicateCaption);
  EXPECT_EQ(Count("PERSON"), 1);
  EXPECT_EQ(Value("REGISTRY", "КодЛица"), Value("PERSON", "КодЛица"));
}

TEST_F(CreateRegistryRecord, GoingBackFromTheDialogLeavesEverythingAsItWas) {
  AddRow(Connection(), "PERSON",
         {{"Фамилия", "Смит"}, {"Имя", "Джон"}, {"КодГос-ва", 40}, {"КодПола", 2}});
  AddPreRegistration({});
  ModalScript script({[](TCustomForm* Dialog) { Dialog->SetModalResult(mrCancel); }});
  ASSERT_EQ(Run(), kRegistryCancelled);
  EXPECT_EQ(Count("PERSON"), 1);
  EXPECT_EQ(Count("DOCUMENT"), 0);
  EXPECT_EQ(Count("REGISTRY"), 0);
  EXPECT_EQ(Count("PREDREG"), 1);
  EXPECT_TRUE(Value("IMP_REG", "КодРегистр").IsNull() ||
              Value("IMP_REG", "КодРегистр").ToInt64() == 0);
}

// A document that is another guest's own: the dialog shows its owner, who
// becomes the person of the registration.
TEST_F(CreateRegistryRecord, AnotherGuestsOwnDocumentBringsItsOwner) {
  AddRow(Connection(), "PERSON", {{"Фамилия", "Браун"}, {"КодГос-ва", 40}});
  AddRow(Connection(), "DOCUMENT", {{"КодВидДок", 10}, {"НомерДокум", "123456"}});
  AddRow(Connection(), "REGISTRY", {{"КодЛица", 1}, {"ДокумИГ", 1}, {"СвязьИГ", 1}});
  AddPreRegistration({});
  ModalScript script({[&](TCustomForm* Dialog) {
    WindowShot(Dialog, "duplicate_document.png");
    Dialog->SetModalResult(mrOk);
  }});
  ASSERT_EQ(Run(), kRegistryCreated);
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(Count("PERSON"), 1);
  EXPECT_EQ(Count("DOCUMENT"), 1);
  EXPECT_EQ(Value("REGISTRY", "КодЛица", 2).ToInt64(), 1);
  EXPECT_EQ(Value("REGISTRY", "ДокумИГ", 2).ToInt64(), 1);
}

TEST_F(CreateRegistryRecord, AnAddressKeptAsTextIsRefused) {
  AddPreRegistration({{"АдрМЖСтрок", "Москва, ул. Тверская, 1"}});
  std::string warning;
  ModalScript script({[&](TCustomForm* Dialog) {
    warning = As<TLabel>(FindComponentByName(Dialog, "Message", false))->Caption();
    Dialog->SetModalResult(mrOk);
  }});
  EXPECT_EQ(Run(false), kRegistryAddressRefused);
  EXPECT_EQ(warning, _SAddressAsText);
  EXPECT_EQ(Count("PERSON"), 0);
  EXPECT_EQ(Count("PREDREG"), 1);
}

// The finish refused (a scan still names the pre-registration, so it
// cannot be deleted): the transaction is rolled back, the import row keeps
// no registration, the pre-registration stays, and the error reaches the
// caller. The registration itself was made before.
// The scans move with the pre-registration into the registration: copied
// into REG_FILE and deleted from PR_FILE in the finishing transaction.
TEST_F(CreateRegistryRecord, ThePreRegistrationsScansGoToTheRegistration) {
  AddPreRegistration({});
  const Variant preRegistration = Value("PREDREG", "КодПредРег");
  for (const char* name : {"LICO.JPG", "VISA.JPG"})
    AddRow(Connection(), "PR_FILE", {{"КодПредРег", preRegistration}, {"ИмяФайла", name}});
  EXPECT_EQ(Run(), kRegistryCreated);
  EXPECT_EQ(Count("PREDREG"), 0);
  EXPECT_EQ(Count("PR_FILE"), 0);
  ASSERT_EQ(Count("REG_FILE"), 2);
  for (int row : {1, 2}) EXPECT_EQ(Value("REG_FILE", "КодРегистр", row).ToInt64(), registration_);
  EXPECT_EQ(Value("REG_FILE", "ИмяФайла", 2).ToString(), "VISA.JPG");
  EXPECT_EQ(Value("IMP_REG", "КодРегистр").ToInt64(), registration_);
}

class RefusedFinish : public CreateRegistryRecord {
 protected:
  RefusedFinish() : CreateRegistryRecord(creationtest::DescribeWithAHoldingLink) {}
};

// A refused finish rolls back as a whole: the pre-registration, its scans and
// its import row stay; the registration keeps its copies of the scans.
TEST_F(RefusedFinish, LeavesThePreRegistrationAndKeepsTheRegistrationsScans) {
  AddPreRegistration({});
  const Variant preRegistration = Value("PREDREG", "КодПредРег");
  AddRow(Connection(), "PR_FILE", {{"КодПредРег", preRegistration}, {"ИмяФайла", "LICO.JPG"}});
  AddRow(Connection(), "PR_HOLD", {{"КодПредРег", preRegistration}});
  EXPECT_THROW(Run(), Exception);
  EXPECT_EQ(Count("PREDREG"), 1);
  EXPECT_EQ(Count("PR_FILE"), 1);
  const Variant linked = Value("IMP_REG", "КодРегистр");
  EXPECT_TRUE(linked.IsNull() || linked.ToInt64() == 0);
  EXPECT_EQ(Count("REGISTRY"), 1);
  ASSERT_EQ(Count("REG_FILE"), 1);
  EXPECT_EQ(Value("REG_FILE", "ИмяФайла").ToString(), "LICO.JPG");
}

// The record source on a new person's card: the pre-registration and the
// foreign person shown, the citizen and the representative hidden; while it
// lives a pre-registration counts as not open elsewhere.
TEST_F(CreateRegistryRecord, TheRecordSourceNamesWhereTheRecordComesFrom) {
  AddPreRegistration({});
  AddRow(Connection(), "PERSON", {{"Фамилия", "Смит"}, {"КодГос-ва", 40}});
  SourceCard made = PersonCardWithSource();
  ASSERT_NE(made.source, nullptr);
  TCreatedRecordSourceFrame* source = made.source;
  Owned<TForm>& card = made.card;
  const auto shown = [&](const char* Frame) {
    return As<TControl>(FindComponentByName(source, Frame, true))->Visible();
  };
  EXPECT_TRUE(shown("DBEditFrame_PredReg"));
  EXPECT_TRUE(shown("DBEditFrame_Person"));
  EXPECT_FALSE(shown("DBEditFrame_PersRF"));
  EXPECT_FALSE(shown("DBEditFrame_LegRepr"));
  EXPECT_EQ(source->Source()->FieldByName("КодЛица")->AsInteger(), 1);
  Owned<TDataSet> pre(Connection()->OpenDataSet("PREDREG", true));
  TEvent_AskRecordOpen ask;
  ask.DataSet = pre.get();
  ask.Opened = true;
  SendEvent(GetAppEventList(), kEvAskRecordOpen, &ask);
  EXPECT_FALSE(ask.Opened);
  card->Show();
  QCoreApplication::processEvents();
  WindowShot(card.get(), "record_source_on_person_card.png");
}

// The ellipsis of the record source opens the record in its viewer, marked
// so that it cannot be changed there.
TEST_F(CreateRegistryRecord, TheSourcesEllipsisOpensItsRecordForViewingOnly) {
  AddPreRegistration({});
  AddRow(Connection(), "PERSON", {{"Фамилия", "Смит"}, {"КодГос-ва", 40}});
  SourceCard made = PersonCardWithSource();
  ASSERT_NE(made.source, nullptr);
  made.card->Show();
  const std::tuple<const char*, const char*, const char*> frames[] = {
      {"DBEditFrame_PredReg", "PREDREG", "КодПредРег"},
      {"DBEditFrame_Person", "PERSON", "КодЛица"}};
  for (const auto& [frame, table, key] : frames) {
    TDBObjectChoice* choice = FrameChoice(made.source, frame);
    ASSERT_NE(choice, nullptr) << frame;
    ASSERT_NE(choice->Ellipsis(), nullptr) << frame;
    std::string shownTable;
    int32_t shownKey = 0;
    bool modifiable = true;
    ModalScript script({[&](TCustomForm* Viewer) {
      if (auto* form = As<tCommonViewEditForm>(Viewer)) {
        TryGetTableName(form->MainDataSet(), shownTable);
        shownKey = form->MainDataSet()->FieldByName(key)->AsInteger();
        modifiable = form->MainDataSet()->get_Attr(kModifyingRefusedAttr).IsNull();
      }
      Viewer->SetModalResult(mrCancel);
    }});
    choice->Ellipsis()->Click();
    EXPECT_EQ(script.Done(), 1u) << frame;
    EXPECT_EQ(shownTable, table);
    EXPECT_EQ(shownKey, 1) << frame;
    EXPECT_FALSE(modifiable) << frame;
  }
}

// In the document dialog the owner is chosen, never erased: Backspace and
// Delete typed into its field change nothing.
TEST_F(CreateRegistryRecord, TheOwnerOfADocumentCannotBeErasedFromTheKeyboard) {
  AddRow(Connection(), "PERSON", {{"Фамилия", "Браун"}, {"КодГос-ва", 40}});
  AddRow(Connection(), "DOCUMENT", {{"КодВидДок", 10}, {"НомерДокум", "123456"}});
  AddRow(Connection(), "REGISTRY", {{"КодЛица", 1}, {"ДокумИГ", 1}, {"СвязьИГ", 1}});
  AddPreRegistration({});
  std::vector<std::pair<std::string, Variant>> seen;  // the text and the owner after each key
  ModalScript script({[&](TCustomForm* Dialog) {
    TDBObjectChoice* owner = FrameChoice(Dialog, "DBEditFrame_LinkToOwner");
    ASSERT_NE(owner, nullptr);
    auto* editor = As<TWinControl>(owner->EditorControl());
    ASSERT_NE(editor, nullptr);
    owner->RefreshDescription();
    editor->SetFocus();
    QCoreApplication::processEvents();
    QWidget* typed = QApplication::focusWidget();
    auto* line = qobject_cast<QLineEdit*>(typed);
    ASSERT_NE(line, nullptr) << "the owner's field takes the keys";
    const auto state = [&] {
      return std::pair{line->text().toStdString(), owner->Field()->AsVariant()};
    };
    seen.push_back(state());
    line->end(false);
    PressKey(typed, Qt::Key_Backspace);
    seen.push_back(state());
    line->home(false);
    PressKey(typed, Qt::Key_Delete);
    seen.push_back(state());
    Dialog->SetModalResult(mrOk);
  }});
  ASSERT_EQ(Run(), kRegistryCreated);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[0].first.empty());
  EXPECT_EQ(seen[0].second.ToInt64(), 1);
  for (size_t key : {1u, 2u}) {
    EXPECT_EQ(seen[key].first, seen[0].first) << key;
    EXPECT_EQ(seen[key].second.ToInt64(), 1) << key;
  }
  EXPECT_EQ(Value("REGISTRY", "КодЛица", 2).ToInt64(), 1);
}

// An address that is no FIAS address: the clerk's dialog continues with it
// or refuses it, through its own buttons.
TEST_F(CreateRegistryRecord, TheNonFiasAddressDialogContinuesOrRefuses) {
  AddRow(Connection(), "ADDRESS", {{"ТипАдреса", 2}});
  AddPreRegistration({{"КодАдреса", 1}});
  for (const char* button : {"CancelButton", "AcceptButton"}) {
    std::string caption, accept, refuse;
    ModalScript script(
        {[&](TCustomForm* Dialog) {
           caption = Dialog->Caption();
           accept = As<TButton>(FindComponentByName(Dialog, "AcceptButton", true))->Caption();
           refuse = As<TButton>(FindComponentByName(Dialog, "CancelButton", true))->Caption();
           if (std::string(button) == "AcceptButton") WindowShot(Dialog, "non_fias_address.png");
           As<TButton>(FindComponentByName(Dialog, button, true))->Click();
         },
         [](TCustomForm* Registration) { Registration->SetModalResult(mrOk); }});
    const int result = Run(false);
    EXPECT_EQ(caption, _SAddressCaption);
    EXPECT_EQ(accept, _SAddressContinue);
    EXPECT_EQ(refuse, _SAddressCheck);
    if (std::string(button) == "CancelButton") {
      EXPECT_EQ(result, kRegistryAddressRefused);
      EXPECT_EQ(script.Done(), 1u);
      EXPECT_EQ(Count("PERSON"), 0);
      EXPECT_EQ(Count("PREDREG"), 1);
    } else {
      EXPECT_EQ(result, kRegistryCreated);
      EXPECT_EQ(script.Done(), 2u) << "the registration's card follows";
      EXPECT_EQ(Count("PREDREG"), 0);
      ASSERT_EQ(Count("REGISTRY"), 1);
      EXPECT_EQ(Value("REGISTRY", "КодЛица").ToInt64(), 1);
    }
  }
}

// A typed pre-registration with the names in Latin letters: the new person
// has them in its Latin fields only, and the next such pre-registration
// finds that person through those fields.
TEST_F(CreateRegistryRecord, LatinNamesGoIntoTheLatinFieldsAndAreFoundThere) {
  const auto addTyped = [&] {
    AddPreRegistration({{"КодРежВвод", 1},
                        {"Фамилия", "SMITH"},
                        {"Имя", "JOHN"},
                        {"ФамилияЛат", Variant()},
                        {"ИмяЛат", Variant()}});
  };
  addTyped();
  ASSERT_EQ(Run(), kRegistryCreated);
  ASSERT_EQ(Count("PERSON"), 1);
  EXPECT_EQ(Value("PERSON", "ФамилияЛат").ToString(), "SMITH");
  EXPECT_EQ(Value("PERSON", "ИмяЛат").ToString(), "JOHN");
  for (const char* cyrillic : {"Фамилия", "Имя"}) {
    const Variant name = Value("PERSON", cyrillic);
    EXPECT_TRUE(name.IsNull() || name.ToString().empty()) << cyrillic;
  }
  addTyped();
  ModalScript unexpected({[](TCustomForm* Dialog) {
    ADD_FAILURE() << "shown: " << Dialog->ClassName();
    Dialog->SetModalResult(mrCancel);
  }});
  ASSERT_EQ(Run(), kRegistryCreated);
  EXPECT_EQ(Count("PERSON"), 1);
  ASSERT_EQ(Count("REGISTRY"), 2);
  EXPECT_EQ(Value("REGISTRY", "КодЛица", 2), Value("PERSON", "КодЛица"));
}

}  // namespace
