#include "uiframework/forms/requests/req_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/requests/condition_edits.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_storage.h"
#include "platform/widgets/qt_text.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/uiframework/requests/request_sentences.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"

namespace {

using namespace dbtest;

// Once the popup list is up: records its lines, saves it as Png (when
// given) and picks the line Pick (none: Escape).
void AnswerPopup(std::vector<std::string>* Lines, const std::string& Pick,
                 const std::string& Png = {}, const std::string& Dir = {}) {
  QTimer::singleShot(0, [=] {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    auto* list = popup->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    int row = -1;
    for (int i = 0; i < list->count(); ++i) {
      const std::string line = FromQString(list->item(i)->text());
      Lines->push_back(line);
      if (line == Pick) row = i;
    }
    if (!Png.empty()) EXPECT_TRUE(viewertest::SavePng(popup, Dir, Png));
    if (row >= 0) list->setCurrentRow(row);
    QKeyEvent key(QEvent::KeyPress, row >= 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popup->focusWidget(), &key);
  });
}

class ReqEditorTest : public WidgetsTest {
 protected:
  // root → [A on ВОЗР, list L (empty AND), B on ВОЗР]
  void SetUp() override {
    UserAccessLevel = 1;
    root.reset(NewRootReq(db.Guests(), rqAnd));
    a = NewRequest(nullptr, slEqual, nullptr, gAge, Int(30), nullptr);
    list = NewLogicReq(nullptr, nullptr, rqAnd);
    b = NewRequest(nullptr, slEqual, nullptr, gAge, Int(40), nullptr);
    for (tRequest* n : {a, list, b}) {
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
  tReqEditor editor{nullptr, 0};
  TempDir dir;
};

TEST_F(ReqEditorTest, LevelsGuardEveryCodeButTheRootsMenu) {
  UserAccessLevel = 2;  // every node of the tree is below it
  std::vector<std::string> lines;
  for (int code : {1, 2, 3, 4, 33, 130})
    EXPECT_THROW(editor.EditItem(a, code, TPoint{10, 10}), EAbort) << code;
  EXPECT_TRUE(lines.empty());
  AnswerPopup(&lines, "Добавить новый список");
  editor.EditItem(root.get(), 1, TPoint{10, 10});
  EXPECT_EQ(lines, (std::vector<std::string>{"Добавить новое условие", "Добавить новый список"}));
  ASSERT_EQ(Top().size(), 4u);
  EXPECT_EQ(GetReqProperty(Top().back()).Flags >> 8, 2) << "the user's level";
  UserAccessLevel = 1;
  EXPECT_THROW(editor.EditItem(a, 0, TPoint{}), EAbort);
  EXPECT_THROW(editor.EditItem(a, 130, TPoint{}), EAbort) << "no user request";
}

TEST_F(ReqEditorTest, NodeMenusShowOnlyTheOfferedLinesAndTheirChoiceIsCarriedOut) {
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
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(l->lOper(), opOr);
  EXPECT_FALSE(l->Compl());

  ModalScript script({[&](TCustomForm* f) {
    EXPECT_TRUE(viewertest::SavePng(f->Widget(), dir.path(), "oracle_options.png"));
    auto* box = f->Widget()->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    box->setChecked(true);
    f->SetModalResult(mrOk);
  }});
  editor.EditItem(list, 36, TPoint{});
  EXPECT_TRUE(l->UseUnion());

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
  static_cast<tLogicReq*>(list)->InsertBefore(
      NewRequest(nullptr, slEqual, nullptr, gAge, Int(1), nullptr), nullptr);
  EXPECT_THROW(editor.EditItem(list, 32, TPoint{}), EAbort);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], "Изменение невозможно.");
}

using reqtest::Sentences;

class ReqEditorConditionTest : public ReqEditorTest {
 protected:
  // The value dialog's stored form names the record dataset's class.
  static void SetUpTestSuite() {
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
    age = static_cast<tLimitReq*>(a);
  }
  void TearDown() override {
    InstallFormsLibrary(false);
    ReqEditorTest::TearDown();
  }
  TDBSelectConnection connection{db.e.db};
  tLimitReq *age = nullptr, *name = nullptr, *date = nullptr;
};

TEST_F(ReqEditorConditionTest, ComparisonKindsAndValuesOfConditions) {
  std::vector<std::string> lines;
  // An integer field: no list comparison without a master, no phonetic
  // search without a companion.
  AnswerPopup(&lines, "больше", "comparisons.png", dir.path());
  editor.EditItem(age, 4, TPoint{40, 40});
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
    edit->selectAll();
    edit->insert("45");
    emit edit->editingFinished();
    f->SetModalResult(mrOk);
  }});
  editor.EditItem(age, 5, TPoint{});
  ASSERT_EQ(typed.Done(), 1u);
  ASSERT_NE(age->LoLimit(), nullptr);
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
  GetReadyForEdit(root.get());
  std::vector<std::string> before, after;
  Sentences(root.get(), before);
  TMemoryStream s;
  SaveRequestToXML(root.get(), s);
  s.SetPosition(0);
  Owned<tRootReq> back(LoadRequestFromXMLStream(&connection, s));
  ASSERT_NE(back.get(), nullptr);
  GetReadyForEdit(back.get());
  Sentences(back.get(), after);
  EXPECT_EQ(after, before);
}

}  // namespace
