/*
 * Exercises the request editor through EditItem(), whose code argument selects what is edited: a
 * node's menu, a list's operation, a comparison, a value, its source or a group's fields. Each
 * test queues the answer to the popup or dialog, calls EditItem() and then inspects the request
 * tree. Refused codes, abandoned lists and cancelled dialogs end in EAbort. Three fixtures build
 * on one another: a small tree, then text and date conditions with a connection, then master data
 * sets and parameters for a second editor over the same tree.
 */
#include "uiframework/forms/requests/req_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/text/short_str.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/rs_list.h"
#include "platform/widgets/qt_text.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/requests/condition_edits.h"
#include "uiframework/requests/dataset_limits.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_storage.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/uiframework/requests/request_sentences.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"
#include "tests/uiframework/forms/requests/popup_answer.h"

namespace {

using namespace dbtest;

using popuptest::AnswerPopup;

// The top level alternates condition, empty list, condition, because the lines a node's menu
// offers depend on what stands before the node.
class ReqEditorTest : public WidgetsTest {
 protected:
  // root → [A on ВОЗР, list L (empty AND), B on ВОЗР]
  void SetUp() override {
    // User and nodes are both at level 1, so the level check lets the edits through; a user above
    // a node's level is refused.
    UserAccessLevel = 1;
    root.reset(NewRootReq(db.Guests(), rqAnd));
    a = NewRequest(nullptr, slEqual, nullptr, gAge, Int(30), nullptr);
    list = NewLogicReq(nullptr, nullptr, rqAnd);
    b = NewRequest(nullptr, slEqual, nullptr, gAge, Int(40), nullptr);
    for (tRequest* n : {a, list, b}) {
      // A null successor appends the node, so the children end up in the order of the loop: A, the
      // list, B.
      root->InsertBefore(n, nullptr);
      SetReqRPL(n, 1);
    }
    editor.SetRootRequest(root.get());
  }
  void TearDown() override { UserAccessLevel = 0; }
  const std::vector<tRequest*>& Top() { return root->Items(); }

  RequestDb db;
  Owned<tRootReq> root;
  tRequest *a = nullptr, *list = nullptr, *b = nullptr;
  // This editor has no flags. Tests that need masters or parameters use the editor `sources` with
  // flags 0x6F.
  tReqEditor editor{nullptr, 0};
  TempDir dir;
};

TEST_F(ReqEditorTest, LevelsGuardEveryCodeButTheRootsMenu) {
  UserAccessLevel = 2;  // every node of the tree is below it
  std::vector<std::string> lines;
  // No popup answer is queued, because the refusal has to come before a list is shown.
  for (int code : {1, 2, 3, 4, 33, 130})
    EXPECT_THROW(editor.EditItem(a, code, TPoint{10, 10}), EAbort) << code;
  EXPECT_TRUE(lines.empty());
  AnswerPopup(&lines, "Добавить новый список");
  // The root's menu still works at level 2, so the user can add a node even where the existing
  // ones are closed to editing.
  editor.EditItem(root.get(), 1, TPoint{10, 10});
  EXPECT_EQ(lines, (std::vector<std::string>{"Добавить новое условие", "Добавить новый список"}));
  ASSERT_EQ(Top().size(), 4u);
  // The level is kept above the low eight bits of Flags. The new node has 2 there, taken from the
  // user and not from its siblings at level 1.
  EXPECT_EQ(GetReqProperty(Top().back()).Flags >> 8, 2) << "the user's level";
  UserAccessLevel = 1;
  EXPECT_THROW(editor.EditItem(a, 0, TPoint{}), EAbort);
  EXPECT_THROW(editor.EditItem(a, 130, TPoint{}), EAbort) << "no user request";
}

TEST_F(ReqEditorTest, NodeMenusShowOnlyTheOfferedLinesAndTheirChoiceIsCarriedOut) {
  // The cases share one tree and build on each other, so their order matters.
  struct Case {
    const char* what;
    tRequest* node;
    const char* pick;
    std::vector<std::string> lines;
    const char* png;
  } cases[] = {
      {"condition after a list", b, "Сдвинуть условие вправо",
       {"Добавить новое условие", "Добавить новый список", "Удалить", "Сдвинуть условие вправо"},
       "node_menu.png"},
      {"list after a condition", list, "Добавить новое условие",
       {"Добавить новое условие", "Добавить новый список", "Удалить"}, ""},
      {"first condition", a, "Удалить",
       {"Добавить новое условие", "Добавить новый список", "Удалить"}, ""},
  };
  // Starting from A, L, B, the first case leaves A, L[B], the second A, L[B, new] and the third
  // L[B, new]. `a` must not be used after that.
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    AnswerPopup(&lines, c.pick, c.png, dir.path());
    editor.EditItem(c.node, 1, TPoint{20, 20});
    EXPECT_EQ(lines, c.lines) << c.what;
  }
  // B went into L, L got a new condition, A is gone.
  ASSERT_EQ(Top().size(), 1u);
  ASSERT_EQ(Top()[0], list);
  const auto& inside = static_cast<tLogicReq*>(list)->Items();
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(inside[0], b);
  std::vector<std::string> lines;
  // An empty pick matches none of the lines, so AnswerPopup presses Escape.
  AnswerPopup(&lines, "");
  EXPECT_THROW(editor.EditItem(b, 1, TPoint{}), EAbort) << "abandoned";
  // Inside L, after B: it may not go right (B is a condition), and not left
  // (it is not the last).
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Добавить новое условие", "Добавить новый список", "Удалить"}));
}

TEST_F(ReqEditorTest, ListOperationAndItsOracleOption) {
  auto* l = static_cast<tLogicReq*>(list);
  std::vector<std::string> lines;
  AnswerPopup(&lines, "хотя бы одно из условий выполнено", "list_operation.png", dir.path());
  editor.EditItem(list, 2, TPoint{30, 30});
  // The four lines are stored in two properties, lOper() and Compl(). "At least one" is a plain
  // OR, "none" is an OR with Compl() set, and "not all" is kept as an AND.
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(l->lOper(), opOr);
  EXPECT_FALSE(l->Compl());

  ModalScript script({[&](TCustomForm* f) {
    EXPECT_TRUE(viewertest::SavePng(f->Widget(), dir.path(), "oracle_options.png"));
    // The dialog has a single box of interest. It starts clear, and its state is carried into
    // UseUnion() on OK.
    auto* box = f->Widget()->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    box->setChecked(true);
    f->SetModalResult(mrOk);
  }});
  editor.EditItem(list, 36, TPoint{});
  EXPECT_TRUE(l->UseUnion());

  // AnswerPopup appends to the list it is given, so the list is emptied before it is used again.
  lines.clear();
  AnswerPopup(&lines, "ни одно из условий не выполнено");
  editor.EditItem(list, 2, TPoint{30, 30});
  EXPECT_TRUE(l->Compl());
  EXPECT_EQ(l->lOper(), opOr);
  EXPECT_TRUE(l->UseUnion()) << "still an OR";
  lines.clear();
  AnswerPopup(&lines, "не все условия выполнены");
  editor.EditItem(list, 2, TPoint{30, 30});
  EXPECT_EQ(l->lOper(), opAnd);
  EXPECT_FALSE(l->UseUnion()) << "only an OR keeps the option";
}

TEST_F(ReqEditorTest, AListWithChildrenKeepsItsPath) {
  ShownMessages messages;
  // The list is empty after SetUp(), and one child is enough to make the editor refuse a new path.
  static_cast<tLogicReq*>(list)->InsertBefore(
      NewRequest(nullptr, slEqual, nullptr, gAge, Int(1), nullptr), nullptr);
  // The refusal has two sides: a message for the user and EAbort, which tells the caller that
  // nothing was changed.
  EXPECT_THROW(editor.EditItem(list, 32, TPoint{}), EAbort);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], "Изменение невозможно.");
}

using reqtest::Sentences;

class ReqEditorConditionTest : public ReqEditorTest {
 protected:
  // The value dialog's stored form names the record dataset's class.
  static void SetUpTestSuite() {
    // The registration is switched on once for the suite and off in TearDownTestSuite(), in
    // contrast to the forms library, which is installed and removed around each test.
    ReqEditorTest::SetUpTestSuite();
    TarqCommon_Registration(true);
  }
  static void TearDownTestSuite() { TarqCommon_Registration(false); }
  void SetUp() override {
    ReqEditorTest::SetUp();
    InstallFormsLibrary(true);
    editor.SetConnection(&connection);
    name = static_cast<tLimitReq*>(NewRequest(nullptr, slEqual, nullptr, gName, Text("Иванов"), nullptr));
    date = static_cast<tLimitReq*>(
        NewRequest(nullptr, slEqual, nullptr, gArrival, new tLimit(0, indDate, 0, nullptr), nullptr));
    for (tRequest* n : {static_cast<tRequest*>(name), static_cast<tRequest*>(date)}) {
      root->InsertBefore(n, nullptr);
      SetReqRPL(n, 1);
    }
    // `age` is the same node as `a`, seen as a condition. The cast holds because SetUp() of the
    // base built it with a comparison.
    age = static_cast<tLimitReq*>(a);
  }
  void TearDown() override {
    InstallFormsLibrary(false);
    ReqEditorTest::TearDown();
  }
  // Not opened here; the tests whose pickers read the schema open it themselves first.
  TDBSelectConnection connection{db.e.db};
  tLimitReq *age = nullptr, *name = nullptr, *date = nullptr;
};

TEST_F(ReqEditorConditionTest, ComparisonKindsAndValuesOfConditions) {
  std::vector<std::string> lines;
  // An integer field: no list comparison without a master, no phonetic
  // search without a companion.
  AnswerPopup(&lines, "больше", "comparisons.png", dir.path());
  editor.EditItem(age, 4, TPoint{40, 40});
  // Reads `lines` as it stands at the time of the call, so these checks have to come before the
  // list is cleared for the next popup.
  auto has = [&](const char* text) { return std::count(lines.begin(), lines.end(), text) > 0; };
  EXPECT_TRUE(has("между"));
  EXPECT_TRUE(has("повторяется"));
  EXPECT_FALSE(has("в списке"));
  EXPECT_FALSE(has("созвучно"));
  EXPECT_FALSE(has("содержит текст по полнотекст. поиску"));
  EXPECT_EQ(age->LimitOp(), slGreat);
  EXPECT_FALSE(age->Invalid()) << "the value still fits";

  // A pattern widens the typed text to 255, keeping it.
  lines.clear();
  AnswerPopup(&lines, "совпадает (без уч. рег.)");
  editor.EditItem(name, 4, TPoint{40, 40});
  EXPECT_EQ(name->LimitOp(), slWildCase);
  // The low 16 bits of Spec() hold the text's size. The text itself is kept in the OEM code page
  // and has to be converted before it is compared.
  EXPECT_EQ(name->LoLimit()->Spec() & 0xFFFF, 255u);
  EXPECT_EQ(os::OemToAnsi(static_cast<const char*>(name->LoLimit()->GetValueAddr())), "Иванов");

  // A date's value may become relative; the form edits it.
  lines.clear();
  AnswerPopup(&lines, "относительное значение", "limit_kinds.png", dir.path());
  editor.EditItem(date, 8, TPoint{40, 40});
  EXPECT_EQ(lines, (std::vector<std::string>{"значение", "относительное значение"}));
  ASSERT_EQ(date->LoLimit()->Style(), lmRel);
  lines.clear();
  AnswerPopup(&lines, "значение");
  EXPECT_THROW(editor.EditItem(age, 8, TPoint{}), EAbort) << "the current kind again";
  EXPECT_EQ(lines, std::vector<std::string>{"значение"}) << "no relative value for an integer";
  ModalScript script({[&](TCustomForm* f) {
    EXPECT_TRUE(viewertest::SavePng(f->Widget(), dir.path(), "relative_value.png"));
    f->SetModalResult(mrOk);
  }});
  // The dialog is confirmed untouched, so the check below shows that passing through it does not
  // turn a relative value into a plain one.
  editor.EditItem(date, 5, TPoint{});
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(date->LoLimit()->Style(), lmRel);

  // A typed value in its dialog, named after the field.
  ModalScript typed({[&](TCustomForm* f) {
    EXPECT_EQ(f->Caption(), "Введите значение");
    EXPECT_TRUE(viewertest::SavePng(f->Widget(), dir.path(), "typed_value.png"));
    auto* edit = f->Widget()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Selecting everything first makes 45 replace the old value and not add to it. editingFinished
    // is emitted by hand because QLineEdit::insert() does not emit it.
    edit->selectAll();
    edit->insert("45");
    emit edit->editingFinished();
    f->SetModalResult(mrOk);
  }});
  editor.EditItem(age, 5, TPoint{});
  ASSERT_EQ(typed.Done(), 1u);
  ASSERT_NE(age->LoLimit(), nullptr);
  // The error flag has to be clear as well as the text right: it shows that the typed text was
  // accepted as an integer.
  EXPECT_FALSE(age->LoLimit()->HasFlag(lfError));
  EXPECT_EQ(age->LoLimit()->GetValueAsString(), "45");
  ModalScript cancelled({[&](TCustomForm* f) { f->SetModalResult(mrCancel); }});
  EXPECT_THROW(editor.EditItem(age, 5, TPoint{}), EAbort);
  EXPECT_EQ(age->LoLimit()->GetValueAsString(), "45");

  // The kind of a condition, then the function comparisons of a group.
  lines.clear();
  AnswerPopup(&lines, "в группе по", "condition_kinds.png", dir.path());
  editor.EditItem(age, 34, TPoint{40, 40});
  EXPECT_EQ(lines.size(), 4u);
  // Once the condition is a group, code 4 offers the group functions and no longer the
  // comparisons, so the change of kind has to come before the next step.
  EXPECT_EQ(ConditionKind(age), ckGroupBy);
  lines.clear();
  AnswerPopup(&lines, "максимально");
  editor.EditItem(age, 4, TPoint{40, 40});
  EXPECT_EQ(lines, (std::vector<std::string>{"принимает разных значений",
                                             "не принимает разных значений", "минимально",
                                             "максимально"}));
  EXPECT_EQ(age->GroupFunc(), fMaximum);

  // What was edited stores and recovers with the same sentences.
  RegisterRequestFactoryClasses();
  // Both trees are prepared in the same way before their sentences are taken, so that a difference
  // can come only from storing and loading.
  GetReadyForEdit(root.get());
  std::vector<std::string> before, after;
  Sentences(root.get(), before);
  TMemoryStream s;
  SaveRequestToXML(root.get(), s);
  // Saving leaves the stream at its end; without the rewind the load would find nothing to read.
  s.SetPosition(0);
  Owned<tRootReq> back(LoadRequestFromXMLStream(&connection, s));
  ASSERT_NE(back.get(), nullptr);
  GetReadyForEdit(back.get());
  Sentences(back.get(), after);
  EXPECT_EQ(after, before);
}

// The first item of the join picker's tree whose text begins with Prefix.
QTreeWidgetItem* PickerItem(const std::string& Prefix) {
  // Needs the picker to be open. rfind(Prefix, 0) can match only at the start of the text, and the
  // iterator goes down the tree from the top, so an ambiguous prefix yields the uppermost item.
  // Null means that no item matched.
  auto* tree = QApplication::activePopupWidget()->findChild<QTreeWidget*>();
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
    if (FromQString((*it)->text(0)).rfind(Prefix, 0) == 0) return *it;
  return nullptr;
}

// Once the join picker is up: marks the items Mark (Space), selects Select
// and presses Key; then runs Next, if any, for the picker shown after.
void AnswerJoinPicker(std::vector<std::string> Mark, std::string Select, int Key,
                      std::function<void()> Next = {}) {
  // Everything is captured by value, since the timer fires after this function has returned, in
  // the event loop that the picker runs inside EditItem().
  QTimer::singleShot(0, [=] {
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    auto* tree = QApplication::activePopupWidget()->findChild<QTreeWidget*>();
    const auto press = [tree](int key) {
      QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(tree, &event);
    };
    for (const std::string& m : Mark) {
      // Space acts on the current item, so each item is made current before it is marked.
      tree->setCurrentItem(PickerItem(m));
      press(Qt::Key_Space);
    }
    if (!Select.empty()) tree->setCurrentItem(PickerItem(Select));
    // The answer to the second picker is queued while the first is still up. Both pickers appear
    // within one EditItem() call, so there is no later point at which to queue it. Its timer
    // cannot fire before this callback has returned, and by then the key below has been handled.
    if (Next) Next();
    press(Key);
  });
}

TEST_F(ReqEditorConditionTest, AGroupsFunctionFieldIsPickedUntilTheGroupCheckPasses) {
  connection.Open();  // the pickers read the open schema
  ASSERT_TRUE(ChangeConditionKind(age, ckGroupBy));
  // The new group stands on gGuest, which makes ГОСТЬ the field that the function may not use in
  // the next step.
  ASSERT_EQ(age->FieldList()->Fields, std::vector<int16_t>{gGuest});
  // The group's own field is refused and the picker comes again.
  AnswerJoinPicker({}, "ГОСТЬ", Qt::Key_Return,
                   [] { AnswerJoinPicker({}, "ВОЗР", Qt::Key_Return); });
  // This one call goes through two pickers: ГОСТЬ is refused, ВОЗР is taken.
  editor.EditItem(age, 35, TPoint{30, 30});
  EXPECT_EQ(age->GroupField(), gAge);
  AnswerJoinPicker({}, "NAME", Qt::Key_Escape);
  EXPECT_THROW(editor.EditItem(age, 35, TPoint{30, 30}), EAbort);
  EXPECT_EQ(age->GroupField(), gAge) << "cancelled: the old field stays";
  EXPECT_THROW(editor.EditItem(name, 35, TPoint{}), EAbort) << "no group";
}

TEST_F(ReqEditorConditionTest, TheFieldsOfAGroupOverAJoinArePickedInTheJoin) {
  connection.Open();  // the pickers read the open schema
  // The condition has to become a group first, because the join below is attached to the
  // sub-request it gets from that.
  ASSERT_TRUE(ChangeConditionKind(age, ckGroup));
  auto* join = new tRSCollection(db.Guests(), age->ReqLimit());
  PTransferInfo path = NewTransInfo(2);
  // Each step of the path names a table, the field by which it is entered and the field by which
  // it is left, with -1 where there is none. Here GUESTS is left by gRoom and ROOMS is entered by
  // rRoom.
  path->Items[0] = {db.Guests(), -1, gRoom};
  path->Items[1] = {db.Rooms(), rRoom, -1};
  join->Add(new tRSItem(join->Item(0), path));
  age->ReqLimit()->SetRSList(join);
  AnswerJoinPicker({"ВОЗР"}, "", Qt::Key_Return);
  editor.EditItem(age, 3, TPoint{30, 30});
  // Marking one item adds to the fields already chosen: gGuest was there before and stays first.
  EXPECT_EQ(age->FieldList()->Fields, (std::vector<int16_t>{gGuest, gAge}));
  AnswerJoinPicker({}, "", Qt::Key_Escape);
  EXPECT_THROW(editor.EditItem(age, 3, TPoint{30, 30}), EAbort);
  EXPECT_EQ(age->FieldList()->Fields, (std::vector<int16_t>{gGuest, gAge}));
}

// Two global parameters: integer "ГП1" and date "ГП2".
intptr_t Globals(void*, int16_t Code, const std::string& Name, int32_t Index) {
  // Code 1 asks for the count, 3 for a name by its index starting at 1, and 6 for the type
  // belonging to a name; other codes give 0. A name goes back as a pointer packed into the integer
  // result. Index values other than 1 give ГП2, and names other than ГП1 count as dates.
  switch (Code) {
    case 1: return 2;
    case 3: return reinterpret_cast<intptr_t>(NewShortStr(Index == 1 ? "ГП1" : "ГП2"));
    case 6: return Name == "ГП1" ? indInteger : indDate;
    default: return 0;
  }
}

// The editor of a designer with flags 0x6F: masters ROOMS and BLOCKS over
// engine tables, the parameters П1 and П2 (integers) and two global
// parameters.
class ReqEditorSourcesTest : public ReqEditorConditionTest {
 protected:
  void SetUp() override {
    // The base has to run first, since it builds the root and the conditions that the parameters
    // and the second editor are attached to.
    ReqEditorConditionTest::SetUp();
    rooms->SetDataSet(roomSet.get());
    blocks->SetDataSet(blockSet.get());
    auto params = MakeOwned<tMemRecord>(0, "Параметры", "PARAMS");
    params->AddField(indInteger, 0, "П1", "", "");
    params->AddField(indInteger, 0, "П2", "", "");
    params->AllocateRecord();
    // release() hands the record over to the root. It has two integer fields and no text or date
    // field, which the parameter test depends on.
    root->SetParamRec(params.release());
    root->SetFieldInfo(tFieldInfoMethod{&Globals, nullptr});
    sources.SetRootRequest(root.get());
    sources.SetConnection(&connection);
    sources.SetLinkSources({rooms.get(), blocks.get()});
    sources.SetDataSet(guestSet.get());
  }
  // Queues the answer, runs the edit and returns the lines that were offered. An empty Line
  // presses Escape, and the resulting EAbort passes through to the caller. The queued answer
  // writes into the local list, so use this only for edits that do bring up a popup.
  std::vector<std::string> Pick(tRequest* Node, int Code, const std::string& Line) {
    std::vector<std::string> lines;
    AnswerPopup(&lines, Line);
    sources.EditItem(Node, Code, TPoint{40, 40});
    return lines;
  }
  using Lines = std::vector<std::string>;

  Owned<TDataSet> roomSet{OpenTable(&connection, "ROOMS")};
  Owned<TDataSet> blockSet{OpenTable(&connection, "BLOCKS")};
  Owned<TDataSet> guestSet{OpenTable(&connection, "GUESTS")};
  Owned<TDataSource> rooms = MakeOwned<TDataSource>();
  Owned<TDataSource> blocks = MakeOwned<TDataSource>();
  // Declared last and so destroyed first, before the data sources and data sets that it was given
  // as plain pointers.
  tReqEditor sources{nullptr, 0x6F};
};

TEST_F(ReqEditorSourcesTest, MastersOfferListComparisonsAndTheirLimitsArePicked) {
  EXPECT_EQ(sources.CheckLinks(indInteger, 0, false), 1);
  // 0x6D is 0x6F with bit 0x02 cleared, so that one bit decides whether masters are considered.
  EXPECT_EQ(tReqEditor(nullptr, 0x6D).CheckLinks(indInteger, 0, false), 0) << "no master flag";
  EXPECT_EQ(sources.GetDBConnection(), &connection);
  const Lines ops = Pick(age, 4, "в списке");
  // The first editor did not offer the list comparisons for this same condition; having a master
  // whose table fits an integer is what brings them in.
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "нет в списке"), 1);
  EXPECT_EQ(age->LimitOp(), slInList);
  // Choosing the comparison also replaces the limit: the single value 30 cannot serve as a list,
  // so a limit over the master's records takes its place without a further question.
  auto* set = dynamic_cast<tDataSetLimit*>(age->LoLimit());
  ASSERT_NE(set, nullptr) << "the floors of the rooms' window";
  EXPECT_EQ(set->MasterFieldName(), "ЭТАЖ");
  EXPECT_EQ(set->DetailDataSet(), guestSet.get());
  EXPECT_THROW(Pick(age, 8, ""), EAbort);
  EXPECT_EQ(Pick(age, 7, "Комнаты"), Lines{"Комнаты"}) << "the masters of the type by their names";
  EXPECT_EQ(Pick(age, 6, "ЭТАЖ"), Lines{"ЭТАЖ"}) << "the fields of the master's table";
  std::vector<std::string> sentences;
  reqtest::Sentences(root.get(), sentences);
  EXPECT_NE(sentences[1].find("ЭТАЖ"), std::string::npos) << sentences[1];
  EXPECT_NE(sentences[1].find("Комнаты"), std::string::npos) << sentences[1];

  // A plain comparison takes the value of the master's current record.
  EXPECT_EQ(Pick(b, 8, "поле из связи"),
            (Lines{"значение", "параметр запроса", "поле из связи", "параметр"}));
  auto* value = dynamic_cast<tDataSetValueLimit*>(static_cast<tLimitReq*>(b)->LoLimit());
  ASSERT_NE(value, nullptr);
  // One master fits the type, so it is taken without a second list.
  EXPECT_EQ(value->MasterDataSource(), rooms.get());
  EXPECT_THROW(Pick(b, 6, ""), EAbort) << "an abandoned field list";
  // Leaving the field list with Escape keeps the field that was set before.
  EXPECT_EQ(value->MasterFieldName(), "ЭТАЖ");
}

TEST_F(ReqEditorSourcesTest, ParameterLimitsArePickedAndMadeThroughTheFieldDialog) {
  EXPECT_EQ(Pick(age, 8, "параметр запроса").size(), 4u);
  auto* param = dynamic_cast<tParamLimit*>(age->LoLimit());
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param->ParamName(), "П1") << "the first parameter of the type";
  EXPECT_EQ(Pick(age, 5, "П2"), (Lines{"П1", "П2"}));
  // The limit is fetched from the condition again and not read through `param`, so the test does
  // not depend on the old object surviving the change.
  EXPECT_EQ(static_cast<tParamLimit*>(age->LoLimit())->ParamName(), "П2");

  Pick(age, 8, "параметр");
  auto* global = dynamic_cast<tGParamLimit*>(age->LoLimit());
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->ParamName(), "ГП1");
  // ГП2 is missing from the list because Globals() reports it as a date, and this condition
  // compares integers.
  EXPECT_EQ(Pick(age, 5, "ГП1"), Lines{"ГП1"}) << "the global parameters of the type";
  EXPECT_EQ(Pick(date, 8, "параметр").back(), "параметр");
  EXPECT_EQ(static_cast<tGParamLimit*>(date->LoLimit())->ParamName(), "ГП2");

  // No text parameter: the field dialog makes one after the field's class;
  // a cancelled dialog changes nothing.
  std::string caption;
  // One script serves two separate edits: the first step confirms the dialog for `name`, the
  // second cancels the one for `arrival`.
  ModalScript dialogs({[&](TCustomForm* f) {
                         caption = f->Caption();
                         EXPECT_TRUE(viewertest::SavePng(f->Widget(), dir.path(), "new_param.png"));
                         f->SetModalResult(mrOk);
                       },
                       [&](TCustomForm* f) { f->SetModalResult(mrCancel); }});
  Pick(name, 8, "параметр запроса");
  EXPECT_EQ(caption, "Добавление поля");
  // П1 and П2 make two fields, and the new text parameter, named after the condition's field NAME,
  // becomes the third.
  ASSERT_EQ(root->ParamRec()->FieldNum(), 3);
  EXPECT_EQ(root->ParamRec()->FieldName(3), "NAME");
  ASSERT_NE(dynamic_cast<tParamLimit*>(name->LoLimit()), nullptr);
  EXPECT_EQ(static_cast<tParamLimit*>(name->LoLimit())->ParamName(), "NAME");
  tLimitReq* arrival = static_cast<tLimitReq*>(
      NewRequest(root.get(), slEqual, nullptr, gArrival, new tLimit(0, indDate, 0, nullptr), nullptr));
  // The new node gets the user's level, as in SetUp(), because the editor refuses nodes below that
  // level.
  SetReqRPL(arrival, 1);
  tLimit* before = arrival->LoLimit();
  EXPECT_THROW(Pick(arrival, 8, "параметр запроса"), EAbort);
  EXPECT_EQ(dialogs.Done(), 2u);
  // The same pointer shows that the old limit was left in place, and not replaced by an equal one.
  // The dialog came up at all because neither the integer parameters nor the new text one fits a
  // date.
  EXPECT_EQ(arrival->LoLimit(), before);
  EXPECT_EQ(root->ParamRec()->FieldNum(), 3);
}

TEST_F(ReqEditorSourcesTest, ATypedCodeIsEnteredInItsFieldsLayout) {
  auto* category =
      static_cast<tLimitReq*>(NewRequest(root.get(), slEqual, nullptr, gCategory, nullptr, nullptr));
  SetReqRPL(category, 1);
  // The condition was made without a value. This call gives it an empty one whose type settings
  // come from the field, and the dialog needs those to read the typed code.
  CorrectLimits(category);
  ASSERT_EQ(category->LoLimit()->Style(), lmValue);
  EXPECT_EQ(category->LoLimit()->Spec() >> 16, mdbapi::FieldSpec(db.Guests(), gCategory) >> 16)
      << "the code settings of the field";
  ModalScript typed({[&](TCustomForm* f) {
    auto* edit = f->Widget()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    edit->insert("2.1");
    emit edit->editingFinished();
    f->SetModalResult(mrOk);
  }});
  sources.EditItem(category, 5, TPoint{});
  ASSERT_EQ(typed.Done(), 1u);
  // The code is held as one byte per part: "2.1" becomes 2 and 1, followed by 0 for the part that
  // was not typed.
  const auto* code = static_cast<const uint8_t*>(category->LoLimit()->GetValueAddr());
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code[0], 2);
  EXPECT_EQ(code[1], 1);
  EXPECT_EQ(code[2], 0);
}

}  // namespace
