// The standard editor, rich-text editor and viewer windows: asking before
// a changed text goes, saving that fails, the rich-text editor's bars,
// tables, font boxes and spelling, the viewer's status bar and search.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <deque>
#include <filesystem>
#include <fstream>

#include "core/sys/message_box.h"
#include "lib/rtf/rtf_reader.h"
#include "lib/rtf/rtf_writer.h"
#include "platform/classes/actions.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/dynlib.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/rich_view.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/tb_items.h"
#include "tests/support/dialog_answer.h"
#include "tests/support/modal_script.h"
#include "tests/support/mouse_input.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/text/forms_library_fixture.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/preview/preview_control.h"
#include "uiframework/forms/preview/preview_doc_form.h"
#include "uiframework/forms/preview/preview_window.h"
#include "uiframework/forms/shell/standard_menus.h"
#include "uiframework/forms/text/hunspell_speller.h"
#include "uiframework/forms/text/rtf_editor.h"
#include "uiframework/forms/text/spell_check_form.h"
#include "uiframework/forms/text/spell_checker.h"
#include "uiframework/forms/text/standard_editor.h"
#include "uiframework/forms/text/standard_viewer.h"
#include "uiframework/forms/text/syntax_memo.h"
#include "uiframework/forms/text/table_size_chooser.h"

namespace {

// The message boxes' texts, answered in turn from a list.
struct Answers {
  // Static because the handler is a lambda without captures and can reach nothing else. Two live
  // objects therefore share one queue and one list of texts.
  static inline std::deque<int> next;
  static inline std::vector<std::string> texts;
  // The initializer runs before the constructor's body, so it picks up the handler in force before
  // this one replaces it.
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  // Starts with fresh lists, so the texts counted later belong to this object's span alone.
  explicit Answers(std::deque<int> Replies) {
    next = std::move(Replies);
    texts.clear();
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      // Recorded before an answer is looked for, so a box the test did not expect still shows in
      // the count.
      texts.push_back(text);
      // With no replies left the box is answered OK; front() on an empty deque would be undefined.
      // A test that passes an empty list relies on this for plain notices.
      if (next.empty()) return kMbResultOk;
      const int r = next.front();
      next.pop_front();
      return r;
    };
  }
  // Objects nested in one scope are destroyed in reverse order, so the handlers are put back one
  // layer at a time.
  ~Answers() { MessageBoxWindowProc = saved; }
};

class StandardWindowsTest : public FormsLibraryTest {
 protected:
  // Files the tests write go here; the folder object lives as long as the fixture, beyond the end
  // of the test body.
  TempDir dir_;
};

TEST_F(StandardWindowsTest, ANewTextAsksForANameAndACancelledDialogKeepsTheWindow) {
  Owned<TForm_ecEditor> form(CreateStandardEditorForm(nullptr, false));
  EXPECT_EQ(form->Caption(), _SNoName);
  // Inserted as an edit, not set as the text, so the document counts as changed and closing has
  // something to ask about.
  form->Editor()->SyntaxMemo()->Edit()->insertPlainText(ToQString("Новый текст"));
  WindowShot(form.get(), "standard_editor.png");
  EXPECT_EQ(form->Editor()->StatusBar()->PanelText(0), "* 12: 1");
  {
    Answers answers({kMbResultYes});
    // Set up before Close, because the file dialog opens inside that call. Yes followed by a
    // cancelled dialog must count as not saved, without a second message.
    Answer<QFileDialog>([](QFileDialog* d) { d->reject(); });
    form->Close();
    EXPECT_TRUE(form->Visible());
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], std::string(_SFileChanged) + "\r\n" + _SSaveChanges);
  }
  // A name given: the text is saved and the window may go.
  const std::string file = dir_ / "new.txt";
  {
    Answers answers({kMbResultYes});
    // The name is captured by value, as the callback runs later, from within the dialog. accept()
    // is called through QDialog because QFileDialog declares its own as protected.
    Answer<QFileDialog>([file](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file));
      static_cast<QDialog*>(d)->accept();
    });
    EXPECT_TRUE(form->Editor()->AskCloseFile());
  }
  std::ifstream in(file, std::ios::binary);
  // Read in binary, so the comparison is byte for byte: the editor wrote the text in 1251, 11
  // bytes with no line end added.
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, "Новый текст");
  EXPECT_EQ(form->Caption(), file);
}

TEST_F(StandardWindowsTest, ASaveThatFailsKeepsTheWindowAndTheText) {
  Owned<TForm_ecEditor> form(CreateStandardEditorForm(nullptr, false));
  // A folder cannot be written as a file, whoever runs the test.
  std::filesystem::create_directory(dir_ / "folder");
  // With a name already set, Yes goes straight to writing, so no file dialog has to be answered
  // here.
  form->Editor()->SetCurrentFileName(dir_ / "folder");
  form->Editor()->SyntaxMemo()->Edit()->insertPlainText(ToQString("Важное"));
  // Yes to the question about saving, then OK to the message that the save failed.
  Answers answers({kMbResultYes, kMbResultOk});
  form->Close();
  EXPECT_TRUE(form->Visible());
  ASSERT_EQ(answers.texts.size(), 2u);
  // The / binds tighter than the +, so the folder's path is built first and then appended to the
  // message.
  EXPECT_NE(answers.texts[1].find("Не удаётся сохранить файл: " + dir_ / "folder"),
            std::string::npos);
  EXPECT_EQ(FromQString(form->Editor()->SyntaxMemo()->Edit()->toPlainText()), "Важное");
  // No keeps nothing and lets it go.
  Answers no({kMbResultNo});
  // The name still points at the folder, so a true result also shows that No tries no save.
  EXPECT_TRUE(form->Editor()->AskCloseFile());
}

// Synchronous editing over a selected block: a word typed into one of its
// occurrences changes the others there, in one undo step; outside the
// block and after the mode ends the text is edited as usual.
TEST_F(StandardWindowsTest, SynchronousEditingChangesEveryOccurrenceInTheBlock) {
  TFrame_ecEditor editor(nullptr);
  QPlainTextEdit* edit = editor.SyntaxMemo()->Edit();
  auto* sync = As<TAction>(editor.FindComponent("ecSyncEdit"));
  // The first line holds the word at 0 to 5 and at 8 to 13; the third one stands on the second
  // line, outside the block selected below.
  edit->setPlainText(ToQString("гость и гость\nгость"));
  // An action's enabled and checked states are worked out in Update, so it is called before they
  // are read.
  sync->Update();
  EXPECT_FALSE(sync->Enabled());  // nothing selected
  QTextCursor block(edit->document());
  block.setPosition(13, QTextCursor::KeepAnchor);  // the first line
  edit->setTextCursor(block);
  sync->Execute();
  sync->Update();
  EXPECT_TRUE(sync->Checked());
  // The caret stands at the first occurrence; typing there changes both.
  edit->insertPlainText(ToQString("Наш "));
  EXPECT_EQ(FromQString(edit->toPlainText()), "Наш гость и гость\nгость");  // a space ends it
  sync->Update();
  EXPECT_FALSE(sync->Checked());
  edit->undo();
  // A QTextCursor moves along with edits to its document, so after the undo this one spans the
  // first line again and can be reused.
  edit->setTextCursor(block);
  sync->Execute();
  QTextCursor caret = edit->textCursor();
  // A caret at the very end of an occurrence still counts as inside it, which lets a word be
  // lengthened: both in the block become "гостью", the one below stays "гость".
  caret.setPosition(5);  // the end of the first "гость"
  edit->setTextCursor(caret);
  edit->insertPlainText(ToQString("ю"));
  EXPECT_EQ(FromQString(edit->toPlainText()), "гостью и гостью\nгость");
  // One undo takes back both changes, so they must have been made as a single edit block.
  edit->undo();
  EXPECT_EQ(FromQString(edit->toPlainText()), "гость и гость\nгость");
  // The action toggles. The undo did not end the mode, so this call is what switches it off.
  sync->Execute();  // off
  sync->Update();
  EXPECT_FALSE(sync->Checked());
}

// The print preview of the text editor shows the text's pages, Cyrillic
// included, in a preview window of its own.
TEST_F(StandardWindowsTest, TheEditorPreviewsItsTextPageByPage) {
  TFrame_ecEditor editor(nullptr);
  // The form feed is the page break, hence the two pages expected below.
  editor.SyntaxMemo()->Edit()->setPlainText(ToQString("Первая страница\fВторая страница"));
  // Counted beforehand, so that exactly one new form can be put down to the preview command.
  const int forms = Screen()->FormCount();
  As<TAction>(editor.FindComponent("ecActionPreview"))->Execute();
  ASSERT_EQ(Screen()->FormCount(), forms + 1);
  TPreviewWindow* window = nullptr;
  // The window is searched for by its class, because its place in the screen's list is not fixed;
  // As gives null for forms of another class.
  for (int i = 0; i < Screen()->FormCount() && window == nullptr; ++i)
    window = As<TPreviewWindow>(Screen()->Forms(i));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Frame->JvPreviewDoc1->GetPageCount(), 2);
  // The preview is a window apart from the editor frame, so the test removes it before it ends.
  FreeObject(window);
}

// The editing commands of the text editor's bars: indenting and sorting
// the selected lines, their states following the text.
TEST_F(StandardWindowsTest, TheEditorIndentsAndSortsTheSelectedLines) {
  TFrame_ecEditor editor(nullptr);
  QPlainTextEdit* edit = editor.SyntaxMemo()->Edit();
  auto action = [&](const char* Name) { return As<TAction>(editor.FindComponent(Name)); };
  // Nothing is selected and nothing has been searched for yet, so both commands start out
  // disabled.
  EXPECT_FALSE(action("ecCopy")->Enabled());
  EXPECT_FALSE(action("ecActionSearchAgain")->Enabled());
  edit->setPlainText(ToQString("Яковлев\nБорисов\nАндреев\nВолков"));
  // The first three lines, the selection ending at the fourth's start.
  QTextCursor three(edit->document());
  // The selection ends at position 0 of the fourth line, which must then not count as selected.
  // Had it been sorted too, "Волков" would stand third, before "Яковлев".
  three.setPosition(edit->document()->findBlockByNumber(3).position(), QTextCursor::KeepAnchor);
  edit->setTextCursor(three);
  EXPECT_TRUE(action("ecCopy")->Enabled());
  action("ecSortAscending")->Execute();
  EXPECT_EQ(FromQString(edit->toPlainText()), "Андреев\nБорисов\nЯковлев\nВолков");
  edit->selectAll();
  action("ecIndent")->Execute();
  EXPECT_EQ(FromQString(edit->toPlainText()), "\tАндреев\n\tБорисов\n\tЯковлев\n\tВолков");
  // A cursor without a selection: unindenting then works on the caret's line alone.
  QTextCursor second(edit->document()->findBlockByNumber(1));
  edit->setTextCursor(second);
  action("ecUnindent")->Execute();
  EXPECT_EQ(FromQString(edit->toPlainText()), "\tАндреев\nБорисов\n\tЯковлев\n\tВолков");
  // Without a selection every line is sorted, downwards.
  action("ecSortDescending")->Execute();
  // The tabs take part in the comparison. A tab sorts below a letter, so going downwards the one
  // line without a tab comes first, followed by Я, В and А.
  EXPECT_EQ(FromQString(edit->toPlainText()), "Борисов\n\tЯковлев\n\tВолков\n\tАндреев");
  // A sort is one undo step, whatever number of lines it moved.
  action("ecUndo")->Execute();
  EXPECT_EQ(FromQString(edit->toPlainText()), "\tАндреев\nБорисов\n\tЯковлев\n\tВолков");
  action("ecWordWrap")->Execute();
  EXPECT_TRUE(action("ecWordWrap")->Checked());
  // A read-only text takes none of them.
  editor.SyntaxMemo()->SetReadOnly(true);
  // Selected first, so that indenting and clearing would have something to change if they ignored
  // the read-only state.
  edit->selectAll();
  action("ecIndent")->Execute();
  action("ecClear")->Execute();
  EXPECT_EQ(FromQString(edit->toPlainText()), "\tАндреев\nБорисов\n\tЯковлев\n\tВолков");
}

TEST_F(StandardWindowsTest, TheFindTextDialogProposesForwardsOverTheWholeFileAndListsLastTexts) {
  {
    // Kept in a block of its own, so the dialog is gone before the next one is made and the list
    // of last texts has to outlive it.
    TForm_ViewFindText first(nullptr);
    EXPECT_EQ(first.Caption(), "Поиск");
    EXPECT_TRUE(first.chkDirForward->Checked());
    EXPECT_FALSE(first.chkDirBackward->Checked());
    EXPECT_TRUE(first.chkOriginEntire->Checked());
    EXPECT_FALSE(first.chkOriginCursor->Checked());
    EXPECT_FALSE(first.chkCase->Checked());
    EXPECT_FALSE(first.chkWords->Checked());
    first.edText->SetText("Заезд");
    // OK is what puts the text into that list; the second dialog then shows it at index 0, the
    // newest place.
    As<TButton>(first.FindComponent("btnOk"))->Click();
  }
  TForm_ViewFindText second(nullptr);
  ASSERT_GE(second.edText->Items()->Count(), 1);
  EXPECT_EQ(second.edText->Items()->Get(0), "Заезд");
}

// Needs no fixture, as both functions are called without a window.
TEST(ViewerSizeText, WholeUnitsOfTheSize) {
  // The division drops the fraction: 1536 / 1024 is 1.5 and shows as 1, and one byte under a
  // megabyte still shows as 1023. The last size starts from int64_t because 3 shifted by 30 does
  // not fit a 32-bit int.
  const std::pair<int64_t, const char*> cases[] = {{0, "0 б"},
                                                   {1023, "1023 б"},
                                                   {1024, "1 кб"},
                                                   {1536, "1 кб"},
                                                   {(1 << 20) - 1, "1023 кб"},
                                                   {1 << 20, "1 Мб"},
                                                   {int64_t{3} << 30, "3 Гб"}};
  for (const auto& [size, text] : cases) EXPECT_EQ(ViewerFileSizeText(size), text) << size;
  // A time of zero stands for no time and gives an empty text, not a date.
  EXPECT_EQ(ViewerFileTimeText(0), "");
}

TEST_F(StandardWindowsTest, TheViewerShowsTheFileAndSearchesOnlyOnceAsked) {
  const std::string file = dir_ / "journal.log";
  // The sizes add up to 1536: 1512 letters x, 2 bytes of line end, 17 for the Russian line with
  // its own line end, and 5 digits. The second line thus starts at 1514, which is the 1536 - 22
  // passed to OpenFileAt.
  std::ofstream(file, std::ios::binary) << std::string(1536 - 24, 'x') << "\r\nЗаезд гостя 101\r\n"
                                        << "12345";
  TForm_ATViewer form(nullptr);
  ASSERT_TRUE(form.OpenFileAt(file, 1536 - 22));
  TFrame_ATViewer* viewer = form.Viewer();
  EXPECT_EQ(form.Caption(), file);
  EXPECT_EQ(viewer->StatusBar()->PanelText(0), "1 кб");
  // The time is that of a file just written, so its form is checked and not its value.
  EXPECT_TRUE(QRegularExpression(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d$)")
                  .match(QString::fromStdString(viewer->StatusBar()->PanelText(1)))
                  .hasMatch());
  EXPECT_EQ(viewer->StatusBar()->PanelText(2), "1251 (ANSI)");
  // The position is the first byte of the second line.
  EXPECT_EQ(viewer->Viewer()->textCursor().blockNumber(), 1);
  EXPECT_EQ(viewer->Viewer()->textCursor().positionInBlock(), 0);
  auto* next = As<TAction>(viewer->FindComponent("Action_FindNext"));
  // No search has been made in this window, so there is nothing to go on with.
  next->Update();
  EXPECT_FALSE(next->Enabled());
  form.Show();
  WindowShot(&form, "standard_viewer.png");
  // The find-text dialog, answered with a text that is not there.
  Answers answers({});
  // Prepared before the action runs, because Execute does not return until the modal dialog is
  // closed.
  ModalScript script({[](TCustomForm* dialog) {
    WindowShot(dialog, "view_find_text.png");
    As<TComboBox>(dialog->FindComponent("edText"))->SetText("нет такого");
    As<TButton>(dialog->FindComponent("btnOk"))->Click();
  }});
  As<TAction>(viewer->FindComponent("Action_Find"))->Execute();
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0], _SNothingFound);
  // Having searched once is enough to enable it, even though that search found nothing.
  next->Update();
  EXPECT_TRUE(next->Enabled());
  // A text that is there, whole words, then back again.
  EXPECT_TRUE(viewer->Find("гостя", kViewFindWords));
  EXPECT_EQ(FromQString(viewer->Viewer()->textCursor().selectedText()), "гостя");
  // The file has the word once, so going on from the selected match finds no other.
  EXPECT_FALSE(viewer->FindNext(false));
  // Backwards from the end of the file.
  EXPECT_TRUE(viewer->Find("Заезд", kViewFindBackward));
  EXPECT_EQ(viewer->Viewer()->textCursor().blockNumber(), 1);
  // A binary file shows as a dump; a missing one is not opened.
  const std::string binary = dir_ / "data.bin";
  // The length is given and the literal split on purpose: joined, A and B would be read as further
  // hex digits of the \x02 escape.
  std::ofstream(binary, std::ios::binary) << std::string(
      "\x01\x02"
      "AB",
      4);
  ASSERT_TRUE(form.OpenFileAt(binary, 0));
  EXPECT_EQ(viewer->StatusBar()->PanelText(2), "HEX");
  // rfind with position 0 tests for a beginning. The dump's line opens with an eight-digit offset,
  // then the bytes: 01, 02, 41 for A and 42 for B.
  EXPECT_TRUE(FromQString(viewer->Viewer()->toPlainText()).rfind("00000000  01 02 41 42", 0) == 0);
  // A failed open must leave the file shown before in place, caption included.
  EXPECT_FALSE(form.OpenFileAt(dir_ / "none.log", 0));
  EXPECT_EQ(form.Caption(), binary);
}

// The viewer's text menu: its own commands, then the frame's as a section;
// a stream shown in a mode.
TEST_F(StandardWindowsTest, TheViewerMenuCopiesSelectsAndSwitchesTheCodePage) {
  const std::string file = dir_ / "guests.txt";
  // "Гость" in 866, then a link.
  std::ofstream(file, std::ios::binary) << "\x83\xAE\xE1\xE2\xEC \xAE\xA1\xA5\xA4\r\n"
                                        << "http://example.org/room";
  TForm_ATViewer form(nullptr);
  ASSERT_TRUE(form.OpenFileAt(file, 0));
  TFrame_ATViewer* viewer = form.Viewer();
  TPopupMenu* menu = viewer->PopupMenu();
  // Called by hand in place of a real popup; the handler is what brings the items and their states
  // up to date.
  menu->OnPopup()(menu);
  std::vector<std::string> captions;
  for (int i = 0; i < menu->Items()->Count(); ++i)
    captions.push_back(menu->Items()->Items(i)->Caption());
  // The first eight entries are the menu's own commands with their separators, the ninth separates
  // them from the frame's section, and the frame's eight commands follow.
  const std::vector<std::string> expected = {
      "&Копировать", "Копировать &дамп",   "Копировать &ссылку",
      "-",           "Выделить ст&року",   "Выделить &всё",
      "-",           "&Меню кодировок...", "-",
      "Открыть",     "Увеличить",          "Уменьшить",
      "Копировать",  "Найти...",           "Найти выше",
      "Найти ниже",  "Перенос по словам"};
  EXPECT_EQ(captions, expected);
  auto item = [&](const char* Name) { return As<TMenuItem>(viewer->FindComponent(Name)); };
  // Nothing is selected and the caret is not on a link, so neither copy command has anything to
  // take.
  EXPECT_FALSE(item("TBXItemCopy")->Enabled());
  EXPECT_FALSE(item("TBXItemCopyLink")->Enabled());
  item("TBXItemSelectLine")->Click();
  // The selection stops before the line end, so copying it would bring no empty line along.
  EXPECT_EQ(FromQString(viewer->Viewer()->textCursor().selectedText()), "Гость обед");
  // The states are those of the last popup, so the handler runs again after the selection has
  // changed.
  menu->OnPopup()(menu);
  EXPECT_TRUE(item("TBXItemCopy")->Enabled());
  QTextCursor word = viewer->Viewer()->textCursor();
  word.setPosition(0);
  word.setPosition(5, QTextCursor::KeepAnchor);
  viewer->Viewer()->setTextCursor(word);
  // The dump is of the file's bytes, not of the letters shown: "Гость" gives its five 866 codes,
  // which differ from the 1251 ones.
  item("TBXItemCopyHex")->Click();
  EXPECT_EQ(FromQString(QApplication::clipboard()->text()), "83 AE E1 E2 EC");
  // The link starts at byte 12: ten for "Гость обед" and two for the line end. So 14 lies inside
  // it.
  viewer->JumpTo(14);
  menu->OnPopup()(menu);
  ASSERT_TRUE(item("TBXItemCopyLink")->Enabled());
  item("TBXItemCopyLink")->Click();
  EXPECT_EQ(FromQString(QApplication::clipboard()->text()), "http://example.org/room");
  // The same bytes as 1251 text, and as a dump.
  TMenuItem* pages = item("TBXItemEncodings");
  // The items are reached by index from here on: 0 is 1251, 1 is 866, 2 is UTF-8 and 3 the dump.
  ASSERT_EQ(pages->Count(), 4);
  EXPECT_EQ(viewer->StatusBar()->PanelText(2), "866 (OEM)");
  pages->Items(0)->Click();
  EXPECT_EQ(viewer->StatusBar()->PanelText(2), "1251 (ANSI)");
  // The same bytes are now decoded as 1251, and FromQString turns them back into 1251, so the
  // file's original bytes must come out, however odd the letters look.
  EXPECT_TRUE(FromQString(viewer->Viewer()->toPlainText()).rfind("\x83\xAE\xE1\xE2\xEC", 0) == 0);
  EXPECT_EQ(pages->Items(3)->Caption(), "HEX");
  pages->Items(3)->Click();
  EXPECT_TRUE(FromQString(viewer->Viewer()->toPlainText()).rfind("00000000  83 AE E1", 0) == 0);
  // Qt reports a widget as visible only when its window is shown too, so the form has to be up
  // before the panel is asked.
  form.Show();
  EXPECT_TRUE(viewer->StatusBar()->PanelWidget(2)->isVisible());  // the code page shows
  WindowShot(&form, "standard_viewer_dump.png");
  // A stream: as text although it holds a control byte, or as a dump.
  TMemoryStream stream;
  // Split so that C is not taken as a hex digit of the \x01 escape; four bytes are written, the
  // third a control byte.
  stream.Write(
      "AB\x01"
      "C",
      4);
  // Writing leaves the stream at its end, and a read leaves it further on, so it is rewound before
  // it is handed over.
  stream.Seek(0, soBeginning);
  form.OpenStream(&stream, vmodeText, false);
  EXPECT_EQ(FromQString(viewer->Viewer()->toPlainText()),
            "AB\x01"
            "C");
  stream.Seek(0, soBeginning);
  // The same four bytes, now left to detection: the control byte makes them binary, where the text
  // mode above overrode that.
  form.OpenStream(&stream, vmodeDetect, false);
  EXPECT_EQ(viewer->StatusBar()->PanelText(2), "HEX");
  stream.Seek(0, soBeginning);
  form.OpenStream(&stream, vmodeHex, true);
  EXPECT_EQ(viewer->StatusBar()->PanelText(0), "4 б");
}

// The code page of a text is told by the frequencies of its Russian letters
// (a 1251 protocol in capitals is no 866 text, nor an 866 table a 1251 one),
// UTF-8 by its sequences; the bar offers the choice too.
TEST_F(StandardWindowsTest, TheViewerTellsTheCodePageAndOffersTheChoiceOnItsBar) {
  const std::string protocol =
      "                ПРОТОКОЛ ПРИЁМА ДАННЫХ ИЗ ИНЫХ ПРОГРАММ\r\n"
      "ОШИБКИ ПРИЁМА: ФАЙЛ НЕ ПРИНЯТ. Успешно принята 1 регистрация.\r\n";
  // In the table case the bytes B3 and C4 are box-drawing lines in 866, but C4 is the capital
  // letter Д in 1251, so a plain count of Russian letters would choose wrongly. The ASCII text has
  // no byte above 7F to go by and falls to 1251.
  const struct {
    const char* what;
    std::string bytes;
    const char* page;
  } cases[] = {
      {"a 1251 protocol in capitals", protocol, "1251 (ANSI)"},
      {"1251 in small letters", "Гость оплатил номер заранее", "1251 (ANSI)"},
      {"the same in 866", os::AnsiToOem(protocol), "866 (OEM)"},
      {"an 866 table", os::AnsiToOem("Гость") + "\xB3" + std::string(30, '\xC4') + "\xB3\r\n",
       "866 (OEM)"},
      {"UTF-8", os::Cp1251ToUtf8(protocol), "UTF-8"},
      {"ASCII", "Export started\r\n", "1251 (ANSI)"},
  };
  TForm_ATViewer form(nullptr);
  TFrame_ATViewer* viewer = form.Viewer();
  // One window takes the streams in turn, so a page found for one case must not carry over to the
  // next.
  for (const auto& c : cases) {
    TMemoryStream stream;
    stream.Write(c.bytes.data(), int32_t(c.bytes.size()));
    stream.Seek(0, soBeginning);
    form.OpenStream(&stream, vmodeDetect, false);
    // The case's description is added to a failure, as the line number is the same for the whole
    // table.
    EXPECT_EQ(viewer->StatusBar()->PanelText(2), c.page) << c.what;
  }
  // The UTF-8 text reads as it was written.
  EXPECT_EQ(FromQString(viewer->Viewer()->toPlainText()), "Export started\n");
  // Opened anew because the loop ended on another text. FromQString gives 1251, so the UTF-8 input
  // can be compared with the 1251 literal.
  TMemoryStream utf8;
  const std::string text = os::Cp1251ToUtf8(protocol);
  utf8.Write(text.data(), int32_t(text.size()));
  utf8.Seek(0, soBeginning);
  form.OpenStream(&utf8, vmodeDetect, false);
  EXPECT_TRUE(FromQString(viewer->Viewer()->toPlainText()).find("ПРОТОКОЛ ПРИЁМА") !=
              std::string::npos);
  // The bar's code pages switch the text as the text menu's do.
  auto* bar = As<TMenuItem>(viewer->FindComponent("TBXSubmenuItem_CodePage"));
  ASSERT_NE(bar, nullptr);
  std::vector<std::string> captions;
  for (int i = 0; i < bar->Count(); ++i) captions.push_back(bar->Items(i)->Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"1251 (ANSI)", "866 (OEM)", "UTF-8", "HEX"}));
  // The panel must follow the bar's choice, and going on to UTF-8 must work from 866 as well as
  // from the detected page.
  bar->Items(1)->Click();
  EXPECT_EQ(viewer->StatusBar()->PanelText(2), "866 (OEM)");
  bar->Items(2)->Click();
  EXPECT_EQ(viewer->StatusBar()->PanelText(2), "UTF-8");
  form.Show();
  WindowShot(&form, "standard_viewer_utf8.png");
}

// ---- the rich-text editor ---------------------------------------------------------

class RTFEditorTest : public FormsLibraryTest {
 protected:
  // The base goes first: the classes and defaults must be in place before a test creates an
  // editor.
  void SetUp() override {
    FormsLibraryTest::SetUp();
    savedBeep_ = std::exchange(RTFEditorBeepProc, [] { ++beeps; });
    // The counter is static and would otherwise carry over beeps from an earlier test.
    beeps = 0;
    savedFolders_ = SpellDictionaryFolders;
  }
  // Undoes SetUp in reverse. The folders are restored before the reload, since a test may have
  // pointed them at its temporary folder, and the library is uninstalled last.
  void TearDown() override {
    RTFEditorBeepProc = savedBeep_;
    SpellDictionaryFolders = savedFolders_;
    THunspellSpeller::Reload();
    FormsLibraryTest::TearDown();
  }
  // Types into the box as a user would: the text is set, then a Return key is sent straight to the
  // inner line edit. sendEvent delivers at once, so the event can live on the stack and the effect
  // can be checked after the call.
  static void Enter(TComboBox* Box, const char* Text) {
    auto* combo = static_cast<QComboBox*>(Box->Widget());
    combo->setEditText(ToQString(Text));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(combo->lineEdit(), &press);
  }
  // Qt gives the format of the character before the cursor, so Position 1 asks about the first
  // character and 5 about the fifth.
  static QTextCharFormat FormatAt(QTextEdit* Edit, int Position) {
    QTextCursor c(Edit->document());
    c.setPosition(Position);
    return c.charFormat();
  }
  // Static so that the beep procedure, a lambda without captures, can count into it.
  static inline int beeps = 0;
  TRTFEditorBeepProc savedBeep_;
  std::vector<std::string> savedFolders_;
  TempDir dir_;
};

TEST_F(RTFEditorTest, TheWindowEditsTablesAndSavesItsDocumentOnlyWhenAllowed) {
  // The file menu reaches the window once the library is installed.
  ASSERT_NE(MenuEntryPoints().CreateStandardRTFEditorForm, nullptr);
  Owned<TForm_rvEditor> form(CreateStandardRTFEditorForm(nullptr, false));
  TFrame_rvEditor* editor = form->Editor();
  EXPECT_EQ(form->Caption(), _SNoName);
  EXPECT_EQ(form->Width(), 700);
  // These components are looked up by name, so a renamed or dropped one shows up here with its
  // name in the failure.
  for (const char* name :
       {"ActionSpellCheck", "ActionSpellCheckEnable", "rvActionInsertTable", "TBXItemMenuClose",
        "TBXSubmenuItem_InsertTable", "TBXSubMenuItemTableBorders", "TBXSubMenuItemTableVAlign",
        "TBXStatusBar", "TBXToolBarFont", "ActionList", "rvActionNew", "rvActionOpen",
        "rvActionSave", "rvActionSaveAs", "rvActionFontEx", "rvActionFind", "rvActionFindNext",
        "rvActionReplace", "RichViewEdit"})
    EXPECT_NE(editor->FindComponent(name), nullptr) << name;
  QTextEdit* edit = editor->Edit();
  EXPECT_EQ(editor->StatusBar()->PanelText(0), "");
  EXPECT_EQ(editor->StatusBar()->PanelText(1), "Строка 1, символ 1");
  edit->insertPlainText(ToQString("Счёт 12"));
  EXPECT_EQ(editor->StatusBar()->PanelText(0), _SRTFModified);
  // "Счёт 12" has seven characters, so the caret stands before the eighth place.
  EXPECT_EQ(editor->StatusBar()->PanelText(1), "Строка 1, символ 8");
  // A 3 x 2 table from the table submenu, its middle cell centred
  // vertically, borders off and on again; a row added, the last column
  // taken away.
  TTableSizeChooser* sizes = editor->TableSizeChooser();
  ASSERT_NE(sizes, nullptr);
  // The grid opens with its menu and grows from its last column.
  auto* sizesMenu = qobject_cast<QMenu*>(sizes->parentWidget());
  ASSERT_NE(sizesMenu, nullptr);
  // popup() returns at once, where exec() would wait for a choice and block the test.
  sizesMenu->popup(QPoint(0, 0));
  const int shown = sizes->ShownColumns();
  // CellRect takes column and row counted from 1. Hovering over the last column shown chooses that
  // many columns and makes the grid one wider, so that the mouse can go further.
  SendMouse(sizes, QEvent::MouseMove, TTableSizeChooser::CellRect(shown, 1).center(), Qt::NoButton);
  EXPECT_EQ(sizes->ShownColumns(), shown + 1);
  EXPECT_EQ(sizes->Columns(), shown);
  SendMouse(sizes, QEvent::MouseMove, TTableSizeChooser::CellRect(3, 3).center(), Qt::NoButton);
  EXPECT_EQ(sizes->Columns(), 3);
  EXPECT_EQ(sizes->Rows(), 3);
  WindowShot(sizesMenu, "rtf_table_sizes.png");
  // Releasing the button is the choice: it inserts the table, puts the caret in it and closes the
  // menu.
  SendMouse(sizes, QEvent::MouseButtonRelease, TTableSizeChooser::CellRect(3, 3).center());
  EXPECT_FALSE(sizesMenu->isVisible());
  QTextTable* table = edit->textCursor().currentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 3);
  EXPECT_EQ(table->columns(), 3);
  edit->insertPlainText(ToQString("Номер"));
  // cellAt takes row and column counted from 0, so this is the second cell of the top row; the
  // commands that follow act on the cell with the caret.
  edit->setTextCursor(table->cellAt(0, 1).firstCursorPosition());
  edit->insertPlainText(ToQString("Цена"));
  editor->ActionNamed("rvActionTableCellVAlignMiddle")->Execute();
  EXPECT_EQ(table->cellAt(0, 1).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
  editor->ActionNamed("rvActionTableBordersNone")->Execute();
  EXPECT_EQ(table->format().border(), 0);
  editor->ActionNamed("rvActionTableBordersAll")->Execute();
  editor->ActionNamed("rvActionTableInsertRowsBelow")->Execute();
  // The three rows chosen in the grid plus the one added below the caret's row.
  EXPECT_EQ(table->rows(), 4);
  // The caret moves to the third column first, because the command deletes the caret's column. The
  // second, with "Цена", has to remain for the check on the saved file.
  edit->setTextCursor(table->cellAt(0, 2).firstCursorPosition());
  editor->ActionNamed("rvActionTableDeleteCols")->Execute();
  EXPECT_EQ(table->columns(), 2);
  // The dialog's size: 2 columns, 1 row, after the table.
  QTextCursor after = table->lastCursorPosition();
  // From the last cell the next block is the paragraph after the table. Without this step the
  // second table would be nested in the first.
  after.movePosition(QTextCursor::NextBlock);
  edit->setTextCursor(after);
  {
    ModalScript script({[](TCustomForm* dialog) {
      std::vector<TEdit*> edits;
      for (int i = 0; i < dialog->ComponentCount(); ++i)
        if (auto* e = As<TEdit>(dialog->Components(i))) edits.push_back(e);
      // The two fields are told apart by their order among the components: columns first, then
      // rows. The count is checked before they are indexed.
      ASSERT_EQ(edits.size(), 2u);
      edits[0]->SetText("2");
      edits[1]->SetText("1");
      // Setting the result ends the modal loop, so Execute below returns with the table already
      // inserted.
      dialog->SetModalResult(mrOk);
    }});
    editor->ActionNamed("rvActionInsertTable")->Execute();
  }
  QTextTable* second = edit->textCursor().currentTable();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, table);
  EXPECT_EQ(second->rows(), 1);
  EXPECT_EQ(second->columns(), 2);
  WindowShot(form.get(), "rtf_editor_window.png");

  // Cancel, from the window's close and from the close item, keeps it.
  auto* closeItem = As<TMenuItem>(editor->FindComponent("TBXItemMenuClose"));
  {
    // One Cancel for the window's own close and one for the close item; two recorded texts prove
    // that both ways ask.
    Answers answers({kMbResultCancel, kMbResultCancel});
    form->Close();
    EXPECT_TRUE(form->Visible());
    closeItem->Click();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(answers.texts.size(), 2u);
  }
  // A failed save keeps the window and the document.
  std::filesystem::create_directory(dir_ / "folder");
  // The name of a folder makes the write fail, and having a name at all keeps the file dialog from
  // opening.
  editor->SetCurrentFileName(dir_ / "folder");
  {
    Answers answers({kMbResultYes, kMbResultOk});
    closeItem->Click();
    EXPECT_TRUE(form->Visible());
    ASSERT_EQ(answers.texts.size(), 2u);
    EXPECT_NE(answers.texts[1].find("Не удаётся сохранить файл"), std::string::npos);
  }
  // Saved under a name: the file reads back with its tables.
  const std::string file = dir_ / "bill.rtf";
  // Giving a name does not count as saving: the document is still changed, so the close below asks
  // once more and the Yes writes it.
  editor->SetCurrentFileName(file);
  EXPECT_EQ(form->Caption(), file);
  {
    Answers answers({kMbResultYes});
    closeItem->Click();
    EXPECT_FALSE(form->Visible());
  }
  std::ifstream in(file, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QTextDocument back;
  // Read into a bare document without an editor, so what is checked comes from the file alone.
  ReadRTF(saved, &back);
  EXPECT_TRUE(back.toPlainText().startsWith(ToQString("Счёт 12")));
  int tables = 0;
  // The root frame's iterator passes over paragraphs and child frames alike. currentFrame() is
  // null at a paragraph, and the cast then skips it.
  for (auto it = back.rootFrame()->begin(); !it.atEnd(); ++it)
    if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) {
      ++tables;
      if (tables == 1) {
        // Three rows plus one added, and three columns less one deleted; the file must hold the
        // edited table, not the one first inserted.
        EXPECT_EQ(t->rows(), 4);
        EXPECT_EQ(t->columns(), 2);
        EXPECT_EQ(FromQString(t->cellAt(0, 1).firstCursorPosition().block().text()), "Цена");
        EXPECT_EQ(t->cellAt(0, 1).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
      }
    }
  EXPECT_EQ(tables, 2);
  // Opened again: no change, no question.
  Owned<TForm_rvEditor> again(CreateStandardRTFEditorForm(nullptr, false));
  // Loading fills the document without marking it changed, so the first panel stays empty and the
  // close has nothing to ask.
  ASSERT_TRUE(again->Editor()->LoadFile(file));
  EXPECT_EQ(again->Caption(), file);
  EXPECT_EQ(again->Editor()->StatusBar()->PanelText(0), "");
  // Left empty on purpose: a question that should not come would be recorded here and fail the
  // check.
  Answers none({});
  again->Close();
  EXPECT_TRUE(none.texts.empty());
  EXPECT_FALSE(again->Editor()->LoadFile(dir_ / "none.rtf"));
}

TEST_F(RTFEditorTest, AnUnknownFontNameBeepsAndChangesNothing) {
  TFrame_rvEditor editor(nullptr);
  QTextEdit* edit = editor.Edit();
  auto* names = static_cast<QComboBox*>(editor.FontNameBox()->Widget());
  // The test takes the last entry of the list further down, so the list must not be empty.
  ASSERT_GE(names->count(), 1);
  edit->insertPlainText(ToQString("Ждём вас"));
  edit->selectAll();
  // The whole character format is kept, so the check after the wrong name covers size and weight
  // as well as the family.
  const QTextCharFormat before = FormatAt(edit, 1);
  Enter(editor.FontNameBox(), "Нет такого шрифта");
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(FormatAt(edit, 1), before);
  // A known name, typed in other letters, is the list's; the size likewise.
  const QString known = names->itemText(names->count() - 1);
  // Typed in capitals, the name must be found regardless of case and applied in the list's own
  // spelling, without a beep.
  Enter(editor.FontNameBox(), FromQString(known.toUpper()).c_str());
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(FormatAt(edit, 1).fontFamilies().toStringList(), QStringList{known});
  Enter(editor.FontSizeBox(), "20");
  EXPECT_EQ(FormatAt(edit, 1).fontPointSize(), 20);
  // A word is no size: it beeps a second time and the 20 points set before stay.
  Enter(editor.FontSizeBox(), "двадцать");
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(FormatAt(edit, 1).fontPointSize(), 20);
  // The boxes follow the caret's text.
  QTextCursor plain(edit->document());
  plain.movePosition(QTextCursor::End);
  QTextCharFormat small;
  small.setFontPointSize(9);
  // A 9-point character at the end of a 20-point text gives the boxes two places to tell apart.
  plain.insertText("!", small);
  edit->setTextCursor(plain);
  EXPECT_EQ(editor.FontSizeBox()->Text(), "9");
  edit->setTextCursor(QTextCursor(edit->document()));
  // At the very start no character stands before the caret, so it steps right past the first
  // letter, which is set in 20 points.
  edit->moveCursor(QTextCursor::Right);
  EXPECT_EQ(editor.FontSizeBox()->Text(), "20");
  EXPECT_EQ(editor.FontNameBox()->Text(), FromQString(known));
}

// The rich text is searched through the framework's dialogs, as the plain
// one: a replacement keeps the text's looks around it.
TEST_F(RTFEditorTest, TheFrameworkDialogsSearchAndReplaceTheRichText) {
  TFrame_rvEditor editor(nullptr);
  QTextEdit* edit = editor.Edit();
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  QTextCursor c(edit->document());
  // The two pieces differ in weight, so a replacement that spread one format over the text would
  // be noticed.
  c.insertText(ToQString("Счёт 12"), bold);
  c.insertText(ToQString(", счёт 14"), QTextCharFormat());
  edit->moveCursor(QTextCursor::Start);
  editor.ActionNamed("rvActionReplace")->Execute();
  auto* replace = As<TReplaceDialog>(editor.FindComponent("ReplaceDialog"));
  ASSERT_NE(replace, nullptr);
  // Written in small letters, it must also match "Счёт" at the start, since match case is not set.
  replace->SetFindText("счёт");
  replace->SetReplaceText("Акт");
  replace->Replace(true);
  EXPECT_EQ(FromQString(edit->toPlainText()), "Акт 12, Акт 14");
  // In "Акт 12, Акт 14" position 5 asks about the 1 of the bold number, and 10 about the second
  // letter of the replaced plain word.
  EXPECT_EQ(FormatAt(edit, 5).fontWeight(), QFont::Bold);
  EXPECT_NE(FormatAt(edit, 10).fontWeight(), QFont::Bold);
  replace->CloseDialog();
  // Find next goes on with the last search.
  edit->moveCursor(QTextCursor::Start);
  editor.ActionNamed("rvActionFind")->Execute();
  auto* find = As<TFindDialog>(editor.FindComponent("FindDialog"));
  ASSERT_NE(find, nullptr);
  find->SetFindText("Акт");
  find->Find();
  EXPECT_EQ(edit->textCursor().selectionStart(), 0);
  // Goes on from the selected match at 0 without asking for the text again; the second "Акт"
  // starts at 8, after "Акт 12, ".
  editor.ActionNamed("rvActionFindNext")->Execute();
  EXPECT_EQ(edit->textCursor().selectionStart(), 8);
  find->CloseDialog();
}

// RTF keeps no pictures here: a paste takes the rich text without them,
// and a picture alone is not taken.
TEST_F(RTFEditorTest, APasteTakesTheRichTextWithoutItsPictures) {
  TFrame_rvEditor editor(nullptr);
  QTextEdit* edit = editor.Edit();
  auto* withPicture = new QMimeData;  // the clipboard's from now on
  // The picture stands between the bold word and the number, so it has to be cut out from the
  // middle of the text and not merely from its end.
  withPicture->setHtml(
      ToQString("<p><b>Номер</b><img src=\"data:image/png;base64,iVBORw0KGgo=\"> 12</p>"));
  withPicture->setText(ToQString("Номер 12"));
  QApplication::clipboard()->setMimeData(withPicture);
  editor.ActionNamed("rvActionPaste")->Execute();
  EXPECT_EQ(FromQString(edit->toPlainText()), "Номер 12");
  // Shows that the HTML was taken and not the plain text offered beside it, which carries no bold.
  EXPECT_EQ(FormatAt(edit, 2).fontWeight(), QFont::Bold);
  // An image is a fragment of its own in a block, so the fragments are searched for image formats.
  for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
  auto* picture = new QMimeData;
  picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
  QApplication::clipboard()->setMimeData(picture);
  EXPECT_FALSE(edit->canPaste());
  // The command is run although pasting is not offered, to show that it leaves the text alone too.
  editor.ActionNamed("rvActionPaste")->Execute();
  EXPECT_EQ(FromQString(edit->toPlainText()), "Номер 12");
}

TEST_F(RTFEditorTest, TheListButtonsPutParagraphsInAndOutOfAList) {
  TFrame_rvEditor editor(nullptr);
  QTextEdit* edit = editor.Edit();
  edit->setPlainText(ToQString("Услуги\nЗавтрак\nУжин"));
  QTextCursor two(edit->document()->findBlockByNumber(1));
  // Extends the selection to the end of the document, so it covers the second and third paragraphs
  // and leaves the first out.
  two.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  edit->setTextCursor(two);
  editor.ActionNamed("rvActionBullets")->Execute();
  QTextList* list = edit->document()->findBlockByNumber(1).textList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->format().style(), QTextListFormat::ListDisc);
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(edit->document()->firstBlock().textList(), nullptr);
  // On paragraphs already in a list the other button changes the list's style from discs to
  // numbers and does not take them out.
  editor.ActionNamed("rvActionNumbering")->Execute();
  EXPECT_EQ(edit->document()->lastBlock().textList()->format().style(),
            QTextListFormat::ListDecimal);
  // Saved and read again, the list stays one.
  QTextDocument back;
  // Writer and reader are checked together: two separate lists of one item would look alike, so
  // the count of 2 is what matters.
  ReadRTF(WriteRTF(edit->document()), &back);
  ASSERT_NE(back.lastBlock().textList(), nullptr);
  EXPECT_EQ(back.lastBlock().textList()->count(), 2);
  // The button for the style already in use takes the paragraphs out of the list.
  editor.ActionNamed("rvActionNumbering")->Execute();
  EXPECT_EQ(edit->document()->findBlockByNumber(1).textList(), nullptr);
  EXPECT_EQ(edit->document()->lastBlock().textList(), nullptr);
}

TEST_F(RTFEditorTest, SpellingIsOffWithoutDictionariesAndOffersWordsWithThem) {
  TempDir none;
  // The editor below is created after the reload, so it starts out with no dictionary to be found.
  SpellDictionaryFolders = {none.path()};
  THunspellSpeller::Reload();
  {
    TFrame_rvEditor editor(nullptr);
    EXPECT_FALSE(editor.ActionNamed("ActionSpellCheck")->Enabled());
    EXPECT_FALSE(editor.ActionNamed("ActionSpellCheckEnable")->Enabled());
    EXPECT_FALSE(editor.SpellChecker()->LiveSpelling());
  }
  std::string error;
  // Checked here and not at the top, because the part above holds without the library.
  if (os::LoadLibraryByName(kHunspellLibrary, &error) == nullptr)
    GTEST_SKIP() << "the Hunspell library is not installed";
  std::ofstream(dir_ / "test.aff")
      << os::Cp1251ToUtf8("SET UTF-8\nTRY оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфёъ\n");
  std::ofstream(dir_ / "test.dic") << os::Cp1251ToUtf8("2\nгостиница\nномер\n");
  SpellDictionaryFolders = {dir_.path()};
  THunspellSpeller::Reload();
  TFrame_rvEditor editor(nullptr);
  EXPECT_TRUE(editor.ActionNamed("ActionSpellCheck")->Enabled());
  EXPECT_TRUE(editor.SpellChecker()->LiveSpelling());
  editor.Edit()->insertPlainText(ToQString("номер гостинеца"));
  QTextCursor at(editor.Edit()->document());
  // "гостинеца" starts at position 6, after "номер" and the space, so 9 is inside it.
  at.setPosition(9);
  editor.Edit()->setTextCursor(at);
  editor.PopupMenu()->OnPopup()(editor.PopupMenu());
  EXPECT_EQ(editor.PopupMenu()->Items()->Items(0)->Caption(), "гостиница");
  editor.PopupMenu()->Items()->Items(0)->Click();
  EXPECT_EQ(FromQString(editor.Edit()->toPlainText()), "номер гостиница");
  // The full check's dialog: the first word replaced by the first
  // suggestion, the second skipped, then the check is done.
  editor.Edit()->setPlainText(ToQString("гостинеца номир"));
  // Setting the text anew is followed by a move to the start, so both wrong words lie ahead of the
  // caret.
  editor.Edit()->moveCursor(QTextCursor::Start);
  {
    Answers answers({});
    std::vector<std::string> words;
    // One entry serves both words, as the dialog stays open between them: after Replace, Word()
    // already gives the next one, and Skip on the last ends the check.
    ModalScript script({[&words](TCustomForm* dialog) {
      auto* check = dynamic_cast<TSpellCheckForm*>(dialog);
      ASSERT_NE(check, nullptr);
      words.push_back(FromQString(check->Word()));
      // The field for the correction is filled with the first suggestion, so Replace can be
      // clicked without typing.
      EXPECT_EQ(check->edWord->Text(), "гостиница");
      WindowShot(dialog, "spell_check_dialog.png");
      As<TButton>(dialog->FindComponent("btReplace"))->Click();
      words.push_back(FromQString(check->Word()));
      As<TButton>(dialog->FindComponent("btSkip"))->Click();
    }});
    editor.ActionNamed("ActionSpellCheck")->Execute();
    EXPECT_EQ(script.Done(), 1u);
    EXPECT_EQ(words, (std::vector<std::string>{"гостинеца", "номир"}));
    EXPECT_EQ(FromQString(editor.Edit()->toPlainText()), "гостиница номир");
    ASSERT_EQ(answers.texts.size(), 1u);
    // The one message box is the closing notice, answered by the empty list's default OK.
    EXPECT_EQ(answers.texts[0], _SSpellCheckDone);
  }
  // Switched off, no marks and no items.
  editor.ActionNamed("ActionSpellCheckEnable")->Execute();
  EXPECT_FALSE(editor.SpellChecker()->LiveSpelling());
}

}  // namespace
