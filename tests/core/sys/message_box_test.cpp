// The message box: the application's hook, the window layer and the console.
#include "core/sys/message_box.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/exceptions/exceptions.h"
#include "core/sys/ui_hooks.h"

namespace {

std::string gSeenText;
int gSeenKind = 0;
int gSeenButtons = 0;
int gWindowAnswer = 0;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

int HookBox(const std::string& text, int flags) {
  gSeenText = text;
  return flags == 0 ? kMbResultOk : kMbResultNo;
}

int WindowBox(const std::string& text, int kind, int buttons) {
  gSeenText = text;
  gSeenKind = kind;
  gSeenButtons = buttons;
  return gWindowAnswer;
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMessageBoxConsole(&in_, &out_); }
  void TearDown() override {
    SetMessageBoxConsole(nullptr, nullptr);
    fMessageBoxSt = nullptr;
    MessageBoxWindowProc = nullptr;
  }
  int Ask(const std::string& input, int flags, const std::string& text = "?") {
    in_.clear();
    in_.str(input);
    out_.str("");
    return MessageBox(text, flags);
  }
  std::istringstream in_;
  std::ostringstream out_;
};

TEST_F(MessageBoxTest, ApplicationHookComesFirst) {
  fMessageBoxSt = &HookBox;
  MessageBoxWindowProc = &WindowBox;
  EXPECT_EQ(MessageBox("\x03text", 0x304), kMbResultNo);
  EXPECT_EQ(gSeenText, "\x03text");  // the hook gets the text as it is
}

TEST_F(MessageBoxTest, WindowLayerGetsAnsiTextWithoutMarks) {
  MessageBoxWindowProc = &WindowBox;
  gWindowAnswer = kMbResultYes;
  // OEM "Да" (84 A0) with a centring mark.
  EXPECT_EQ(MessageBox("\x03\x84\xA0?", kMbYesNo | kMbKindConfirmation), kMbResultYes);
  EXPECT_EQ(gSeenText, "Да?");
  EXPECT_EQ(gSeenKind, kMbKindConfirmation);
  EXPECT_EQ(gSeenButtons, kMbYesNo);

  MessageBox("x", kMbKindError);  // no button bits: OK
  EXPECT_EQ(gSeenButtons, kMbOk);
  // A text laid out in columns asks the window for a fixed-pitch font.
  MessageBox("x", kMbKindWarning | kMbOk | kMbFixedPitch);
  EXPECT_EQ(gSeenKind, kMbKindWarning | kMbFixedPitch);
  EXPECT_EQ(gSeenButtons, kMbOk);

  gWindowAnswer = 99;
  EXPECT_THROW(MessageBox("x", kMbOk), ESContractViolated);
}

TEST_F(MessageBoxTest, ConsoleAnswers) {
  struct Case {
    const char* input;
    int flags;
    int answer;
  };
  const Case cases[] = {
      {"y", kMbYesNo, kMbResultYes},  // Yes, not OK, in a yes/no question
      {"n", kMbYesNo, kMbResultNo},
      {"q\nC y", kMbYesNo, kMbResultYes},  // keys not offered are skipped
      {"c", kMbYesNoCancel, kMbResultCancel},
      {"Y", kMbOkCancel, kMbResultOk},
      {"y", kMbOk, kMbResultOk},
      {"", kMbYesNo, kMbResultNo},  // ended input: the cautious answer
      {"", kMbOkCancel, kMbResultCancel},
      {"", 0, kMbResultOk},  // nothing to ask
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(c.input, c.flags), c.answer) << c.input << " " << c.flags;
  }
}

TEST_F(MessageBoxTest, ConsoleShowsTitlePromptAndUtf8Text) {
  Ask("n", kMbYesNoCancel | kMbKindConfirmation, "\x03\x84\xA0");
  EXPECT_EQ(out_.str(), Utf8(u8"Подтверждение\nДа [YNC]\n"));
  Ask("\n", kMbKindWarning | kMbPressAnyKey, "!");
  EXPECT_EQ(out_.str(), Utf8(u8"Внимание\n!\nНажмите любую клавишу\n"));
}

TEST_F(MessageBoxTest, FormatsArguments) {
  fMessageBoxSt = &HookBox;
  MessageBox("x=%s y=%d 100%%", {"1", "2"}, 0);
  EXPECT_EQ(gSeenText, "x=1 y=2 100%");
  MessageBox("", {"a", "b", "c"}, 0);
  EXPECT_EQ(gSeenText, "a\r\nb\r\nc");
}

}  // namespace
