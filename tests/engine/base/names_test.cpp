// Canonical file names, extensions and ASCII case folding.
#include "engine/base/names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os/codepage.h"

namespace {

// A scratch folder with a mixed-case sub-folder and file, made current for
// the test and removed after.
class CanonicalNames : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/kalo-names-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    root_ = templ;
    std::filesystem::create_directory(root_ + "/Data");
    std::filesystem::create_directory(root_ + "/Data/trans");
    {
      std::FILE* f = std::fopen((root_ + "/Data/Guest.ksb").c_str(), "w");
      std::fclose(f);
    }
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(root_ + "/Data");
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(root_);
  }

  std::string Canon(const std::string& src) {
    std::string dest;
    EXPECT_EQ(amCanonizeName(dest, src), 0) << src;
    return dest;
  }

  std::string root_;  // ASCII, so 1251 and UTF-8 agree
  std::filesystem::path saved_;
};

}  // namespace

TEST_F(CanonicalNames, ExistingComponentsKeepTheirSpellingNewOnesAreUpperCase) {
  struct Case {
    std::string src;       // relative to the current folder root/Data, or absolute
    std::string relative;  // expected, after root_
  } cases[] = {
      {"guest.ksb", "/Data/Guest.ksb"},  // found without case
      {"GUEST.KSB", "/Data/Guest.ksb"},
      {"registry.ksb", "/Data/REGISTRY.KSB"},  // new file: upper case
      {"TRANS/kestar.trt", "/Data/trans/KESTAR.TRT"},
      {"./new/../Guest.ksb", "/Data/Guest.ksb"},  // "." and ".." folded away
      {"new/sub/t", "/Data/NEW/SUB/T"},           // everything from a missing component on
      {"..//data///x", "/Data/X"},
      {"\xF2\xE0\xE1\xEB", "/Data/\xD2\xC0\xC1\xCB"},  // Cyrillic folds in code page 1251
  };
  for (const Case& c : cases) EXPECT_EQ(Canon(c.src), root_ + c.relative) << c.src;
  // Absolute names resolve the same way, whatever case their folders are given in.
  EXPECT_EQ(Canon(root_ + "/DATA/guest.KSB"), root_ + "/Data/Guest.ksb");
  EXPECT_EQ(Canon(root_ + "/data/Trans/"), root_ + "/Data/trans");
  EXPECT_EQ(Canon("/"), "/");
}

TEST_F(CanonicalNames, ExactSpellingWinsOverAFoldedMatch) {
  {
    std::FILE* f = std::fopen((root_ + "/Data/GUEST.KSB").c_str(), "w");
    std::fclose(f);
  }
  EXPECT_EQ(Canon("GUEST.KSB"), root_ + "/Data/GUEST.KSB");
  EXPECT_EQ(Canon("Guest.ksb"), root_ + "/Data/Guest.ksb");
  // Neither spelled exactly: the smaller name, independent of the listing order.
  EXPECT_EQ(Canon("guest.ksb"), root_ + "/Data/GUEST.KSB");
}

TEST_F(CanonicalNames, TooLongNameFailsInsteadOfBeingCut) {
  std::string dest = "old";
  EXPECT_EQ(amCanonizeName(dest, std::string(200, 'a')), -62);
  EXPECT_EQ(dest, "");
  const std::string fits(kMaxCanonicalName - (root_.size() + 6), 'b');
  EXPECT_EQ(amCanonizeName(dest, fits), 0);
  EXPECT_EQ(dest.size(), kMaxCanonicalName);
}

TEST(FileNames, ExtensionIsFromTheLastDotOfTheLastComponent) {
  struct Case {
    const char* name;
    const char* ext;
  } cases[] = {
      {"/a/b/GUEST.KSB", ".KSB"},
      {"/a/b/archive.tar.gz", ".gz"},
      {"/a.dir/NAME", ""},
      {"NAME", ""},
      {"NAME.", "."},
      {"", ""},
  };
  for (const Case& c : cases) {
    const char* ext = amGetFileExt(c.name);
    EXPECT_STREQ(ext, c.ext) << c.name;
    EXPECT_GE(ext, c.name);  // points into the name
  }
}

TEST(FileNames, CaseFoldingTouchesAsciiLettersOnly) {
  std::string s = "azAZ09_\xE0\xC0[`{@";
  amCaseUp(s.data(), static_cast<uint32_t>(s.size()));
  EXPECT_EQ(s, "AZAZ09_\xE0\xC0[`{@");
  amCaseLow(s.data(), 3);
  EXPECT_EQ(s, "azaZ09_\xE0\xC0[`{@");
}
