/*
 * Presses the open button of the file field on a desk menu record's card and checks the text that
 * lands in the field. The open dialog is replaced by a procedure that takes its answers from a
 * queue and logs how it was opened, so a test fills the queue, presses, then compares the field
 * with the log. The fixture adds one menu record and one row of the kinds table, and keeps card
 * and record open between presses. The last test turns to the temporary table of tables that lives
 * as long as the card.
 */
#include "dbui/forms/deskmenu/desk_menu_form.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/widgets/forms.h"
#include "tests/dbui/deskmenu/desk_menu_fixture.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/cards/default_card_handlers.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

using deskmenutest::DeskMenuDb;

// The dialogs: each answers with the next file of Answers ("" cancels)
// and is noted as "<title>|<ext>|<dir>".
std::deque<std::string> gAnswers;
// Grows in the order the dialogs open. SetUp empties it but Press does not, so a test that looks
// at a second press alone has to clear it in between.
std::vector<std::string> gDialogs;
// The log entry is made before the queue is looked at, so a dialog opened with no answer left is
// still seen by the tests. An exhausted queue cancels just as "" does.
bool Answer(TOpenSaveDialog& Dialog) {
  gDialogs.push_back(Dialog.Title + "|" + Dialog.DefaultExt + "|" + Dialog.InitialDir);
  if (gAnswers.empty()) return false;
  Dialog.FileName = gAnswers.front();
  gAnswers.pop_front();
  return !Dialog.FileName.empty();
}

// The control's own answer, which runs when no handler took the press.
void OwnDialog(void* flag, TComEvent&) { *static_cast<bool*>(flag) = true; }

// The parent folders come first because an output stream does not create them.
void Touch(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << "x";
}

// Holds the card and the edited record across presses, so a second press starts from the text the
// first one left.
class DeskMenuCard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    StartComponentLoader();
    InstallFormsLibrary(true);
    InstallDefaultCardHandlers(true);
    InstallDeskMenuForm(true);
    saved_ = OpenSaveDialogProc;
    OpenSaveDialogProc = &Answer;
    gAnswers.clear();
    gDialogs.clear();
    // The row gives dmkReport a folder of its own. Written as "REP\\" in the table, it comes back
    // from the dialog as the database folder plus "/REP/".
    Owned<TMeridDB_Table> kinds(db_.Connection()->OpenDataSet(kDeskMenuKindsTable, true));
    kinds->Append();
    kinds->FieldByName(kDmKind)->SetAsInteger(dmkReport);
    kinds->FieldByName(kKindFolderField)->SetAsString("REP\\");
    kinds->Post();
    // The record starts with no file, so an empty field after a press means that nothing was
    // stored. It is added before list_ is opened.
    db_.Add({{{1}, "Пункт", dmkReportTemplate, ""}});
    list_.reset(db_.Connection()->OpenDataSet(kDeskMenuTable, true));
  }
  void TearDown() override {
    // The card was created over list_, so it has to go first. The three installs are then undone
    // in the reverse of their order in SetUp.
    card_.reset();
    list_.reset();
    OpenSaveDialogProc = saved_;
    InstallDeskMenuForm(false);
    InstallDefaultCardHandlers(false);
    InstallFormsLibrary(false);
  }
  // Opens the card of the record as the given kind and presses the file
  // field's open button; the field's text after it.
  std::string Press(int kind) {
    if (card_ == nullptr) card_.reset(CreateForm(list_.get(), list_.get(), ROW_MODIFY));
    // Nothing posts the record, so after the first press it is already being edited and must not
    // be put into that state again.
    if (list_->State() != dsEdit) list_->Edit();
    list_->FieldByName(kDmKind)->SetAsInteger(kind);
    TWinControl* control =
        FindEditFrameByFieldName(card_.get(), kDmFile, list_.get())->GetControl();
    bool ownDialog = false;
    // OwnDialog is passed as the fallback with the address of the local flag; the flag turns true
    // if the installed card handlers leave the press alone.
    SendEventEx(control, kEvFileInputOpenButton, nullptr,
                ProcToEventHandler(&ownDialog, &OwnDialog));
    EXPECT_FALSE(ownDialog) << "the control's own dialog stays shut";
    // Read from the dataset and not from the control. If the press throws, this is not reached,
    // and the test has to read the field itself.
    return list_->FieldByName(kDmFile)->AsString();
  }
  std::string Db() const { return db_.Folder(); }

  DeskMenuDb db_;
  Owned<TMeridDB_Table> list_;
  Owned<TForm> card_;
  TOpenSaveDialogProc saved_ = nullptr;
  ShownMessages messages_;
};

// The first answer is the report and the second its template. Both lie in the database folder, so
// both lose it and are joined with " - ". The template's dialog opens in the folder of the report
// just chosen.
TEST_F(DeskMenuCard, AReportWithItsTemplateInTheDatabaseFolder) {
  Touch(Db() + "/A.RWF");
  gAnswers = {Db() + "/A.RWF", Db() + "/T.RTF"};
  EXPECT_EQ(Press(dmkReportTemplate), "A.RWF - T.RTF");
  EXPECT_EQ(gDialogs,
            (std::vector<std::string>{"Выбор файла|.RWF|", "Выбор файла шаблона отчета||" + Db()}));
  // The next press starts in the current file's folder and offers it.
  gDialogs.clear();
  gAnswers = {Db() + "/A.RWF", Db() + "/T2.RTF"};
  EXPECT_EQ(Press(dmkReportTemplate), "A.RWF - T2.RTF");
  EXPECT_EQ(gDialogs.front(), "Выбор файла|.RWF|" + Db());
}

// With a database in /t/db the chosen file is /t/x/A.RWF, which is stored as ../x/A.RWF. This kind
// asks for one file, so a single dialog is logged.
TEST_F(DeskMenuCard, AFileOutsideTheDatabaseFolderIsStoredRelative) {
  const std::string outside = std::filesystem::path(Db()).parent_path().string() + "/x/A.RWF";
  gAnswers = {outside};
  EXPECT_EQ(Press(dmkReport), "../x/A.RWF");
  EXPECT_EQ(gDialogs, std::vector<std::string>{"Выбор файла|.RWF|" + Db() + "/REP/"})
      << "the kind's folder from CHAP_REF";
}

// The report is taken from REP, so neither T.RTF nor /tmp/T.RTF is accepted: each brings one
// message and another dialog. The final "" cancels, which raises EAbort and leaves the field as it
// was, although a report had already been chosen.
TEST_F(DeskMenuCard, ATemplateFromAnotherFolderIsRefusedUntilCancelled) {
  Press(dmkPlain);
  const std::string before = list_->FieldByName(kDmFile)->AsString();
  gAnswers = {Db() + "/REP/A.RWF", Db() + "/T.RTF", "/tmp/T.RTF", ""};
  EXPECT_THROW(Press(dmkReportTemplate), EAbort);
  EXPECT_EQ(ShownMessages::texts, std::vector<std::string>(2, _STemplateInOtherFolder));
  EXPECT_EQ(list_->FieldByName(kDmFile)->AsString(), before);
}

// The queued answer would be taken by any dialog that opened. The log is not cleared between the
// two kinds, so one check at the end covers both.
TEST_F(DeskMenuCard, KindsWithoutFilesLeaveTheButtonInert) {
  for (int kind : {dmkPlain, dmkLabel}) {
    gAnswers = {Db() + "/A.RWF"};
    EXPECT_EQ(Press(kind), "");
  }
  EXPECT_TRUE(gDialogs.empty());
}

// The names of the temporary table of tables.
std::vector<std::string> ListedTables(TMeridDB_Connection* connection) {
  TSchemaDef* schema = connection->DBMS()->Schema();
  for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
    TSubSchema* table = schema->get_SubSchema(i);
    // Found by its title; the name to open it by is then taken from the schema.
    if (table->GetSubSchemaTitle() != kTablesListTitle) continue;
    Owned<TMeridDB_Table> list(connection->OpenDataSet(table->GetSubSchemaName(), true));
    std::vector<std::string> names;
    for (list->First(); !list->Eof(); list->Next())
      names.push_back(TrimSp(list->FieldByName(kTablesListName)->AsString()));
    return names;
  }
  // Differs from the empty vector that an existing table without rows would give.
  return {"(no list)"};
}

// A table is listed when its level is not below the user's: at user level 2, DETAILS (2) and
// RIGHTS (5) appear and USERS (1) does not.
TEST_F(DeskMenuCard, TheTableChoiceListsTheTablesTheUserMaySee) {
  TSchemaDef* schema = db_.Connection()->DBMS()->Schema();
  schema->FindSubSchemaAddr("USERS")->PutSubSchemaAccessLevel(1);
  schema->FindSubSchemaAddr("RIGHTS")->PutSubSchemaAccessLevel(5);
  schema->FindSubSchemaAddr("DETAILS")->PutSubSchemaAccessLevel(2);
  const int32_t level = UserAccessLevel;
  UserAccessLevel = 2;
  card_.reset(CreateForm(list_.get(), list_.get(), ROW_MODIFY));
  // The level is global and is put back at once. The list read afterwards still shows the choice
  // for level 2, so it is filled while the card is created.
  UserAccessLevel = level;
  EXPECT_EQ(ListedTables(db_.Connection()), (std::vector<std::string>{"DETAILS", "RIGHTS"}));
  card_.reset();
  EXPECT_EQ(ListedTables(db_.Connection()), std::vector<std::string>{"(no list)"})
      << "the temporary table goes with the card";

  card_.reset(CreateForm(list_.get(), list_.get(), ROW_MODIFY));
  card_->Show();
  QImage shot = card_->Widget()->grab().toImage();
  TempDir dir;
  ASSERT_TRUE(shot.save(QString::fromStdString(dir.path() + "/desk_menu_card.png")));
  // The folder of the first picture is temporary; this variable names a path where a copy is to
  // stay.
  if (const char* keep = getenv("KALO_KEEP_CARD_PNG")) shot.save(QString::fromStdString(keep));
  EXPECT_GT(shot.height(), 400);
}

}  // namespace
