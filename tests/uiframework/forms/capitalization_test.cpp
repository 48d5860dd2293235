// Capitalization of typed and pasted text, with the clipboard viewer that
// puts the copied text back unless something else came meanwhile, and the
// Russian locale on what the program puts on the clipboard.
#include "uiframework/forms/capitalization.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <cstring>

#include "core/bus/bus.h"
#include "lib/progress/progress_events.h"
#include "platform/rtl/coding.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/forms/clipboard_viewer.h"

namespace {

std::string ClipboardText() {
  std::string bytes;
  if (!os::CurrentClipboard()->Get(os::kClipboardText, &bytes)) return "<none>";
  return bytes.substr(0, std::strlen(bytes.c_str()));
}

void PutText(const std::string& text) {
  os::CurrentClipboard()->Replace({{os::kClipboardText, text + '\0'}});
}

class CapitalizationTest : public WidgetsTest {
 protected:
  static void SetUpTestSuite() {
    WidgetsTest::SetUpTestSuite();
    StartRussianClipboard();
    InstallCapitalization();
  }
  static void TearDownTestSuite() { StopRussianClipboard(); }

  void SetUp() override {
    InstallAppEventHandler(kEvUppercaseFlag,
                           TComEventHandler::Bind<&CapitalizationTest::hnd_Flag>(this));
    form_.Show();
    edit_ = new TEdit(&form_);
    edit_->SetParent(&form_);
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvUppercaseFlag,
                          TComEventHandler::Bind<&CapitalizationTest::hnd_Flag>(this));
    QCoreApplication::processEvents();  // nothing left for the next test
  }
  void hnd_Flag(TComEvent& event) {
    static_cast<tEvent_UppercaseFlag*>(event.Data)->UpperCase = upper_;
  }
  void Paste() {
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString());
    QCoreApplication::sendEvent(edit_->Widget(), &paste);
  }

  bool upper_ = true;
  TForm form_;
  TEdit* edit_ = nullptr;
};

TEST_F(CapitalizationTest, TypedCharactersFollowTheUpperCaseFlag) {
  EXPECT_EQ(edit_->KeyPress('ж'), 'Ж');
  EXPECT_EQ(edit_->KeyPress('q'), 'Q');
  EXPECT_EQ(edit_->KeyPress('1'), '1');
  upper_ = false;
  EXPECT_EQ(edit_->KeyPress('ж'), 'ж');
}

TEST_F(CapitalizationTest, PastedTextIsUpperCaseAndTheCopiedTextComesBack) {
  PutText("иванов ёж");
  Paste();
  EXPECT_EQ(edit_->Text(), "ИВАНОВ ЁЖ");
  EXPECT_EQ(ClipboardText(), "ИВАНОВ ЁЖ");  // until the paste is done
  QCoreApplication::processEvents();
  EXPECT_EQ(ClipboardText(), "иванов ёж");

  // Text put on the clipboard before the viewer restores stays there.
  edit_->SetText("");
  Paste();
  PutText("петров");
  QCoreApplication::processEvents();
  EXPECT_EQ(edit_->Text(), "ИВАНОВ ЁЖ");
  EXPECT_EQ(ClipboardText(), "петров");

  // Without the flag nothing changes.
  upper_ = false;
  edit_->SetText("");
  Paste();
  QCoreApplication::processEvents();
  EXPECT_EQ(edit_->Text(), "петров");
  EXPECT_EQ(ClipboardText(), "петров");
}

TEST_F(CapitalizationTest, HandlersOnTheControlSeeThePasteFirst) {
  struct Mark {
    void hnd(TComEvent& event) {
      static_cast<tEvent_ClipboardOperation*>(event.Data)->Text += "-1";
      event.Handled = true;  // the application list does not hear of it
    }
  } mark;
  InstallEventHandler(edit_, kEvClipboardPaste, TComEventHandler::Bind<&Mark::hnd>(&mark));
  PutText("room");
  Paste();
  EXPECT_EQ(edit_->Text(), "room-1");
  QCoreApplication::processEvents();
  EXPECT_EQ(ClipboardText(), "room");
}

TEST_F(CapitalizationTest, OneViewerAndTheRussianLocale) {
  EXPECT_EQ(InstallClipboardViewer(), InstallClipboardViewer());
  PutText("текст");
  std::string locale;
  ASSERT_TRUE(os::CurrentClipboard()->Get(os::kClipboardLocale, &locale));
  std::string russian;
  PutFixed32(&russian, 1049);
  EXPECT_EQ(locale, russian);
  // A writer's own locale is kept.
  std::string own;
  PutFixed32(&own, 25);
  os::CurrentClipboard()->Replace(
      {{os::kClipboardText, std::string("x", 2)}, {os::kClipboardLocale, own}});
  ASSERT_TRUE(os::CurrentClipboard()->Get(os::kClipboardLocale, &locale));
  EXPECT_EQ(locale, own);
}

}  // namespace
