/*
 * Writes small samples to a temporary file and checks what IsHtmlFile says about their size, tag
 * and zero bytes.
 */
#include "downloader/transfer/html_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "tests/support/temp_dir.h"

namespace {

// Returns exactly size bytes: the closing part is 9 bytes long, so the text is padded to size - 9
// first. The head and "<body>" must fit in that.
std::string Page(size_t size, const std::string& head) {
  std::string text = head + "\r\n<body>";
  text.resize(size - 9, 'x');
  return text + "</body>\r\n";
}

}  // namespace

TEST(IsHtmlFileTest, SmallPagesAreRecognisedLargeOrBinaryFilesAreNot) {
  TempDir dir;
  std::string junk(4096, '\0');
  std::mt19937 random(7);
  // Yields 1 to 255, so the zero set below at index 3 is the only one.
  for (char& c : junk) c = static_cast<char>(random() % 255 + 1);
  junk[3] = '\0';
  junk[200] = '\n';
  junk.replace(100, 6, "\n<HTML>");  // a line after one that holds a zero
  struct Case {
    const char* name;
    std::string bytes;
    bool html;
  };
  // Samples with a zero give their length of 11, since a plain literal would end at the zero.
  for (const Case& c : std::vector<Case>{
           {"page of 30 KB", Page(30720, "<!DOCTYPE HTML PUBLIC>"), true},
           {"page of 31 KB", Page(31744, "<!DOCTYPE HTML PUBLIC>"), false},
           {"lower case tag, not first line", "update\n  <html>\n", true},
           {"no line end at all", "<!doctype html>", true},
           {"zero byte first", std::string("a\0b\n<HTML>\n", 11), false},
           {"zero byte after the tag", std::string("<HTML>\na\0b\n", 11), true},
           {"random bytes", junk, false},
           {"plain text", "update.date_time=01.01.2025\n", false},
           {"empty", "", false},
           {"cut tag", "<!DOCTYPE HT", false},
       }) {
    const std::string path = dir / "f";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(IsHtmlFile(path), c.html) << c.name;
  }
  EXPECT_FALSE(IsHtmlFile(dir / "missing"));
}
