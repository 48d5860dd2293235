#include "platform/widgets/qt_text.h"

#include <gtest/gtest.h>

#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"

TEST(QtTextTest, CyrillicCrossesBothWays) {
  std::string text = "Гостиница «Заря» №5, ёЁ";
  QString q = ToQString(text);
  EXPECT_EQ(q, QString::fromUtf16(u"Гостиница «Заря» №5, ёЁ"));
  EXPECT_EQ(FromQString(q), text);
}

TEST(QtTextTest, TextOutsideTheCodePageIsRefused) {
  QString q = QString::fromUtf16(u"Guest 中");
  std::string out = "kept";
  EXPECT_FALSE(TryFromQString(q, &out));
  EXPECT_EQ(out, "kept");
  EXPECT_THROW(FromQString(q), EConvertError);
}

// Every byte, alone and within a longer text, and the empty text: what the
// decoder of the UTF-16 units would give (0x98 as U+FFFD, no byte-order
// mark to drop).
TEST(QtTextTest, EveryByteBecomesWhatTheDecoderWouldGive) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  for (std::string text : {std::string(), std::string(1, '\0'), all, all + all}) {
    const std::u16string wide = os::Cp1251ToUtf16(text);
    const QString expected = QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
    const QString q = ToQString(text);
    EXPECT_EQ(q, expected);
    EXPECT_EQ(q.isNull(), expected.isNull());
    EXPECT_EQ(q.size(), static_cast<qsizetype>(text.size()));
  }
  for (int c = 1; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    EXPECT_EQ(ToQString(one), QString::fromUtf16(os::Cp1251ToUtf16(one).data(), 1)) << c;
  }
}
