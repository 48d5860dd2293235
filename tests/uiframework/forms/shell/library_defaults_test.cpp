// The framework library's own answers of the visual layer, as its start
// installs them: hint errors are no errors, closed windows that are not
// modal are freed, and Enter in a memo of a modal card makes a line.
#include "uiframework/forms/shell/library_defaults.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/deadline.h"
#include "tests/support/object_tables.h"
#include "uiframework/datasets/db_object_defs.h"
#include "uiframework/datasets/db_objects.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/input/compound_error_form.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/shell/hint_message.h"

namespace {

class LibraryDefaults : public WidgetsTest {
 protected:
  void SetUp() override {
    StartTarqCommon();
    savedHint_ = ShowHintMessageProc;
    ShowHintMessageProc = [](TObject* control, const std::string& text, int64_t) {
      hints.push_back({control, text});
    };
    Application()->SetOnException(TExceptionEvent::Bind<&LibraryDefaults::Shown>(this));
    hints.clear();
  }
  void TearDown() override {
    Application()->SetOnException({});
    ShowHintMessageProc = savedHint_;
    StopTarqCommon();
  }
  void Shown(TObject*, const Exception& e) { shown.push_back(e.Message()); }
  // What the application's exception display does with E.
  template <class E>
  void Raise(E e) {
    try {
      throw e;
    } catch (...) {
      Application()->HandleException(nullptr);
    }
  }

  struct Hint {
    TObject* control;
    std::string text;
  };
  static inline std::vector<Hint> hints;
  std::vector<std::string> shown;
  TShowHintMessageProc savedHint_ = nullptr;
};

void Press(TControl* control, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : "");
  QCoreApplication::sendEvent(control->Widget(), &press);
}

void MarkFreed(void* flag, TComEvent&) { *static_cast<bool*>(flag) = true; }
void AskAction(void* asked, TObject*, TCloseAction& action) {
  if (*static_cast<TCloseAction*>(asked) != caHide) action = *static_cast<TCloseAction*>(asked);
}

TEST_F(LibraryDefaults, HintsAreShownAtTheActiveControlAndNeverAsErrors) {
  // No active control: nothing at all.
  Raise(EHintException("Нет прав на просмотр таблицы"));
  EXPECT_TRUE(hints.empty());
  EXPECT_TRUE(shown.empty());
  Raise(EError::MakeSilent());
  EXPECT_TRUE(shown.empty());

  TForm form;
  TEdit* edit = new TEdit(&form);
  edit->SetParent(&form);
  form.Show();
  QApplication::setActiveWindow(form.Widget());
  edit->SetFocus();
  ASSERT_EQ(Screen()->ActiveControl(), edit);
  Raise(EHintException("Нет прав на просмотр таблицы"));
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0].control, edit);
  EXPECT_EQ(hints[0].text, "Нет прав на просмотр таблицы");
  EXPECT_TRUE(shown.empty());

  // An ordinary error is still shown as one.
  Raise(EError("Запись заблокирована"));
  EXPECT_EQ(shown, std::vector<std::string>{"Запись заблокирована"});
  EXPECT_EQ(hints.size(), 1u);
}

TEST_F(LibraryDefaults, AClosedWindowIsFreedUnlessModalKeptOrRefused) {
  const struct {
    bool modal;
    TCloseAction byHandler;  // what the form's own close handler asks; caHide: nothing
    bool freed;
  } cases[] = {{false, caHide, true},
               {true, caHide, false},
               {false, caMinimize, false},
               {false, caNone, false}};  // a refused close
  for (const auto& c : cases) {
    bool freed = false;
    TForm* form = new TForm(nullptr);
    InstallEventHandler(form, kEvBeforeFree, ProcToEventHandler(&freed, &MarkFreed));
    static TCloseAction asked;
    asked = c.byHandler;
    form->SetOnClose(TCloseEvent::FromFunction<&AskAction>(&asked));
    if (c.modal) {
      QTimer::singleShot(0, [form] { form->Close(); });
      Deadline deadline;
      form->ShowModal();
      EXPECT_FALSE(deadline.Expired());
    } else {
      form->Show();
      form->Close();
    }
    Application()->ProcessMessages();
    EXPECT_EQ(freed, c.freed) << c.modal << int(c.byHandler);
    if (!freed) FreeObject(form);
  }
}

TEST_F(LibraryDefaults, EnterInAMemoOfAModalCardMakesALine) {
  Owned<TForm> form = MakeOwned<TForm>();
  TDBMemo* memo = new TDBMemo(form.get());
  memo->SetParent(form.get());
  TEdit* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  new TKeyboardFormCloser(form.get());
  bool openAfterEnterInMemo = false;
  QTimer::singleShot(0, [&] {
    QApplication::setActiveWindow(form->Widget());
    memo->SetFocus();
    Press(memo, Qt::Key_Return);
    openAfterEnterInMemo = form->ModalResult() == mrNone;
    edit->SetFocus();
    Press(edit, Qt::Key_Return);
  });
  Deadline deadline;
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_FALSE(deadline.Expired());
  EXPECT_TRUE(openAfterEnterInMemo);
}

// The compound-key error of a DB object's card may go to a found record of
// the object's base table, and not to one of another table.
TEST_F(LibraryDefaults, ADBObjectsCardGoesToFoundRecordsOfItsBaseTable) {
  dbtest::EngineDb db{&dbtest::ObjectSchema};
  TDBSelectConnection connection{db.db};
  Owned<TDBObjectSpec> spec(new TDBObjectSpec);
  spec->SetName("Guest");
  spec->SetObjectName("GUEST");
  spec->SetDBSchemaSpecObject(db.db->Schema());
  auto* base = new TDBObjectTablePartSpec(spec.get());
  base->SetName("A");
  base->SetTableName("PERSON");
  spec->SetBasePartSpec(base);
  Owned<TDBObject> object(new TDBObject(nullptr));
  object->SetConnection(&connection);
  object->SetDBObjectSpec(spec.get());
  for (auto [table, expected] : {std::pair{"PERSON", true}, {"DOC", false}}) {
    Owned<TDataSet> found(OpenTable(&connection, table));
    TEvent_CompoundGoToAllowed ask{found.get(), object.get(), !expected};
    SendEvent(GetAppEventList(), kEvCompoundGoToAllowed, &ask);
    EXPECT_EQ(ask.CanGoTo, expected) << table;
  }
}

}  // namespace
