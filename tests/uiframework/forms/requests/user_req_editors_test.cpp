// The editors of the user request kinds, over the request database's
// GUESTS and ROOMS on engine tables: reached through the request editor's
// click codes and the application's edit event.
#include "uiframework/forms/requests/user_req_editors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

#include "core/sys/message_box.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/dop_req.h"
#include "dblayer/requests/dow_req.h"
#include "dblayer/requests/grproj_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/record_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/techinfo_req.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/grids.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/requests/diff_dialog.h"
#include "uiframework/forms/requests/field_viewer.h"
#include "uiframework/forms/requests/fields_pair_dlg.h"
#include "uiframework/forms/requests/req_editor.h"
#include "uiframework/requests/dataset_limits.h"
#include "uiframework/requests/record_req_edits.h"

namespace {

using namespace dbtest;

// The request tables and VISITS: ВИЗИТ (long, main, unique), the dates
// ДАТА1 and ДАТА2 and the times ВРЕМЯ1 and ВРЕМЯ2.
TSchemaDef* WithVisits(const std::string& folder) {
  // Starts from the common request schema, so GUESTS and ROOMS stay available beside the added
  // table.
  TSchemaDef* d = MakeRequestSchema(folder);
  const auto field = FieldAdder(d);
  TSubSchema* visits = AddTable(d, "VISITS", "Визиты", kSubKindEngine);
  Use(visits, field("ВИЗИТ", indLongInt, 11), kSfMain | kSfUnique);
  for (const char* name : {"ДАТА1", "ДАТА2"}) Use(visits, field(name, indDate, 10), kSfData);
  for (const char* name : {"ВРЕМЯ1", "ВРЕМЯ2"}) Use(visits, field(name, indTime, 8), kSfData);
  visits->PutModeOpen(7);
  return d;
}
// The values follow the order of the Use calls in WithVisits: ВИЗИТ is 1, ДАТА1 is 2 and ВРЕМЯ2 is
// 5. Adding or moving a field there means changing this list as well.
enum VisitField : int16_t { vVisit = 1, vDate1, vDate2, vTime1, vTime2 };

// Once the popup list is up: records its lines and picks the line Pick
// (none: Escape).
void AnswerPopup(std::vector<std::string>* Lines, const std::string& Pick) {
  // Has to be called before the edit that opens the popup, since that edit does not return until
  // the popup closes; the timer fires inside the popup's own event loop. Pick is copied into the
  // lambda but Lines is a pointer, so the vector must still exist then. One call answers one
  // popup.
  QTimer::singleShot(0, [=] {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    auto* list = popup->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    int row = -1;
    for (int i = 0; i < list->count(); ++i) {
      const std::string line = FromQString(list->item(i)->text());
      // Lines are appended and never cleared here, which is why the tests clear the vector before
      // they reuse it. The loop goes on after a match so that the whole list is recorded.
      Lines->push_back(line);
      if (line == Pick) row = i;
    }
    if (row >= 0) list->setCurrentRow(row);
    // A row of -1 means that no line equalled Pick, and the popup is then dismissed instead of
    // answered.
    QKeyEvent key(QEvent::KeyPress, row >= 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popup->focusWidget(), &key);
  });
}

// Message boxes answered OK, their texts (ANSI) kept.
struct Messages {
  // Swaps the global message box hook for the lifetime of the object, so a box raised by an editor
  // returns at once instead of waiting for a user. The destructor puts the earlier hook back.
  Messages() {
    saved = MessageBoxWindowProc;
    texts.clear();
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      texts.push_back(text);
      return kMbResultOk;
    };
  }
  ~Messages() { MessageBoxWindowProc = saved; }
  // Static because the lambda captures nothing and has no object to reach. The list is therefore
  // shared, and the constructor empties it so that texts from an earlier test do not leak in.
  static inline std::vector<std::string> texts;
  TMessageBoxWindowProc saved = nullptr;
};

// Holds a root request over GUESTS, an editor pointed at it and an open connection. A test adds a
// node of one kind, queues the answers to the coming popups and dialogs, and calls EditItem with
// 128 plus the number of the clicked part. Part numbers depend on the node's current state, so a
// changed mode or limit can shift the ones after it.
class UserReqEditorsTest : public WidgetsTest {
 protected:
  // The value dialog's stored form names the framework's classes.
  static void SetUpTestSuite() {
    WidgetsTest::SetUpTestSuite();
    TarqCommon_Registration(true);
  }
  static void TearDownTestSuite() { TarqCommon_Registration(false); }
  void SetUp() override {
    // The kinds have to be registered before Node can prepare a request from a kind's id.
    RegisterDOWKind();
    RegisterRecordKind();
    RegisterGrProjKind();
    RegisterTechInfoKind();
    InstallFormsLibrary(true);  // the kinds' editors among the library's answers
    // The library's start installs the application's global parameters for
    // the rest of the run; these editors offer none.
    savedFieldInfo = std::exchange(AppFieldInfoProc, nullptr);
    // The editor is handed a plain pointer to the root, so whoever replaces the root must call
    // SetRootRequest again, as the VISITS test does.
    root.reset(NewRootReq(db.Guests(), rqAnd));
    editor.SetRootRequest(root.get());
    editor.SetConnection(&connection);
    connection.Open();
  }
  // Undoes SetUp in reverse order: the hook first, then the library, then the kinds from last to
  // first.
  void TearDown() override {
    AppFieldInfoProc = savedFieldInfo;
    InstallFormsLibrary(false);
    UnRegisterTechInfoKind();
    UnRegisterGrProjKind();
    UnRegisterRecordKind();
    UnRegisterDOWKind();
  }
  // A prepared node of the kind, first in the root.
  tUserReq* Node(const char* Kind) {
    // The order matters: the kind's handler is prepared first, InitInstance runs with the node
    // already inside the root, and the reset of the whole tree comes last so that it covers the
    // new node.
    auto* node = new tUserReq(0, Kind);
    EXPECT_TRUE(PrepareUserReq(node));
    root->InsertBefore(node, nullptr);
    node->InitInstance();
    ReSetRequest(root.get());
    return node;
  }
  // A one-step path to field N of GUESTS (or of Table).
  PTransferInfo Field(int16_t N, TObject* Table = nullptr) {
    PTransferInfo path = NewTransInfo(1);
    path->Items[0] = {Table != nullptr ? Table : db.Guests(), -1, N};
    return path;
  }
  static int16_t FieldOf(const tTransferInfo* Path) {
    // Field numbers start at 1, so -1 for a null or empty path cannot be mistaken for a real
    // field.
    return Path != nullptr && !Path->Items.empty() ? Path->Items.back().DstField : -1;
  }

  // Members are destroyed in reverse order, so the database, declared first, outlives the
  // connection, the root and the editor that work on it.
  RequestDb db{&WithVisits};
  TDBSelectConnection connection{db.e.db};
  Owned<tRootReq> root;
  tReqEditor editor{nullptr, 0x6F};
  TempDir dir;
  TFieldInfoProc savedFieldInfo = nullptr;
};

TEST_F(UserReqEditorsTest, ADayOfWeekQueryParameterIsMadeAsANewByteFieldWhenMissing) {
  tUserReq* node = Node(kDOWKindId);
  tDOWRequestHnd* h = GetDOWRequestHnd(node);
  ASSERT_NE(h, nullptr);
  // Without a parameter record there is no field to reuse, which is what makes the first edit open
  // the dialog for a new one.
  ASSERT_EQ(root->ParamRec(), nullptr);
  std::vector<std::string> lines;
  std::string caption;
  AnswerPopup(&lines, "параметр запроса");
  ModalScript script({[&](TCustomForm* dialog) {
    caption = dialog->Caption();
    dialog->SetModalResult(mrOk);
  }});
  // Popup and dialog both run inside this call, so both answers have to be queued before it.
  editor.EditItem(node, 128 + 5, TPoint{10, 10});
  EXPECT_EQ(lines, (std::vector<std::string>{"значение", "параметр запроса"}))
      << "no global parameter to offer";
  EXPECT_EQ(caption, "Добавление поля");
  ASSERT_NE(root->ParamRec(), nullptr);
  ASSERT_EQ(root->ParamRec()->FieldNum(), 1);
  // Only the low seven bits of the type are compared, so a higher bit set in it does not fail the
  // test.
  EXPECT_EQ(root->ParamRec()->FieldType(1) & 0x7F, indByte);
  EXPECT_EQ(h->LowLimit->Style, lmParam);
  EXPECT_EQ(h->LowLimit->ParamName, root->ParamRec()->FieldName(1));

  // Another node finds the field there and asks nothing.
  tUserReq* other = Node(kDOWKindId);
  lines.clear();
  AnswerPopup(&lines, "параметр запроса");
  editor.EditItem(other, 128 + 5, TPoint{10, 10});
  // Still 1 after the second edit: the new field dialog was not opened again, and both nodes share
  // the one field.
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(root->ParamRec()->FieldNum(), 1);
  EXPECT_EQ(GetDOWRequestHnd(other)->LowLimit->ParamName, root->ParamRec()->FieldName(1));

  // A typed day from the list of days.
  lines.clear();
  AnswerPopup(&lines, "значение");
  // Part 5 chooses the kind of limit and part 6 its value, so the switch from parameter to value
  // has to come first; only then does part 6 offer the days.
  editor.EditItem(other, 128 + 5, TPoint{10, 10});
  lines.clear();
  AnswerPopup(&lines, "среда");
  editor.EditItem(other, 128 + 6, TPoint{10, 10});
  EXPECT_EQ(lines.size(), 7u);
  EXPECT_EQ(GetDOWRequestHnd(other)->LowLimit->Style, lmValue);
  // Wednesday is stored as 3, as in a week counted from Monday as 1.
  EXPECT_EQ(GetDOWRequestHnd(other)->LowLimit->Value, 3);
}

TEST_F(UserReqEditorsTest, TechnicalInformationTakesItsDatesMeaningAndItsLimitsKinds) {
  tUserReq* node = Node(kTechInfoKindId);
  tTechInfoRequestHnd* h = GetTechInfoRequest(node);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->LowDate, nullptr);
  std::vector<std::string> lines;
  AnswerPopup(&lines, "изменения/приема");
  // One line of this popup can stand for several kinds at once, so the expected result is a union
  // of two flags.
  editor.EditItem(node, 128 + 3, TPoint{10, 10});
  EXPECT_EQ(h->Kinds, tisfOf(tisfChange) | tisfOf(tisfEntry)) << "both the first and the third";
  // The low date's kind: a query parameter made as a date field.
  lines.clear();
  AnswerPopup(&lines, "параметр запроса");
  ModalScript script({[](TCustomForm* dialog) { dialog->SetModalResult(mrOk); }});
  editor.EditItem(node, 128 + 5, TPoint{10, 10});
  EXPECT_EQ(lines,
            (std::vector<std::string>{"значение", "относительное значение", "параметр запроса"}));
  ASSERT_NE(root->ParamRec(), nullptr);
  EXPECT_EQ(root->ParamRec()->FieldType(1) & 0x7F, indDate);
  // Read from the handler again, since choosing another kind of limit may replace the limit
  // object.
  ASSERT_NE(h->LowDate, nullptr);
  EXPECT_EQ(h->LowDate->Style(), lmParam);
  // The low time's kind offers no relative value; Escape changes nothing.
  lines.clear();
  AnswerPopup(&lines, "");
  // Dismissing the popup leaves EditItem through EAbort, so nothing after the choice is carried
  // out and the limit keeps its style.
  EXPECT_THROW(editor.EditItem(node, 128 + 7, TPoint{10, 10}), EAbort);
  EXPECT_EQ(lines, (std::vector<std::string>{"значение", "параметр запроса"}));
  EXPECT_EQ(h->LowTime->Style(), lmValue);
}

TEST_F(UserReqEditorsTest, TechnicalInformationTakesAMomentFromAMasterDataset) {
  Owned<TDataSet> guestSet{OpenTable(&connection, "GUESTS")};
  Owned<TDataSource> guests = MakeOwned<TDataSource>();
  guests->SetDataSet(guestSet.get());
  // The linked source is what adds the fourth line, "поле из связи"; without one, the same popup
  // offers three.
  editor.SetLinkSources({guests.get()});
  tUserReq* node = Node(kTechInfoKindId);
  tTechInfoRequestHnd* h = GetTechInfoRequest(node);
  std::vector<std::string> lines;
  AnswerPopup(&lines, "поле из связи");
  editor.EditItem(node, 128 + 5, TPoint{10, 10});
  EXPECT_EQ(lines, (std::vector<std::string>{"значение", "относительное значение",
                                             "параметр запроса", "поле из связи"}));
  auto* master = dynamic_cast<tDataSetValueLimit*>(h->LowDate);
  ASSERT_NE(master, nullptr) << "the date of the guests' current record, kept through the reset";
  EXPECT_EQ(master->MasterDataSource(), guests.get());
  // The field was not asked for: choosing the kind already filled in the date field of GUESTS.
  EXPECT_EQ(master->MasterFieldName(), "ПРИБ");
  // A master's limit takes three codes: its field, then its source.
  lines.clear();
  AnswerPopup(&lines, "ПРИБ");
  editor.EditItem(node, 128 + 6, TPoint{10, 10});
  EXPECT_EQ(lines, std::vector<std::string>{"ПРИБ"}) << "the date fields of the master";
  lines.clear();
  AnswerPopup(&lines, "Гости");
  editor.EditItem(node, 128 + 7, TPoint{10, 10});
  EXPECT_EQ(lines, std::vector<std::string>{"Гости"}) << "the masters with a date";
  // Picking the same field and source again leaves the same limit object in place.
  EXPECT_EQ(h->LowDate, master);
  // The low time's kind comes after them; GUESTS has no time to offer.
  lines.clear();
  AnswerPopup(&lines, "");
  // The kind of the low time was part 7 while the low date was an ordinary limit. The master's
  // limit takes parts 5, 6 and 7, which pushes it to 8.
  EXPECT_THROW(editor.EditItem(node, 128 + 8, TPoint{10, 10}), EAbort);
  EXPECT_EQ(lines, (std::vector<std::string>{"значение", "параметр запроса"}));
}

TEST_F(UserReqEditorsTest, TheDateTimeModeMovesTheOperandsAndTheCodes) {
  TObject* visits = db.Descr("VISITS");
  // VISITS has two dates and two times, which the moves between operands need. The old root is
  // freed here, so the editor must get the new one before it is used again.
  root.reset(NewRootReq(visits, rqAnd));
  editor.SetRootRequest(root.get());
  tUserReq* node = Node(kRecordKindId);
  tRecordRequestHnd* h = GetRecRequest(node);
  h->SetOperand(1, Field(vDate1, visits));
  h->SetOperand(2, Field(vDate2, visits));
  // The comparison type is worked out from the operands, so this has to follow both SetOperand
  // calls.
  h->CheckCompareType();
  ASSERT_EQ(h->CompareType, tcDate);
  h->Operation = tRecordRequestHnd::opLt;
  h->DifferenceType = tRecordRequestHnd::dtEqual;
  // A difference of 3 days is set up so that its loss on the switch of mode can be seen below.
  h->vDays = 3;
  std::vector<std::string> lines;
  AnswerPopup(&lines, "дата-время");
  editor.EditItem(node, 128 + 3, TPoint{10, 10});
  EXPECT_EQ(lines, (std::vector<std::string>{"поле", "дата-время"}));
  ASSERT_EQ(h->CompareType, tcDateTime);
  EXPECT_EQ(FieldOf(h->Operand(1)), vDate1) << "dates stay";
  EXPECT_EQ(FieldOf(h->Operand(2)), vDate2);
  EXPECT_EQ(FieldOf(h->Operand(3)), vTime1) << "the first time field";
  // Operand 4 gets the first time field too: a newly needed operand takes the first field of its
  // type, not the next unused one.
  EXPECT_EQ(FieldOf(h->Operand(4)), vTime1);
  EXPECT_EQ(h->DifferenceType, tRecordRequestHnd::dtNone);
  EXPECT_EQ(h->vDays, 0);

  // Operands 3 and 4 take two codes: the comparison is 6, the difference
  // kind 9, its values 10 (with a time row).
  const struct {
    int code;
    const char* pick;
  } steps[] = {{6, "больше"}, {9, "не менее чем..."}};
  for (const auto& step : steps) {
    // Cleared on each pass, so after the loop the vector holds the popup of the difference kinds
    // and not that of the comparisons.
    lines.clear();
    AnswerPopup(&lines, step.pick);
    editor.EditItem(node, 128 + step.code, TPoint{10, 10});
  }
  EXPECT_EQ(h->Operation, tRecordRequestHnd::opGt);
  EXPECT_EQ(lines, (std::vector<std::string>{"на произвольное значение", "на значение/параметры",
                                             "не менее чем...", "не более чем..."}));
  EXPECT_EQ(h->DifferenceType, tRecordRequestHnd::dtAtLeast);
  ModalScript script({[&](TCustomForm* dialog) {
    auto* time = FindComponentOfClass<TEdit>(dialog, "edTime");
    EXPECT_TRUE(time->Visible()) << "the time row of the date-time mode";
    time->SetText("01:30:00");
    EXPECT_TRUE(viewertest::SavePng(dialog->Widget(), dir.path(), "diff_dialog_datetime.png"));
    dialog->SetModalResult(mrOk);
  }});
  editor.EditItem(node, 128 + 10, TPoint{10, 10});
  EXPECT_EQ(script.Done(), 1u);
  // The time is kept in seconds: 1 * 3600 + 30 * 60 = 5400.
  EXPECT_EQ(h->vTime, 5400);

  // Back to fields: two dates again.
  lines.clear();
  AnswerPopup(&lines, "поле");
  editor.EditItem(node, 128 + 3, TPoint{10, 10});
  EXPECT_EQ(h->CompareType, tcDate);

  // From time mode the times move to operands 3 and 4.
  h->SetOperand(1, Field(vTime2, visits));
  // The times are set in swapped order on purpose. Had the switch filled in defaults instead of
  // moving the operands, operand 3 would be ВРЕМЯ1 and not ВРЕМЯ2.
  h->SetOperand(2, Field(vTime1, visits));
  h->CheckCompareType();
  ASSERT_EQ(h->CompareType, tcTime);
  SetDateTimeMode(*h, true);
  EXPECT_EQ(FieldOf(h->Operand(3)), vTime2);
  EXPECT_EQ(FieldOf(h->Operand(4)), vTime1);
  EXPECT_EQ(FieldOf(h->Operand(1)), vDate1) << "the first date field";
  EXPECT_EQ(FieldOf(h->Operand(2)), vDate1);
}

TEST_F(UserReqEditorsTest,
       ANumberComparisonWhoseFirstOperandBecomesTextMovesTheSecondToTheFirstTextField) {
  tUserReq* node = Node(kRecordKindId);
  tRecordRequestHnd* h = GetRecRequest(node);
  ASSERT_NE(h, nullptr);
  h->SetOperand(1, Field(gAge));
  h->SetOperand(2, Field(gGuest));
  h->CheckCompareType();
  ASSERT_EQ(h->CompareType, tcInteger);
  h->Operation = tRecordRequestHnd::opLt;
  h->DifferenceType = tRecordRequestHnd::dtEqual;
  // A value of 5 gives the difference something to lose, so the two changes of operand below can
  // be told apart.
  h->vInt() = 5;
  // Another number keeps operand 2 and the difference.
  ChangeFirstOperand(*h, Field(gRoom));
  EXPECT_EQ(h->Operand(2)->Items.back().DstField, gGuest);
  EXPECT_EQ(h->DifferenceType, tRecordRequestHnd::dtEqual);
  // A number cannot be compared with a text, so operand 2 leaves gGuest for the first text field,
  // and the difference, which had a meaning for numbers, is dropped.
  ChangeFirstOperand(*h, Field(gName));
  EXPECT_EQ(h->DifferenceType, tRecordRequestHnd::dtNone);
  EXPECT_EQ(h->vInt(), 0);
  ASSERT_NE(h->Operand(2), nullptr);
  EXPECT_EQ(h->Operand(2)->Items.back().DstField, gName) << "the first text field of GUESTS";
  EXPECT_EQ(h->CompareType, tcText);

  // The comparisons "или равно" take no exact difference; the popup of the
  // difference kinds offers what the comparison allows.
  ChangeFirstOperand(*h, Field(gAge));
  // Put back because the change to text cleared it; the new comparison then has an exact
  // difference to replace.
  h->DifferenceType = tRecordRequestHnd::dtEqual;
  std::vector<std::string> lines;
  AnswerPopup(&lines, "меньше или равно");
  // With two operands the comparison is part 5 and the difference kind part 7, against 6 and 9 in
  // date-time mode.
  editor.EditItem(node, 128 + 5, TPoint{10, 10});
  EXPECT_EQ(h->Operation, tRecordRequestHnd::opLe);
  EXPECT_EQ(h->DifferenceType, tRecordRequestHnd::dtAtMost);
  lines.clear();
  AnswerPopup(&lines, "на произвольное значение");
  editor.EditItem(node, 128 + 7, TPoint{10, 10});
  // Two lines where a strict comparison offers four: "меньше или равно" leaves out the exact
  // difference and the lower bound.
  EXPECT_EQ(lines, (std::vector<std::string>{"на произвольное значение", "не более чем..."}));
  EXPECT_EQ(h->DifferenceType, tRecordRequestHnd::dtNone);
}

// Types Text into the value dialog on screen and confirms.
void TypeValue(TCustomForm* Dialog, const char* Text) {
  auto* edit = Dialog->Widget()->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->selectAll();
  edit->insert(Text);
  // Inserting text from code does not make Qt emit this signal, which normally comes with Return
  // or the loss of focus. It is emitted by hand so that listeners learn of the new text before the
  // dialog closes.
  emit edit->editingFinished();
  Dialog->SetModalResult(mrOk);
}

TEST_F(UserReqEditorsTest, ATypedNumberDifferenceIsAskedAgainUntilItIsPositive) {
  tUserReq* node = Node(kRecordKindId);
  tRecordRequestHnd* h = GetRecRequest(node);
  h->SetOperand(1, Field(gAge));
  h->SetOperand(2, Field(gGuest));
  h->CheckCompareType();
  h->Operation = tRecordRequestHnd::opLt;
  h->DifferenceType = tRecordRequestHnd::dtEqual;
  std::vector<std::string> lines;
  AnswerPopup(&lines, "значение");
  // Part 8 makes the difference a typed constant; part 9 then asks for the number itself.
  editor.EditItem(node, 128 + 8, TPoint{10, 10});
  EXPECT_EQ(lines, (std::vector<std::string>{"значение", "параметр запроса"}));
  EXPECT_EQ(h->ParamType[0], tRecordRequestHnd::ptConst);
  Messages messages;
  std::string caption;
  // Two steps because the zero is refused: the message appears, the dialog asks again and 12 is
  // taken.
  ModalScript script({[&](TCustomForm* dialog) {
                        caption = dialog->Caption();
                        TypeValue(dialog, "0");
                      },
                      [](TCustomForm* dialog) { TypeValue(dialog, "12"); }});
  editor.EditItem(node, 128 + 9, TPoint{10, 10});
  EXPECT_EQ(script.Done(), 2u);
  // The caption joins the comparison and the kind of difference: opLt with dtEqual reads "Меньше
  // на", while opGt with dtAtLeast reads "Больше не менее чем на".
  EXPECT_EQ(caption, "Меньше на");
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Необходимо ввести ненулевое значение"});
  EXPECT_EQ(h->vInt(), 12);
}

TEST_F(UserReqEditorsTest, TheDifferenceDialogRefusesAllZerosWithoutAParameter) {
  tUserReq* node = Node(kRecordKindId);
  tRecordRequestHnd* h = GetRecRequest(node);
  // The same date field may stand on both sides; it is enough to make this a date comparison.
  h->SetOperand(1, Field(gArrival));
  h->SetOperand(2, Field(gArrival));
  h->CheckCompareType();
  ASSERT_EQ(h->CompareType, tcDate);
  h->Operation = tRecordRequestHnd::opGt;
  h->DifferenceType = tRecordRequestHnd::dtAtLeast;
  Messages messages;
  // Starts as true so that the check below fails if the dialog step never ran.
  bool timeShown = true;
  ModalScript script({[&](TCustomForm* dialog) {
                        EXPECT_EQ(dialog->Caption(), "Больше не менее чем на");
                        timeShown = FindComponentOfClass<TEdit>(dialog, "edTime")->Visible();
                        EXPECT_TRUE(
                            viewertest::SavePng(dialog->Widget(), dir.path(), "diff_dialog.png"));
                        // Accepts with the fields untouched, so years, months and days are still
                        // zero and the dialog has to refuse; the next step enters 3 days.
                        dialog->SetModalResult(mrOk);
                      },
                      [&](TCustomForm* dialog) {
                        FindComponentOfClass<TEdit>(dialog, "edDay")->SetText("3");
                        dialog->SetModalResult(mrOk);
                      }});
  editor.EditItem(node, 128 + 8, TPoint{10, 10});
  EXPECT_EQ(script.Done(), 2u);
  EXPECT_FALSE(timeShown) << "no time row out of date-time mode";
  EXPECT_EQ(messages.texts, std::vector<std::string>{_SDiffNeedsValue});
  EXPECT_EQ(h->vDays, 3);
  EXPECT_EQ(h->vYears, 0);

  // Cancel leaves the difference as it was.
  ModalScript cancel({[](TCustomForm* dialog) {
    FindComponentOfClass<TEdit>(dialog, "edYear")->SetText("7");
    dialog->SetModalResult(mrCancel);
  }});
  // The 7 typed for the years stayed in the dialog: cancelling ends the edit with EAbort before
  // the handler is written.
  EXPECT_THROW(editor.EditItem(node, 128 + 8, TPoint{10, 10}), EAbort);
  EXPECT_EQ(h->vYears, 0);
  EXPECT_EQ(h->vDays, 3);
}

// Marks the fields whose texts start with Prefixes in the field picker on
// screen and accepts.
void MarkAndAccept(TCustomForm* Picker, const std::vector<std::string>& Prefixes) {
  auto* viewer = FindComponentOfClass<tFieldViewer>(Picker, "FieldViewer");
  for (const std::string& prefix : Prefixes)
    for (tNodeAdapter* n = viewer->GetItem(0); n != nullptr; n = n->GetNextSibling())
      if (n->GetText().rfind(prefix, 0) == 0) {
        // Space acts on the selected node, so the selection has to come first.
        viewer->SetSelected(n);
        static_cast<TWinControl*>(viewer->TreeView())->KeyDown(VK_SPACE, 0);
        // A prefix marks at most one field, the first top-level one that starts with it.
        break;
      }
  static_cast<TWinControl*>(Picker)->KeyDown(VK_RETURN, 0);
  // If Return did not close the picker, it is cancelled here, so that the test fails instead of
  // waiting in the modal loop for good.
  if (Picker->ModalResult() != mrOk) {
    ADD_FAILURE() << "the picker did not accept";
    Picker->SetModalResult(mrCancel);
  }
}

TEST_F(UserReqEditorsTest, TheFieldPairsDialogRefusesASecondGroupOfAnotherSize) {
  tUserReq* node = Node(kGrProjKindId);
  tGrProjRequest* h = GetGrProjRequest(node);
  ASSERT_NE(h, nullptr);
  h->SrcList.Sub = db.Guests();
  h->ChangeDstSub(db.Descr("ROOMS"));
  Messages messages;
  std::string hint;
  ModalScript script({[&](TCustomForm* dialog) {
                        hint = FindComponentOfClass<TStringGrid>(dialog, "gdFields")->Hint();
                        // Does not return until the fields are chosen: the three pickers open
                        // inside this call, so steps two to four of the script run before the
                        // picture is saved and the first step ends.
                        FindComponentOfClass<TAction>(dialog, "actAdd")->Execute();
                        EXPECT_TRUE(
                            viewertest::SavePng(dialog->Widget(), dir.path(), "fields_pair.png"));
                        dialog->SetModalResult(mrOk);
                      },
                      [](TCustomForm* picker) {
                        EXPECT_EQ(picker->Caption(), "Выбор полей подсхемы Гости");
                        MarkAndAccept(picker, {"НОМЕР", "ВОЗР"});
                      },
                      [](TCustomForm* picker) { MarkAndAccept(picker, {"НОМЕР"}); },
                      [](TCustomForm* picker) {
                        // The same picker a second time. One field against two was refused with a
                        // message, and now two are marked to match the first group.
                        MarkAndAccept(picker, {"НОМЕР", "ЭТАЖ"});
                      }});
  tFieldsPairDlg dialog(&connection, *h);
  EXPECT_TRUE(dialog.ShowForm());
  EXPECT_EQ(script.Done(), 4u);
  EXPECT_EQ(hint,
            "Выберите поля для сопоставления.\rПервый столбец: поля таблицы \"Гости\"\rВторой "
            "столбец: поля таблицы \"Комнаты\"");
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], "Необходимо выбрать 2 полей");
  EXPECT_EQ(h->SrcList.Fields.size(), 2u);
  EXPECT_EQ(h->DstList.Fields.size(), 2u);
  // Cells takes the column, then the row, both from 0: row 0 holds the НОМЕР pair and row 1 pairs
  // ВОЗР with ЭТАЖ.
  EXPECT_EQ(dialog.Grid()->Cells(0, 1), "ВОЗР");
  EXPECT_EQ(dialog.Grid()->Cells(1, 1), "ЭТАЖ");
}

TEST_F(UserReqEditorsTest, TheAdditionalConstraintsAreEditedInANestedDesigner) {
  tUserReq* node = Node(kGrProjKindId);
  tGrProjRequest* h = GetGrProjRequest(node);
  h->SrcList.Sub = db.Guests();
  // The other table has to be set first, because the nested designer is opened over it.
  h->ChangeDstSub(db.Descr("ROOMS"));
  ASSERT_EQ(h->Dop->GetDopReq(), nullptr);
  std::string caption;
  ModalScript script({[&](TCustomForm* designer) {
                        caption = designer->Caption();
                        designer->SetModalResult(mrCancel);
                      },
                      [](TCustomForm* designer) { designer->SetModalResult(mrOk); }});
  // The part number is read from the handler instead of being written out, so the test does not
  // depend on where the constraints stand in the sentence.
  EXPECT_THROW(editor.EditItem(node, 128 + h->Dop->EditPart, TPoint{10, 10}), EAbort);
  EXPECT_EQ(caption, "Запрос (Комнаты)") << "the designer over the other table";
  EXPECT_EQ(h->Dop->GetDopReq(), nullptr) << "cancelled: nothing made";
  editor.EditItem(node, 128 + h->Dop->EditPart, TPoint{10, 10});
  EXPECT_EQ(script.Done(), 2u);
  // Accepting is enough to create the nested request, even though no condition was added in the
  // designer.
  ASSERT_NE(h->Dop->GetDopReq(), nullptr);
  EXPECT_EQ(h->Dop->GetDopReq()->GetTable(), db.Descr("ROOMS"));
}

TEST_F(UserReqEditorsTest, TheFieldPairsDialogNeedsPairsThatTheModelAccepts) {
  tUserReq* node = Node(kGrProjKindId);
  tGrProjRequest* h = GetGrProjRequest(node);
  h->SrcList.Sub = db.Guests();
  h->ChangeDstSub(db.Descr("ROOMS"));
  Messages messages;
  // The first step accepts without a single pair and is refused with a message; the second
  // cancels, which makes ShowForm return false.
  ModalScript script({[](TCustomForm* dialog) { dialog->SetModalResult(mrOk); },
                      [](TCustomForm* dialog) { dialog->SetModalResult(mrCancel); }});
  tFieldsPairDlg dialog(&connection, *h);
  EXPECT_FALSE(dialog.ShowForm());
  EXPECT_EQ(messages.texts, std::vector<std::string>{_SNoFields});
}

}  // namespace
