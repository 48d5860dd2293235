// The standard editor and viewer windows: asking before a changed text
// goes, saving that fails, the viewer's status bar and search.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <deque>
#include <filesystem>
#include <fstream>

#include "core/sys/message_box.h"
#include "platform/classes/actions.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "tests/uiframework/forms/text/forms_library_fixture.h"
#include "tests/support/dialog_answer.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/text/standard_editor.h"
#include "uiframework/forms/text/standard_viewer.h"
#include "uiframework/forms/text/syntax_memo.h"

namespace {

// The message boxes' texts, answered in turn from a list.
struct Answers {
  static inline std::deque<int> next;
  static inline std::vector<std::string> texts;
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  explicit Answers(std::deque<int> Replies) {
    next = std::move(Replies);
    texts.clear();
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      texts.push_back(text);
      if (next.empty()) return kMbResultOk;
      const int r = next.front();
      next.pop_front();
      return r;
    };
  }
  ~Answers() { MessageBoxWindowProc = saved; }
};

class StandardWindowsTest : public FormsLibraryTest {
 protected:
  TempDir dir_;
};

TEST_F(StandardWindowsTest, ANewTextAsksForANameAndACancelledDialogKeepsTheWindow) {
  Owned<TForm_ecEditor> form(CreateStandardEditorForm(nullptr, false));
  EXPECT_EQ(form->Caption(), _SNoName);
  form->Editor()->SyntaxMemo()->Edit()->insertPlainText(ToQString("Новый текст"));
  WindowShot(form.get(), "standard_editor.png");
  EXPECT_EQ(form->Editor()->StatusBar()->PanelText(0), "* 12: 1");
  {
    Answers answers({kMbResultYes});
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
    Answer<QFileDialog>([file](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file));
      static_cast<QDialog*>(d)->accept();
    });
    EXPECT_TRUE(form->Editor()->AskCloseFile());
  }
  std::ifstream in(file, std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, "Новый текст");
  EXPECT_EQ(form->Caption(), file);
}

TEST_F(StandardWindowsTest, ASaveThatFailsKeepsTheWindowAndTheText) {
  Owned<TForm_ecEditor> form(CreateStandardEditorForm(nullptr, false));
  // A folder cannot be written as a file, whoever runs the test.
  std::filesystem::create_directory(dir_ / "folder");
  form->Editor()->SetCurrentFileName(dir_ / "folder");
  form->Editor()->SyntaxMemo()->Edit()->insertPlainText(ToQString("Важное"));
  Answers answers({kMbResultYes, kMbResultOk});
  form->Close();
  EXPECT_TRUE(form->Visible());
  ASSERT_EQ(answers.texts.size(), 2u);
  EXPECT_NE(answers.texts[1].find("Не удаётся сохранить файл: " + dir_ / "folder"), std::string::npos);
  EXPECT_EQ(FromQString(form->Editor()->SyntaxMemo()->Edit()->toPlainText()), "Важное");
  // No keeps nothing and lets it go.
  Answers no({kMbResultNo});
  EXPECT_TRUE(form->Editor()->AskCloseFile());
}

TEST_F(StandardWindowsTest, TheFindTextDialogProposesForwardsOverTheWholeFileAndListsLastTexts) {
  {
    TForm_ViewFindText first(nullptr);
    EXPECT_EQ(first.Caption(), "Поиск");
    EXPECT_TRUE(first.chkDirForward->Checked());
    EXPECT_FALSE(first.chkDirBackward->Checked());
    EXPECT_TRUE(first.chkOriginEntire->Checked());
    EXPECT_FALSE(first.chkOriginCursor->Checked());
    EXPECT_FALSE(first.chkCase->Checked());
    EXPECT_FALSE(first.chkWords->Checked());
    first.edText->SetText("Заезд");
    As<TButton>(first.FindComponent("btnOk"))->Click();
  }
  TForm_ViewFindText second(nullptr);
  ASSERT_GE(second.edText->Items()->Count(), 1);
  EXPECT_EQ(second.edText->Items()->Get(0), "Заезд");
}

TEST(ViewerSizeText, WholeUnitsOfTheSize) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 б"},          {1023, "1023 б"},          {1024, "1 кб"},
      {1536, "1 кб"},      {(1 << 20) - 1, "1023 кб"}, {1 << 20, "1 Мб"},
      {int64_t{3} << 30, "3 Гб"}};
  for (const auto& [size, text] : cases) EXPECT_EQ(ViewerFileSizeText(size), text) << size;
  EXPECT_EQ(ViewerFileTimeText(0), "");
}

TEST_F(StandardWindowsTest, TheViewerShowsTheFileAndSearchesOnlyOnceAsked) {
  const std::string file = dir_ / "journal.log";
  std::ofstream(file, std::ios::binary) << std::string(1536 - 24, 'x') << "\r\nЗаезд гостя 101\r\n"
                                        << "12345";
  TForm_ATViewer form(nullptr);
  ASSERT_TRUE(form.OpenFileAt(file, 1536 - 22));
  TFrame_ATViewer* viewer = form.Viewer();
  EXPECT_EQ(form.Caption(), file);
  EXPECT_EQ(viewer->StatusBar()->PanelText(0), "1 кб");
  EXPECT_TRUE(QRegularExpression(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d$)")
                  .match(QString::fromStdString(viewer->StatusBar()->PanelText(1)))
                  .hasMatch());
  EXPECT_EQ(viewer->StatusBar()->PanelText(2), "1251 (ANSI)");
  // The position is the first byte of the second line.
  EXPECT_EQ(viewer->Viewer()->textCursor().blockNumber(), 1);
  EXPECT_EQ(viewer->Viewer()->textCursor().positionInBlock(), 0);
  auto* next = As<TAction>(viewer->FindComponent("Action_FindNext"));
  next->Update();
  EXPECT_FALSE(next->Enabled());
  form.Show();
  WindowShot(&form, "standard_viewer.png");
  // The find-text dialog, answered with a text that is not there.
  Answers answers({});
  ModalScript script({[](TCustomForm* dialog) {
    WindowShot(dialog, "view_find_text.png");
    As<TComboBox>(dialog->FindComponent("edText"))->SetText("нет такого");
    As<TButton>(dialog->FindComponent("btnOk"))->Click();
  }});
  As<TAction>(viewer->FindComponent("Action_Find"))->Execute();
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0], _SNothingFound);
  next->Update();
  EXPECT_TRUE(next->Enabled());
  // A text that is there, whole words, then back again.
  EXPECT_TRUE(viewer->Find("гостя", kViewFindWords));
  EXPECT_EQ(FromQString(viewer->Viewer()->textCursor().selectedText()), "гостя");
  EXPECT_FALSE(viewer->FindNext(false));
  // Backwards from the end of the file.
  EXPECT_TRUE(viewer->Find("Заезд", kViewFindBackward));
  EXPECT_EQ(viewer->Viewer()->textCursor().blockNumber(), 1);
  // A binary file shows as a dump; a missing one is not opened.
  const std::string binary = dir_ / "data.bin";
  std::ofstream(binary, std::ios::binary) << std::string("\x01\x02" "AB", 4);
  ASSERT_TRUE(form.OpenFileAt(binary, 0));
  EXPECT_EQ(viewer->StatusBar()->PanelText(2), "HEX");
  EXPECT_TRUE(FromQString(viewer->Viewer()->toPlainText()).rfind("00000000  01 02 41 42", 0) == 0);
  EXPECT_FALSE(form.OpenFileAt(dir_ / "none.log", 0));
  EXPECT_EQ(form.Caption(), binary);
}

}  // namespace
