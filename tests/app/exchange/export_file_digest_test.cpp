// The notification digest: the DOM text it is taken over, the golden digests
// of the fixture files (recomputed by an independent script), the results of
// files it cannot handle, and a save that never leaves a half-written file.
#include "app/exchange/export_file_digest.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "app/exchange/dom_text.h"
#include "platform/os/fault_fs.h"
#include "platform/os/file.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/temp_dir.h"
#include "kalo_test_paths.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(KALO_FIXTURES_DIR) + "/export_digest/";

std::string ReadBytes(const std::string& name) {
  std::string bytes;
  EXPECT_EQ(os::ReadWholeFile(*os::DefaultFileSystem(), name, &bytes), 0) << name;
  return bytes;
}

std::string DomText(const std::string& xml) {
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  EXPECT_NE(doc, nullptr) << xml;
  if (doc == nullptr) return {};
  std::string text;
  AppendDomText(doc, &text);
  xmlFreeDoc(doc);
  return text;
}

// The digest stored in a saved file (in an ASCII-compatible encoding); empty
// when the element holds no 32 upper-case hexadecimal digits.
std::string StoredDigest(const std::string& bytes) {
  const std::string open = "<ds:DigestValue>";
  const size_t at = bytes.find(open);
  if (at == std::string::npos) return {};
  const std::string digest = bytes.substr(at + open.size(), 32);
  const bool hex =
      digest.size() == 32 && digest.find_first_not_of("0123456789ABCDEF") == std::string::npos;
  return hex && bytes.compare(at + open.size() + 32, 17, "</ds:DigestValue>") == 0 ? digest : "";
}

TEST(ExportDigestDomText, WritesTheDocumentAsTheDigestRulesSay) {
  struct Case {
    const char* xml;
    const char* text;
  } cases[] = {
      // The declaration loses its encoding and keeps standalone; no
      // declaration stays none.
      {"<?xml version=\"1.0\" encoding=\"windows-1251\"?><a/>",
       "<?xml version=\"1.0\"?>\r\n<a/>\r\n"},
      {"<?xml version='1.0' standalone='no'?><a/>",
       "<?xml version=\"1.0\" standalone=\"no\"?>\r\n<a/>\r\n"},
      {"<a></a>", "<a/>\r\n"},
      // Blanks are text: an element holding one is a pair of tags.
      {"<a> <b></b>\t</a>", "<a> <b/>\t</a>\r\n"},
      {"<a x='say \"hi\" &amp; go' y=\"&lt;&gt;'\"/>",
       "<a x=\"say &quot;hi&quot; &amp; go\" y=\"&lt;&gt;'\"/>\r\n"},
      {"<a>&lt;&amp;&gt;\"'</a>", "<a>&lt;&amp;&gt;\"'</a>\r\n"},
      // Namespace declarations before the attributes, prefixes as written.
      {"<p:a k=\"1\" xmlns:p=\"urn:p\" p:m=\"2\" xmlns=\"urn:d\"><b xmlns=\"\"/></p:a>",
       "<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\" k=\"1\" p:m=\"2\"><b xmlns=\"\"/></p:a>\r\n"},
      {"<?pi  some data?><!--c--><a><![CDATA[<&>]]><?bare?></a>",
       "<?pi some data?>\r\n<!--c-->\r\n<a><![CDATA[<&>]]><?bare?></a>\r\n"},
      // Characters outside any code page are written as themselves.
      {"<a>&#945;&#x1D11E;</a>", "<a>\xCE\xB1\xF0\x9D\x84\x9E</a>\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(DomText(c.xml), c.text) << c.xml;
}

// Equal digests in a group are the rule at work: the encoding, the blanks,
// tabs and line breaks, and what the element held make no difference.
const std::map<std::string, std::string> kGoldenDigests = {
    {"plain.xml", "07CC4C338CCBBFC3BF934280C33C0D97"},
    {"filled.xml", "07CC4C338CCBBFC3BF934280C33C0D97"},
    {"blanks.xml", "07CC4C338CCBBFC3BF934280C33C0D97"},
    {"windows1251.xml", "07CC4C338CCBBFC3BF934280C33C0D97"},
    {"no_encoding.xml", "07CC4C338CCBBFC3BF934280C33C0D97"},
    {"no_declaration.xml", "0BF83DDBDA7A1645659B57D4841C96A0"},
    {"standalone.xml", "BBA714E31F93080E56E628094EE0AFDA"},
    {"attributes.xml", "AFB4ECBC00980521F2FC153415248E73"},
    {"empty_elements.xml", "71D7AC3485C5F9ECEEE867E884FC188C"},
    {"namespaces.xml", "F557D58783F0AFAC1A65888FE6DD6BB8"},
    {"cdata_comment_pi.xml", "1EAB31D0FCFD8C09820782BE1ACC5350"},
    {"beyond_bmp.xml", "FF9EFF7EF6E5C5D776162F6B52541F07"},
    // Longer than the blocks the text is hashed in, with a text node longer
    // than one block and many short pieces across the blocks' edges.
    {"long_text.xml", "03C222278B928E80DA4F30E2561916D0"},
};

TEST(ExportDigest, GoldenFilesGetTheirDigestsAndTheIndependentScriptAgrees) {
  TempDir dir;
  std::string names;
  for (const auto& [name, digest] : kGoldenDigests) {
    const std::string file = dir / name;
    fs::copy_file(kFixtures + name, file);
    ASSERT_EQ(UpdateExportFileDigest(file), kExportDigestWritten) << name;
    const std::string saved = ReadBytes(file);
    EXPECT_EQ(StoredDigest(saved), digest) << name;
    // A second pass finds its own digest in the element and writes it again.
    ASSERT_EQ(UpdateExportFileDigest(file), kExportDigestWritten) << name;
    EXPECT_EQ(ReadBytes(file), saved) << name;
    names += " '" + file + "'";
  }
  const std::string script = std::string(KALO_FIXTURES_DIR) + "/../app/exchange/export_digest.py";
  FILE* pipe = popen(("python3 '" + script + "'" + names).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256];
  size_t lines = 0;
  while (fgets(line, sizeof line, pipe) != nullptr) {
    char computed[64], stored[64];
    ASSERT_EQ(sscanf(line, "%63s %63s", computed, stored), 2) << line;
    EXPECT_STREQ(computed, stored) << line;
    ++lines;
  }
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(lines, kGoldenDigests.size());
}

// The saved file is the package's file with the digest put into the element
// and nothing else changed but what the parser normalises (CR LF to LF); it
// keeps its encoding and its declaration, or the lack of one. (libxml2 does
// move an element's namespace declarations before its other attributes, and
// writes an empty pair of tags as one; the digest is the same either way.)
TEST(ExportDigest, TheSavedFileDiffersOnlyByTheDigest) {
  const auto withDigest = [](std::string bytes, const std::string& digest) {
    for (size_t at; (at = bytes.find('\r')) != std::string::npos;) bytes.erase(at, 1);
    const std::string open = "<ds:DigestValue>", close = "</ds:DigestValue>";
    const size_t from = bytes.find(open) + open.size();
    return bytes.replace(from, bytes.find(close) - from, digest);
  };
  TempDir dir;
  for (const char* name : {"plain.xml", "filled.xml", "windows1251.xml", "no_declaration.xml"}) {
    const std::string file = dir / name;
    fs::copy_file(kFixtures + name, file);
    ASSERT_EQ(UpdateExportFileDigest(file), kExportDigestWritten) << name;
    EXPECT_EQ(ReadBytes(file), withDigest(ReadBytes(kFixtures + name), kGoldenDigests.at(name)))
        << name;
  }
}

TEST(ExportDigest, FilesItCannotHandleStayAsTheyWere) {
  TempDir dir;
  const struct {
    const char* name;
    int result;
  } cases[] = {{"no_element.xml", kExportDigestNoElement},
               {"malformed.xml", kExportDigestUnreadable}};
  for (const auto& c : cases) {
    const std::string file = dir / c.name;
    fs::copy_file(kFixtures + c.name, file);
    EXPECT_EQ(UpdateExportFileDigest(file), c.result) << c.name;
    EXPECT_EQ(ReadBytes(file), ReadBytes(kFixtures + c.name)) << c.name;
  }
  EXPECT_EQ(UpdateExportFileDigest(dir / "missing.xml"), kExportDigestUnreadable);
}

TEST(ExportDigest, AFailedSaveGivesFourAndLeavesThePackagesFile) {
  TempDir dir;
  const std::string file = dir / "plain.xml";
  fs::copy_file(kFixtures + "plain.xml", file);
  const std::string original = ReadBytes(file);
  os::FaultFileSystem faults;
  os::ScopedFileSystem scoped(&faults);
  faults.SetFreeSpace(100);  // less than the document
  EXPECT_EQ(UpdateExportFileDigest(file), kExportDigestNotSaved);
  faults.SetFreeSpace(std::nullopt);
  EXPECT_EQ(ReadBytes(file), original);
  // A write that the folder refuses.
  const std::string locked = dir / "gone";
  fs::create_directory(locked);
  fs::copy_file(kFixtures + "plain.xml", locked + "/plain.xml");
  faults.FailWrite(1, EACCES);
  EXPECT_EQ(UpdateExportFileDigest(locked + "/plain.xml"), kExportDigestNotSaved);
  EXPECT_EQ(ReadBytes(locked + "/plain.xml"), original);
  EXPECT_EQ(fs::directory_iterator(locked)->path().filename(), "plain.xml");
}

TEST(ExportDigest, ACrashAtAnyStepLeavesTheOldFileOrTheNewOne) {
  TempDir dir;
  const std::string file = dir / "plain.xml";
  fs::copy_file(kFixtures + "plain.xml", file);
  const std::string original = ReadBytes(file);
  ASSERT_EQ(UpdateExportFileDigest(file), kExportDigestWritten);
  const std::string digested = ReadBytes(file);
  for (uint64_t step = 1;; ++step) {
    os::ReplaceFile(*os::DefaultFileSystem(), file, original.data(), original.size());
    os::FaultFileSystem faults;
    faults.DropUnsyncedEntries(true);
    os::ScopedFileSystem scoped(&faults);
    bool crashed = false;
    faults.BeforeChange(step, [&] {
      faults.SimulateCrash();
      crashed = true;
    });
    UpdateExportFileDigest(file);
    faults.SimulateCrash();
    const std::string after = ReadBytes(file);
    EXPECT_TRUE(after == original || after == digested) << "step " << step;
    if (!crashed) break;
  }
}

TEST(ExportDigest, DamagedDocumentsGiveAResultNeverACrash) {
  const std::string good =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?><n xmlns:ds=\"urn:d\" a=\"&amp;\">"
      "<t>\xC8\xC3</t><!--c--><![CDATA[x]]><ds:DigestValue>AB</ds:DigestValue></n>";
  ForEachDamagedCopy(good, {0x01, 0x20, 0x80}, [](const std::string& bytes) {
    std::string saved, error;
    const int result = DigestExportDocument(bytes, &saved, &error);
    EXPECT_TRUE(result == kExportDigestWritten || result == kExportDigestUnreadable ||
                result == kExportDigestNoElement);
    if (result != kExportDigestWritten) {
      EXPECT_FALSE(error.empty());
    }
  });
}

}  // namespace
