// The insertion buttons of the field editor: the report field chooser, the
// function chooser over the help list and the sub-report button, driven by
// clicks on their buttons and choices in their windows.
#include "uiframework/forms/reports/designer/insert_buttons.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/report_model.h"
#include "uiframework/reports/report_storage.h"
#include "uiframework/reports/rwf_factories.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

// These tests hang a handler on a button next to an edit, click it and compare the edit's text
// afterwards. A window that opens on the way is answered by a lambda of a ModalScript, one lambda
// per window in the order of opening, so the script has to exist before the click. The helpers
// reach a choice window's rows through its component named "Grid" and choose a row by leaving the
// dataset's cursor on it and closing with mrOk. What is chosen replaces the edit's selection,
// which Prepare sets up beforehand.
class InsertButtons : public WidgetsTest {
 protected:
  // The list of a choice window.
  static TDataSet* ListOf(TCustomForm* Form) {
    return As<TDBGrid>(FindComponentByName(Form, "Grid", true))->DataSource()->DataSet();
  }
  static std::vector<std::string> Column(TDataSet* List, const char* Field) {
    std::vector<std::string> values;
    // The walk leaves the cursor behind the last row, so a caller that then wants a row has to
    // position again, as Take does with First.
    for (List->First(); !List->Eof(); List->Next())
      values.push_back(List->FieldByName(Field)->AsString());
    return values;
  }
  // Moves to the row whose Field is Value and takes it.
  static void Take(TCustomForm* Form, const char* Field, const std::string& Value) {
    TDataSet* list = ListOf(Form);
    for (list->First(); !list->Eof(); list->Next())
      if (list->FieldByName(Field)->AsString() == Value) break;
    // A missing value leaves the loop at Eof. The ASSERT then returns from this helper alone,
    // before the modal result is set, and prints the value that was looked for.
    ASSERT_FALSE(list->Eof()) << Value;
    Form->SetModalResult(mrOk);
  }
  // An edit holding "a + b" with "b" selected.
  static void Prepare(TEdit* Edit) {
    // Counted from 0, the "b" stands at position 4, so an insertion that replaces the selection
    // keeps "a + " in front of it.
    Edit->SetText("a + b");
    Edit->SetSelStart(4);
    Edit->SetSelLength(1);
  }
};

// Builds one report line per inner list and one field per name. An empty string gives a field
// without a name. The caller owns the report.
tFSCol* ReportNamed(const std::vector<std::vector<std::string>>& Lines) {
  auto* report = NewEmptyReport();
  for (const auto& names : Lines) {
    tFFStr* line = report->AddLine(new tFFStr());
    for (const std::string& name : names) {
      auto* field = new tRFStr();
      field->FieldName = name;
      line->AddField(field);
    }
  }
  return report;
}

TEST_F(InsertButtons, VariableButtonOffersEachNameOnceAndInsertsAParameter) {
  // Five fields give three choices: the unnamed one is left out, and "итого" counts as a repeat of
  // "Итого" because case is ignored, with the first spelling kept. The list comes sorted, not in
  // report order.
  Owned<tFSCol> report(ReportNamed({{"Итого", "", "Сумма"}, {"итого", "Адрес"}}));
  TButton* button = new TButton();
  Owned<TEdit> edit = MakeOwned<TEdit>();
  new tVariableButtonHandler(button, edit.get(), report.get());
  Prepare(edit.get());
  std::vector<std::string> names;
  ModalScript script({[&](TCustomForm* form) {
    EXPECT_EQ(form->Caption(), "Выбор имени поля отчета");
    names = Column(ListOf(form), "Name");
    Take(form, "Name", "Сумма");
  }});
  button->Click();
  EXPECT_EQ(names, (std::vector<std::string>{"Адрес", "Итого", "Сумма"}));
  EXPECT_EQ(edit->Text(), "a + param('Сумма')");
  // The caret ends up behind the insertion, counted in characters: 4 for "a + " and 14 for
  // param('Сумма'), where a Cyrillic letter counts as one.
  EXPECT_EQ(edit->SelStart(), 18);

  // Leaving the window inserts nothing; no named field is an error.
  ModalScript cancel({[&](TCustomForm* form) { form->SetModalResult(mrCancel); }});
  button->Click();
  EXPECT_EQ(edit->Text(), "a + param('Сумма')");
  Owned<tFSCol> unnamed(ReportNamed({{"", ""}}));
  tVariableButtonHandler none(new TButton(), edit.get(), unnamed.get());
  // The handler's own Click is called here, not the button's, so that the error goes straight to
  // ErrorText.
  EXPECT_EQ(ErrorText([&] { none.Click(); }), "Нет ни одного поля отчета с именем");
  delete button;  // the handler goes with it
}

TEST_F(InsertButtons, AnEmptyChoiceShowsTheErrorAndTheWholeListAgain) {
  Owned<tFSCol> report(ReportNamed({{"Итого", "Адрес"}}));
  TButton* button = new TButton();
  Owned<TEdit> edit = MakeOwned<TEdit>();
  new tVariableButtonHandler(button, edit.get(), report.get());
  bool filteredEmpty = false;
  std::string error;
  std::vector<std::string> again;
  // One click leads through three windows: the choice, the error box, and the choice again. The
  // lambdas have to stand in this order.
  ModalScript script({[&](TCustomForm* form) {
                        auto* grid = As<TMDBGrid>(FindComponentByName(form, "Grid", true));
                        TGridFilter* filter = GetGridFilterHandler(grid);
                        ASSERT_NE(filter, nullptr);
                        TField* name = ListOf(form)->FieldByName("Name");
                        filter->ShowFilterAndSetFocus();
                        // The text matches neither name in the report, so the filter leaves no row
                        // for the cursor to stand on when the window closes with mrOk.
                        filter->FilterControl("Name")->SetText("Нет такого");
                        filter->DoFieldIncrement(name);
                        // Eof and Bof hold together just when the dataset has no rows; one of them
                        // alone would also hold with the cursor at an end of a filled list.
                        filteredEmpty = ListOf(form)->Eof() && ListOf(form)->Bof();
                        form->SetModalResult(mrOk);
                      },
                      [&](TCustomForm* box) {
                        error = box->Caption();
                        // The message is taken from a label of the box; the caption stays as the
                        // fallback when the box has no label.
                        for (int i = 0; i < box->ComponentCount(); ++i)
                          if (auto* label = As<TLabel>(box->Components(i)))
                            error = label->Caption();
                        box->SetModalResult(mrOk);
                      },
                      [&](TCustomForm* form) {
                        // Both names are back, so the filter typed into the first window does not
                        // carry over to the second.
                        again = Column(ListOf(form), "Name");
                        Take(form, "Name", "Итого");
                      }});
  button->Click();
  EXPECT_TRUE(filteredEmpty);
  EXPECT_EQ(error, "Не выбрано имя поля");
  EXPECT_EQ(again, (std::vector<std::string>{"Адрес", "Итого"}));
  EXPECT_EQ(edit->Text(), "param('Итого')");
  delete button;
}

TEST_F(InsertButtons, FunctionButtonInsertsTheTemplateOfTheChosenEntry) {
  TButton* button = new TButton();
  Owned<TEdit> edit = MakeOwned<TEdit>();
  new tFunctionButtonHandler(button, edit.get());
  struct Case {
    std::string name, inserted;
  };
  // The parameter names of an entry are not inserted; an empty pair of quotes stands for each. So
  // nodevalue(n, f) with two parameters becomes nodevalue("",""), while abs() has none and goes in
  // unchanged.
  for (const Case& c : std::vector<Case>{{"abs()", "a + abs()"},
                                         {"nodevalue(n, f)", "a + nodevalue(\"\",\"\")"}}) {
    // The previous pass has replaced the "b", so the text and the selection are set anew before
    // each click.
    Prepare(edit.get());
    std::vector<std::string> titles;
    ModalScript script({[&](TCustomForm* form) {
      EXPECT_EQ(form->Caption(), "Выбор функции");
      TDataSet* list = ListOf(form);
      EXPECT_EQ(list->RecordCount(), 23);
      EXPECT_FALSE(list->FieldByName("No")->Visible());
      titles = Column(list, "Title");
      if (c.name == "nodevalue(n, f)") WindowShot(form, "function_choice.png");
      Take(form, "Name", c.name);
    }});
    button->Click();
    EXPECT_EQ(edit->Text(), c.inserted);
    ASSERT_EQ(titles.size(), 23u);
    EXPECT_EQ(titles[4], "модуль");  // trimmed
  }
  delete button;
}

TEST_F(InsertButtons, OpenReportLooksBesideTheReportOrInTheCurrentFolder) {
  InstallReportFactoryAnswer();
  TempDir dir;
  Owned<TEdit> edit = MakeOwned<TEdit>();
  edit->SetText("SUB.rwf");
  TButton* beside = new TButton();
  tOpenReportButtonHandler* besideHandler =
      new tOpenReportButtonHandler(beside, edit.get(), dir / "MAIN.rwf", nullptr);
  // The path is made of the folder of the main report and the text of the edit: MAIN.rwf in dir
  // and "SUB.rwf" give SUB.rwf in dir.
  EXPECT_EQ(besideHandler->SubReportPath(), dir / "SUB.rwf");
  // The file dialog starts beside the report and leaves only the name.
  static TOpenSaveDialog asked;
  static std::string answer;
  const TOpenSaveDialogProc saved = OpenSaveDialogProc;
  OpenSaveDialogProc = [](TOpenSaveDialog& d) {
    asked = d;
    // An empty answer plays the user cancelling the dialog; FileName is then left as it was.
    if (answer.empty()) return false;
    d.FileName = answer;
    return true;
  };
  answer = "/elsewhere/reports/OTHER.rwf";
  EXPECT_TRUE(besideHandler->BrowseFile());
  EXPECT_EQ(asked.InitialDir, dir.path() + "/");
  EXPECT_EQ(asked.DefaultExt, ".rwf");
  EXPECT_EQ(asked.FileName, "SUB.rwf");
  // The folder of the chosen file is dropped even though it differs from the report's own:
  // "/elsewhere/reports/OTHER.rwf" leaves "OTHER.rwf".
  EXPECT_EQ(edit->Text(), "OTHER.rwf");
  answer.clear();
  EXPECT_FALSE(besideHandler->BrowseFile());
  EXPECT_EQ(edit->Text(), "OTHER.rwf");
  // The hook is shared by the whole process and is put back by hand. The checks above are EXPECTs,
  // which do not leave the test when they fail, so a failed check still gets here.
  OpenSaveDialogProc = saved;
  edit->SetText("SUB.rwf");
  // No such file: nothing opens.
  {
    ModalScript never({[&](TCustomForm*) { ADD_FAILURE() << "a window opened"; }});
    beside->Click();
    // The script is there to catch a window that should not come; zero steps done means the click
    // ended without one.
    EXPECT_EQ(never.Done(), 0u);
  }

  // A report without a file name looks in the current folder.
  reporttest::Hotel hotel;
  TButton* here = new TButton();
  tOpenReportButtonHandler* hereHandler =
      new tOpenReportButtonHandler(here, edit.get(), "", &hotel.connection);
  EXPECT_EQ(hereHandler->SubReportPath(), "SUB.rwf");
  TMemoryStream bytes;
  SaveReportToStream(Owned<tFSCol>(ReportNamed({{"Поле"}})).get(), bytes);
  // The stream is a temporary and closes at the end of this statement, so the file is complete on
  // disk before the click reads it.
  std::ofstream(dir / "SUB.rwf", std::ios::binary)
      .write(static_cast<const char*>(bytes.Memory()), bytes.Size());
  // With a null buffer getcwd allocates the string itself, hence the free below. The current
  // folder belongs to the process, so it is restored right after the click, before the checks and
  // before the temporary folder goes.
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  std::string caption;
  ModalScript opened({[&](TCustomForm* form) {
    caption = form->Caption();
    form->SetModalResult(mrCancel);
  }});
  here->Click();
  EXPECT_EQ(chdir(old), 0);
  free(old);
  EXPECT_EQ(caption, "Редактор отчетов: \"SUB.rwf\"");
  // The buttons go while the edit and the connection given to their handlers still exist; those
  // are destroyed later, at the end of the test.
  delete beside;
  delete here;
}

}  // namespace
