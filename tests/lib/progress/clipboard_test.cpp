/*
 * Drives text through the clipboard in both directions: it goes in by string, by writer or by
 * stream, and comes back by string or into a caller's buffer. Callers see OEM text, while the
 * clipboard holds the ANSI form and a locale. The tests share one clipboard, so each puts its own
 * content there before it reads any back.
 */
#include "lib/progress/clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "lib/objects/paged_stream.h"
#include "lib/progress/progress_events.h"
#include "platform/os/clipboard.h"

namespace {

// "Привет" in code pages 866 and 1251.
const std::string kOem = "\x8F\xE0\xA8\xA2\xA5\xE2 ok";
const std::string kAnsi = "\xCF\xF0\xE8\xE2\xE5\xF2 ok";

void AnswerUpperCase(void* /*data*/, TComEvent& event) {
  static_cast<tEvent_UppercaseFlag*>(event.Data)->UpperCase = true;
  event.Handled = true;
}

TEST(ClipboardTest, CommitWritesAnsiTextAndTheRussianLocale) {
  WinClip_SetString(kOem);
  std::string text;
  std::string locale;
  ASSERT_TRUE(os::CurrentClipboard()->Get(os::kClipboardText, &text));
  ASSERT_TRUE(os::CurrentClipboard()->Get(os::kClipboardLocale, &locale));
  // The stored text counts its closing zero, hence the extra byte in the expected value.
  EXPECT_EQ(text, kAnsi + std::string(1, '\0'));
  // The explicit length of 4 is needed: built from the literal alone, the string would end at its
  // first zero.
  EXPECT_EQ(locale, std::string("\x19\0\0\0", 4));
  EXPECT_EQ(WinClip_GetString(true), kOem);

  char buffer[5];
  // Five bytes hold four characters and the closing zero; the result counts the characters only.
  EXPECT_EQ(WinClip_GetTextBuffer(buffer, sizeof buffer, true), 4);
  EXPECT_EQ(std::string(buffer), kOem.substr(0, 4));
}

TEST(ClipboardTest, WriterKeepsNoBlockAfterCommit) {
  Owned<tWindowsClipboardWriter> writer(new tWindowsClipboardWriter);
  EXPECT_EQ(writer->GetLength(), 0);
  EXPECT_THROW(writer->Commit(), EError);
  writer->SetLength(3);
  std::memcpy(writer->Text(), "abc", 3);
  writer->SetLength(2);  // keeps what fits
  EXPECT_EQ(std::string(writer->Text()), "ab");
  writer->Commit();
  EXPECT_EQ(writer->GetLength(), 0);
  EXPECT_EQ(WinClip_GetString(true), "ab");
  try {
    writer->SetLength(-1);
    FAIL();
  } catch (const EError& e) {
    EXPECT_TRUE(e.GetExceptionFlag(0));  // logged
    EXPECT_NE(e.Message().find("ID: 1."), std::string::npos);
  }
}

TEST(ClipboardTest, UpperCaseOnlyWhenTheApplicationAsks) {
  WinClip_SetString("ab\xA0");  // "a", "b" and Cyrillic "а" (866)
  EXPECT_EQ(WinClip_GetString(false), "ab\xA0");
  InstallEventHandler(GetAppEventList(), kEvUppercaseFlag, ProcToEventHandler(&AnswerUpperCase));
  EXPECT_EQ(WinClip_GetString(false), "AB\xA0");  // Latin letters only
  EXPECT_EQ(WinClip_GetString(true), "ab\xA0");
  char buffer[8];
  WinClip_GetTextBuffer(buffer, sizeof buffer, false);
  EXPECT_EQ(std::string(buffer), "AB\x80");  // every OEM letter
  // Left installed, the handler would turn later reads with false into upper case.
  RemoveEventHandler(GetAppEventList(), kEvUppercaseFlag, ProcToEventHandler(&AnswerUpperCase));
}

TEST(ClipboardTest, StreamGoesWholeFromItsStart) {
  Owned<objlib::tRamStream> stream(new objlib::tRamStream(1, 16));
  const std::string text = kOem + std::string(40000, 'x');  // more than one read
  for (size_t at = 0; at < text.size(); at += 1000) {
    // The text has 40009 bytes, so this makes forty writes of 1000 and a last one of 9.
    stream->Write(text.data() + at,
                  static_cast<uint16_t>(std::min<size_t>(1000, text.size() - at)));
  }
  // The writes leave the stream at its end, so the text comes back whole only if the call goes to
  // the start first.
  WinClip_SetFromStream(*stream);
  EXPECT_EQ(WinClip_GetString(true), text);
}

TEST(ClipboardTest, EmptyClipboardGivesNoText) {
  os::CurrentClipboard()->Replace({});
  EXPECT_EQ(WinClip_GetString(true), "");
  // Filled beforehand, so that the zero checked below must have been written by the call.
  char buffer[4] = "xyz";
  EXPECT_EQ(WinClip_GetTextBuffer(buffer, sizeof buffer, true), 0);
  EXPECT_EQ(buffer[0], '\0');
}

}  // namespace
