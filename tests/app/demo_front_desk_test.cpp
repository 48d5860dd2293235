// A day at the front desk on a fresh demo database, in the program started
// through its own entry: the clerk opens the Russian citizen's card (new and
// existing) and corrects a citizen's registration with its notes, registers
// the demo's guest from a visa-regime state on a visa and saves the demo's
// registration of that guest again, and the export's
// configuration check finds nothing missing. Cards are drawn into the
// test's folder (or KALO_PICTURES_DIR) for a look.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/demo_database.h"
#include "app/workspace/kalo_config.h"
#include "app/workspace/kalo_tool_bar.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/guest_lookups.h"
#include "guestdomain/export/export_territory.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/demo_program.h"
#include "tests/app/kalo_program_dialogs.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/shell/authorization.h"

namespace {

using kalotest::MainForm;
using kalotest::ProgramRun;

std::string Lines(const std::vector<std::string>& Texts) {
  std::string lines;
  for (const std::string& t : Texts) lines += t + "\n";
  return lines;
}

bool StartsWith(const std::string& Text, const std::string& Prefix) {
  return Text.rfind(Prefix, 0) == 0;
}

class DemoFrontDesk : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_DATA_HOME", home_.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }

  std::string MakeDemo() { return kalotest::MakeProgramDemoDatabase(); }
  std::string PicturesDir() const {
    const char* keep = std::getenv("KALO_PICTURES_DIR");
    return keep != nullptr ? keep : pictures_.path();
  }
  void Save(const QImage& Picture, const std::string& Name) {
    ASSERT_FALSE(Picture.isNull()) << Name;
    const std::string path = PicturesDir() + "/" + Name;
    std::cout << Name << ": " << path << "\n";
    EXPECT_TRUE(Picture.save(QString::fromStdString(path)));
  }

  TempDir home_, pictures_;
};

const std::function<bool()> LogInAsTheClerk =
    kalotest::LogInStep(kDefaultDemoClerkLogin, kDefaultDemoClerkPassword);

using kalotest::ClosingCardsWithoutSaving;

// Logged in with nothing modal left and the tool bar shown.
bool AtTheDesk(const ProgramRun& Run) {
  if (Run.logIns == 0 || Screen()->ModalLevel() > 0 || !MainForm()->ToolBar()->Visible())
    return false;
  MessageBoxWindowProc = &ClosingCardsWithoutSaving;
  return true;
}

TMeridDB_Connection* Connection() { return As<TMeridDB_Connection>(MainForm()->DBC()); }

// Runs Command after the step that asks for it has returned (its modal
// windows need the timer again); Done is set once it has returned.
void Later(std::function<void()> Command, ProgramRun& Run, bool& Done) {
  Done = false;
  QTimer::singleShot(0, [Command, &Run, &Done] {
    try {
      Command();
    } catch (const std::exception& e) {
      Run.failures.push_back(e.what());
    }
    Done = true;
  });
}

// The card of the row of Table whose Key is Value, opened for a change.
void ChangeLater(const char* Table, const char* Key, int32_t Value, ProgramRun& Run, bool& Done) {
  Later(
      [=] {
        Owned<TDataSet> rows(
            SelectByReqStr(Connection(), Table, GetSelectStr(Key, slEqual, Value)));
        PerformRowCommand(rows.get(), ROW_MODIFY);
      },
      Run, Done);
}

// The modal record card in front, if any; its caption is kept in Seen.
tCommonViewEditForm* CardShown(std::vector<std::string>& Seen) {
  TCustomForm* form = Screen()->FocusedForm();
  auto* card = form != nullptr && form->Modal() ? As<tCommonViewEditForm>(form) : nullptr;
  if (card != nullptr) Seen.push_back(card->Caption());
  return card;
}

// The cards are the steps' own.
bool IsCard(TCustomForm* Form) { return As<tCommonViewEditForm>(Form) != nullptr; }

QImage Grab(TCustomForm* Form) {
  Application()->ProcessMessages();
  return Form->Widget()->grab().toImage();
}

TEST_F(DemoFrontDesk, TheRussianCitizensCardOpensNewAndExisting) {
  const std::string kst = MakeDemo();
  ProgramRun run;
  run.ownsDialog = IsCard;
  std::vector<std::string> cards;
  bool newClosed = false, oldClosed = false;
  std::vector<bool> switchShown;
  QImage added, changed;
  auto look = [&](QImage& Picture) {
    tCommonViewEditForm* card = CardShown(cards);
    if (card == nullptr) return false;
    switchShown.push_back(
        TryFindComponentByName(card, "VirtualFieldsLink_IsRussianAddress", true) != nullptr &&
        TryFindComponentByName(card, "DBEditFrame_IsRussianAddress", true) != nullptr);
    Picture = Grab(card);
    card->SetModalResult(mrCancel);
    return true;
  };
  run.steps = {
      LogInAsTheClerk,
      [&] {
        if (!AtTheDesk(run)) return false;
        TAction* add = MainForm()->ToolBar()->ActionOf("AddRegRF");
        Later([add] { add->Execute(); }, run, newClosed);
        return true;
      },
      [&] { return look(added); },
      [&] {
        if (!newClosed || Screen()->ModalLevel() > 0) return false;
        ChangeLater("REG_RF", "КодРегРФ", 1, run, oldClosed);
        return true;
      },
      [&] { return look(changed); },
      [&] {
        if (!oldClosed || Screen()->ModalLevel() > 0) return false;
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{}) << Lines(run.boxes) << Lines(run.dialogs);
  ASSERT_EQ(cards.size(), 2u) << Lines(run.dialogs);
  for (const std::string& box : run.boxes)
    EXPECT_EQ(box.find("не найден"), std::string::npos) << box;
  EXPECT_EQ(switchShown, (std::vector<bool>{true, true})) << Lines(run.boxes);
  Save(added, "demo_reg_rf_new.png");
  Save(changed, "demo_reg_rf_existing.png");
}

// The notes of a citizen's registration (the demo's "RNOTE_RF", two added
// here) under Key.
std::vector<std::string> Notes(int32_t Key) {
  Owned<TDataSet> rows(
      SelectByReqStr(Connection(), "RNOTE_RF", GetSelectStr("КодРегРФ", slEqual, Key)));
  std::vector<std::string> notes;
  for (rows->First(); !rows->Eof(); rows->Next())
    notes.push_back(rows->FieldByName("Отметка")->AsString());
  std::sort(notes.begin(), notes.end());
  return notes;
}

// The demo's second citizen's registration, accepted by the state system,
// corrected through its card: a correction the clerk closes unsaved leaves
// nothing behind; a saved one is a new registration that carries the notes
// along, and the old one keeps its own.
TEST_F(DemoFrontDesk, ACitizensRegistrationCorrectedThroughItsCardKeepsItsNotes) {
  const std::string kst = MakeDemo();
  ProgramRun run;
  run.ownsDialog = IsCard;
  std::vector<std::string> cards;
  bool dropped = false, closed = false, corrected = false;
  tCommonViewEditForm* card = nullptr;
  int32_t copy = 0, droppedCopy = 0, droppedRows = -1;
  std::vector<std::string> droppedNotes, copied, kept;
  // Opens the registration's card; its correction runs once it is shown.
  const auto open = [&](bool& Closed) {
    ChangeLater("REG_RF", "КодРегРФ", 2, run, Closed);
    return true;
  };
  const auto correct = [&] {
    card = CardShown(cards);
    if (card == nullptr) return false;
    auto* button = As<TButton>(FindComponentByName(card, "Button_Correction", true));
    if (!button->Enabled()) run.failures.push_back("the correction is not offered");
    Later([button] { button->Click(); }, run, corrected);
    return true;
  };
  const auto copyKey = [&] {
    TField* key = card->MainDataSet()->FieldByName("КодРегРФ");
    return key->IsNull() ? 0 : key->AsInteger();
  };
  run.steps = {
      LogInAsTheClerk,
      [&] {
        if (!AtTheDesk(run)) return false;
        Owned<TDataSet> registration(
            SelectByReqStr(Connection(), "REG_RF", GetSelectStr("КодРегРФ", slEqual, 2)));
        registration->Edit();
        registration->FieldByName("КодРегТер")->SetAsString("T-1");
        registration->Post();
        Owned<TDataSet> notes(Connection()->OpenDataSet("RNOTE_RF", true));
        for (const char* note : {"вторая", "первая"}) {
          notes->Append();
          notes->FieldByName("КодРегРФ")->SetAsInteger(2);
          notes->FieldByName("Отметка")->SetAsString(note);
          notes->Post();
        }
        return open(dropped);
      },
      correct,
      // Closed without saving (the run answers the question Yes).
      [&] {
        if (!corrected) return false;
        droppedCopy = copyKey();
        card->Close();
        return true;
      },
      [&] {
        if (!dropped || Screen()->ModalLevel() > 0) return false;
        Owned<TDataSet> rows(
            SelectByReqStr(Connection(), "REG_RF", GetSelectStr("КодРегРФ", slEqual, droppedCopy)));
        droppedRows = rows->RecordCount();
        droppedNotes = Notes(droppedCopy);
        return open(closed);
      },
      correct,
      [&] {
        if (!corrected) return false;
        copy = copyKey();
        card->SetModalResult(mrOk);
        return true;
      },
      [&] {
        if (!closed || Screen()->ModalLevel() > 0) return false;
        copied = Notes(copy);
        kept = Notes(2);
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{}) << Lines(run.boxes) << Lines(run.dialogs);
  ASSERT_EQ(cards.size(), 2u) << Lines(run.dialogs);
  EXPECT_GT(droppedCopy, 2) << "the card moved onto a new registration";
  EXPECT_EQ(droppedRows, 0) << Lines(run.boxes);
  EXPECT_EQ(droppedNotes, std::vector<std::string>{});
  EXPECT_GT(copy, 2);
  const std::vector<std::string> both = {"вторая", "первая"};
  EXPECT_EQ(copied, both) << Lines(run.boxes);
  EXPECT_EQ(kept, both);
}

// The card's field Name set as the card's controls would set it.
void Set(tCommonViewEditForm* Card, const char* Name, const Variant& Value) {
  TDataSet* data = Card->MainDataSet();
  if (data->State() != dsEdit && data->State() != dsInsert) data->Edit();
  data->FieldByName(Name)->SetAsVariant(Value);
  Application()->ProcessMessages();
}

// Days days from today by the program's clock (before it when negative).
Variant FromToday(int Days) { return Variant(std::floor(Now()) + Days); }

// The demo's guest from Uzbekistan, a visa-regime state: a new stay of his
// gets the visa as its document of stay and is written with the visa's
// data.
TEST_F(DemoFrontDesk, TheGuestOfAVisaRegimeStateIsRegisteredOnAVisa) {
  const std::string kst = MakeDemo();
  ProgramRun run;
  run.ownsDialog = IsCard;
  std::vector<std::string> cards;
  bool newClosed = false;
  int32_t presetType = -1, stored = 0, storedType = 0;
  QImage added;
  run.steps = {
      LogInAsTheClerk,
      [&] {
        if (!AtTheDesk(run)) return false;
        TAction* add = MainForm()->ToolBar()->ActionOf("AddRegistry");
        Later([add] { add->Execute(); }, run, newClosed);
        return true;
      },
      [&] {
        tCommonViewEditForm* card = CardShown(cards);
        if (card == nullptr) return false;
        Set(card, "Комната", "105");
        Set(card, "КодЛица", 3);
        Set(card, "ДокумИГ", 3);
        TField* type = card->MainDataSet()->FieldByName("КодВидДок");
        presetType = type->IsNull() ? 0 : type->AsInteger();
        Set(card, "МК_Серия", "4617");
        Set(card, "МК_Номер", "7654321");
        Set(card, "ДатаВъезда", FromToday(-1));
        Set(card, "СрокПребыв", FromToday(20));
        Set(card, "Серия", "UZ");
        Set(card, "НомерДокум", "30219875");
        Set(card, "ДатаВыдачи", FromToday(-20));
        Set(card, "ДействС", FromToday(-16));
        Set(card, "СрокДейств", FromToday(60));
        Set(card, "Категория", 1);
        Set(card, "Кратность", 1);
        Set(card, "КодЦелиВиз", 1);
        added = Grab(card);
        card->SetModalResult(mrOk);
        return true;
      },
      [&] {
        if (!newClosed || Screen()->ModalLevel() > 0) return false;
        Owned<TDataSet> rows(SelectByReqStr(Connection(), "REGISTRY",
                                            GetSelectStr("НомерДокум", slEqual, "30219875")));
        stored = rows->RecordCount();
        if (stored == 1) storedType = rows->FieldByName("КодВидДок")->AsInteger();
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{}) << Lines(run.boxes) << Lines(run.dialogs);
  ASSERT_EQ(cards.size(), 1u) << Lines(run.dialogs);
  const std::string boxes = Lines(run.boxes);
  for (const std::string& box : run.boxes)
    EXPECT_EQ(box.find("обязательно"), std::string::npos) << box;
  EXPECT_EQ(presetType, kVisaDocumentType) << boxes;
  EXPECT_EQ(stored, 1) << boxes;
  EXPECT_EQ(storedType, kVisaDocumentType);
  Save(added, "demo_visa_registration_new.png");
}

// The clerk at a fresh demo: the export's configuration check finds the
// hotel's configuration complete, and the clerk may scan the guests'
// documents, read them by OCR and run the reports.
TEST_F(DemoFrontDesk, TheClerkFindsTheConfigurationCompleteAndMayScanAndRunReports) {
  const std::string kst = MakeDemo();
  ProgramRun run;
  std::vector<std::string> missing;
  bool configured = false;
  std::vector<std::string> refused;
  std::vector<std::string> reports;
  run.steps = {
      LogInAsTheClerk,
      [&] {
        if (!AtTheDesk(run)) return false;
        missing = MissingConfigItems(Connection());
        configured = CheckRequiredConfigFields(Connection());
        TAuthorization* authorization = nullptr;
        EXPECT_TRUE(TryGetAuthorization(Connection(), authorization));
        for (const char* table : {"REG_FILE", "PR_FILE"}) {
          for (const char* kind : {kRightKindView, kRightKindInput}) {
            if (!TTableRight::GetRight(authorization, table, kind))
              refused.push_back(std::string(table) + " " + kind);
          }
        }
        for (const char* name : {"Action_Reports_RWF_Create", "Action_Reports_RWF_Open"}) {
          auto* action = As<TAction>(FindComponentByName(MainForm(), name, true));
          action->Update();
          if (action->Enabled() && action->Visible()) reports.push_back(name);
        }
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{}) << Lines(run.boxes);
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_TRUE(configured) << Lines(run.boxes);
  EXPECT_EQ(refused, std::vector<std::string>{});
  EXPECT_EQ(reports,
            (std::vector<std::string>{"Action_Reports_RWF_Create", "Action_Reports_RWF_Open"}));
}

// Two stations, each with a data folder of its own, open one database: the
// files waiting in its import folder are counted on both tool bars, the
// export folder of both is the one beside the database, and each station's
// log stays in its own data folder, where no exchange folder appears.
TEST_F(DemoFrontDesk, TwoStationsOnOneDatabaseShareTheFoldersBesideIt) {
  const std::string kst = MakeDemo();
  const std::filesystem::path shared = std::filesystem::path(kst).parent_path();
  std::filesystem::create_directories(shared / "IMPORT");
  std::ofstream(shared / "IMPORT" / "guest1.xml") << "<a/>";
  std::ofstream(shared / "IMPORT" / "guest2.xml") << "<a/>";
  TempDir second;
  // The station that did not make the demo logs in first, onto the demo as
  // it was made (a login before it would leave a recent session, and the
  // clock check, which the demo switches off, would pass anyway).
  for (const std::string& home : {second.path(), home_.path()}) {
    SCOPED_TRACE(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    ProgramRun run;
    std::string waiting, exportDir;
    run.steps = {
        LogInAsTheClerk,
        [&] {
          if (!AtTheDesk(run)) return false;
          MainForm()->ToolBar()->Refresh();
          waiting = MainForm()->ToolBar()->LabelOf("Label_ImportPredReg_ShowFiles")->Caption();
          exportDir = global_PythonExportTerritoryDir;
          MainForm()->Close();
          return true;
        },
    };
    EXPECT_EQ(run.Start({kst}), 0);
    EXPECT_EQ(run.failures, std::vector<std::string>{}) << Lines(run.boxes);
    EXPECT_EQ(waiting, "Доступно (2)");
    EXPECT_EQ(exportDir, (shared / "EXPORT").string() + "/");
    // The database is the demo whichever station opens it: its
    // configuration is complete and the clerk is not sent to complete it.
    for (const std::string& box : run.boxes) {
      EXPECT_EQ(box.find("Необходимо заполнить поля"), std::string::npos) << box;
      EXPECT_EQ(box.find(_SNoRightsForOperation), std::string::npos) << box;
    }
    const std::filesystem::path own = std::filesystem::path(home) / "kalo";
    EXPECT_TRUE(std::filesystem::exists(own / "kalo.cnf"));
    for (const char* folder : {"IMPORT", "MAIL", "SAVE", "ERROR", "EXPORT", "EXP_OUT"})
      EXPECT_FALSE(std::filesystem::exists(own / folder)) << folder;
  }
}

// The clerk's way to Alt+X in the card of the demo's first registration:
// logged in, the card opened, Keys typed into its first empty plain text
// (no look-up, whose text follows its key, and no date), the boxes answered
// by Answers from then on, and Alt+X pressed there.
struct AltXInACard {
  ProgramRun run;
  bool opened = false;
  std::vector<std::string> seen;
  tCommonViewEditForm* card = nullptr;
  QLineEdit* field = nullptr;
  std::string before, after;  // the field's text before and after Alt+X
  int levelAtQuestion = -1;   // the modal windows open when it was asked

  std::vector<std::function<bool()>> Steps(const char* Keys,
                                           int (*Answers)(const std::string&, int, int)) {
    return {
        LogInAsTheClerk,
        [this] {
          if (!AtTheDesk(run)) return false;
          ChangeLater("REGISTRY", "КодРегистр", 1, run, opened);
          return true;
        },
        [this, Keys, Answers] {
          card = CardShown(seen);
          if (card == nullptr) return false;
          Application()->ProcessMessages();
          for (QLineEdit* edit : card->Widget()->findChildren<QLineEdit*>())
            if (field == nullptr && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() &&
                edit->text().isEmpty() && !edit->toolTip().contains("Начинайте вводить") &&
                qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) == nullptr)
              field = edit;
          if (field == nullptr) throw std::runtime_error("no empty text field in the card");
          field->setFocus();
          QTest::keyClicks(field, Keys);
          before = field->text().toStdString();
          MessageBoxWindowProc = Answers;
          QTest::keyClick(field, Qt::Key_X, Qt::AltModifier);
          after = field->text().toStdString();
          levelAtQuestion = run.closeQuestions == 1 ? Screen()->ModalLevel() : -1;
          return true;
        },
    };
  }
};

// Alt+X, the program's exit, typed in a field of an open card types no
// "X" there and asks whether to end the program; on Yes the card closes
// through its own close (unchanged, it asks nothing) and the program ends.
TEST_F(DemoFrontDesk, AltXInACardAsksToEndTheProgramAndClosesTheCardFirst) {
  const std::string kst = MakeDemo();
  AltXInACard x;
  x.run.ownsDialog = &IsCard;
  x.run.steps = x.Steps("", &ClosingCardsWithoutSaving);
  // The program ends by itself; a run that stays fails on this step.
  x.run.steps.push_back([] { return false; });
  EXPECT_EQ(x.run.Start({kst}), 0);
  EXPECT_EQ(x.run.failures, std::vector<std::string>{}) << Lines(x.run.boxes);
  ASSERT_FALSE(x.seen.empty()) << "no card";
  EXPECT_EQ(x.after, x.before) << "the field took the key";
  EXPECT_EQ(x.run.closeQuestions, 1) << Lines(x.run.boxes);
  EXPECT_EQ(x.levelAtQuestion, 1) << "the question comes over the open card";
  for (const std::string& box : x.run.boxes)
    EXPECT_EQ(box.find("без сохранения"), std::string::npos) << box;
}

// A card with unsaved changes is not closed behind the clerk's back by
// Alt+X: the card asks, and answered No it stays open and the program runs
// on.
int KeepingCards(const std::string& Text, int Kind, int Buttons) {
  if (Text != "Вы действительно хотите закрыть карточку без сохранения?")
    return ProgramRun::Box(Text, Kind, Buttons);
  ProgramRun::current->boxes.push_back(Text);
  return kMbResultNo;
}

TEST_F(DemoFrontDesk, AltXLeavesACardWithChangesOpenWhenItsCloseIsRefused) {
  const std::string kst = MakeDemo();
  AltXInACard x;
  x.run.ownsDialog = &IsCard;
  x.run.steps = x.Steps("7", &KeepingCards);
  int ticks = 0;
  bool stayed = false;
  std::string kept;
  // The question and the card's own come and go; the card stays, with what
  // was typed.
  x.run.steps.push_back([&] {
    if (++ticks < 200) return false;
    stayed = Screen()->ModalLevel() == 1 && Screen()->FocusedForm() == x.card;
    kept = x.field->text().toStdString();
    MessageBoxWindowProc = &ClosingCardsWithoutSaving;
    x.card->Close();
    return true;
  });
  x.run.steps.push_back([&] {
    if (!AtTheDesk(x.run)) return false;
    MainForm()->Close();
    return true;
  });
  x.run.steps.push_back([] { return false; });
  EXPECT_EQ(x.run.Start({kst}), 0);
  EXPECT_EQ(x.run.failures, std::vector<std::string>{}) << Lines(x.run.boxes);
  EXPECT_EQ(x.before, "7");
  EXPECT_TRUE(stayed) << Lines(x.run.boxes);
  EXPECT_EQ(kept, "7") << "the card kept open lost what was typed";
  EXPECT_EQ(x.run.closeQuestions, 2) << Lines(x.run.boxes);
  EXPECT_EQ(std::count(x.run.boxes.begin(), x.run.boxes.end(),
                       "Вы действительно хотите закрыть карточку без сохранения?"),
            2)
      << Lines(x.run.boxes);
}

}  // namespace

namespace {

// Ctrl+I in the main window, the login command of the main form, logs the
// clerk out and asks for a login again; another user (the administrator)
// logs in and works on in the same program.
TEST_F(DemoFrontDesk, CtrlIInTheMainWindowLogsTheClerkOutAndLetsAnotherUserIn) {
  const std::string kst = MakeDemo();
  ProgramRun run;
  run.ownsDialog = &kalotest::ClosesTheConfiguration;
  std::vector<std::string> users;
  int logOutsBefore = -1;
  auto user = [] {
    return As<TMeridDB_Connection>(MainForm()->DBC())->GetAuthorization()->GetUserLogin();
  };
  run.steps = {
      LogInAsTheClerk,
      [&] {
        if (run.logIns == 0 || Screen()->ModalLevel() > 0) return false;
        users.push_back(user());
        logOutsBefore = run.logOutsAfterLogIn;
        QWidget* main = MainForm()->Widget();
        QWidget* focused = main->focusWidget() != nullptr ? main->focusWidget() : main;
        QTest::keyClick(focused, Qt::Key_I, Qt::ControlModifier);
        return true;
      },
      kalotest::LogInStep(kDefaultDemoLogin, kDefaultDemoPassword),
      [&] {
        if (run.logIns < 2 || Screen()->ModalLevel() > 0) return false;
        users.push_back(user());
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{}) << Lines(run.boxes) << Lines(run.dialogs);
  EXPECT_EQ(logOutsBefore, 0);
  EXPECT_GE(run.logOutsAfterLogIn, 1) << "the clerk was logged out";
  EXPECT_EQ(run.logIns, 2);
  EXPECT_EQ(users, (std::vector<std::string>{kDefaultDemoClerkLogin, kDefaultDemoLogin}));
}

}  // namespace
