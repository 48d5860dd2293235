// The guest's sex in the demo's person card as the program opens it for the
// clerk: a look-up in the dictionary of sexes, where "Ж" typed and Tab choose
// the female code 2. Where the clerk may not view the dictionary, or the
// database lacks it, the field is the stored code as a read-only text whose
// hint names the dictionary and why; a letter typed into it changes nothing
// and no box comes up. The clerk may view every table that a field of a
// record he enters names, so none of his fields is read-only. Each card is drawn into
// "demo_person_sex_<case>.png" in the test's folder (or KALO_PICTURES_DIR) for a look.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/demo_program.h"
#include "tests/app/kalo_program_dialogs.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/meaning_fields.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/shell/authorization.h"

namespace {

using kalotest::MainForm;
using kalotest::ProgramRun;

TMeridDB_Connection* Connection() { return As<TMeridDB_Connection>(MainForm()->DBC()); }

using kalotest::ClosingCardsWithoutSaving;

bool AtTheDesk(const ProgramRun& Run) {
  if (Run.logIns == 0 || Screen()->ModalLevel() > 0) return false;
  MessageBoxWindowProc = &ClosingCardsWithoutSaving;
  return true;
}

// Runs Command once the step that asks for it has returned.
void Later(std::function<void()> Command, bool& Done) {
  Done = false;
  QTimer::singleShot(0, [Command, &Done] {
    Command();
    Done = true;
  });
}

void Type(TWinControl* Control, const QString& Text, int Key = Qt::Key_unknown) {
  QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
  QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
  QApplication::sendEvent(Control->Widget(), &press);
  QApplication::sendEvent(Control->Widget(), &release);
}

// Every record of Table whose Field equals Value, deleted.
void DeleteWhere(const char* Table, const char* Field, int32_t Value) {
  Owned<TDataSet> rows(SelectByReqStr(Connection(), Table, GetSelectStr(Field, slEqual, Value)));
  while (!rows->IsEmpty()) rows->Delete();
}

// The administrator takes the clerk's right to view the dictionary of sexes
// away: the elementary rights on its table's action objects go.
void TakeTheClerksViewOfSexes(const std::string& Kst) {
  ProgramRun run;
  run.steps = {
      kalotest::LogInStep(kDefaultDemoLogin, kDefaultDemoPassword),
      [&] {
        if (!AtTheDesk(run)) return false;
        Owned<TDataSet> tables(
            SelectByReqStr(Connection(), "S_TABLES", GetSelectStr("Таблица", slEqual, "S_SEX")));
        EXPECT_FALSE(tables->IsEmpty()) << "the clerk views the dictionary";
        Owned<TDataSet> objects(SelectByReqStr(
            Connection(), "RTOBJTAB",
            GetSelectStr("КодТаблицы", slEqual, tables->FieldByName("КодТаблицы")->AsInteger())));
        for (objects->First(); !objects->Eof(); objects->Next()) {
          Owned<TDataSet> rights(
              SelectByReqStr(Connection(), "RTRTOBJ",
                             GetSelectStr("ОбъектДств", slEqual,
                                          objects->FieldByName("ОбъектДств")->AsInteger())));
          for (rights->First(); !rights->Eof(); rights->Next())
            DeleteWhere("RTELRIGT", "КодОбъПрав", rights->FieldByName("КодОбъПрав")->AsInteger());
        }
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({Kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
}

// The files of the dictionary of sexes removed from the demo's folder.
void RemoveTheSexesTable(const std::string& Kst) {
  int removed = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(Kst).parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("S_SEX.", 0) == 0 || name.rfind("s_sex.", 0) == 0) {
      std::filesystem::remove(entry.path());
      ++removed;
    }
  }
  EXPECT_GT(removed, 0);
}

// "<table>.<field> -> <named table>" for each field of a table the user
// may enter records into that names a table the user may not view.
std::set<std::string> NamedButNotViewable() {
  TAuthorization* authorization = nullptr;
  if (!TryGetAuthorization(Connection(), authorization)) return {"no authorization"};
  ComPtr<IDBSchemaSpec> schema = GetIConnection(Connection())->GetDBSchemaSpec();
  std::set<std::string> named;
  for (int i = 0; i < schema->GetTableSpecCount(); ++i) {
    ComPtr<ITableSpec> table = schema->GetTableSpec(i);
    if (!TTableRight::GetRight(authorization, table->GetName(), kRightKindInput)) continue;
    for (int f = 0; f < table->GetFieldSpecCount(); ++f) {
      ComPtr<IFieldSpec> field = table->GetFieldSpec(f);
      ComPtr<ITableSpec> master = ReferencedTableOf(field.get());
      if (master && !TTableRight::GetRight(authorization, master->GetName(), kRightKindView))
        named.insert(table->GetName() + "." + field->GetFieldName() + " -> " + master->GetName());
    }
  }
  return named;
}

struct Seen {
  bool lookUp = false;    // a meaning edit
  bool readOnly = false;  // the read-only text instead
  std::string text, hint, typed;
  int32_t code = -1, codeAfterTyping = -1;
  std::set<std::string> notViewable;
};

class DemoPersonSex : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_DATA_HOME", home_.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }
  void Save(TCustomForm* Card, const std::string& Name) {
    const char* keep = std::getenv("KALO_PICTURES_DIR");
    const std::string path = (keep != nullptr ? keep : pictures_.path()) + "/" + Name;
    std::cout << Name << ": " << path << "\n";
    EXPECT_TRUE(Card->Widget()->grab().toImage().save(QString::fromStdString(path)));
  }
  // The user opens the card of a new guest (ROW_INSERT) or of the first one
  // (ROW_MODIFY), reads the sex's field, types "Ж" and Tab into it and reads
  // it again.
  Seen Walk(const std::string& Kst, const char* Login, const char* Password, TRowCommand Command,
            const std::string& Png, std::vector<std::string>& Boxes) {
    ProgramRun run;
    run.ownsDialog = [](TCustomForm* f) { return As<tCommonViewEditForm>(f) != nullptr; };
    Seen seen;
    bool closed = false;
    tCommonViewEditForm* card = nullptr;
    TDBObjectChoice* choice = nullptr;
    auto code = [&] {
      TField* f = card->MainDataSet()->FieldByName("КодПола");
      return f->IsNull() ? 0 : f->AsInteger();
    };
    run.steps = {
        kalotest::LogInStep(Login, Password),
        [&] {
          if (!AtTheDesk(run)) return false;
          seen.notViewable = NamedButNotViewable();
          Later(
              [Command] {
                Owned<TDataSet> rows(Connection()->OpenDataSet("PERSON", true));
                PerformRowCommand(rows.get(), Command);
              },
              closed);
          return true;
        },
        // The card shown and its sex's field read (a look-up shows the
        // meaning at idle).
        [&] {
          TCustomForm* form = Screen()->FocusedForm();
          card = form != nullptr && form->Modal() ? As<tCommonViewEditForm>(form) : nullptr;
          if (card == nullptr) return false;
          Application()->ProcessMessages();
          auto* frame = As<TDBEditFrame>(FindComponentByName(card, "DBEditFrame_SexCode", true));
          auto* controller = frame != nullptr
                                 ? dynamic_cast<TDBObjectChoiceController*>(frame->Controller())
                                 : nullptr;
          choice = controller != nullptr ? controller->Choice() : nullptr;
          if (choice == nullptr) throw std::runtime_error("no choice of the sex");
          if (Command == ROW_MODIFY && choice->MeaningEdit() != nullptr &&
              choice->MeaningEdit()->Text().empty())
            return false;
          seen.lookUp = choice->MeaningEdit() != nullptr;
          TEdit* shown = choice->Description();
          seen.readOnly = !seen.lookUp && shown != nullptr && shown->ReadOnly() &&
                          choice->ValueEdit() == nullptr && choice->Ellipsis() == nullptr;
          seen.text =
              seen.lookUp ? choice->MeaningEdit()->Text() : (shown != nullptr ? shown->Text() : "");
          seen.hint = shown != nullptr ? shown->Hint() : "";
          seen.code = code();
          Save(card, Png + ".png");
          TWinControl* edit = seen.lookUp ? static_cast<TWinControl*>(choice->MeaningEdit())
                                          : static_cast<TWinControl*>(shown);
          edit->SetFocus();
          if (seen.lookUp) choice->MeaningEdit()->WidgetAs<QLineEdit>()->selectAll();
          Type(edit, QString(QChar(0x0416)));  // "Ж" typed
          Type(edit, QString(), Qt::Key_Tab);
          return true;
        },
        [&] {
          Application()->ProcessMessages();
          seen.codeAfterTyping = code();
          seen.typed = seen.lookUp ? choice->MeaningEdit()->Text() : choice->Description()->Text();
          Save(card, Png + "_typed.png");
          card->SetModalResult(mrCancel);
          return true;
        },
        [&] {
          if (!closed || Screen()->ModalLevel() > 0) return false;
          MainForm()->Close();
          return true;
        },
    };
    EXPECT_EQ(run.Start({Kst}), 0);
    EXPECT_EQ(run.failures, std::vector<std::string>{});
    Boxes = run.boxes;
    return seen;
  }

  TempDir home_, pictures_;
};

// The clerk may not change a guest, so he types into a new one's card; the
// administrator, who may, into the first guest's (a man's), which shows the
// code stored.
TEST_F(DemoPersonSex, IsALookUpByLetterOrTheStoredCodeReadOnlyWhereTheDictionaryCannotBeRead) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> prepare;
    bool administrator;
    const char* hint;  // empty: the look-up
    const char* shown;
    int32_t code;  // before and after typing; 0 for none
  };
  const Case cases[] = {
      {"readable", nullptr, false, "", "", 0},
      {"not_permitted", &TakeTheClerksViewOfSexes, false, "Справочник \"Пол\" (S_SEX): нет доступа",
       "", 0},
      {"missing", &RemoveTheSexesTable, true,
       "Справочник \"Пол\" (S_SEX) отсутствует в базе данных", "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(home_.path());
    std::filesystem::create_directories(home_.path());
    const std::string kst = kalotest::MakeProgramDemoDatabase();
    if (c.prepare) c.prepare(kst);
    std::vector<std::string> boxes;
    const Seen seen = c.administrator
                          ? Walk(kst, kDefaultDemoLogin, kDefaultDemoPassword, ROW_MODIFY,
                                 std::string("demo_person_sex_") + c.name, boxes)
                          : Walk(kst, kDefaultDemoClerkLogin, kDefaultDemoClerkPassword, ROW_INSERT,
                                 std::string("demo_person_sex_") + c.name, boxes);
    EXPECT_EQ(seen.code, c.code);
    EXPECT_EQ(seen.text, c.shown);
    if (std::string(c.hint).empty()) {
      EXPECT_EQ(seen.notViewable, std::set<std::string>{});
      EXPECT_TRUE(seen.lookUp);
      EXPECT_EQ(seen.typed, "Ж");
      EXPECT_EQ(seen.codeAfterTyping, 2) << "the letter chooses";
    } else {
      EXPECT_TRUE(seen.readOnly);
      EXPECT_EQ(seen.hint, c.hint);
      EXPECT_EQ(seen.typed, c.shown);
      EXPECT_EQ(seen.codeAfterTyping, c.code) << "nothing typed in";
    }
    // No box but the greeting and the questions on closing the card and the
    // program.
    for (const std::string& box : boxes)
      EXPECT_TRUE(box.rfind("Добро пожаловать", 0) == 0 ||
                  box == "Вы действительно хотите закрыть карточку без сохранения?" ||
                  box == "Вы действительно хотите завершить работу с программой?")
          << box;
  }
}

}  // namespace
