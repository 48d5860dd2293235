#include "platform/widgets/qt_text.h"

#include <gtest/gtest.h>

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
