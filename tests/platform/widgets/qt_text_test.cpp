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

// Every byte of the code page, and the empty text, give what a conversion
// through a UTF-16 text and its byte-order check gives.
TEST(QtTextTest, EveryByteComesOutAsThroughUtf16) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  for (const std::string& text : {all, std::string(1, '\0'), std::string()}) {
    const std::u16string wide = os::Cp1251ToUtf16(text);
    const QString expected = QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
    const QString got = ToQString(text);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(got.isNull(), expected.isNull());
  }
}
