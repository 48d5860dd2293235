// Scans attached to a REG_FILE card: unknown formats refused before they
// are loaded, pictures other than TIFF and PNG stored as JPEG, the file's
// moment on the test clock.
#include "app/cards/graphic_format_checker.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <fstream>
#include <tuple>

#include "app/common/image_files.h"
#include "app/workspace/workspace_slots.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/date_time.h"
#include "tests/app/cards/workspace_card_fixture.h"
#include "tests/support/shown_messages.h"
#include "uiframework/forms/input/blob_input.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/file_document.h"

using namespace cardtest;

namespace {

constexpr char kScanCard[] = "{TEST-SCAN-CARD}";

// A small picture in Format ("BMP", "PNG").
std::string Picture(const char* Format) {
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(qRgb(200, 40, 40));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, Format);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

class GraphicFormatCheckerTest : public WorkspaceCardTest {
 protected:
  void SetUp() override {
    WorkspaceCardTest::SetUp();
    AddFrame(kScanCard,
             "object ScanCard: TFrame\r\n  Width = 300\r\n  Height = 50\r\n"
             "  object DBFrame_FileSelect: TDBEditFrame\r\n    Left = 4\r\n    Top = 4\r\n"
             "    Width = 280\r\n    Height = 40\r\n    Caption = 'Файл'\r\n"
             "    DataSource = EXTERNAL.DataSource_Main\r\n    FieldName = 'Binary'\r\n"
             "  end\r\nend\r\n");
    Add("REG_FILE", {{"ИмяФайла", "old.jpg"}});
    card = OpenCard("REG_FILE", kScanCard, ROW_MODIFY);
    // As the wiring attaches it to every REG_FILE card.
    TEvent_RowCommandForm data{card.record.get(), card.list.get(), card.form.get(), ROW_MODIFY};
    TComEvent event;
    event.Data = &data;
    EXPECT_TRUE(CallEventSlot("TFHGraphicFormatChecker", event));
    input = FindComponentOfClass<TDBEditFrame>(card.form.get(), kFileSelectFrame)->GetControl();
    for (int i = 0; i < card->FieldCount(); ++i) {
      if (auto* b = As<TBlobField>((*card->Fields())[i])) blob = b;
    }
    ASSERT_NE(blob, nullptr);
  }
  void TearDown() override {
    // The card before its datasets: its binary input watches them.
    card.form.reset();
    card = {};
    WorkspaceCardTest::TearDown();
  }
  std::string File(const char* Name, const std::string& Bytes) {
    const std::string path = folder_.path() + "/" + Name;
    std::ofstream(path, std::ios::binary) << Bytes;
    return path;
  }
  // Loads Bytes as the control would, then tells the card.
  void Load(const std::string& Name, const std::string& Bytes) {
    card.record->Edit();
    TMemoryStream stream;
    stream.WriteBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    stream.SetPosition(0);
    blob->LoadFromStream(&stream);
    card->FieldByName("ИмяФайла")->SetAsString(Name);
    TEvent_DBInputBLOB_LoadFromFile data{input, Name};
    SendEvent(input, kEvDBInputBLOBLoadFromFile, &data);
  }
  std::string Stored() {
    TMemoryStream stream;
    blob->SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()),
                       static_cast<size_t>(stream.Size()));
  }

  GuestCard card;
  TComponent* input = nullptr;
  TBlobField* blob = nullptr;
  TempDir folder_;
};

// Loaded by the card's own input into a new scan: the record is named after
// the file, a picture kept as it is with its own extension, a re-encoded
// one with ".JPG" after its own name.
TEST_F(GraphicFormatCheckerTest, ALoadedFileNamesTheScanWithItsOwnExtension) {
  auto* blobInput = dynamic_cast<TDBInputCustomBLOB*>(input);
  ASSERT_NE(blobInput, nullptr);
  for (const auto& [file, format, stored] :
       {std::tuple{"passport page.png", "PNG", "passport page.png"},
        std::tuple{"visa.bmp", "BMP", "visa.JPG"}}) {
    card.record->Edit();
    card->FieldByName("ИмяФайла")->Clear();
    blobInput->LoadFromFile(File(file, Picture(format)));
    EXPECT_EQ(card->FieldByName("ИмяФайла")->AsString(), stored) << file;
    card.record->Post();
  }
}

TEST_F(GraphicFormatCheckerTest, AnUnknownFileIsRefusedBeforeItIsLoaded) {
  ShownMessages shown;
  TEvent_DBInputBLOB_CheckFileType unknown{File("scan.dat", std::string(64, '\x5A'))};
  EXPECT_THROW(SendEvent(input, kEvDBInputBLOBCheckFileType, &unknown), EAbort);
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0], _SScanFormatNotSupported);
  TEvent_DBInputBLOB_CheckFileType png{File("scan.png", Picture("PNG"))};
  EXPECT_NO_THROW(SendEvent(input, kEvDBInputBLOBCheckFileType, &png));
  EXPECT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(card->FieldByName("ИмяФайла")->AsString(), "old.jpg") << "nothing loaded";
}

TEST_F(GraphicFormatCheckerTest, ABitmapIsStoredAsJpegAndAPngAsItIs) {
  Load("scan.bmp", Picture("BMP"));
  EXPECT_EQ(DetectImageFormat(Stored()), ifJPEG);
  EXPECT_EQ(card->FieldByName("ИмяФайла")->AsString(), "scan.JPG");
  EXPECT_EQ(VarToStr(card->FieldByName("ДатаФайла")->AsVariant()), "10.06.2025");
  const TDateTime now = Now();
  EXPECT_NEAR(card->FieldByName("ВремяФайла")->AsDateTime(), now - std::floor(now), 1e-6)
      << "the moment of the test's clock";
  card.record->Post();

  const std::string png = Picture("PNG");
  Load("scan.png", png);
  EXPECT_EQ(Stored(), png);
  EXPECT_EQ(card->FieldByName("ИмяФайла")->AsString(), "scan.png");
  card.record->Cancel();
}

TEST_F(GraphicFormatCheckerTest, ARebuiltControlIsWatchedToo) {
  auto* frame = FindComponentOfClass<TDBEditFrame>(card.form.get(), kFileSelectFrame);
  frame->SetFieldName("ДатаФайла");  // another field: the frame builds a new control
  ASSERT_NE(frame->GetControl(), input);
  input = frame->GetControl();
  ShownMessages shown;
  TEvent_DBInputBLOB_CheckFileType unknown{File("scan.dat", std::string(64, '\x5A'))};
  EXPECT_THROW(SendEvent(input, kEvDBInputBLOBCheckFileType, &unknown), EAbort);
  EXPECT_EQ(shown.texts.size(), 1u);
}

}  // namespace
