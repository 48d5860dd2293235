// The file-name edit: what a choice writes into the field, the Down key,
// the bus event that replaces the dialog, and the folder mode.
#include "uiframework/forms/input/file_input_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <fstream>

#include "platform/classes/memory_dataset.h"
#include "platform/widgets/pictures.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/dialog_answer.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/buttons/arrowed_bit_btn.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/pictures/resource_pictures.h"

namespace {

// A dataset that refuses changes. The fixture's Control method then adds no record, so it stays
// empty.
class TReadOnlyMemoryDataSet : public TInMemoryDataSet {
 public:
  bool CanModify() const override { return false; }
};

class FileInputControlTest : public WidgetsTest {
 protected:
  void SetUp() override { InstallFormsLibrary(true); }
  void TearDown() override {
    // The folder hook is a global, so it is cleared after each test to keep one test's answer out
    // of the next.
    SelectFolderProc = nullptr;
    InstallFormsLibrary(false);
  }
  // A control on the field "Путь" of a one-record dataset.
  TDBFileInputControl* Control(TInMemoryDataSet* DataSet) {
    // The field has to be defined before the dataset is opened.
    DataSet->FieldDefs()->Add("Путь", ftString, 200);
    DataSet->Open();
    if (DataSet->CanModify()) {
      DataSet->Append();
      DataSet->FieldByName("Путь")->SetAsString("/old");
      DataSet->Post();
    }
    source_->SetDataSet(DataSet);
    // The form owns the control. A test whose dataset ends before the form must free the control
    // itself.
    auto* control = new TDBFileInputControl(&form_);
    control->SetParent(&form_);
    control->SetBounds(0, 0, 300, 21);
    control->DBEditFileName()->SetDataSource(source_.get());
    control->DBEditFileName()->SetDataField("Путь");
    return control;
  }
  void Key(TControl* Target, TShiftState Shift) {
    // The event data lives on the stack and is valid only during the SendEvent call below.
    TEvent_Control_Key data{Target, VK_DOWN, Shift};
    SendEvent(Target, kEvControlKeyDown, &data);
  }

  // The data source is declared before the form, so it is destroyed after the form and the
  // controls bound to it.
  Owned<TDataSource> source_ = MakeOwned<TDataSource>();
  TForm form_;
};

// Each round makes its own dataset and control. The file is created first, so that the dialog has
// something to select.
TEST_F(FileInputControlTest, AChoiceIsWrittenAsTheModeSays) {
  TempDir dir;
  std::ofstream(dir / "list.txt") << "x";
  struct Case {
    bool nameOnly, readOnly;
    std::string stored;
  } cases[] = {
      {false, false, dir / "list.txt"},
      {true, false, "list.txt"},
      {false, true, ""},
  };
  for (const Case& c : cases) {
    Owned<TInMemoryDataSet> ds = c.readOnly ? Owned<TInMemoryDataSet>(new TReadOnlyMemoryDataSet())
                                            : MakeOwned<TInMemoryDataSet>();
    TDBFileInputControl* control = Control(ds.get());
    control->SetNameOnly(c.nameOnly);
    control->SetFilter("Тексты|*.txt");
    // The answer is arranged before OpenClick, which waits for the dialog to close.
    Answer<QFileDialog>([&](QFileDialog* d) {
      d->selectFile(QString::fromStdString(dir / "list.txt"));
      // accept() is protected in QFileDialog but public in QDialog, hence the cast.
      static_cast<QDialog*>(d)->accept();
    });
    control->OpenClick();
    if (c.readOnly)
      EXPECT_TRUE(ds->IsEmpty());
    else
      EXPECT_EQ(ds->FieldByName("Путь")->AsString(), c.stored);
    // The dataset ends with this round while the form and the source live on, so the control is
    // freed and the source detached first.
    FreeObject(control);
    source_->SetDataSet(nullptr);
  }
}

TEST_F(FileInputControlTest, DownOpensUnlessModifiedAndAHandlerMayReplaceTheDialog) {
  auto ds = MakeOwned<TInMemoryDataSet>();
  TDBFileInputControl* control = Control(ds.get());
  // A lambda without captures can reach only static variables. The separate reset matters when the
  // test is repeated in one process, since the initializer runs just once.
  static int clicks = 0;
  clicks = 0;
  InstallEventHandler(control, kEvDBFileInputControlOpenClick,
                      ProcToEventHandler([](void*, TComEvent& event) {
                        ++clicks;
                        auto* data = static_cast<TEvent_DBFileInputControlOpenClick*>(event.Data);
                        data->Control->SetValueToField("/srv/scans");
                        // Marking the event as handled is what keeps the file dialog from opening.
                        event.Handled = true;
                      }));
  for (TShiftState shift : {ssCtrl, ssShift, ssAlt}) Key(control->DBEditFileName(), shift);
  EXPECT_EQ(clicks, 0);
  Key(control->DBEditFileName(), 0);
  // The Down key must work from the button as well as from the edit, which makes two clicks.
  Key(control->Button(), 0);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(ds->FieldByName("Путь")->AsString(), "/srv/scans");
}

TEST_F(FileInputControlTest, TheFolderModeShowsTheFolderGlyphAndTakesAFolder) {
  auto ds = MakeOwned<TInMemoryDataSet>();
  TDBFileInputControl* control = Control(ds.get());
  // The file glyph is kept before the mode changes, so the test can show that the picture was
  // really replaced.
  const QImage file = control->Button()->Glyph()->Image();
  control->SetModeOpen(Open_Folder);
  Owned<TBitmap> folder = LoadGlyph(kOpenFolderGlyph);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(control->Button()->Glyph()->Image(), folder->Image());
  EXPECT_NE(control->Button()->Glyph()->Image(), file);
  static std::string started;
  // The hook replaces the folder dialog. It receives the field's present value as the starting
  // folder, and returning true accepts Chosen.
  SelectFolderProc = [](const std::string& Start, std::string& Chosen) {
    started = Start;
    Chosen = "/srv/archive";
    return true;
  };
  control->OpenClick();
  EXPECT_EQ(started, "/old");
  EXPECT_EQ(ds->FieldByName("Путь")->AsString(), "/srv/archive");
  TempDir dir;
  const std::string png = dir / "file_input.png";
  form_.SetBounds(0, 0, 320, 40);
  form_.Show();
  ASSERT_TRUE(form_.Widget()->grab().toImage().save(QString::fromStdString(png)));
  // The picture is copied out only when this variable is set; an ordinary run leaves nothing
  // behind.
  if (const char* notes = getenv("KALO_NOTES_PNG"))
    std::filesystem::copy_file(png, std::string(notes) + "/file_input.png",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(FileInputControlTest, TheControllerSetsTheModeByTheNamePart) {
  auto ds = MakeOwned<TInMemoryDataSet>();
  // The returned control is not needed here. The call is made for the open dataset and the
  // connected source.
  Control(ds.get());
  auto* frame = new TDBEditFrame(&form_);
  frame->SetParent(&form_);
  frame->SetFieldName("Путь");
  frame->SetDataSource(source_.get());
  auto* controller = new TFileNameController(frame);
  controller->SetFileNamePart(fnpName);
  frame->SetInputController(controller);
  auto* control = dynamic_cast<TDBFileInputControl*>(frame->GetControl());
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->NameOnly());
  EXPECT_EQ(control->ModeOpen(), Open_File);
  // The control made earlier is checked through the same pointer, so a later change of the name
  // part must reach the existing control.
  controller->SetFileNamePart(fnpPath);
  EXPECT_EQ(control->ModeOpen(), Open_Folder);
  // The settings go with the form and come back as a controller.
  controller->SetFilter("Тексты|*.txt");
  controller->SetDefaultExt("txt");
  frame->SetName("efPath");
  const std::string text = FormText(&form_);
  EXPECT_NE(text.find("TFileNameControllerFactory"), std::string::npos) << text;
  EXPECT_NE(text.find("FileNamePart = fnpPath"), std::string::npos) << text;
  // The factory takes the settings from the controller, so it is created before the copy replaces
  // that controller in the frame.
  Owned<TInputControllerFactory> factory(controller->CreateFactory());
  auto* copy = As<TFileNameController>(factory->CreateController(frame));
  frame->SetInputController(copy);
  EXPECT_EQ(copy->FileNamePart(), fnpPath);
  EXPECT_EQ(copy->Filter(), "Тексты|*.txt");
  EXPECT_EQ(copy->DefaultExt(), "txt");
}

}  // namespace
