/*
 * Runs the file, font, colour, find and replace dialogs without a user, and checks what they hand
 * back. For the dialogs that wait for a choice, a test first registers an answer that fills in and
 * closes the Qt dialog, then calls Execute. The find and replace dialogs stay open while the test
 * goes on, and report through events that a counter object records. The same object acts as the
 * handler that supplies dialogs and alters generated SQL, so it has to be unhooked before it goes
 * out of scope.
 */
#include "platform/widgets/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/widgets/pack_hooks.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/dialog_answer.h"
#include "widgets_fixture.h"

namespace {

class Counter : public TObject {
 public:
  int finds = 0, replaces = 0;
  // Not freed by this class: the test that creates the dialog also frees it.
  TFindDialog* supplied = nullptr;
  void OnFind(TObject*) { ++finds; }
  void OnReplace(TObject*) { ++replaces; }
  void hnd_Supply(TComEvent& event) {
    static_cast<TEvent_RichDialogRequest*>(event.Data)->Dialog = supplied;
    event.Handled = true;
  }
  // Answers flag 1 only. For another flag Statement stays as it came, and the caller falls back to
  // its own builder.
  void hnd_Select(TComEvent& event) {
    auto* d = static_cast<TEvent_GenerateSelect*>(event.Data);
    if (d->Flag == 1) d->Statement = "SELECT * FROM GUESTS WHERE 1=0";
  }
  // The insert statement arrives already built, so this handler extends it instead of replacing
  // it.
  void hnd_Insert(TComEvent& event) {
    auto* d = static_cast<TEvent_GenerateInsert*>(event.Data);
    d->Statement += " RETURNING ID";
  }
};

}  // namespace

class DialogsTest : public WidgetsTest {};

TEST_F(DialogsTest, FileDialogsGiveTheChosenFileAndFilter) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kalo_dialogs_test";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "scan.png") << "x";

  TOpenDialog open;
  open.SetFilter("Рисунки|*.png;*.jpg|Все файлы|*.*");
  open.SetInitialDir(dir.string());
  // The answer has to be in place before Execute opens the dialog.
  Answer<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->nameFilters(), (QStringList{QString::fromUtf16(u"Рисунки (*.png *.jpg)"),
                                             QString::fromUtf16(u"Все файлы (*.*)")}));
    // Qt's list counts from 0 and FilterIndex from 1, so entry [1] is reported as 2.
    d->selectNameFilter(d->nameFilters()[1]);
    d->selectFile(QString::fromStdString((dir / "scan.png").string()));
    // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName(), (dir / "scan.png").string());
  EXPECT_EQ(open.Files()->Count(), 1);
  EXPECT_EQ(open.FilterIndex(), 2);

  TSaveDialog save;
  save.SetDefaultExt("txt");
  save.SetInitialDir(dir.string());
  Answer<QFileDialog>([&](QFileDialog* d) {
    // Chosen without an extension, so the default one is added: "report" becomes "report.txt".
    d->selectFile(QString::fromStdString((dir / "report").string()));
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName(), (dir / "report.txt").string());

  // A cancelled dialog returns false and leaves the earlier file name in place.
  Answer<QFileDialog>([](QFileDialog* d) { d->reject(); });
  EXPECT_FALSE(save.Execute());
  EXPECT_EQ(save.FileName(), (dir / "report.txt").string());
  std::filesystem::remove_all(dir);
}

TEST_F(DialogsTest, FontAndColourDialogsTakeTheChoice) {
  TFontDialog font;
  // A QFont carries no colour, so the red set here must survive the user's choice of font.
  font.Font()->SetColor(clRed);
  Answer<QFontDialog>([](QFontDialog* d) {
    QFont f(QStringLiteral("DejaVu Serif"), 14);
    f.setBold(true);
    d->setCurrentFont(f);
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_TRUE(font.Execute());
  EXPECT_EQ(font.Font()->Name(), "DejaVu Serif");
  EXPECT_EQ(font.Font()->Size(), 14);
  EXPECT_EQ(font.Font()->Style(), fsBold);
  EXPECT_EQ(font.Font()->Color(), clRed);

  TColorDialog color;
  color.SetColor(clBlue);
  Answer<QColorDialog>([](QColorDialog* d) {
    EXPECT_EQ(d->currentColor(), QColor(0, 0, 255));
    d->setCurrentColor(QColor(0x12, 0x34, 0x56));
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_TRUE(color.Execute());
  // TColor keeps red in the lowest byte and blue in the highest, so red 0x12, green 0x34, blue
  // 0x56 reads 0x563412.
  EXPECT_EQ(color.Color(), 0x563412);
}

TEST_F(DialogsTest, FindAndReplaceReportWhatWasAsked) {
  TReplaceDialog dialog;
  Counter c;
  dialog.SetOnFind(TNotifyEvent::Bind<&Counter::OnFind>(&c));
  dialog.SetOnReplace(TNotifyEvent::Bind<&Counter::OnReplace>(&c));
  dialog.SetOptions(frDown | frMatchCase);
  dialog.SetFindText("Иванов");
  dialog.SetReplaceText("Петров");
  dialog.Execute();
  EXPECT_TRUE(dialog.Visible());
  dialog.Find();
  // Each request sets its own flag and keeps the caller's: Find adds frFindNext, and Replace(true)
  // drops that again and adds frReplaceAll.
  EXPECT_EQ(dialog.Options(), frDown | frMatchCase | frFindNext);
  dialog.Replace(true);
  EXPECT_EQ(dialog.Options(), frDown | frMatchCase | frReplaceAll);
  EXPECT_EQ((std::pair{c.finds, c.replaces}), (std::pair{1, 1}));
  EXPECT_EQ(dialog.ReplaceText(), "Петров");
  dialog.CloseDialog();
  EXPECT_FALSE(dialog.Visible());
}

// The rich-text action's dialog: made once and kept without handlers;
// asked again after a supplied dialog is freed.
TEST_F(DialogsTest, ARichTextActionAsksForItsDialogUntilItHasOne) {
  TForm form;
  auto* editor = new TMemo(&form);
  Counter c;
  {
    TRichDialogSlot slot(TRichDialogSlot::dkFind);
    TFindDialog* made = slot.Execute(editor, "Люкс", TNotifyEvent::Bind<&Counter::OnFind>(&c),
                                     TNotifyEvent(), TNotifyEvent());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner(), &form);
    EXPECT_EQ(made->FindText(), "Люкс");
    // The second call passes an empty text and no handlers, and still gets the dialog made by the
    // first.
    EXPECT_EQ(slot.Execute(editor, "", TNotifyEvent(), TNotifyEvent(), TNotifyEvent()), made);
    made->CloseDialog();
  }

  TRichDialogSlot slot(TRichDialogSlot::dkReplace);
  InstallEventHandler(editor, kEvRichReplaceDialog,
                      TComEventHandler::Bind<&Counter::hnd_Supply>(&c));
  // Created without an owner, so the test must free it.
  c.supplied = new TReplaceDialog(nullptr);
  EXPECT_EQ(slot.Execute(editor, "", TNotifyEvent(), TNotifyEvent::Bind<&Counter::OnReplace>(&c),
                         TNotifyEvent()),
            c.supplied);
  // Shows that the slot connected the replace event to a dialog it did not make itself.
  static_cast<TReplaceDialog*>(c.supplied)->Replace(false);
  EXPECT_EQ(c.replaces, 1);
  c.supplied->Free();
  // The slot must forget a freed dialog; a kept pointer would dangle, and the next Execute would
  // not ask the handler for the new one.
  EXPECT_EQ(slot.Dialog(), nullptr);
  c.supplied = new TReplaceDialog(nullptr);
  EXPECT_EQ(slot.Execute(editor, "", TNotifyEvent(), TNotifyEvent(), TNotifyEvent()), c.supplied);
  c.supplied->Free();
  RemoveEventHandler(editor, kEvRichReplaceDialog,
                     TComEventHandler::Bind<&Counter::hnd_Supply>(&c));
}

TEST_F(DialogsTest, GeneratedSqlGoesThroughTheApplicationHandlers) {
  auto build = [] { return std::string("SELECT ID FROM GUESTS"); };
  EXPECT_EQ(GenerateSelect(nullptr, 1, build), "SELECT ID FROM GUESTS");  // nobody listens
  Counter c;
  // These handlers are application-wide and point to the local counter, so both are removed at the
  // end of the test.
  InstallAppEventHandler(kEvGenerateSelect, TComEventHandler::Bind<&Counter::hnd_Select>(&c));
  InstallAppEventHandler(kEvGenerateInsert, TComEventHandler::Bind<&Counter::hnd_Insert>(&c));
  EXPECT_EQ(GenerateSelect(nullptr, 0, build), "SELECT ID FROM GUESTS");  // left empty
  EXPECT_EQ(GenerateSelect(nullptr, 1, build), "SELECT * FROM GUESTS WHERE 1=0");
  EXPECT_EQ(GeneratedInsert({"GUESTS", "ID", ":ID", "INSERT INTO GUESTS (ID) VALUES (:ID)"}),
            "INSERT INTO GUESTS (ID) VALUES (:ID) RETURNING ID");
  RemoveAppEventHandler(kEvGenerateSelect, TComEventHandler::Bind<&Counter::hnd_Select>(&c));
  RemoveAppEventHandler(kEvGenerateInsert, TComEventHandler::Bind<&Counter::hnd_Insert>(&c));
}
