// The visual layer for the print pipeline's tests (fonts, pictures and the
// printer need the application): started once for the program.
#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <string>

#include "platform/classes/memory_stream.h"
#include "platform/widgets/forms.h"

class PrintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
};

// A W x H picture of one colour encoded as Format ("PNG", "JPEG", "BMP").
inline std::string EncodedPicture(const char* Format, int W, int H, Qt::GlobalColor Color) {
  QImage image(W, H, QImage::Format_RGB888);
  image.fill(Color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, Format);
  return bytes.toStdString();
}

inline Owned<TMemoryStream> StreamOf(const std::string& Bytes) {
  auto stream = MakeOwned<TMemoryStream>();
  stream->WriteBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  stream->SetPosition(0);
  return stream;
}
