// The text editor frame and the text windows: the start mode from the
// configuration, the code page at the border, search after replace, the
// source assigned while the preview shows.
#include "uiframework/forms/text/text_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <fstream>
#include <sstream>

#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/clipboard.h"
#include "platform/os/codepage.h"
#include "platform/widgets/qt_text.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/reports/demo_guest_list_stream.h"
#include "tests/uiframework/forms/text/forms_library_fixture.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/preview/preview_doc_form.h"
#include "uiframework/forms/preview/preview_text.h"
#include "uiframework/forms/text/srva_dialogs.h"
#include "uiframework/forms/text/syntax_memo.h"
#include "uiframework/reports/export_master.h"

namespace {

// Binary mode keeps CR LF pairs as they are on disk, so a caller can compare exact bytes. A file
// that cannot be opened gives an empty string, not an error.
std::string FileText(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TextEditorTest : public FormsLibraryTest {
 protected:
  // The root may be a window from EditOemFile or a bare frame from BuildTextEditor; the memo is
  // looked up by component name below either.
  static TSyntaxMemo* Memo(TComponent* Frame) {
    return As<TSyntaxMemo>(FindComponentByName(Frame, "Memo", true));
  }
  static TPreviewDocForm* Preview(TComponent* Frame) {
    return As<TPreviewDocForm>(FindComponentByName(Frame, "DocPreview", true));
  }
  // Executes the action by its component name, with no menu or shortcut involved. The name must
  // exist under the root, since the lookup result is used without a null check.
  static void Run(TComponent* Frame, const char* Action) {
    As<TBasicAction>(FindComponentByName(Frame, Action, true))->Execute();
  }
  TempDir dir_;
};

TEST_F(TextEditorTest, TheWindowStartsInPreviewOnlyWhenTheConfigurationSaysSo) {
  const std::string file = dir_ / "log.txt";
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and
  // closed before EditOemFile opens the file.
  std::ofstream(file, std::ios::binary) << os::AnsiToOem("Заезд 12\r\nВыезд 14\r\n");
  // No configuration: edit mode.
  Owned<TForm> plain(EditOemFile(file, "Журнал", false));
  EXPECT_TRUE(Memo(plain.get())->Visible());
  EXPECT_FALSE(Preview(plain.get())->Visible());
  // The OEM bytes come back as readable Cyrillic, and each CR LF pair becomes the single line feed
  // that Qt's plain text uses.
  EXPECT_EQ(FromQString(Memo(plain.get())->Edit()->toPlainText()), "Заезд 12\nВыезд 14\n");
  plain->Show();
  WindowShot(plain.get(), "text_window_edit.png");
  InstallCnfDef(true);
  InitConfigure();
  // The setting is passed by address and takes effect on windows opened afterwards, so each value
  // gets a new window: false starts in the preview, true in the memo, the same as with no
  // configuration at all.
  bool off = false;
  SetDefaults("ИспФильтр", &off);
  Owned<TForm> previewed(EditOemFile(file, "Журнал", false));
  EXPECT_FALSE(Memo(previewed.get())->Visible());
  EXPECT_TRUE(Preview(previewed.get())->Visible());
  previewed->Show();
  WindowShot(previewed.get(), "text_window_preview.png");
  bool on = true;
  SetDefaults("ИспФильтр", &on);
  Owned<TForm> filtered(EditOemFile(file, "Журнал", false));
  EXPECT_TRUE(Memo(filtered.get())->Visible());
  // Teardown runs in the reverse order of the setup, so the missing-file check below runs without
  // a configuration, like the first window.
  DoneConfigure();
  InstallCnfDef(false);
  // A missing file leaves no window.
  EXPECT_ANY_THROW(Owned<TForm>(EditOemFile(dir_ / "none.txt", "Нет", false)));
}

TEST_F(TextEditorTest, TextsKeepTheirCodePageAndRefuseWhatItCannotHold) {
  TForm form;
  TFrame* frame = BuildTextEditor(false, false);
  // BuildTextEditor returns a raw pointer. Here the form becomes the owner, while the other tests
  // hold the frame in an Owned; doing both would give it two owners.
  form.InsertComponent(frame);
  frame->SetParent(&form);
  form.Show();
  TSyntaxMemo* memo = Memo(frame);
  memo->SetFocus();
  // Typed Cyrillic goes out as its 866 codes.
  for (const char* ch : {"Ж", "ё", "1"}) {
    // The key code is 0, so the memo can take the character only from the event's text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ToQString(ch));
    QApplication::sendEvent(memo->Edit(), &press);
  }
  // Ж is 0x86 and ё is 0xF1 in code page 866. The literal is split because a hex escape takes
  // every hex digit after it, and "\xF11" would be read as one number.
  EXPECT_EQ(memo->TextBytes(),
            "\x86\xF1"
            "1");
  // A character outside 866 is refused at typing...
  QKeyEvent euro(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x20AC)));
  QApplication::sendEvent(memo->Edit(), &euro);
  EXPECT_EQ(memo->TextBytes(),
            "\x86\xF1"
            "1");
  // ...and never written silently.
  memo->Edit()->insertPlainText(QString(QChar(0x20AC)));
  // Inserting straight into the Qt widget bypasses the key handling that refused the euro sign, so
  // the document now holds it and the conversion to bytes has to throw.
  EXPECT_THROW(memo->TextBytes(), EConvertError);
  // An ANSI text reads and writes 1251.
  Owned<TFrame> ansi(BuildTextEditor(true, false));
  // With the first flag true the memo's bytes are in the same code page as the literals here, so
  // no AnsiToOem is needed. The line end is a bare line feed inside the editor and CR LF again on
  // output.
  Memo(ansi.get())->SetTextBytes("Номер\r\nДва");
  EXPECT_EQ(FromQString(Memo(ansi.get())->Edit()->toPlainText()), "Номер\nДва");
  EXPECT_EQ(Memo(ansi.get())->TextBytes(), "Номер\r\nДва");
  const std::string saved = dir_ / "ansi.txt";
  Memo(ansi.get())->SaveToFile(saved);
  EXPECT_EQ(FileText(saved), "Номер\r\nДва");
}

TEST_F(TextEditorTest, FindNextAfterReplaceRepeatsTheReplacingSearch) {
  // Created before the first search and kept to the end, so the count checked at the bottom covers
  // the replacing searches as well.
  ShownMessages messages;
  Owned<TFrame> frame(BuildTextEditor(true, false));
  TSyntaxMemo* memo = Memo(frame.get());
  memo->SetTextBytes("комната 1, комната 2, комната 3");
  Run(frame.get(), "Replace");
  auto* replace = As<TSrvaReplaceDialog>(FindComponentByName(frame.get(), "ReplaceDialog", false));
  ASSERT_NE(replace, nullptr);
  ASSERT_NE(replace->Controls().Form, nullptr);
  WindowShot(replace->Controls().Form, "replace_dialog.png");
  replace->SetFindText("комната");
  replace->SetReplaceText("номер");
  replace->Replace(false);       // the first one selected
  replace->Replace(false);       // replaced; the next selected
  Run(frame.get(), "FindNext");  // replaces again
  EXPECT_EQ(memo->TextBytes(), "номер 1, номер 2, комната 3");
  // After Find, find next only searches.
  Run(frame.get(), "Find");
  auto* find = As<TSrvaFindDialog>(FindComponentByName(frame.get(), "FindDialog", false));
  find->SetFindText("номер");
  // The caret goes back to the start so that Find selects the "номер" at 0 and the next search the
  // one at 9, since "номер 1, " is nine characters long.
  memo->Edit()->moveCursor(QTextCursor::Start);
  find->Find();
  Run(frame.get(), "FindNext");
  EXPECT_EQ(memo->TextBytes(), "номер 1, номер 2, комната 3");
  EXPECT_EQ(memo->Edit()->textCursor().selectionStart(), 9);
  Run(frame.get(), "FindNext");
  // Only two occurrences are left, so the third search fails. One message in total also shows that
  // none of the earlier steps reported anything.
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], "Строка 'номер' не найдена");
  replace->CloseDialog();
}

TEST_F(TextEditorTest, AStreamAssignedWhileThePreviewShowsRefreshesIt) {
  Owned<TFrame> frame(BuildTextEditor(false, true));
  ASSERT_TRUE(Preview(frame.get())->Visible());
  auto* adapter = dynamic_cast<TTxtPreviewAdapter*>(Preview(frame.get())->Adapter());
  ASSERT_NE(adapter, nullptr);
  TMemoryStream first;
  const std::string one = os::AnsiToOem("Первый текст");
  first.WriteBuffer(one.data(), int32_t(one.size()));
  // Writing leaves the stream's position at its end, so it is put back to the start before the
  // editor gets the stream.
  first.SetPosition(0);
  AssignTextEditorSource(frame.get(), &first, true);
  ASSERT_EQ(adapter->GetStrings().size(), 1u);
  EXPECT_EQ(adapter->GetStrings()[0], one);
  TMemoryStream second;
  const std::string two = os::AnsiToOem("Второй\r\nтекст");
  second.WriteBuffer(two.data(), int32_t(two.size()));
  second.SetPosition(0);
  AssignTextEditorSource(frame.get(), &second, true);
  // The CR LF splits the new text into two strings, still in OEM bytes. A count of 2 shows that
  // the first text was replaced, not appended to.
  ASSERT_EQ(adapter->GetStrings().size(), 2u);
  EXPECT_EQ(adapter->GetStrings()[0], os::AnsiToOem("Второй"));
  EXPECT_TRUE(Memo(frame.get())->ReadOnly());
  // The popup menus switch the modes.
  Run(frame.get(), "Action_Edit");
  EXPECT_TRUE(Memo(frame.get())->Visible());
  Run(frame.get(), "Action_View");
  EXPECT_TRUE(Preview(frame.get())->Visible());
}

// "Печать" of the preview onto the clipboard: the pages' text (the demo
// guest list with its embedded photos), not the print markup.
TEST_F(TextEditorTest, ThePreviewsClipboardGetsThePagesTextNotTheirMarkup) {
  Owned<TFrame> frame(BuildTextEditor(false, true));
  TMemoryStream stream;
  const std::string rpt = DemoGuestListStream();
  stream.WriteBuffer(rpt.data(), int32_t(rpt.size()));
  stream.SetPosition(0);
  AssignTextEditorSource(frame.get(), &stream, true);
  ASSERT_TRUE(Preview(frame.get())->Visible());
  RegisterExportCreator(&CreateStandardExports);
  std::vector<std::string> offered;
  // Answers the export menu with the index of the clipboard entry. If the caption is missing, the
  // result equals the number of captions, one past the last valid index.
  ExportMenuProc = [&offered](const std::vector<std::string>& Captions) {
    offered = Captions;
    return static_cast<int>(std::find(Captions.begin(), Captions.end(), "Буфер обмена &Windows") -
                            Captions.begin());
  };
  Run(frame.get(), "Action_Print");
  // The callback holds a reference to the local list, so it must be cleared before the test
  // returns. The assertion on the list comes after this cleanup because a failed ASSERT leaves the
  // function at once.
  ExportMenuProc = nullptr;
  FreeExpMaster();
  ASSERT_NE(std::find(offered.begin(), offered.end(), "Буфер обмена &Windows"), offered.end());
  std::string text;
  ASSERT_TRUE(os::CurrentClipboard()->Get(os::kClipboardText, &text));
  EXPECT_EQ(text.find('#'), std::string::npos);
  EXPECT_EQ(text.find("BIN"), std::string::npos);
  // The table's lines as the pages show them, blanks at their ends cut;
  // the title stands right of the photo, as on the page.
  EXPECT_EQ(text.rfind("         Список гостей\r\n  № Фамилия", 0), 0u) << text;
  // The line breaks and leading blanks are part of each match, so a shifted column or a kept
  // trailing blank fails. Each search starts from the beginning of the text, so the order of the
  // fragments is not checked.
  for (const char* line :
       {"\r\n  № Фамилия          Имя\r\n  1 Иванов          Пётр\r\n"
        "    с 03/03/2019, ночей:  2, цена:   2500.50\r\n",
        "\r\n                      Страница   2\r\n",
        "\r\n  3 Сидоров         Олег\r\n    с 11/03/2019, ночей:  1, цена:   3200.00\r\n"
        "Файл GUESTLIST.RPT\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

}  // namespace
