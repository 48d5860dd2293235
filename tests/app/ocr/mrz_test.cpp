// Reading a passport's machine-readable zone: the lines found in recognised
// text and cut into fields, damaged zones refused, the text shown to the
// user, and a drawn passport page read by the real engine.
#include "app/ocr/mrz.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ocr/tesseract_ocr.h"
#include "ocr/tess_dll.h"
#include "tests/app/ocr/mrz_picture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// The specimen passport of the zone's standard.
constexpr char kLine1[] = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
constexpr char kLine2[] = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";

class MRZTest : public WidgetsTest {
 protected:
  // Every test leaves the real engine bound.
  void TearDown() override {
    BindTesseract(kTesseractLibrary, kLeptonicaLibrary);
    WidgetsTest::TearDown();
  }
  TempDir dir_;
};

std::string Lines(const std::string& First, const std::string& Second) {
  return "PASSPORT\r\n\r\n" + First + "\n" + Second + "\n";
}

TEST_F(MRZTest, TheZoneIsFoundInTheTextAndCutIntoItsFields) {
  TMRZ mrz;
  // Blanks inside the lines, as the engine reads them, do not count.
  ParseMRZ(Lines("P<UTO ERIKSSON<<ANNA<MARIA <<<<<<<<<<<<<<<<<<<",
                 " L898902C36UTO7408122F1204159ZE184226B<<<<<10 \t") +
               // A third line of the zone's kind is not read.
               "P<UTOOTHER<<NAME<<<<<<<<<<<<<<<<<<<<<<<<<<<<<\r\n",
           mrz);
  EXPECT_EQ(mrz.ErrorText, "");
  EXPECT_EQ(mrz.Line1, kLine1);
  EXPECT_EQ(mrz.Line2, kLine2);
  EXPECT_EQ(mrz.DocumentType, "P");
  EXPECT_EQ(mrz.IssuingState, "UTO");
  EXPECT_EQ(mrz.Surname, "ERIKSSON");
  EXPECT_EQ(mrz.GivenNames, "ANNA MARIA");
  EXPECT_EQ(mrz.DocumentNumber, "L898902C3");
  EXPECT_EQ(mrz.Nationality, "UTO");
  EXPECT_EQ(mrz.BirthDate, "740812");
  EXPECT_EQ(mrz.Sex, "F");
  EXPECT_EQ(mrz.ExpiryDate, "120415");
  EXPECT_TRUE(mrz.Succeeded());
  EXPECT_EQ(FormatMRZ(mrz),
            "Тип документа       P         \r\n"
            "Государство выдачи  UTO       \r\n"
            "Фамилия             ERIKSSON  \r\n"
            "Имя                 ANNA MARIA\r\n"
            // The label is longer than its 20 columns.
            "Серия/номер документаL898902C3 \r\n"
            "Гражданство         UTO       \r\n"
            "Дата рождения       740812    \r\n"
            "Пол                 F         \r\n"
            "Срок оконч.         120415    \r\n");
}

TEST_F(MRZTest, ANameWithoutTheSeparatorIsAllSurnameAndTwoLineCardsCount) {
  TMRZ mrz;
  // A card's zone of 36 characters a line.
  ParseMRZ(Lines("I<UTOSTEVENSON<<PETER<JOHN<<<<<<<<<<", "D231458907UTO3407127M9507122<<<<<<<2"),
           mrz);
  ASSERT_EQ(mrz.ErrorText, "");
  EXPECT_EQ(mrz.DocumentType, "I");
  EXPECT_EQ(mrz.Surname, "STEVENSON");
  EXPECT_EQ(mrz.GivenNames, "PETER JOHN");
  EXPECT_EQ(mrz.DocumentNumber, "D23145890");
  EXPECT_EQ(mrz.Sex, "M");
  EXPECT_EQ(mrz.BirthDate, "340712");
  EXPECT_EQ(mrz.ExpiryDate, "950712");
  // The line's "<<" lies before the name field, which has none.
  ParseMRZ(Lines("P<<<<ERIKSSON<ANNA<MARIA<XXXXXXXXXXXXXXXXXXX", kLine2), mrz);
  ASSERT_EQ(mrz.ErrorText, "");
  EXPECT_EQ(mrz.IssuingState, "");
  EXPECT_EQ(mrz.Surname, "ERIKSSON ANNA MARIA XXXXXXXXXXXXXXXXXXX");
  EXPECT_EQ(mrz.GivenNames, "");
}

TEST_F(MRZTest, ADamagedZoneIsRefused) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no text", ""},
      {"one line", Lines(kLine1, "")},
      {"the second line cut", Lines(kLine1, "L898902C36UTO7408122F12041<<")},
      {"both lines cut", "P<UTOERIKSSON<<ANNA\r\nL898902C36<<\r\n"},
      {"a misread number", Lines(kLine1, "L898902C46UTO7408122F1204159ZE184226B<<<<<10")},
      {"a misread birth date", Lines(kLine1, "L898902C36UTO7408182F1204159ZE184226B<<<<<10")},
      {"a misread expiry", Lines(kLine1, "L898902C36UTO7408122F1204169ZE184226B<<<<<10")},
      {"a letter for a digit", Lines(kLine1, "L898902C36UTO74O8122F1204159ZE184226B<<<<<10")},
      {"a filler for a check digit", Lines(kLine1, "L898902C3<UTO7408122F1204159ZE184226B<<<<<10")},
      // Letters that the OCR reads for digits keep the check sum: a date
      // holds digits or fillers only.
      {"G for 6 in the birth date", Lines(kLine1, "L898902C36UTO7G08128F1204159ZE184226B<<<<<10")},
      {"A for 0 in the birth date", Lines(kLine1, "L898902C36UTO74A8122F1204159ZE184226B<<<<<10")},
      {"U for 0 in the birth date", Lines(kLine1, "L898902C36UTO74U8122F1204159ZE184226B<<<<<10")},
      {"letters among fillers", Lines(kLine1, "L898902C36UTO50<A<R2F1204159ZE184226B<<<<<10")},
      {"L for 1 in the expiry", Lines(kLine1, "L898902C36UTO7408122FL204159ZE184226B<<<<<10")},
  };
  for (const auto& c : cases) {
    TMRZ mrz;
    ParseMRZ(c.text, mrz);
    EXPECT_EQ(mrz.ErrorText, _SMRZNotRecognized) << c.what;
    EXPECT_FALSE(mrz.Succeeded()) << c.what;
    EXPECT_EQ(mrz.Surname + mrz.DocumentNumber + mrz.Line1 + mrz.Line2, "") << c.what;
    EXPECT_EQ(FormatMRZ(mrz), "Неудачное распознавание\r\n\r\n") << c.what;
  }
}

TEST_F(MRZTest, TheEngineReadsADrawnPassportPage) {
  ASSERT_TRUE(OCRDLLLoaded()) << "the engine library is installed by scripts/install-deps";
  for (const char* format : {"PNG", "JPG"}) {
    const std::string file = dir_ / (std::string("page.") + format);
    ASSERT_TRUE(mrztest::PassportPage().save(QString::fromStdString(file), format, 92));
    TMRZ mrz;
    RecognizeMRZ(file, mrz);
    EXPECT_EQ(mrz.ErrorText, "") << format << "\n" << mrz.Line1 << "\n" << mrz.Line2;
    EXPECT_EQ(mrz.Line1, mrztest::kLine1) << format;
    EXPECT_EQ(mrz.Line2, mrztest::kLine2) << format;
    EXPECT_EQ(mrz.Surname + "|" + mrz.GivenNames + "|" + mrz.DocumentNumber + "|" +
                  mrz.Nationality + "|" + mrz.BirthDate + "|" + mrz.Sex + "|" + mrz.ExpiryDate,
              "DUPONT|JEAN PIERRE|18FP72514|FRA|850312|M|300611")
        << format;
    EXPECT_FALSE(std::filesystem::exists(file)) << "the picture goes after the recognition";
  }
  // A page whose zone was cut off below its first line.
  const std::string cut = dir_ / "cut.png";
  mrztest::PassportPage(mrztest::kLine1, "").save(QString::fromStdString(cut), "PNG");
  TMRZ mrz;
  RecognizeMRZ(cut, mrz);
  EXPECT_EQ(mrz.ErrorText, _SMRZNotRecognized);
  EXPECT_FALSE(std::filesystem::exists(cut));
}

TEST_F(MRZTest, WithoutTheEngineTheZoneIsNotReadAndThePictureKept) {
  const std::string file = dir_ / "page.png";
  ASSERT_TRUE(mrztest::PassportPage().save(QString::fromStdString(file), "PNG"));
  EXPECT_FALSE(BindTesseract(dir_ / "none.so", dir_ / "none.so"));
  TMRZ mrz;
  RecognizeMRZ(file, mrz);
  EXPECT_EQ(mrz.ErrorText, _SMRZLibraryNotFound);
  EXPECT_EQ(FormatMRZ(mrz), "Не найдена библиотека для распознования!\r\n\r\n");
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
