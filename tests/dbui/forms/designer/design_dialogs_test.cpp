// The designer's dialogs driven through their controls: templates, paper
// formats and page settings, each window also drawn to a picture.
#include "dbui/forms/designer/design_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QTimer>
#include <functional>
#include <filesystem>

#include "core/bus/bus.h"
#include "dbui/forms/designer/page_setting_dialog.h"
#include "dbui/reportsupp/report_file.h"
#include "dbui/reportsupp/report_id.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/lists.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_pages.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "tests/platform/widgets/reportpack/report_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "uiframework/input/data_utils.h"

namespace {

// Drives the page settings, template, open and save windows by finding their controls by component
// name, writing values into them and executing their actions. The results are then read from the
// page, the report or the disk. Part is the lookup the tests share: it searches the form and casts
// what it finds to the wanted control type. Windows that block while open are answered by
// something queued beforehand, a ModalScript for the designer's forms and a zero timer for Qt's
// file dialogs. Built-in templates and the storage folder come from event handlers that are
// installed before a dialog needs them and removed afterwards.
template <class T>
T* Part(TComponent* Form, const std::string& Name) {
  return As<T>(FindComponentByName(Form, Name, true));
}

// The form is on screen just for the grab and hidden again, so a test can go on working with the
// same dialog. A picture that can't be written fails the test but lets the rest of it run.
void Shot(TForm* form, const std::string& path) {
  form->Show();
  EXPECT_TRUE(form->Widget()->grab().toImage().save(QString::fromStdString(path)));
  form->Hide();
}

TEST(PaperFormats, MatchWithinThreeMillimetres) {
  struct Case {
    double w, h;
    bool landscape;
    const char* text;
  };
  // 210.3 x 296.9 is 0.3 and 0.1 mm off A4 and still matches, while 205 x 297 is 5 mm off and
  // falls to "другой". 297 x 210 matches A4 because the landscape flag swaps the sides. 148 x 210
  // has no entry near it, so it falls through as well.
  const Case cases[] = {
      {210.3, 296.9, false, "A4 (21 x 29,7 см)"}, {205, 297, false, "другой"},
      {297, 210, true, "A4 (21 x 29,7 см)"},      {297, 420, false, "A3 (29,7 x 42 см)"},
      {148, 210, false, "другой"},                {216, 279, false, "Letter (8,5 x 11 дюймов)"},
      {215.9, 355.6, false, "Legal (8,5 x 14 дюймов)"},
  };
  const auto& formats = DefaultPaperFormats();
  // The result is used directly as a subscript, so an unmatched size must still give a valid
  // index, that of "другой". The width is printed on failure to tell the cases apart.
  for (const Case& c : cases)
    EXPECT_EQ(formats[MatchPaperFormat(formats, c.w, c.h, c.landscape)].Text, c.text) << c.w;
  EXPECT_EQ(formats.back().Number, 256);
  EXPECT_EQ(formats[1].Number, 9);
  EXPECT_EQ(MMToCMText(100), "10");
  // Millimetres divided by ten, written with a decimal comma: 210.3 mm becomes 21,03, and a whole
  // result such as 10 has no fraction.
  EXPECT_EQ(MMToCMText(210.3), "21,03");
  EXPECT_EQ(MMToCMText(215.9), "21,59");
  EXPECT_DOUBLE_EQ(CMTextToMM("21,03"), 210.3);
  EXPECT_THROW(CMTextToMM("двадцать"), EConvertError);
}

class PageSettings : public WidgetsTest {
 protected:
  TempDir dir_;
};

// Walks one dialog through both sheets. The edits gather in the dialog first, and the page is
// compared before and after Apply.
TEST_F(PageSettings, OrientationSwapsAndOnlyApplyChangesThePage) {
  TfrxReportPage page;
  tReportPageSettingDialog dialog(&page);
  dialog.InitActiveSheet();
  TForm* form = dialog.Form();
  // The edits show centimetres and the page keeps millimetres, so the default margin of 10 reads
  // as 1.
  EXPECT_EQ(Part<TEdit>(form, "LeftMargin")->Text(), "1");
  // Landscape before the paper sheet was shown: the copy turns at once.
  Part<TRadioButton>(form, "ButtonLandscape")->Click();
  EXPECT_TRUE(dialog.Landscape());
  Part<TEdit>(form, "LeftMargin")->SetText("2,5");
  auto* sheets = Part<TPageControl>(form, "Sheets");
  sheets->SetActivePageIndex(1);
  // Setting the page index from code is followed by an explicit InitActiveSheet, which fills the
  // controls of the sheet now in front.
  dialog.InitActiveSheet();
  EXPECT_EQ(Part<TEdit>(form, "PaperWidth")->Text(), "29,7");
  EXPECT_EQ(Part<TEdit>(form, "PaperHeight")->Text(), "21");
  EXPECT_EQ(Part<TComboBox>(form, "PaperFormat")->Text(), "A4 (21 x 29,7 см)");
  // Typing a size picks the format within 3 mm, or the user's own.
  Part<TEdit>(form, "PaperWidth")->SetText("42");
  // 29,69 cm is 296.9 mm, 0.1 mm short of A3's 297, so the format matches while the typed text
  // stays as it is.
  Part<TEdit>(form, "PaperHeight")->SetText("29,69");
  // The exit handler is called by hand because setting the text from code moves no focus. It is
  // the step that matches the two sizes to a format.
  Part<TEdit>(form, "PaperWidth")->OnExit()(nullptr);
  EXPECT_EQ(Part<TComboBox>(form, "PaperFormat")->Text(), "A3 (29,7 x 42 см)");
  EXPECT_EQ(Part<TEdit>(form, "PaperHeight")->Text(), "29,69");
  // Choosing a format shows its size in the current orientation.
  Part<TComboBox>(form, "PaperFormat")->SetItemIndex(5);
  // The larger side comes first because the copy is still landscape.
  EXPECT_EQ(Part<TEdit>(form, "PaperWidth")->Text(), "25,7");
  EXPECT_EQ(Part<TEdit>(form, "PaperHeight")->Text(), "18,2");
  // Index 3 puts A3 back, and this is the format that Apply must write below.
  Part<TComboBox>(form, "PaperFormat")->SetItemIndex(3);
  Shot(form, dir_.path() + "/page_settings.png");
  // Nothing reaches the page before Apply.
  EXPECT_EQ(page.Orientation(), poPortrait);
  // 2,5 has been typed by now, yet the page keeps its 10 mm.
  EXPECT_DOUBLE_EQ(page.LeftMargin(), 10);

  Part<TAction>(form, "Action_Dialog_Apply")->Execute();
  EXPECT_EQ(form->ModalResult(), mrOk);
  EXPECT_EQ(page.Orientation(), poLandscape);
  // The typed 2,5 cm arrives as 25 mm.
  EXPECT_DOUBLE_EQ(page.LeftMargin(), 25);
  EXPECT_EQ(page.PaperSize(), 8);
  // In landscape the width is A3's longer side, 420.
  EXPECT_DOUBLE_EQ(page.PaperWidth(), 420);
  // A known paper keeps its own size.
  EXPECT_DOUBLE_EQ(page.PaperHeight(), 297);
  // The other sheet was never shown: its values stay.
  EXPECT_EQ(page.Columns(), 1);
}

TEST_F(PageSettings, AWrongNumberLeavesThePageAndAnUnknownPaperShowsTheUsersOwn) {
  TfrxReportPage page;
  // 100 x 150 mm is far from the listed formats, so the paper sheet has to show "другой".
  page.SetSizeAndDimensions(70, 100, 150);
  tReportPageSettingDialog dialog(&page);
  auto* sheets = Part<TPageControl>(dialog.Form(), "Sheets");
  sheets->SetActivePageIndex(1);
  dialog.InitActiveSheet();
  EXPECT_EQ(Part<TComboBox>(dialog.Form(), "PaperFormat")->Text(), "другой");
  sheets->SetActivePageIndex(0);
  dialog.InitActiveSheet();
  // One bad and one good margin are entered together. Apply must throw on "x" and leave the left
  // margin at 10, not 30, so no part of a failed sheet may reach the page.
  Part<TEdit>(dialog.Form(), "TopMargin")->SetText("x");
  Part<TEdit>(dialog.Form(), "LeftMargin")->SetText("3");
  EXPECT_THROW(dialog.ApplySheetsData(), EConvertError);
  EXPECT_DOUBLE_EQ(page.LeftMargin(), 10);
  // The constructor itself refuses a null page, before there is any window to show.
  EXPECT_EQ(ErrorText<EError>([] { tReportPageSettingDialog none(nullptr); }), _SNoPageToEdit);
}

// Answers "BuiltIn" as the designer does, with a guest report.
void BuiltIn(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_CreateReportById*>(event.Data);
  // Returning without setting Handled leaves other kinds of id, such as files, to other handlers.
  if (ParseReportId(data->Id).Kind != kReportKindBuiltIn) return;
  // release gives up ownership here, and whoever asked for the report has to free it.
  data->Report = MakeGuestReport(nullptr).release();
  event.Handled = true;
}

class CreateDialog : public WidgetsTest {
 protected:
  void SetUp() override { InstallAppEventHandler(kEvCreateReportById, ProcToEventHandler(&BuiltIn)); }
  void TearDown() override {
    // Removal builds the handler again from the same function, so it must compare equal to the
    // installed one. Without it the handler would outlive this test and answer in later ones.
    RemoveAppEventHandler(kEvCreateReportById, ProcToEventHandler(&BuiltIn));
  }
  TempDir dir_;
};

TEST_F(CreateDialog, TemplatesAreTheBuiltInOnesAndTheFilesOfTheFolder) {
  {
    // This dialog is filled while the folder is still empty, so just the two built-in templates
    // are listed.
    tReportCreateDialog dialog(nullptr, dir_.path());
    dialog.FillTemplates();
    ASSERT_EQ(dialog.TemplateIds()->Count(), 2);
    EXPECT_EQ(dialog.TemplateIds()->Get(0), "Пустой=BuiltIn:///Empty");
    EXPECT_EQ(dialog.TemplateIds()->Get(1), "Шаблон страницы=BuiltIn:///Simple");
    dialog.Templates()->SetItemIndex(1);
    dialog.UpdateCreate();
    // Inheriting is offered for the file template further down but not for a built-in one.
    EXPECT_FALSE(dialog.InheritFromTemplate()->Visible());
  }
  Owned<TfrxReport> stored = MakeGuestReport(nullptr);
  SaveReportToFile(stored.get(), dir_.path() + "/guests.frm");
  tReportCreateDialog dialog(nullptr, dir_.path());
  dialog.FillTemplates();
  ASSERT_EQ(dialog.TemplateIds()->Count(), 3);
  // A file's entry is its name, the kind "File" and the full path, and it follows the built-in
  // ones.
  EXPECT_EQ(dialog.TemplateIds()->Get(2),
            CreateReportId("guests.frm", "File", dir_.path() + "/guests.frm"));
  EXPECT_EQ(dialog.Templates()->Items()->Item(2)->Caption(), "guests.frm");
  // No selection: nothing to create.
  EXPECT_FALSE(Part<TAction>(dialog.Form(), "Action_Create")->Enabled());
  dialog.Templates()->SetItemIndex(2);
  dialog.UpdateCreate();
  EXPECT_TRUE(dialog.InheritFromTemplate()->Visible());
  dialog.InheritFromTemplate()->SetChecked(true);
  Shot(dialog.Form(), dir_.path() + "/templates.png");

  // The result is a raw pointer that the test must free, hence Owned. With true the new report
  // remembers the template's id as its parent, with false the parent stays empty.
  Owned<TfrxReport> inherited(dialog.CreateReportByTemplate(dialog.TemplateIds()->Get(2), true));
  EXPECT_EQ(inherited->ParentReport(), dialog.TemplateIds()->Get(2));
  EXPECT_NE(inherited->FindObject("MasterData1"), nullptr);
  Owned<TfrxReport> copy(dialog.CreateReportByTemplate(dialog.TemplateIds()->Get(0), false));
  EXPECT_TRUE(copy->ParentReport().empty());
}

TEST_F(CreateDialog, ChoosingATemplateInTheWindowMakesTheReport) {
  tReportCreateDialog dialog(nullptr, dir_.path());
  // Each step answers one modal window in order: the first Execute meets the creating step, the
  // second the cancelling one.
  ModalScript script({[&](TCustomForm*) {
                        dialog.Templates()->SetItemIndex(1);
                        Part<TAction>(dialog.Form(), "Action_Create")->Execute();
                      },
                      [&](TCustomForm*) { Part<TAction>(dialog.Form(), "Action_Cancel")->Execute(); }});
  dialog.Execute();
  EXPECT_EQ(dialog.SelectedIndex(), 1);
  Owned<TfrxReport> report(dialog.Report());
  ASSERT_NE(report, nullptr);
  // A report made from a template has no file name yet.
  EXPECT_TRUE(report->FileName().empty());
  EXPECT_NE(report->FindObject("MasterData1"), nullptr);
  // Cancelled: the silent abort, no report.
  EXPECT_THROW(dialog.Execute(), EAbort);
  // Cancelling also drops the earlier choice of 1, so a stale index can't be taken for a new one.
  EXPECT_EQ(dialog.SelectedIndex(), -1);
  EXPECT_EQ(script.Done(), 2u);
}

// Other libraries add templates of their own through the event.
TEST_F(CreateDialog, HandlersMayOfferTheirOwnTemplates) {
  // The lambda captures nothing, so it converts to the plain function that the handler needs.
  auto offer = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<TStringList*>(event.Data)->Add("Своя=BuiltIn:///Empty");
    event.Handled = true;
  });
  tReportCreateDialog dialog(nullptr, dir_.path());
  // Installed on this dialog alone, not on the application, and before FillTemplates, which sends
  // the event.
  InstallEventHandler(&dialog, kEvGetReportTemplateIds, offer);
  dialog.FillTemplates();
  ASSERT_EQ(dialog.TemplateIds()->Count(), 3);
  EXPECT_EQ(dialog.TemplateIds()->Get(2), "Своя=BuiltIn:///Empty");
}

TEST_F(CreateDialog, SavingAReportWithAFileNameAsksNothing) {
  Owned<TfrxReport> report = MakeGuestReport(nullptr);
  const std::string file = dir_.path() + "/saved.frm";
  report->SetFileName(file);
  // With false the saver keeps the report's own file name and opens no window. With true, as in
  // the storage folder test, it asks for a name.
  tReportSaver saver(false);
  saver.SetReport(report.get());
  saver.Execute();
  EXPECT_TRUE(std::filesystem::exists(file));
  tReportSaver empty(false);
  EXPECT_EQ(ErrorText<EError>([&] { empty.Execute(); }), _SNoReportToSave);
}

// Answers the next file dialog as the user would, once it is up.
void Answer(std::function<void(QFileDialog*)> answer) {
  // Queued before the blocking Execute, so it runs inside the dialog's own event loop. If the
  // dialog isn't up yet it queues itself again.
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return Answer(answer);
    answer(dialog);
  });
}

// Global because the handler below is a plain function and can't capture the test's folder.
std::string storageDir;
void StorageDir(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetStorageDir*>(event.Data);
  if (data->Kind != "FRM") return;
  data->Dir = storageDir;
  event.Handled = true;
}

TEST_F(CreateDialog, OpenAndSaveAsGoThroughTheFileDialogInTheStorageFolder) {
  storageDir = dir_.path();
  InstallAppEventHandler(kEvGetStorageDir, ProcToEventHandler(&StorageDir));
  Owned<TfrxReport> stored = MakeGuestReport(nullptr);
  SaveReportToFile(stored.get(), dir_.path() + "/guests.frm");

  tReportOpenDialog open(nullptr);
  Answer([&](QFileDialog* d) {
    EXPECT_EQ(FromQString(d->windowTitle()), "Открыть отчет");
    // canonical resolves links in the temporary path, so that both sides name the same real
    // folder.
    EXPECT_EQ(d->directory().absolutePath().toStdString(),
              std::filesystem::canonical(dir_.path()).string());
    d->selectFile(QString::fromStdString(dir_.path() + "/guests.frm"));
    // accept is protected in QFileDialog but public in QDialog, so the call goes through the base
    // class.
    static_cast<QDialog*>(d)->accept();
  });
  open.Execute();
  Owned<TfrxReport> opened(open.Report());
  EXPECT_EQ(opened->FileName(), dir_.path() + "/guests.frm");
  EXPECT_NE(opened->FindObject("MasterData1"), nullptr);

  tReportSaver saveAs(true);
  saveAs.SetReport(opened.get());
  Answer([&](QFileDialog* d) {
    EXPECT_EQ(FromQString(d->windowTitle()), "Сохранить отчет как...");
    // The name is given without an extension, and the saver must make it copy.frm both on disk and
    // in the report.
    d->selectFile(QString::fromStdString(dir_.path() + "/copy"));
    static_cast<QDialog*>(d)->accept();
  });
  saveAs.Execute();
  EXPECT_EQ(opened->FileName(), dir_.path() + "/copy.frm");
  EXPECT_TRUE(std::filesystem::exists(dir_.path() + "/copy.frm"));

  // The same open dialog is run again and rejected, which must abort instead of returning the
  // earlier report.
  Answer([](QFileDialog* d) { d->reject(); });
  EXPECT_THROW(open.Execute(), EAbort);
  RemoveAppEventHandler(kEvGetStorageDir, ProcToEventHandler(&StorageDir));
}

}  // namespace
