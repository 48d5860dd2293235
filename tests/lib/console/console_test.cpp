// Tests of the console queue, the status-line progress and shortcuts.
#include "lib/console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sys/ui_hooks.h"
#include "lib/console/shortcuts.h"
#include "lib/console/std_progress.h"

namespace {

TEST(ConsoleQueueTest, LastInFirstOut) {
  tConsole console;
  tConsoleMessage m;
  // Taking from an empty queue does not fail; it gives a message whose Msg is 0.
  console.GetAppPending(m);
  EXPECT_EQ(m.Msg, 0u);
  console.SetAppPending({kWmKeyDown, 'A', 0, 0});
  console.SetAppPending({kWmChar, 'B', 0, 0});
  EXPECT_TRUE(console.PendingAvailable());
  console.GetAppPending(m);
  EXPECT_EQ(m.Msg, kWmChar);
  console.GetAppPending(m);
  EXPECT_EQ(m.WParam, 'A');
  EXPECT_FALSE(console.PendingAvailable());
  console.DoHandleEvent(m);  // no handler: nothing
}

TEST(ShortCutTest, TextsBothWays) {
  const struct {
    TShortCut sc;
    const char* text;
  } cases[] = {
      {ShortCut(0x74, ssCtrl | ssShift), "Shift+Ctrl+F5"},
      {ShortCut('S', ssCtrl), "Ctrl+S"},
      {ShortCut(0x0D, ssAlt), "Alt+Enter"},
      {ShortCut(0x2E, 0), "Del"},
      {ShortCut(0x61, 0), "1"},  // numeric pad
      {ShortCut(0x87, 0), "F24"},
      {ShortCut(0xBC, ssShift), "Shift+,"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortCutToText(c.sc), c.text) << c.text;
  EXPECT_EQ(TextToShortCut("ctrl+shift+f5"), ShortCut(0x74, ssCtrl | ssShift));
  // A leading ^ stands for Ctrl, so the result holds both Ctrl and Alt. Reading ignores case and
  // accepts Ctrl before Shift, while writing puts Shift first.
  EXPECT_EQ(TextToShortCut("^alt+x"), ShortCut('X', ssCtrl | ssAlt));
  // Modifiers without a key, or with an unknown key name, give 0 instead of an exception.
  EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
  EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), 0);
  EXPECT_EQ(ShortCutToText(0x07), "");
  // A key code has to fit in one byte: 0x174 gives 0 and is not cut down to 0x74, which would be
  // F5.
  EXPECT_EQ(ShortCut(0x174, 0), 0);
  uint16_t key;
  tShiftState shift;
  ShortCutToKey(ShortCut(0x74, ssAlt), key, shift);
  EXPECT_EQ(key, 0x74);
  EXPECT_EQ(shift, ssAlt);
}

TEST(ShortCutTest, ShiftStatesAndHotKeys) {
  EXPECT_EQ(KeysToShiftState(0x04 | 0x08 | 0x10), ssShift | ssCtrl | ssMiddle);
  EXPECT_EQ(KeyDataToShiftState(1 << 29), ssAlt);
  std::array<uint8_t, 256> state{};
  state[0x12] = 0x80;
  // The high bit 0x80 says that a key is down; the extra low bit in 0x81 does not change the
  // result.
  state[0x01] = 0x81;
  EXPECT_EQ(KeyboardStateToShiftState(state), ssAlt | ssLeft);
  EXPECT_EQ(StripHotKey("&File"), "File");
  EXPECT_TRUE(IsAccel('f', "&File"));
  EXPECT_TRUE(IsAccel('ф', "&Файл"));
  EXPECT_FALSE(IsAccel('i', "&File"));
  EXPECT_FALSE(IsAccel('f', "File&"));
}

// The hook lambdas below capture nothing, so what they record and answer is kept at namespace
// scope.
std::vector<std::string> lines;
int restored = 0;
char key = 0;

TEST(StdProgressInfoTest, LineOnTheStatusLine) {
  fStatusMessage = [](TObject*, const std::string& text, bool) { lines.push_back(text); };
  fEnableStatus = [](TObject*) { ++restored; };
  fKeyPressed = [] { return key; };
  tStdProgressInfo p;
  p.Caption = "Загрузка";
  p.Trailer = "гостей";
  p.EscapeStops = true;
  EXPECT_TRUE(p.Update(1.5));
  EXPECT_TRUE(p.Shown());
  // The first update writes the caption alone, then the full line. A share above 1 is held at 1,
  // so 1.5 shows as 100%.
  EXPECT_EQ(lines, (std::vector<std::string>{"Загрузка", "Загрузка 100% гостей "}));
  // A negative share drops the percentage and keeps caption and trailer.
  EXPECT_TRUE(p.Update(-1));
  EXPECT_EQ(lines.back(), "Загрузка гостей ");
  key = 27;
  // Esc turns the result to false, but the line for 25% is still written.
  EXPECT_FALSE(p.Update(0.25));
  EXPECT_EQ(lines.back(), "Загрузка 25% гостей ");
  p.Stop();
  EXPECT_EQ(restored, 1);
  EXPECT_FALSE(p.Shown());
  // The hooks outlive the test, so they are cleared to keep later code from calling these lambdas.
  fStatusMessage = nullptr;
  fEnableStatus = nullptr;
  fKeyPressed = nullptr;
}

}  // namespace
