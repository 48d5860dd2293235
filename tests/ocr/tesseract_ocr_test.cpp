#include "ocr/tesseract_ocr.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <fstream>
#include <set>

#include "ocr/tess_dll.h"
#include "platform/classes/lists.h"
#include "tests/ocr/passport_page.h"
#include "tests/support/temp_dir.h"
#include "kalo_test_paths.h"

namespace {

// Runs of white space as one blank, the ends trimmed.
std::string Normalised(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    if (!blank)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

class OcrTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "kalo-tesseract-tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) app_ = new QGuiApplication(argc, argv);
  }
  // Every test leaves the real engine bound.
  void TearDown() override { BindTesseract(kTesseractLibrary, kLeptonicaLibrary); }

  static inline QGuiApplication* app_ = nullptr;
  TempDir dir_;
};

TEST_F(OcrTest, ReadsTheSurnameAndNumberOfAPassportPageInEveryFormat) {
  ASSERT_TRUE(OCRDLLLoaded()) << "the engine library is installed by scripts/install-deps";
  const QImage page = ocrtest::PassportPage();
  page.save(QString::fromStdString(dir_ / "page.png"), "PNG");
  ASSERT_TRUE(page.save(QString::fromStdString(dir_ / "page.jpg"), "JPG", 92));
  ASSERT_TRUE(ocrtest::SaveTiff(page, dir_ / "page.tif"));
  for (const char* file : {"page.png", "page.jpg", "page.tif"}) {
    TRecognizer recognizer(dir_ / file, "rus+eng");
    const std::string text = Normalised(recognizer.GetAllWords());
    EXPECT_NE(text.find(ocrtest::kSurname), std::string::npos) << file << ": " << text;
    EXPECT_NE(text.find(ocrtest::kNumber), std::string::npos) << file << ": " << text;
    EXPECT_EQ(recognizer.GetABlock(0, 0, 10, 10).size(), recognizer.GetAllWords().size())
        << "the rectangle does not narrow the recognition";
  }
  TRecognizer missing(dir_ / "none.png", "rus");
  EXPECT_THROW(missing.GetAllWords(), EOCRDLL);
}

TEST_F(OcrTest, AnEngineThatCannotBeBoundOrStartedRaisesEOCRDLL) {
  EXPECT_THROW(TRecognizer(dir_ / "page.png", "xx_none"), EOCRDLL) << "no data for the language";

  const struct {
    std::string engine;
    std::string picture;
  } broken[] = {{dir_ / "missing.so", kLeptonicaLibrary},
                {KALO_TESS_NINE_SYMBOLS, kLeptonicaLibrary},
                {kTesseractLibrary, dir_ / "missing-lept.so"}};
  for (const auto& b : broken) {
    EXPECT_FALSE(BindTesseract(b.engine, b.picture)) << b.engine;
    EXPECT_FALSE(OCRDLLLoaded());
    EXPECT_EQ(tessdll::TessBaseAPICreate, nullptr) << "nothing stays bound";
    try {
      TRecognizer recognizer(dir_ / "page.png", "rus");
      ADD_FAILURE() << "no exception";
    } catch (const EOCRDLL& e) {
      EXPECT_EQ(e.Message(), "Tesseract DLL not loaded");
    }
  }
}

TEST_F(OcrTest, LanguagesAreTheDataFilesCodesOnceEach) {
  for (const char* name : {"rus.traineddata", "eng.traineddata", "rus.old.traineddata", "notes.txt",
                           "deu.traineddata.bak"}) {
    std::ofstream(dir_ / name) << "x";
  }
  const std::string saved = global_TessDataDir;
  global_TessDataDir = dir_.path();
  TStringList list;
  list.Add("stale");
  GetOCRLanguages(&list);
  global_TessDataDir = saved;
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0), "eng");
  EXPECT_EQ(list.Get(1), "rus");

  GetOCRLanguages(&list);
  std::set<std::string> installed;
  for (int i = 0; i < list.Count(); ++i) installed.insert(list.Get(i));
  EXPECT_TRUE(installed.count("rus") == 1 && installed.count("eng") == 1);
}

TEST(OcrText, Utf8BecomesCodePage1251WithUnknownCharactersMarked) {
  auto u8 = [](const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); };
  const struct {
    std::string utf8;
    std::string expected;
  } cases[] = {{u8(u8"Паспорт №1"), "Паспорт №1"},
               {u8(u8"ﬁle"), "?le"},
               {"a\xFF"
                "b",
                "a?b"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(OcrTextTo1251(c.utf8), c.expected) << c.utf8;
}

}  // namespace
