// The record dialogs of the procedural language shown through the
// framework's record entry form: a module's variables edited in the real
// modal dialog, an existing record with a field mask, and the errors
// without an entry form or without a dialog.
#include "dbui/forms/proc_record_entry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "dblayer/records/mem_record.h"
#include "dbui/proclang/proc_dialogs.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "tests/dbui/proclang/module_asm.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/input_defaults.h"

using namespace proclang_test;

namespace {

// The data segment is 2048 bytes, and the offsets below leave room for a length byte and 255
// characters after each string: 800 + 256 = 1056 ends before kCount, and 1100 + 256 = 1356 ends
// before kDialog. The dialog reference takes 4 bytes, 1400 to 1403, so the answer byte starts at
// 1404.
constexpr uint16_t kData = 2048;
constexpr uint16_t kName = 800;    // string
constexpr uint16_t kCount = 1060;  // word, 1 .. 10
constexpr uint16_t kRoom = 1100;   // string holding a code
constexpr uint16_t kDialog = 1400;
constexpr uint16_t kAnswer = 1404;

std::string Oem(const std::string& ansi) { return os::AnsiToOem(ansi); }

// A module: a dialog over three variables, shown once; the answer is kept.
Asm DialogModule() {
  Asm a;
  a.Long(0).Str(Oem("Заселение"));
  // The part before the bar becomes the field name, so the tests look this one up as NAME. The
  // count has no bar and is found by its position, as "поле2".
  a.Word(kName).Str(Oem("NAME|Фамилия")).Str(Oem("Иванов")).Byte(kVtString);
  // After the caption come the lower bound, the upper bound and the initial value: 1, 10 and 5.
  a.Word(kCount).Str(Oem("Количество гостей")).Word(1).Word(10).Word(5).Byte(kVtWord);
  a.Word(kRoom).Str(Oem("*ROOM|Комната")).Str("101").Byte(kVtString);
  // The count of variables, 3, has to match the groups pushed above. The call leaves a 4-byte
  // dialog reference, which is kept and loaded again to show the dialog.
  a.Byte(3).Call(100).Op(kStore, kDialog, 4);
  a.Op(kLoad, kDialog, 4).Call(95).Op(kStore, kAnswer, 1).End();
  return a;
}

std::string VarText(TestMachine& m, uint16_t offset) {
  // Strings in the data segment start with a length byte, so p[0] is the length and the text
  // begins at p + 1.
  const uint8_t* p = m.DataAt(offset, 256);
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The edit frame of a field in the dialog on screen.
TDBEditFrame* FrameOf(TComponent* root, const std::string& field) {
  // The search goes depth first. A frame with another field name is still searched inside, and
  // null comes back only when the whole subtree has no match.
  for (int i = 0; i < root->ComponentCount(); ++i) {
    TComponent* child = root->Components(i);
    if (auto* frame = As<TDBEditFrame>(child); frame != nullptr && frame->FieldName() == field)
      return frame;
    if (TDBEditFrame* inner = FrameOf(child, field)) return inner;
  }
  return nullptr;
}

class ProcRecordEntryTest : public WidgetsTest {
 protected:
  void SetUp() override {
    // The screen keeps a pointer to area_, so TearDown has to reset it before the fixture goes
    // away.
    Screen()->SetWorkAreaRect(&area_);
    InstallInputDefaults(true);
    InstallProcRecordEntry(true);
  }
  void TearDown() override {
    // The queued callback captures this, so it has to run while the fixture is alive. With no
    // modal form on screen it returns before touching the test's locals.
    QCoreApplication::processEvents();  // a timer left by a failed run
    InstallProcRecordEntry(false);
    InstallInputDefaults(false);
    Screen()->SetWorkAreaRect(nullptr);
  }
  // Once the dialog is up: Act on it, a picture into Png when named, then
  // the modal result.
  void Answer(std::function<void(TCustomForm*)> act, int result, const std::string& png = "") {
    // RunCode blocks in the dialog's modal loop, so Answer must be called before it. The zero
    // timer then fires inside that loop. Locals that act captures by reference have to outlive
    // RunCode.
    QTimer::singleShot(0, [this, act, result, png] {
      TCustomForm* form = Screen()->FocusedForm();
      if (form == nullptr || Screen()->ModalLevel() == 0) return;
      shown_ = true;
      act(form);
      // Repaints and data changes caused by act are handled before the picture is taken.
      QCoreApplication::processEvents();
      if (!png.empty()) {
        form->Widget()->grab().toImage().save(QString::fromStdString(dir_ / png));
      }
      form->SetModalResult(result);
    });
  }
  TRect area_{0, 0, 1024, 600};
  TempDir dir_;
  bool shown_ = false;
};

TEST_F(ProcRecordEntryTest, AConfirmedDialogWritesTheEnteredValuesIntoTheVariables) {
  TestMachine m(kData);
  std::string caption;
  Answer(
      [&](TCustomForm* form) {
        caption = form->Caption();
        TDataSet* data = FrameOf(form, "NAME")->DataSource()->DataSet();
        EXPECT_EQ(data->FieldByName("NAME")->AsString(), "Иванов") << "the initial value";
        // Each byte of the code is shown as three decimal digits: "101" is the bytes 49, 48, 49.
        // The entry "050.051.052" below goes back the same way and is stored as "234".
        EXPECT_EQ(data->FieldByName("ROOM")->AsString(), "049.048.049") << "a code of 3 bytes";
        data->FieldByName("NAME")->SetAsString("Петров");
        data->FieldByName("поле2")->SetAsInteger(7);
        data->FieldByName("ROOM")->SetAsString("050.051.052");
      },
      mrOk, "module_dialog.png");
  ASSERT_EQ(m.RunCode(DialogModule()), 0);
  EXPECT_TRUE(shown_);
  EXPECT_EQ(caption, "Заселение");
  EXPECT_EQ(*m.DataAt(kAnswer, 1), 1);
  EXPECT_EQ(VarText(m, kName), Oem("Петров"));
  uint16_t count;
  // The variable is a word inside a byte buffer, so it is copied out instead of being read through
  // a cast pointer.
  std::memcpy(&count, m.DataAt(kCount, 2), 2);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(VarText(m, kRoom), "234");
}

TEST_F(ProcRecordEntryTest, ACancelledDialogLeavesTheInitialValues) {
  TestMachine m(kData);
  Answer([](TCustomForm* form) {
    FrameOf(form, "NAME")->DataSource()->DataSet()->FieldByName("NAME")->SetAsString("Петров");
  }, mrCancel);
  ASSERT_EQ(m.RunCode(DialogModule()), 0);
  EXPECT_TRUE(shown_);
  EXPECT_EQ(*m.DataAt(kAnswer, 1), 0);
  EXPECT_EQ(VarText(m, kName), Oem("Иванов"));
  uint16_t count;
  std::memcpy(&count, m.DataAt(kCount, 2), 2);
  EXPECT_EQ(count, 5);
}

TEST_F(ProcRecordEntryTest, TheMaskMakesItsFieldsReadOnlyForTheDialogsTime) {
  tMemRecord record(2, "Номер", "ROOMS");
  record.AddField(indASCII, 10, "NUM", "Номер", "");
  record.AddField(indASCII, 20, "NOTE", "Примечание", "");
  record.AllocateRecord();
  // Only the first field carries kSpecKey, so a mask of kSpecKey picks it and leaves the second
  // out. The flags start out the opposite way round to what the dialog should show, which makes
  // both changes visible.
  record.SetSpecific(1, kSpecKey | kSpecEdit);
  record.SetSpecific(2, kSpecBrowse);
  TestMachine m(kData);
  const uint32_t handle = m.AddObject(&record, false);
  int32_t during1 = 0, during2 = 0;
  Answer(
      [&](TCustomForm* form) {
        during1 = record.FieldSpecific(1);
        during2 = record.FieldSpecific(2);
        FrameOf(form, "NOTE")->DataSource()->DataSet()->FieldByName("NOTE")->SetAsString("вид");
      },
      mrOk, "record_dialog.png");
  Asm a;
  // Pushed in order: the record's handle, a zero, the title and the mask. The dialog reference
  // from call 149 stays on the stack and is shown by call 95 directly.
  a.Long(static_cast<int32_t>(handle)).Long(0).Str(Oem("Номер")).Word(kSpecKey).Call(149);
  a.Call(95).Op(kStore, kAnswer, 1).End();
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(*m.DataAt(kAnswer, 1), 1);
  EXPECT_EQ(during1 & kSpecEdit, 0) << "a key field of the mask is read-only";
  EXPECT_NE(during2 & kSpecEdit, 0) << "a field outside the mask is editable";
  EXPECT_EQ(record.FieldSpecific(1), kSpecKey | kSpecEdit) << "flags put back";
  EXPECT_EQ(record.FieldSpecific(2), kSpecBrowse);
  // The text was entered in the form's code page but reaches the record in OEM.
  EXPECT_STREQ(record.GetFieldAddr(2), Oem("вид").c_str());
}

TEST_F(ProcRecordEntryTest, ErrorsWithoutAnEntryFormOrADialog) {
  struct Case {
    const char* What;
    // Form tells whether the entry form is installed for the case. Error is the code RunCode must
    // return.
    bool Form;
    std::function<void(Asm&)> Code;
    uint16_t Error;
  } cases[] = {
      {"a dialog without an entry form", false,
       [](Asm& a) { a.Long(0).Str("T").Byte(0).Call(100); }, kPeNoFunction},
      {"a record dialog without an entry form", false,
       [](Asm& a) { a.Long(0).Long(0).Str("T").Word(2).Call(149); }, kPeNoFunction},
      {"an empty dialog reference", true, [](Asm& a) { a.Long(0).Call(95); }, kPeNoDialog},
      {"an object field", true,
       [](Asm& a) { a.Long(0).Str("T").Word(kDialog).Str("P").Long(0).Byte(17).Byte(1).Call(100); },
       kPeBadParams},
      {"a record freed before the dialog is shown", true,
       [](Asm& a) {
         // The object is created into kDialog, a dialog is built on it, the object is freed, and
         // only then is the dialog shown. In this case kAnswer holds the 4-byte dialog reference
         // and not an answer byte.
         a.Var(kDialog, kVtFirstObject).Word(1).Str("R").Str("R").Call(110);
         a.Op(kLoad, kDialog, 4).Long(0).Str("T").Word(2).Call(149).Op(kStore, kAnswer, 4);
         a.Var(kDialog, kVtFirstObject).Call(12);
         a.Op(kLoad, kAnswer, 4).Call(95);
       },
       kPeBadParams},
      {"a value past the data segment", true,
       [](Asm& a) { a.Long(0).Str("T").Word(kData - 10).Str("S").Str("x").Byte(kVtString).Byte(1).Call(100); },
       kPeBadData},
  };
  for (const Case& c : cases) {
    InstallProcRecordEntry(c.Form);
    // A new machine for each case keeps an error or leftover object of one case out of the next.
    TestMachine m(kData);
    Asm a;
    c.Code(a);
    a.End();
    EXPECT_EQ(m.RunCode(a), c.Error) << c.What;
  }
  EXPECT_FALSE(shown_);
}

}  // namespace
