// Reading a passport's machine-readable zone: the lines found in recognised
// text and cut into fields, damaged zones refused, the text shown to the
// user, and a drawn passport page read by the real engine.
#include "app/ocr/mrz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/ocr/mrz_image.h"
#include "ocr/tess_dll.h"
#include "ocr/tesseract_ocr.h"
#include "tests/app/ocr/mrz_pages.h"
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

// The specimen's zone taken whole.
void ExpectSpecimen(const TMRZ& MRZ, const char* What) {
  EXPECT_EQ(MRZ.ErrorText, "") << What;
  EXPECT_EQ(MRZ.Line1, kLine1) << What;
  EXPECT_EQ(MRZ.Line2, kLine2) << What;
}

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
            // The labels' column fits the longest label.
            "Тип документа          P         \r\n"
            "Государство выдачи     UTO       \r\n"
            "Фамилия                ERIKSSON  \r\n"
            "Имя                    ANNA MARIA\r\n"
            "Серия/номер документа  L898902C3 \r\n"
            "Гражданство            UTO       \r\n"
            "Дата рождения          740812    \r\n"
            "Пол                    F         \r\n"
            "Срок оконч.            120415    \r\n");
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
      {"a filler for a check digit", Lines(kLine1, "L898902C3<UTO7408122F1204159ZE184226B<<<<<10")},
      // A letter read for a digit is put right, and the check digit then
      // refuses the date.
      {"A for 0 in the birth date", Lines(kLine1, "L898902C36UTO74A8122F1204159ZE184226B<<<<<10")},
      {"letters among fillers", Lines(kLine1, "L898902C36UTO50<A<R2F1204159ZE184226B<<<<<10")},
      {"a sex that is none", Lines(kLine1, "L898902C36UTO7408122N1204159ZE184226B<<<<<10")},
      {"a number no single reading of which its digit takes",
       Lines(kLine1, "L8989O2C35UTO7408122F1204159ZE184226B<<<<<10")},
      {"a character too many that no single one left out puts right",
       Lines(kLine1, "L898902C36UTO7408122F1204169ZE184226B<<<<<<10")},
      {"fillers before the number's characters",
       Lines(kLine1, "<<<<<<S8<0UTO7408122F1204159ZE184226B<<<<<12")},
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

// The zone holds capitals, digits and fillers only, each field of the
// second line digits or letters: what the engine reads for another
// character of the field is put right, and kept when the check digits then
// match (their weights catch every single wrong digit).
TEST_F(MRZTest, CharactersReadForOthersArePutRightWhereTheCheckDigitsAgree) {
  const struct {
    const char* what;
    std::string line1, line2;
  } cases[] = {
      {"O for 0 in the birth date", kLine1, "L898902C36UTO74O8122F1204159ZE184226B<<<<<10"},
      {"L for 1 in the expiry", kLine1, "L898902C36UTO7408122FL204159ZE184226B<<<<<10"},
      {"fillers read as small letters", "P<UTOERIKSSON<<ANNA<MARIAcccecece<<<<<<<<<<<",
       "L898902C36UTO7408122F1204159ZE184226B<<<<<10"},
      {"a filler too many and 1 for I", "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<",
       "L898902C36UT07408122F1204159ZE184226B<<<<<10"},
      {"the composite digit", kLine1, "L898902C36UTO7408122F1204159ZE184226B<<<<<15"},
      {"the personal number's check digit", kLine1, "L898902C36UTO7408122F1204159ZE184226B<<<<<70"},
      {"one reading of the number that its digit takes", kLine1,
       "L8989O2C36UTO7408122F1204159ZE184226B<<<<<10"},
      // The engine reads a long run of fillers short, by many in the first
      // line, by one in the second, and a character it is unsure of twice.
      {"fillers short at the first line's end", "P<UTOERIKSSON<<ANNA<MARIA<<<<<", kLine2},
      {"a filler lost in the second line", kLine1, "L898902C36UTO7408122F1204159ZE184226B<<<<10"},
      {"a character read twice", kLine1, "L898902C36UTO7408122F12041559ZE184226B<<<<<10"},
      {"a filler too many in both lines", std::string(kLine1) + "<",
       "L898902C36UTO7408122F1204159ZE184226B<<<<<<10"},
      {"the composite digit read twice", kLine1, "L898902C36UTO7408122F1204159ZE184226B<<<<<1Q0"},
  };
  for (const auto& c : cases) {
    TMRZ mrz;
    ParseMRZLines(c.line1, c.line2, mrz);
    ExpectSpecimen(mrz, c.what);
  }
  // G for 6 keeps a check sum (G counts 16): read as the 6 it stands for.
  TMRZ mrz;
  ParseMRZ(Lines(kLine1, "L898902C36UTO7G08128F1204159ZE184226B<<<<<10"), mrz);
  EXPECT_EQ(mrz.BirthDate, "760812");
}

// A zone line as the engine reads it character by character: one symbol a
// character at the zone's pitch (40 pixels), each read surely.
std::vector<TOcrSymbol> Read(const std::string& Line) {
  std::vector<TOcrSymbol> symbols;
  for (size_t i = 0; i < Line.size(); ++i) {
    const int left = 12 + 40 * static_cast<int>(i);
    symbols.push_back({left, 20, left + 28, 66, {{std::string(1, Line[i]), 96.0f}}});
  }
  return symbols;
}

// The line read with the symbol at Place read as First, the engine
// weighing Others too.
std::vector<TOcrSymbol> ReadAs(std::vector<TOcrSymbol> Symbols, size_t Place, char First,
                               std::vector<std::pair<std::string, float>> Others) {
  Symbols[Place].Choices = {{std::string(1, First), 70.0f}};
  for (auto& other : Others) Symbols[Place].Choices.push_back(other);
  return Symbols;
}

// Read character by character, the zone's lines are laid into their places
// by where each character stands, and of what the engine weighed for a
// place, the reading that the check digits take.
TEST_F(MRZTest, AZoneReadCharacterByCharacterTakesTheReadingsItsCheckDigitsMatch) {
  const std::vector<TOcrSymbol> line1 = Read(kLine1), line2 = Read(kLine2);
  // A filler the engine passed over in the second line's run, and the first
  // line's trailing run read only in part.
  std::vector<TOcrSymbol> skipped = line2;
  skipped.erase(skipped.begin() + 39);
  std::vector<TOcrSymbol> shortFirst(line1.begin(), line1.begin() + 30);
  // The O of ERIKSSON read twice, as 0 and as O, in its one place.
  std::vector<TOcrSymbol> twice = line1;
  TOcrSymbol zero = twice[12];
  zero.Left -= 8;
  zero.Right -= 14;
  zero.Choices = {{"0", 90.0f}, {"O", 80.0f}};
  twice.insert(twice.begin() + 12, zero);
  const struct {
    const char* what;
    std::vector<TOcrSymbol> first, second;
  } taken[] = {
      {"as read", line1, line2},
      {"fillers passed over", shortFirst, skipped},
      {"a letter read twice", twice, line2},
      {"a letter of the number read for another, the right one weighed too", line1,
       ReadAs(line2, 7, 'G', {{"C", 60.0f}, {"6", 30.0f}})},
      {"a letter read for a check digit, the digit weighed", line1,
       ReadAs(line2, 9, 'G', {{"6", 40.0f}})},
      {"the composite digit's second choice", line1, ReadAs(line2, 43, '6', {{"0", 55.0f}})},
  };
  for (const auto& c : taken) {
    TMRZ mrz;
    ParseMRZSymbols(c.first, c.second, mrz);
    ExpectSpecimen(mrz, c.what);
  }
  const struct {
    const char* what;
    std::vector<TOcrSymbol> second;
  } refused[] = {
      // C (12) and 2 differ by ten: both match every check digit.
      {"two readings the check digits take alike",
       ReadAs(line2, 7, 'G', {{"C", 60.0f}, {"2", 60.0f}})},
      {"the right reading weighed too little", ReadAs(line2, 7, 'G', {{"C", 10.0f}})},
      {"a wrong date that no weighed reading puts right", ReadAs(line2, 15, '9', {{"8", 5.0f}})},
      {"too few characters to tell the places", Read("L898")},
  };
  for (const auto& c : refused) {
    TMRZ mrz;
    ParseMRZSymbols(line1, c.second, mrz);
    EXPECT_EQ(mrz.ErrorText, _SMRZNotRecognized) << c.what;
    EXPECT_EQ(mrz.Line2, "") << c.what;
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

// Reads the scans of Count seeds from First on through the program's road.
// A zone refused is read again by the clerk; a zone taken must be the one
// drawn in every field it gives (a wrong zone would reach a card), which is
// reported with what was read. Returns how many gave both lines exactly.
int ReadScans(const TempDir& Dir, uint32_t First, int Count, int* Refused = nullptr) {
  int exact = 0;
  for (uint32_t seed = First; seed < First + static_cast<uint32_t>(Count); ++seed) {
    const mrzpages::TPage page = mrzpages::MakePage(seed);
    const std::string file = Dir / ("scan" + std::to_string(seed) + ".jpg");
    EXPECT_TRUE(page.Image.save(QString::fromStdString(file), "JPG", 85));
    TMRZ mrz, drawn;
    RecognizeMRZ(file, mrz);
    ParseMRZ(page.Line1 + "\n" + page.Line2, drawn);
    exact += mrz.Line1 == page.Line1 && mrz.Line2 == page.Line2;
    if (!mrz.Succeeded()) {
      if (Refused != nullptr) ++*Refused;
      continue;
    }
    // The check digits tell every wrong character but a letter for the
    // digit of its value (G counts 16 as 6 does) or a filler for 0.
    const auto sameValue = [](const std::string& A, const std::string& B) {
      if (A.size() != B.size()) return false;
      for (size_t i = 0; i < A.size(); ++i) {
        const auto value = [](char c) {
          return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? (c - 'A' + 10) % 10 : 0;
        };
        if (value(A[i]) != value(B[i])) return false;
      }
      return true;
    };
    EXPECT_TRUE(sameValue(mrz.Line2, page.Line2))
        << "seed " << seed << " skew " << page.Skew << "\n"
        << mrz.Line2 << "\n"
        << page.Line2;
    EXPECT_EQ(mrz.BirthDate + "|" + mrz.ExpiryDate + "|" + mrz.Sex,
              drawn.BirthDate + "|" + drawn.ExpiryDate + "|" + drawn.Sex)
        << "seed " << seed;
  }
  return exact;
}

TEST_F(MRZTest, ScansAt200DpiWithNoiseAndSkewAreReadOrRefused) {
  ASSERT_TRUE(OCRDLLLoaded());
  const mrzpages::TPage first = mrzpages::MakePage(1);
  if (const char* keep = std::getenv("KALO_PICTURES_DIR"))
    first.Image.save(QString::fromStdString(std::string(keep) + "/mrz_scan_200dpi.png"));
  // The zone made is a valid one.
  TMRZ made;
  ParseMRZ(first.Line1 + "\n" + first.Line2, made);
  EXPECT_TRUE(made.Succeeded()) << first.Line1 << "\n" << first.Line2;
  // The zone is found on the page and its skew measured.
  const std::string file = dir_ / "first.png";
  ASSERT_TRUE(first.Image.save(QString::fromStdString(file), "PNG"));
  const TGrayPicture grey = ReadGrayPicture(file);
  EXPECT_NEAR(MeasureSkew(grey), first.Skew, 0.2);
  const std::vector<TGrayPicture> zone = CutZoneLines(grey);
  ASSERT_EQ(zone.size(), 2u);
  EXPECT_GT(zone[0].Width, 8 * zone[0].Height) << "a line of 44 characters, straightened";
  EXPECT_EQ(zone[1].Height, zone[0].Height);
  // A page without print has no zone.
  TGrayPicture blank{400, 300, 200, std::vector<uint8_t>(400 * 300, 240)};
  EXPECT_TRUE(CutZoneLines(blank).empty());
  // Ten scans: of those seeds the zone's lines cut out, straightened and
  // enlarged, read character by character and laid into their places, are
  // all read whole (the first's given name has a letter the engine reads
  // twice, as 0 and as O, in one place).
  EXPECT_EQ(ReadScans(dir_, 1, 10), 10);
}

// The count over a hundred scans, run by hand:
// --gtest_also_run_disabled_tests --gtest_filter='*HundredScans*'.
TEST_F(MRZTest, DISABLED_HundredScansAreCounted) {
  ASSERT_TRUE(OCRDLLLoaded());
  int refused = 0;
  const int exact = ReadScans(dir_, 1, 100, &refused);
  std::printf("exact %d of 100, refused %d\n", exact, refused);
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
