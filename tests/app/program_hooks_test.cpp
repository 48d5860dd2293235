// The program as it ships, started through its own entry on the demo
// database: after the login every hook its commands need is set and every
// slot its wiring looks up is registered (a missing one is named); the
// guests' list of the desk menu prints into a PDF file the user names, through the printer
// choice (the system's printers and "PDF") and the file dialog, each drawn
// to a PNG, and the PDF holds the guests' names as text.
#include "app/program_hooks.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QImage>
#include <QListWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_database.h"
#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/main_form.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/codepage.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/tb_items.h"
#include "tests/app/kalo_program_dialogs.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/office_files.h"
#include "tests/support/sane_config.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/preview/preview_doc_form.h"
#include "uiframework/forms/preview/preview_window.h"
#include "uiframework/forms/reports/select_printer.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"

namespace {

using kalotest::AnswerFileDialog;
using kalotest::BrowserOf;
using kalotest::Later;
using kalotest::LogInAs;
using kalotest::LoginDialog;
using kalotest::MainForm;
using kalotest::ProgramRun;
using kalotest::QtDialog;

using ProgramHooks = kalotest::ProgramInFreshFolder;

std::vector<std::string> SchemaTables() {
  std::vector<std::string> tables;
  auto* connection = As<TMeridDB_Connection>(MainForm()->DBC());
  TSchemaDef* schema = connection->DBMS()->Schema();
  for (int i = 0; i < schema->get_SubSchemaCount(); ++i)
    tables.push_back(schema->get_SubSchema(i)->GetName());
  return tables;
}

TEST_F(ProgramHooks, TheStartSetsEveryHookAndRegistersEverySlotTheWiringAsksFor) {
  const std::string kst = MakeDemo();
  // The configuration the administrator's login offers lists the scanners:
  // none here.
  SaneConfig noScanners{0};
  ProgramRun run;
  std::vector<std::string> unsetHooks{"not looked at"}, missingSlots{"not looked at"};
  size_t asked = 0;
  run.ownsDialog = &kalotest::ClosesTheConfiguration;
  run.steps = {
      kalotest::LogInStep(kDefaultDemoLogin, kDefaultDemoPassword),
      [&] {
        if (run.logIns == 0 || Screen()->ModalLevel() > 0) return false;
        unsetHooks = UnsetProgramHooks();
        const std::vector<std::string> tables = SchemaTables();
        asked = AskedSlots(tables).size();
        missingSlots = UnregisteredSlots(tables);
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(unsetHooks, std::vector<std::string>{});
  EXPECT_EQ(missingSlots, std::vector<std::string>{});
  EXPECT_GT(asked, 50u);
  // Gone with the program's libraries.
  EXPECT_FALSE(UnsetProgramHooks().empty());
}

TPreviewWindow* PreviewWindow() {
  for (int i = 0; i < Screen()->FormCount(); ++i)
    if (auto* window = As<TPreviewWindow>(Screen()->Forms(i))) return window;
  return nullptr;
}

TEST_F(ProgramHooks, TheGuestsListPrintsIntoAPdfFileTheUserNames) {
  const std::string kst = MakeDemo();
  TempDir out;
  const std::string pdf = out / "Список гостей.pdf";
  // One printer of the system besides the PDF file, so that the choice is
  // offered.
  PrinterNamesProc = [] { return std::vector<std::string>{"Ресепшн"}; };
  ProgramRun run;
  std::vector<std::string> choices;
  std::string fileDialogTitle;
  run.ownsDialog = [](TCustomForm* Form) { return Form->Caption() == "Выбрать принтер"; };
  run.steps = {
      kalotest::LogInStep(kDefaultDemoClerkLogin, kDefaultDemoClerkPassword),
      // A guest entered, then the guests' list from the desk menu
      // ("Регистрационный учёт ИГ" > "Регистрация" > "Гости").
      [&] {
        if (run.logIns == 0 || Screen()->ModalLevel() > 0 || !MainForm()->ToolBar()->Visible())
          return false;
        auto* connection = As<TMeridDB_Connection>(MainForm()->DBC());
        Owned<TMeridDB_Table> guests(connection->OpenDataSet("GUESTS", true));
        guests->Append();
        guests->FieldByName("ФАМИЛИЯ")->SetAsString("Шмидт");
        guests->FieldByName("ИМЯ")->SetAsString("Анна");
        guests->Post();
        kalotest::ClickGuestsInTheMenu();
        return true;
      },
      // The list goes to the print preview ("Экспорт" of the browser).
      [&] {
        TTableBrowser* browser = BrowserOf("GUESTS");
        if (browser == nullptr) return false;
        browser->Action(tbcCopyToPrinter)->Execute();
        return true;
      },
      [&] {
        TPreviewWindow* window = PreviewWindow();
        if (window == nullptr) return false;
        Later([window] { window->Frame->BtPrint->Click(); });
        return true;
      },
      // The printer choice: drawn, then "PDF".
      [&] {
        TCustomForm* form = Screen()->FocusedForm();
        if (Screen()->ModalLevel() == 0 || form == nullptr || form->Caption() != "Выбрать принтер")
          return false;
        form->Widget()->grab().save(QString::fromStdString(out / "printer_choice.png"));
        auto* list = form->Widget()->findChild<QListWidget*>();
        for (int i = 0; i < list->count(); ++i)
          choices.push_back(FromQString(list->item(i)->text()));
        list->setCurrentRow(list->count() - 1);
        kalotest::Press(form, "ChooseButton");
        return true;
      },
      // The file dialog: drawn, then the file's name.
      [&] {
        QFileDialog* dialog = QtDialog<QFileDialog>();
        if (dialog == nullptr) return false;
        fileDialogTitle = FromQString(dialog->windowTitle());
        AnswerFileDialog(dialog, pdf, out / "file_dialog.png");
        return true;
      },
      [&] {
        if (!std::filesystem::exists(os::Cp1251ToUtf8(pdf)) || Screen()->ModalLevel() > 0)
          return false;
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  PrinterNamesProc = nullptr;
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(choices, (std::vector<std::string>{"Ресепшн", "PDF"}));
  EXPECT_EQ(fileDialogTitle, _SPdfFileDialogTitle);
  ASSERT_TRUE(std::filesystem::exists(os::Cp1251ToUtf8(pdf)));
  // UTF-8 as pdftotext writes it (the grid's lines are not 1251).
  const std::string text = testsupport::ProgramOutput({"pdftotext", pdf, "-"});
  for (const char* shown : {"Фамилия", "Шмидт", "Анна"})
    EXPECT_NE(text.find(os::Cp1251ToUtf8(shown)), std::string::npos) << shown << "\n" << text;
  testsupport::ProgramOutput(
      {"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", pdf, out / "pdf_page"});
  EXPECT_TRUE(std::filesystem::exists(out / "pdf_page-1.png"));
  EXPECT_FALSE(QImage(QString::fromStdString(out / "printer_choice.png")).isNull());
  EXPECT_FALSE(QImage(QString::fromStdString(out / "file_dialog.png")).isNull());
}

}  // namespace
