// Record cards over real engine tables through the test connection: the
// card of each row command, the insert button's restrictions, the record
// number box, closing with OK and Cancel, the "already open" check, the
// routines that find a card, the framework's default card answers, and a
// picture of the automatic card.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dbctrls.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/timers.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/row_checker.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/cards/card_schema.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/buttons/actions_button.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/card_handler.h"
#include "uiframework/forms/cards/find_card.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/data_links.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/layouts/form_resizer.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/row_command_access.h"

namespace {

// A small stored frame for cards that need no automatic arrangement.
constexpr char kFrame[] = "{TEST-CARD-FRAME}";
// Three pages rather than two, so that a step forward, a step back and the wrap at either end land
// on different pages.
constexpr char kPagedFrame[] = "{TEST-PAGED-FRAME}";
// Stands in for the stored layouts: a request for one of the two test ids gets a stream parsed
// from the text here. The stream leaves its owner through release, so from then on whoever reads
// Result has to free it.
void AnswerFrame(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetComponentStream*>(event.Data);
  if (data->LayoutId == kFrame) {
    data->Result = FormStream(
                       "object CardFrame: TFrame\r\n  Width = 300\r\n  Height = 40\r\n"
                       "  object Inside: TPanel\r\n    Align = alClient\r\n  end\r\nend\r\n")
                       .release();
  } else if (data->LayoutId == kPagedFrame) {
    data->Result = FormStream(
                       "object PagedFrame: TFrame\r\n  Width = 300\r\n  Height = 120\r\n"
                       "  object MainPageControl: TPageControl\r\n    Align = alClient\r\n"
                       "    object Page1: TTabSheet\r\n      Caption = 'Стр 1'\r\n    end\r\n"
                       "    object Page2: TTabSheet\r\n      Caption = 'Стр 2'\r\n    end\r\n"
                       "    object Page3: TTabSheet\r\n      Caption = 'Стр 3'\r\n    end\r\n"
                       "  end\r\nend\r\n")
                       .release();
  } else {
    // Leaves Handled untouched, so a request for another layout, such as the stations card, can
    // still be answered elsewhere.
    return;
  }
  event.Handled = true;
}

// Shows Form modally; Act runs once the loop runs and ends it.
TModalResult ShowAndAct(TCustomForm* Form, const std::function<void()>& Act) {
  // Must be queued before ShowModal, which does not return until the form closes. The zero timer
  // waits for the modal loop, and Act has to set a modal result or click a closing button, or the
  // test hangs.
  QTimer::singleShot(0, Form->Widget(), Act);
  return Form->ShowModal();
}

// Gives each test three registrations in a fresh engine database, a list open on them, the form
// library with the two test layouts, and message boxes that are recorded instead of shown.
class Cards : public WidgetsTest {
 protected:
  void SetUp() override {
    StartComponentLoader();
    InstallFormsLibrary(true);
    InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
    // The engine keeps texts in the OEM code page.
    const std::string surname = os::AnsiToOem("Иванов");
    // Rows 1, 2 and 3 get the rooms 101, 102 and 103 and the same surname. In these tests record
    // number and card number therefore agree, and a fourth row can only come from a card.
    for (int32_t n : {1, 2, 3})
      dbtest::EngineDb::Add(db.Table("REGCARDS"), {{"НОМЕР", n}, {"КОМНАТА", 100 + n}},
                            {{"ФАМИЛИЯ", surname.c_str()}});
    list.reset(OpenTable(&connection, "REGCARDS"));
    saved = MessageBoxWindowProc;
    shown.clear();
    // Answers OK at once, so no box waits for a user. The lambda captures nothing because it has
    // to convert to a plain function pointer.
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      shown.push_back(text);
      return kMbResultOk;
    };
  }
  void TearDown() override {
    // Put back because the procedure is global to the program and would otherwise go on recording
    // in later tests.
    MessageBoxWindowProc = saved;
    RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
    InstallFormsLibrary(false);
    StopComponentLoader();
  }
  // A dataset of REGCARDS on the same record as the list.
  Owned<TDataSet> RecordOf(TDataSet* browse) {
    Owned<TDataSet> record(OpenTable(&connection, "REGCARDS"));
    // Matches by position, not by key. A card works on this second dataset, so its edits do not
    // put the list itself into an edit state.
    record->SetRecNo(browse->RecNo());
    return record;
  }
  // Counts through a newly opened dataset, so the answer does not depend on what the list or a
  // card's record has already read.
  int Rows() {
    Owned<TDataSet> fresh(OpenTable(&connection, "REGCARDS"));
    return fresh->RecordCount();
  }

  // Static because the message procedure, a plain function, has no fixture object to reach. SetUp
  // clears it since it outlives each test.
  static inline std::vector<std::string> shown;
  // The order of these members matters: the connection is built from the database and the list
  // from the connection, and destruction runs the other way round.
  dbtest::EngineDb db{&cardtest::CardSchema};
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> list;
  TMessageBoxWindowProc saved = nullptr;
};

TEST_F(Cards, EachCommandGetsItsCardAndADeletionNone) {
  struct Case {
    TRowCommand command;
    bool edit;
  };
  for (Case c : {Case{ROW_DOUBLE, true}, Case{ROW_INSERT, true}, Case{ROW_MODIFY, true},
                 Case{ROW_VIEW, false}}) {
    // Declared before the card in this and the other tests, so that the card is destroyed first,
    // while its dataset still exists.
    Owned<TDataSet> record = RecordOf(list.get());
    Owned<tCommonViewEditForm> card(
        CreateFormByCommand(list.get(), record.get(), kFrame, c.command));
    // The two checks together ask for exactly one kind: an edit card for double, insert and
    // modify, a view card for view.
    EXPECT_EQ(As<tDataChangeForm>(card.get()) != nullptr, c.edit) << int(c.command);
    EXPECT_EQ(As<tViewForm>(card.get()) != nullptr, !c.edit) << int(c.command);
  }
  // Taken before the failing call and compared after it, so a form built and then left behind by
  // the exception would show up as one too many.
  const int forms = Screen()->FormCount();
  Owned<TDataSet> record = RecordOf(list.get());
  try {
    CreateFormByCommand(list.get(), record.get(), kFrame, ROW_DELETE);
    ADD_FAILURE() << "a deletion has no card";
  } catch (const ECreateFormByCommand_InvalidCommand& e) {
    EXPECT_EQ(std::string(e.Message()), "Невозможно построить карточку для операции \"удаление\".");
  }
  EXPECT_EQ(Screen()->FormCount(), forms);
}

// A card handler whose own set-up fails is gone at once; freeing the card
// afterwards must not call it back.
TEST_F(Cards, AHandlerWhoseSetUpFailsIsNotCalledWhenTheCardIsFreed) {
  struct TFailingHandler : TCommonViewEditFormHandler {
    // The base constructor has finished when this body throws, so C++ runs the base destructor,
    // and that is the handler's only chance to leave the card. The derived object itself never
    // comes to life.
    explicit TFailingHandler(tCommonViewEditForm* Form) : TCommonViewEditFormHandler(Form) {
      throw EAbort("");
    }
  };
  Owned<TDataSet> record = RecordOf(list.get());
  Owned<tCommonViewEditForm> card(CreateFormByCommand(list.get(), record.get(), kFrame, ROW_VIEW));
  EXPECT_THROW(TFailingHandler{card.get()}, EAbort);
  // A handler still registered would be called here through a dangling pointer.
  card.reset();
}

TEST_F(Cards, AViewCardClosesWithCancelAndHasNoEditButtons) {
  Owned<TDataSet> record = RecordOf(list.get());
  Owned<tViewForm> card(CreateDataViewForm(list.get(), record.get(), kFrame));
  EXPECT_EQ(card->Button->Caption(), "Закрыть");
  EXPECT_EQ(card->DBNavigator_Editting->Width(), 0);
  // The card turns the dataset's controller view-only for its lifetime. The record outlives the
  // card here, so the state can be checked again after the reset.
  EXPECT_TRUE(GetRecordController(record.get())->ViewOnly());
  EXPECT_EQ(ShowAndAct(card.get(), [&] { card->Button->Click(); }), mrCancel);
  card.reset();
  EXPECT_FALSE(GetRecordController(record.get())->ViewOnly()) << "the card gives editing back";
}

// Refuses the insert command alone. The message is filled in on each call, but the result is false
// only for ROW_INSERT.
bool RefuseInsert(TDataSet*, TRowCommand Command, std::string& Message, bool) {
  Message = "Нельзя";
  return Command != ROW_INSERT;
}

TEST_F(Cards, TheInsertButtonGoesWhereNoRecordMayBeAdded) {
  struct Case {
    const char* why;
    std::function<void(TDataSet*)> arrange;
    std::function<void(TDataSet*)> undo;
  };
  const auto visible = [](tCommonViewEditForm* card) {
    // VisibleButtons is a bit set with one bit per button, indexed by the button's number.
    return (card->DBNavigator_Editting->VisibleButtons() & (1u << nbInsert)) != 0;
  };
  // Being optional, the checker can start in one lambda and end in another: emplace registers it
  // before the card is built, reset takes it away after.
  std::optional<testsupport::ScopedRowChecker> refusing;
  std::vector<Case> cases = {
      {"view-only controller", [](TDataSet* d) { GetRecordController(d)->SetViewOnly(true); },
       [](TDataSet*) {}},
      {"a link list's record",
       [](TDataSet* d) { d->set_Attr(kOneKeyForChangeAttr, Variant(true)); }, [](TDataSet*) {}},
      {"insert refused", [&](TDataSet*) { refusing.emplace(&RefuseInsert); },
       [&](TDataSet*) { refusing.reset(); }},
  };
  {
    // The counter-case: with nothing arranged the button is there, so the loop below cannot pass
    // merely because it never shows.
    Owned<TDataSet> record = RecordOf(list.get());
    Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), kFrame));
    EXPECT_TRUE(visible(card.get())) << "nothing refuses";
    EXPECT_TRUE(card->DBNavigator_Scrolling->Visible());
  }
  for (const Case& c : cases) {
    Owned<TDataSet> record = RecordOf(list.get());
    // Has to come before the card is created, as the expectations rely on what the card found
    // then. Undoing straight afterwards changes nothing for the finished card. The first two cases
    // need no undo, since they mark only this pass's own record.
    c.arrange(record.get());
    Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), kFrame));
    c.undo(record.get());
    EXPECT_FALSE(visible(card.get())) << c.why;
    EXPECT_EQ(card->DBNavigator_Editting->Width(), 0) << c.why;
  }
  // A one-record card: no scrolling, no number to type, no insert or delete.
  Owned<TDataSet> record = RecordOf(list.get());
  // Set on the list, not on the record, and cleared once the card exists; the card keeps the
  // arrangement it was built with.
  list->set_Attr(kSingleRecordCardAttr, Variant(true));
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), kFrame));
  list->set_Attr(kSingleRecordCardAttr, Variant());
  EXPECT_FALSE(card->DBNavigator_Scrolling->Visible());
  EXPECT_FALSE(card->Edit_RecNo->Enabled());
  EXPECT_FALSE(visible(card.get()));
}

TEST_F(Cards, TheRecordNumberBoxMovesTheListOrBeepsAndRestores) {
  list->SetRecNo(2);
  Owned<TDataSet> record = RecordOf(list.get());
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), kFrame));
  EXPECT_EQ(card->Edit_RecNo->Text(), "2");
  EXPECT_EQ(card->RecordCount->Text(), "3");
  // With three records, 0 and 4 lie outside 1 to 3, 2 is the current record and the empty text is
  // no number. After each of them the box reads 2 again and the list has not moved.
  for (const char* typed : {"0", "4", "2", ""}) {
    card->Edit_RecNo->SetText(typed);
    card->ChangeRecNo(true);
    EXPECT_EQ(card->Edit_RecNo->Text(), "2") << typed;
    EXPECT_EQ(list->RecNo(), 2) << typed;
  }
  card->Edit_RecNo->SetText("3");
  card->ChangeRecNo(true);
  EXPECT_EQ(list->RecNo(), 3);
  EXPECT_EQ(card->Edit_RecNo->Text(), "3");

  // Keys: letters never reach the box; Enter there applies and keeps the
  // card open, Esc restores.
  bool closedByKey = false;
  ShowAndAct(card.get(), [&] {
    // Focus takes hold only in an active window, so this and the focus check run inside the modal
    // loop, where the card is shown.
    QApplication::setActiveWindow(card->Widget());
    card->Edit_RecNo->SetFocus();
    EXPECT_TRUE(card->Edit_RecNo->Focused());
    TEvent_Control_KeyPress letter{card->Edit_RecNo, 'x'};
    SendEvent(card->Edit_RecNo, kEvControlKeyPress, &letter);
    // A key set to 0 has been swallowed by the box.
    EXPECT_EQ(letter.Key, 0);
    card->Edit_RecNo->SetText("1");
    TEvent_Control_KeyPress enter{card->Edit_RecNo, '\r'};
    SendEvent(card->Edit_RecNo, kEvControlKeyPress, &enter);
    EXPECT_EQ(list->RecNo(), 1);
    // Asks the card the question its closing keys raise. CanClose starts as true, so the false
    // expected below must come from the card, whose number box has the focus.
    TEvent_FormCloseKey ask{card.get(), '\r', true};
    SendEvent(card.get(), kEvFormCloseKey, &ask);
    closedByKey = ask.CanClose;
    // 9 is never applied: Esc comes before Enter and brings back 1, the record the list reached a
    // moment ago.
    card->Edit_RecNo->SetText("9");
    TEvent_Control_KeyPress esc{card->Edit_RecNo, 27};
    SendEvent(card->Edit_RecNo, kEvControlKeyPress, &esc);
    EXPECT_EQ(card->Edit_RecNo->Text(), "1");
    card->SetModalResult(mrCancel);
  });
  EXPECT_FALSE(closedByKey) << "Enter in the number box does not close the card";
}

TEST_F(Cards, ClosingPostsOnOkCancelsOnCancelAndKeepsTheEditOtherwise) {
  Owned<TDataSet> record = RecordOf(list.get());
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), kFrame));
  // The card is shown on a record already being inserted, so closing it has something to post. The
  // three stored rows become four.
  record->Insert();
  record->FieldByName("ФАМИЛИЯ")->SetAsString("Петрова");
  EXPECT_EQ(ShowAndAct(card.get(), [&] { card->Button->Click(); }), mrOk);
  EXPECT_EQ(record->State(), dsBrowse);
  EXPECT_EQ(Rows(), 4);

  record->Insert();
  EXPECT_EQ(ShowAndAct(card.get(), [&] { card->SetModalResult(mrCancel); }), mrCancel);
  EXPECT_EQ(record->State(), dsBrowse);
  EXPECT_TRUE(record->ControlsDisabled()) << "given back at the next idle pass";
  // Idle passes are run by hand, at most eight, so controls that never come back fail the next
  // check instead of looping for ever.
  for (int i = 0; i < 8 && record->ControlsDisabled(); ++i) GetIdleManager(nullptr)->Perform();
  EXPECT_FALSE(record->ControlsDisabled());

  record->Insert();
  // A modal result other than OK and Cancel must leave the insert pending.
  EXPECT_EQ(ShowAndAct(card.get(), [&] { card->SetModalResult(7); }), 7);
  EXPECT_EQ(record->State(), dsInsert) << "neither OK nor Cancel";
  // Ends the insert the card left open. The count stays at 4, since neither of the last two
  // inserts was posted.
  record->Cancel();
  EXPECT_EQ(Rows(), 4);
}

TEST_F(Cards, ACardFreedBeforeItsIdlePassGivesTheControlsBack) {
  Owned<TDataSet> record = RecordOf(list.get());
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), kFrame));
  record->Insert();
  ShowAndAct(card.get(), [&] { card->SetModalResult(mrCancel); });
  EXPECT_TRUE(record->ControlsDisabled());
  // No idle pass has run since the cancel, so the card's destruction itself has to enable the
  // controls again; otherwise the surviving dataset would stay cut off from its controls.
  card.reset();
  EXPECT_FALSE(record->ControlsDisabled());
}

TEST_F(Cards, ASecondCardOnTheSameRecordSaysSoAndANewRecordNever) {
  Owned<TDataSet> first = RecordOf(list.get());
  Owned<tDataChangeForm> open(CreateDataChangeForm(list.get(), first.get(), kFrame));
  // The second card gets a list of its own, so it can scroll while the first card's list and
  // record stay on record 1.
  Owned<TDataSet> other(OpenTable(&connection, "REGCARDS"));
  Owned<TDataSet> second = RecordOf(list.get());
  Owned<tDataChangeForm> card(CreateDataChangeForm(other.get(), second.get(), kFrame));
  ShowAndAct(card.get(), [&] { card->SetModalResult(mrCancel); });
  EXPECT_EQ(shown, std::vector<std::string>{"Карточка этой записи уже открыта!"});

  // Scrolling away is quiet; scrolling back onto the open record says it again.
  shown.clear();
  // The card's record moves first and its list after it, in both directions. On the way back the
  // two moves together must give one message, not two.
  second->SetRecNo(2);
  other->SetRecNo(2);
  EXPECT_TRUE(shown.empty());
  second->SetRecNo(1);
  other->SetRecNo(1);
  EXPECT_EQ(shown.size(), 1u);

  // Nor may it be deleted meanwhile.
  shown.clear();
  EXPECT_THROW(CheckDeleteRecordAvailable(card.get(), second.get()), EAbort);
  EXPECT_EQ(shown,
            std::vector<std::string>{"Запись не может быть удалена, поскольку она уже открыта!"});
  // Record 3 is open in no card, so the same check now has to return without throwing.
  second->SetRecNo(3);
  CheckDeleteRecordAvailable(card.get(), second.get());

  shown.clear();
  Owned<TDataSet> fresh = RecordOf(list.get());
  Owned<tDataChangeForm> insert(CreateDataChangeForm(list.get(), fresh.get(), kFrame));
  // This record starts out on record 1, which the first card still holds open. Inserting before
  // the card is shown turns it into a new one, so no message may appear.
  fresh->Insert();
  ShowAndAct(insert.get(), [&] { insert->SetModalResult(mrCancel); });
  EXPECT_TRUE(shown.empty()) << "a new record is open nowhere";
}

TEST_F(Cards, NestedCardsAreFoundOutwardsByTheirTables) {
  Owned<TDataSet> persons(OpenTable(&connection, "PERSON"));
  Owned<tDataChangeForm> outer(CreateDataChangeForm(nullptr, persons.get(), kFrame));
  // The inner card's dataset belongs to the outer card, as a section's does.
  TDataSet* addresses = CreateTable(&connection, "ADDRESS");
  // Makes the outer card the owner, which is why this dataset is a raw pointer. The inner card
  // uses it and is declared later, so it goes before the outer card frees it.
  outer->InsertComponent(addresses);
  Owned<tDataChangeForm> inner(CreateDataChangeForm(nullptr, addresses, kFrame));
  TComponent* inside = inner->Contents;
  tCommonViewEditForm* found = nullptr;
  // The names are matched from the innermost card outwards, and the card of the last name is
  // returned. Address then person leads to the outer card; one name alone stops at the inner one,
  // whatever its letter case. The reversed order fails, and so does a third name with no third
  // card.
  EXPECT_TRUE(TryGetContextDataChangeFormIfTableNamesMatch(inside, {"ADDRESS", "PERSON"}, found));
  EXPECT_EQ(found, outer.get());
  EXPECT_TRUE(TryGetContextDataChangeFormIfTableNamesMatch(inside, {"address"}, found));
  EXPECT_EQ(found, inner.get());
  EXPECT_FALSE(TryGetContextDataChangeFormIfTableNamesMatch(inside, {"PERSON", "ADDRESS"}, found));
  EXPECT_FALSE(
      TryGetContextDataChangeFormIfTableNamesMatch(inside, {"ADDRESS", "PERSON", "X"}, found));
  TSBaseClass* context = nullptr;
  // Has neither an owner nor a card around it, so the search has nowhere to go and must say no.
  TComponent loose(nullptr);
  EXPECT_FALSE(TryFindDataChangeFormEx(&loose, found, context));
  // A detail dataset begotten by a dataset of the outer card: the card, and
  // the begetter context as what it was reached through.
  Owned<TDataSet> detail(CreateTable(&connection, "ADDRESS"));
  // Links the detail to the dataset owned by the outer card. The search goes from the detail
  // through this link to that owner, and so ends at the outer card although the inner one shows
  // the same dataset.
  TBegetterContext* begotten =
      CreateBegetter(addresses, detail.get(), BegetterRelation_EntityDetail);
  EXPECT_TRUE(TryFindDataChangeFormEx(detail.get(), found, context));
  EXPECT_EQ(found, outer.get());
  EXPECT_EQ(context, begotten);
  // A control in a related object's chooser inside a list on the card: the
  // card, and the list as the outer of the two contexts.
  auto* browser = new TTableBrowser(outer.get());
  browser->SetParent(outer.get());
  auto* choice = new TDBObjectChoice(outer.get());
  choice->SetParent(browser);
  auto* deep = new TPanel(outer.get());
  // The chain of parents is now panel, chooser, list, card. Two contexts lie on the way, and the
  // outermost one, the list, is reported.
  deep->SetParent(choice);
  EXPECT_TRUE(TryFindDataChangeFormEx(deep, found, context));
  EXPECT_EQ(found, outer.get());
  EXPECT_EQ(context, browser);
  // The chooser alone is the context of what lies inside it.
  choice->SetParent(outer.get());
  EXPECT_TRUE(TryFindDataChangeFormEx(deep, found, context));
  EXPECT_EQ(context, choice);
}

TEST_F(Cards, TheStationsTableGetsItsStoredCardInAnyLetterCase) {
  Owned<TDataSet> stations(OpenTable(&connection, "stations"));
  stations->Insert();
  stations->FieldByName("КодСтанции")->SetAsInteger(1);
  stations->FieldByName("ИмяСтанции")->SetAsString("РЕСЕПШН");
  stations->Post();
  Owned<TDataSet> record(OpenTable(&connection, "stations"));
  // No layout is named here, so the card has to be chosen by the table. The schema spells the name
  // in lower case, and finding Edit_StationName shows that the stored card was used rather than an
  // automatic one.
  Owned<TForm> card(CreateForm(stations.get(), record.get(), ROW_MODIFY));
  ASSERT_NE(As<tDataChangeForm>(card.get()), nullptr);
  auto* edit = As<TDBEdit>(FindComponentByName(card.get(), "Edit_StationName", true));
  ASSERT_NE(edit, nullptr);
  // The control must share the card's own data source, or it would not follow the record being
  // edited.
  EXPECT_EQ(edit->DataSource(), As<tDataChangeForm>(card.get())->DataSource);
  EXPECT_EQ(edit->Text(), "РЕСЕПШН");
}

TEST_F(Cards, APagedCardTurnsItsPagesByItsMenu) {
  Owned<TDataSet> record = RecordOf(list.get());
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), kPagedFrame));
  auto* pages = As<TPageControl>(FindComponentByName(card.get(), "MainPageControl", true));
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(pages->PopupMenu(), nullptr);
  // The menu exists for its two actions and must not pop up by itself.
  EXPECT_FALSE(pages->PopupMenu()->AutoPopup());
  ASSERT_EQ(pages->PopupMenu()->Items()->Count(), 2);
  auto* previous = As<TBasicAction>(FindComponentByName(card.get(), "Action_Previous", true));
  auto* next = As<TBasicAction>(FindComponentByName(card.get(), "Action_Next", true));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(As<TCustomAction>(next)->Caption(), "Следующая вкладка");
  // Starting on page 0 of three, next goes to 1, then 2, then round to 0. One step back from there
  // gives 2.
  for (int expected : {1, 2, 0}) {
    next->Execute();
    EXPECT_EQ(pages->ActivePageIndex(), expected);
  }
  previous->Execute();
  EXPECT_EQ(pages->ActivePageIndex(), 2) << "from the first page back to the last";
  // A card without a page control gets no paging actions. The lookup used here returns null for a
  // missing name.
  Owned<tDataChangeForm> plain(CreateDataChangeForm(list.get(), record.get(), kFrame));
  EXPECT_EQ(TryFindComponentByName(plain.get(), "Action_Next", true), nullptr);
}

// Types Text into the edit frame of FieldName on Card, as keys.
void TypeInto(tCommonViewEditForm* Card, const std::string& FieldName, const QString& Text) {
  TDBEditFrame* frame = nullptr;
  for (int i = 0; i < Card->ComponentCount() && frame == nullptr; ++i) {
    auto* f = As<TDBEditFrame>(Card->Components(i));
    if (f != nullptr && f->FieldName() == FieldName) frame = f;
  }
  // In a helper this leaves only the helper, not the calling test, so the typing is skipped and
  // the test runs on with a recorded failure.
  ASSERT_NE(frame, nullptr) << FieldName;
  TWinControl* control = frame->GetControl();
  for (QChar c : Text) {
    // Only the text of the event matters here, which lets Cyrillic letters be typed without a key
    // code for them.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(control->Widget(), &press);
  }
}

TEST_F(Cards, AnInsertCommandFillsAndPostsAnAutomaticCard) {
  // These are static because the handler below becomes a plain function and can capture nothing.
  static tCommonViewEditForm* seen = nullptr;
  static TSize size;
  const TComEventHandler fill = ProcToEventHandler([](void*, TComEvent& event) {
    seen = As<tCommonViewEditForm>(static_cast<TEvent_RowCommandForm*>(event.Data)->Form);
    if (seen == nullptr) return;
    // The event comes while the form is being prepared, before its modal loop runs. The typing is
    // therefore queued, and the size is read once the card is up.
    QTimer::singleShot(0, seen->Widget(), [] {
      size = TSize{seen->Width(), seen->Height()};
      TypeInto(seen, "ФАМИЛИЯ", QString::fromUtf16(u"Сидорова"));
      TypeInto(seen, "ГОРОД", QString::fromUtf16(u"Тверь"));
      seen->Button->Click();
    });
  });
  InstallAppEventHandler(kEvPrepareRowCommandForm, fill);
  // Returns only after the queued click has closed the card. From here on seen is merely compared
  // with null, and the size was copied while the card was open.
  PerformRowCommand(list.get(), ROW_INSERT);
  RemoveAppEventHandler(kEvPrepareRowCommandForm, fill);
  ASSERT_NE(seen, nullptr);
  EXPECT_GT(size.cx, 0);
  EXPECT_LE(size.cx, kAutoCardWidth);
  EXPECT_LE(size.cy, kAutoCardMaxHeight);
  Owned<TDataSet> stored(OpenTable(&connection, "REGCARDS"));
  ASSERT_EQ(stored->RecordCount(), 4);
  // The new registration is expected behind the three original ones.
  stored->Last();
  EXPECT_EQ(stored->FieldByName("ФАМИЛИЯ")->AsString(), "Сидорова");
  EXPECT_EQ(stored->FieldByName("ГОРОД")->AsString(), "Тверь");
}

TEST_F(Cards, AnAutomaticCardWithoutFieldsIsNotBuilt) {
  const TComEventHandler none = ProcToEventHandler([](void*, TComEvent& event) {
    auto* data = static_cast<TEvent_DBFieldEnableRules*>(event.Data);
    // Denies both edit and insert for each field asked about, so the automatic arrangement finds
    // nothing to place.
    data->Edit = data->Insert = false;
    event.Handled = true;
  });
  InstallAppEventHandler(kEvDBFieldEnableRules, none);
  Owned<TDataSet> record = RecordOf(list.get());
  const int forms = Screen()->FormCount();
  // An empty layout id asks for the automatic card. The form count afterwards shows that the
  // half-built form went away with the exception.
  EXPECT_THROW(CreateDataChangeForm(list.get(), record.get(), ""), EAbort);
  RemoveAppEventHandler(kEvDBFieldEnableRules, none);
  EXPECT_EQ(Screen()->FormCount(), forms);
}

// The automatic edit card of a registration, drawn for a look.
TEST_F(Cards, TheAutomaticEditCardIsDrawn) {
  Owned<TDataSet> record = RecordOf(list.get());
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), ""));
  record->Edit();
  // The record went into edit after the card was created, so the captions are brought up to date
  // by hand; the save caption checked below belongs to that state.
  card->UpdateCaptionsByState();
  card->Show();
  QCoreApplication::processEvents();
  QImage image = card->Widget()->grab().toImage();
  TempDir dir;
  // With the variable set, the picture goes to that folder under a fixed name and replaces the one
  // from an earlier run. Otherwise it goes to a temporary folder.
  const char* keep = std::getenv("KALO_PICTURES_DIR");
  const std::string path = (keep != nullptr ? std::string(keep) : dir.path()) + "/record_card.png";
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
  // The bottom panel lies below the fields.
  EXPECT_GE(card->ControlPanel->Top(), card->WorkSpace->Top() + card->WorkSpace->Height());
  EXPECT_EQ(card->Button->Caption(), "Сохранить");
  record->Cancel();
}

// Every control below Parent lies inside its parent.
void ExpectInside(TWinControl* Parent) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* c = Parent->Controls(i);
    // Skips a hidden control with all its children, since what is not shown cannot be cut off.
    if (!c->Visible()) continue;
    EXPECT_LE(c->Left() + c->Width(), Parent->ClientWidth()) << c->Name();
    EXPECT_LE(c->Top() + c->Height(), Parent->ClientHeight()) << c->Name();
    // Only windowed controls have children. Each level is measured against its own parent's client
    // area, as positions are relative to the parent.
    if (auto* w = dynamic_cast<TWinControl*>(c)) ExpectInside(w);
  }
}

TEST_F(Cards, TheGuestCardGrowsByTwoFontStepsWithNothingCutOff) {
  // A desk screen: room for the larger card.
  const TRect work{0, 0, 1600, 1000};
  // Replaces the work area for the whole program, so the null at the end of the test matters:
  // later cards would otherwise be laid out for 1600 by 1000.
  Screen()->SetWorkAreaRect(&work);
  Owned<TDataSet> record = RecordOf(list.get());
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), ""));
  card->Show();
  QCoreApplication::processEvents();
  TempDir dir;
  const char* keep = std::getenv("KALO_PICTURES_DIR");
  const std::string folder = keep != nullptr ? std::string(keep) : dir.path();
  ASSERT_TRUE(card->Widget()->grab().toImage().save(
      QString::fromStdString(folder + "/guest_card_before.png")));
  const int32_t before = card->Font()->Size();
  TResizeAbstract* resizer = GetFormResizer(card.get());
  for (int i = 0; i < 2; ++i) {
    // Control with the keypad plus is one step up in font size. Two presses must raise it by
    // exactly 2, even though the step timer is fired only once afterwards.
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QApplication::sendEvent(card->Widget(), &plus);
  }
  // Runs the pending step at once instead of waiting for the timer to expire.
  resizer->StepTimer()->Timer();
  // The actions button finds its corner again at its next idle pass, run
  // here at once.
  As<TMeridButtonPanel>(GetSActionsButton(card.get())->get_Control()->Parent())->LayoutButtons();
  QCoreApplication::processEvents();
  EXPECT_EQ(card->Font()->Size(), before + 2);
  ASSERT_TRUE(card->Widget()->grab().toImage().save(
      QString::fromStdString(folder + "/guest_card_after.png")));
  ExpectInside(card.get());
  Screen()->SetWorkAreaRect(nullptr);
}

TEST_F(Cards, AFieldAsksTheShownCardForItsControl) {
  Owned<TDataSet> record = RecordOf(list.get());
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), ""));
  TWinControl* focused = nullptr;
  ShowAndAct(card.get(), [&] {
    QApplication::setActiveWindow(card->Widget());
    record->FieldByName("ГОРОД")->FocusControl();
    // Read while the card is still open and active; only the pointer is carried out of the loop.
    // The field's name is then found through the data link of that control.
    focused = card->ActiveControl();
    card->SetModalResult(mrCancel);
  });
  ASSERT_NE(focused, nullptr);
  auto* link = As<TFieldDataLink>(GetDataLink(focused));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->FieldName(), "ГОРОД");
}

}  // namespace
