/*
 * Drives the record designer and its field dialog without a user and compares the records that
 * come out with the ones that went in. Three() builds the usual source record, Names() turns a
 * record into comparable text, and Name() and Cancel() make the answers to the field dialog. Modal
 * dialogs take their answers from a ModalScript in the order given, so the script has to be alive
 * before the call that opens a dialog. Refusals are read back from the texts collected by
 * ShownMessages.
 */
#include "uiframework/forms/requests/int_record_designer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/records/mem_record.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/schema_def.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"

namespace {

using Step = std::function<void(TCustomForm*)>;

TEdit* Edit(TCustomForm* form, const char* name) { return FindComponentOfClass<TEdit>(form, name); }

// The field dialog's step: the name typed, then OK (or cancel for nil).
Step Name(const char* name) {
  // The lambda keeps the pointer and not a copy of the text, so the name has to outlive the step;
  // the tests pass string literals.
  return [name](TCustomForm* form) {
    if (name == nullptr) {
      form->SetModalResult(mrCancel);
      return;
    }
    Edit(form, "NameEdit")->SetText(name);
    form->SetModalResult(mrOk);
  };
}
Step Cancel() { return Name(nullptr); }

// Three parameters with values: ОТ (integer 7), ИМЯ (text 20 "Иванов"),
// ДАТА.
std::unique_ptr<tMemRecord> Three() {
  auto record = std::make_unique<tMemRecord>(3, "Отбор гостей", "");
  record->AddField(indInteger, 0, "ОТ", "От", "");
  record->AddField(indASCII, 20, "ИМЯ", "Имя", "");
  record->AddField(indDate, 10, "ДАТА", "Дата", "");
  record->AllocateRecord();
  record->SetAsIntegerByNumber(1, 7);
  // The buffer goes to SetField as raw bytes, so it covers the field's 20 characters plus one zero
  // byte. The name takes six bytes in code page 866 and replaces six, which leaves the length at
  // 21 and the rest filled with zeros.
  std::string name(21, '\0');
  name.replace(0, 6, os::AnsiToOem("Иванов"));  // records keep texts in code page 866
  record->SetField(2, name.data());
  // The date is passed by address as a raw 16-bit number, whereas the integer field above has a
  // setter of its own.
  uint16_t day = 9000;
  record->SetField(3, &day);
  return record;
}

// Fields are numbered from 1 up to and including FieldNum(), and each entry reads "name=value",
// for example "ОТ=7" for the first field of Three(). Comparing two such lists checks the number,
// order, names and values of the fields, but not their types or sizes.
std::vector<std::string> Names(tIARecord* record) {
  std::vector<std::string> names;
  for (int16_t n = 1; n <= record->FieldNum(); ++n)
    names.push_back(record->FieldName(n) + "=" + record->FieldToStr(n));
  return names;
}

// The schema handed to the designers belongs to the database in db_. Designers are locals of the
// test bodies, so they are gone before the fixture and its database are destroyed.
class IntRecordDesignerTest : public WidgetsTest {
 protected:
  TSchemaDef* Schema() { return static_cast<TSchemaDef*>(db_.e.db->Schema()); }
  dbtest::RequestDb db_;
  ShownMessages messages_;
};

TEST_F(IntRecordDesignerTest, OpenedOnNoRecordAndClosedWithOkBuildsNone) {
  // A null record means there are no rows to start from. BuildRecord() then returns null and not
  // an empty record, even after OK, so a caller has to check the result before using it.
  tIntRecordDesigner designer(nullptr, nullptr, "Параметры", Schema());
  ModalScript script({[](TCustomForm* form) { form->SetModalResult(mrOk); }});
  EXPECT_TRUE(designer.ShowForm());
  EXPECT_EQ(designer.BuildRecord(), nullptr);
  EXPECT_EQ(designer.Form()->Caption(), "Параметры");
}

TEST_F(IntRecordDesignerTest, RowsComeBackAsTheRecordTheyWereMadeOf) {
  auto record = Three();
  tIntRecordDesigner designer(nullptr, record.get(), "Параметры", Schema());
  // The second constructor argument in Three() shows up as the description, and BuildRecord()
  // carries it back as the data name checked below.
  EXPECT_EQ(designer.Description()->Text(), "Отбор гостей");
  EXPECT_EQ(designer.DataSet()->RecordCount(), 3);
  // BuildRecord() makes a new record that belongs to the caller, hence the owning pointer.
  std::unique_ptr<tMemRecord> built(designer.BuildRecord());
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(Names(built.get()), Names(record.get()));
  EXPECT_EQ(built->DataName(), "Отбор гостей");
  EXPECT_EQ(Names(record.get())[0], "ОТ=7") << "the source record is untouched";
  TempDir dir;
  designer.Form()->Show();
  EXPECT_TRUE(viewertest::SavePng(designer.Form()->Widget(), dir.path(), "int_record_designer.png"));
}

TEST_F(IntRecordDesignerTest, RenamingChecksOtherRowsOnly) {
  auto record = Three();
  tIntRecordDesigner designer(nullptr, record.get(), "Параметры", Schema());
  // ChangeField() works on the current row, so the cursor is put on ОТ first. It stays there for
  // both parts of the test.
  designer.DataSet()->First();
  {
    // Its own name in other letters: no check, changed.
    ModalScript script({Name("от")});
    designer.ChangeField();
    EXPECT_EQ(script.Done(), 1u);
  }
  EXPECT_TRUE(ShownMessages::texts.empty());
  EXPECT_EQ(designer.DataSet()->FieldByName("Имя")->AsString(), "от");
  {
    // Another row's name in any letters: refused, and the dialog again.
    ModalScript script({Name("имя"), Cancel()});
    designer.ChangeField();
    EXPECT_EQ(script.Done(), 2u);
  }
  // The message quotes the name as it was typed, in small letters, and not the spelling ИМЯ of the
  // row it collides with. A single entry also shows that the first renaming asked nothing.
  EXPECT_EQ(ShownMessages::texts, std::vector<std::string>{"Поле с именем имя уже существует"});
  EXPECT_EQ(designer.DataSet()->FieldByName("Имя")->AsString(), "от");
}

TEST_F(IntRecordDesignerTest, AListenerRefusesChangesAndDeletions) {
  // Logs each request as "old>new:action:first field's name" and refuses it. The first argument is
  // the untyped pointer given to ProcToEventHandler, so the cast here has to match the vector
  // passed there.
  struct Refuse {
    static void Answer(void* seen, TComEvent& event) {
      auto* data = static_cast<tEvent_rdRecordChanging*>(event.Data);
      static_cast<std::vector<std::string>*>(seen)->push_back(
          data->OldName + ">" + data->NewName + ":" + std::to_string(data->Action) + ":" +
          data->Record->FieldName(1));
      // The answer travels back in the event's own data. False makes DeleteField() keep the row
      // and ChangeField() keep the name.
      data->Answer = false;
    }
  };
  auto record = Three();
  tIntRecordDesigner designer(nullptr, record.get(), "Параметры", Schema());
  std::vector<std::string> seen;
  InstallEventHandler(&designer, kEvRecordChanging, ProcToEventHandler(&seen, &Refuse::Answer));
  designer.DataSet()->First();
  designer.DeleteField();
  EXPECT_EQ(designer.DataSet()->RecordCount(), 3);
  {
    ModalScript script({Name("НОВОЕ"), Cancel()});
    designer.ChangeField();
    EXPECT_EQ(script.Done(), 2u) << "a refused change shows the dialog again";
  }
  EXPECT_EQ(designer.DataSet()->FieldByName("Имя")->AsString(), "ОТ");
  // A deletion comes as action 0 with the same name on both sides, a change as action 1. The last
  // part of the second entry is already НОВОЕ: the listener is shown a record with the new name,
  // while the data set still holds ОТ.
  EXPECT_EQ(seen, (std::vector<std::string>{"ОТ>ОТ:0:ОТ", "ОТ>НОВОЕ:1:НОВОЕ"}));
}

TEST_F(IntRecordDesignerTest, AddParamCancelledKeepsTheFieldsAndTheirValues) {
  auto record = Three();
  ModalScript script({Cancel()});
  // Cancelling still yields a record: a separate copy with the same fields and values, owned by
  // the caller. A result other than null therefore does not mean that a field was added.
  std::unique_ptr<tMemRecord> copy(
      AddParam(Schema(), record.get(), "НОВЫЙ", "Новый", "", indLongInt, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), record.get());
  EXPECT_EQ(Names(copy.get()), Names(record.get()));
  // Confirmed: the new field comes last; a code's size info fixes its size.
  ModalScript add({[](TCustomForm* form) {
    // Type and size are settled by the arguments indCode and 4, so both boxes are locked and OK
    // can only confirm them.
    EXPECT_FALSE(Edit(form, "Size")->Enabled());
    EXPECT_FALSE(FindComponentOfClass<TComboBox>(form, "FieldType")->Enabled());
    EXPECT_EQ(form->Caption(), "Добавление поля");
    form->SetModalResult(mrOk);
  }});
  std::unique_ptr<tMemRecord> added(AddParam(Schema(), record.get(), "КОД", "Код", "", indCode, 4));
  ASSERT_EQ(added->FieldNum(), 4);
  EXPECT_EQ(added->FieldName(4), "КОД");
  FieldInfoType info;
  added->FieldInfo(4, info);
  EXPECT_EQ(info.Size, 4);
  EXPECT_EQ(info.Characteristic, 3);
  // A size of 4 with characteristic 3 gives a full size of 15, so Size alone must not be taken for
  // the width of a code field.
  EXPECT_EQ(added->FullSize(4), 15);
  // A schema field as the template; an unknown name gives the record back.
  ModalScript templ({[](TCustomForm* form) {
    EXPECT_EQ(FindComponentOfClass<TComboBox>(form, "FieldType")->Text(), "Код");
    EXPECT_EQ(Edit(form, "Size")->Text(), "3");
    form->SetModalResult(mrOk);
  }});
  // Here type and layout come from the schema field КАТ: it is a code as well, but with size 3 and
  // characteristic 1 in place of the 4 and 3 above.
  std::unique_ptr<tIARecord> category(AddField(Schema(), record.get(), "КАТ"));
  ASSERT_EQ(category->FieldNum(), 4);
  EXPECT_EQ(category->FieldName(4), "КАТ");
  category->FieldInfo(4, info);
  EXPECT_EQ(info.Characteristic, 1) << "the template's layout";
  // With no such schema field the argument itself comes back. It must not go into an owning
  // pointer, since `record` would then be freed twice; a caller has to compare the pointers before
  // taking ownership.
  EXPECT_EQ(AddField(Schema(), record.get(), "НЕТ"), record.get());
}

TEST_F(IntRecordDesignerTest, TheFieldDialogsRules) {
  tIntFieldEditor editor(Schema(), "Свойства поля");
  TComboBox* type = editor.FieldType();
  EXPECT_EQ(type->Items()->Count(), 16) << "the two decimal types are two lines";
  // The index is set before the handler is called, because the handler derives the size, the label
  // and the enabled states from the chosen line.
  const auto pick = [&](const char* name) {
    type->SetItemIndex(type->Items()->IndexOf(name));
    editor.TypeChanged();
  };
  pick("Дата");
  EXPECT_EQ(editor.Size()->Text(), "10");
  EXPECT_FALSE(editor.Size()->Enabled());
  pick("Длинное вещественое");
  // The label follows the type, and the size box locked by the date just before has to be unlocked
  // again.
  EXPECT_EQ(editor.SizeLabel()->Caption(), "&Зн.");
  EXPECT_TRUE(editor.Size()->Enabled());
  pick("Код");
  EXPECT_EQ(editor.SizeLabel()->Caption(), "&Длина");
  editor.TemplateBox()->SetItemIndex(editor.TemplateBox()->Items()->IndexOf("ВОЗР"));
  editor.TemplateChanged();
  EXPECT_EQ(type->Text(), "Целое со знаком");
  EXPECT_FALSE(type->Enabled());
  editor.TemplateBox()->SetItemIndex(0);
  editor.TemplateChanged();
  EXPECT_TRUE(type->Enabled());

  // OK checks the name, the type and the size, in that order.
  tParamRow row;
  // An empty row leaves no name and no type chosen, whatever was picked above. The first two
  // refusals below depend on that.
  editor.SetRow(row);
  editor.Size()->SetText("");
  EXPECT_FALSE(editor.CheckInput());
  editor.NameEdit()->SetText("П");
  EXPECT_FALSE(editor.CheckInput());
  pick("Строка");
  // Text that is not a number counts as a missing size and gives the same message as an empty box
  // would.
  editor.Size()->SetText("abc");
  EXPECT_FALSE(editor.CheckInput());
  editor.Size()->SetText("12");
  EXPECT_TRUE(editor.CheckInput());
  // Each call stops at its first failure: name, type and size are all missing at the first call,
  // yet it adds one message, and three refusals give three.
  EXPECT_EQ(ShownMessages::texts,
            (std::vector<std::string>{"Не указано имя поля.", "Не указан тип поля.",
                                      "Не указан размер поля."}));
  TempDir dir;
  editor.Form()->Show();
  EXPECT_TRUE(viewertest::SavePng(editor.Form()->Widget(), dir.path(), "field_property.png"));
}

}  // namespace
