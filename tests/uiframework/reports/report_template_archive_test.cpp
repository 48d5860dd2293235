// A report kept with its template in one archive: the entries it needs, the
// order and names it writes, and stored names that would leave the folder.
#include "uiframework/reports/report_template_archive.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sstream>

#include "platform/classes/memory_stream.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/office_files.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/seven_zip.h"

namespace {

// An archive of the named entries (each holding its own name).
Owned<TMemoryStream> ArchiveOf(const std::vector<std::string>& names) {
  TSevenZipOutArchive out;
  for (const std::string& name : names) out.AddItem(name, "<" + name + ">");
  const std::string bytes = out.SaveToBytes("");
  auto stream = MakeOwned<TMemoryStream>();
  stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream->Seek(0, soBeginning);
  return stream;
}

TEST(ReportTemplateArchive, AnArchiveNeedsBothParts) {
  struct Case {
    std::vector<std::string> entries;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{"REPORT"}, _SArchiveNoTemplate},
           {{"TEMPLATE.rtf"}, _SArchiveNoReport},
           {{}, _SArchiveNoReportNoTemplate},
           {{"OTHER", "REPORTS"}, _SArchiveNoReportNoTemplate},
       }) {
    Owned<TMemoryStream> archive = ArchiveOf(c.entries);
    const std::string error =
        ErrorText([&] { TReportWithTemplateContainer container(archive.get()); });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  Owned<TMemoryStream> archive = ArchiveOf({"REPORT", "TEMPLATE.rtf", "TEMPLATE_OLD.rtf"});
  TReportWithTemplateContainer container(archive.get());
  EXPECT_EQ(container.Report(), "<REPORT>");
  EXPECT_EQ(container.TemplateName(), "TEMPLATE_OLD.rtf");  // the later one
  EXPECT_EQ(container.Template(), "<TEMPLATE_OLD.rtf>");
}

TEST(ReportTemplateArchive, SavedArchivesHoldTheReportFirst) {
  TempDir dir;
  testsupport::WriteFile(dir.path() + "/form.rwf", "report bytes");
  testsupport::WriteFile(dir.path() + "/form.xls", "workbook bytes");
  TReportWithTemplateContainer container;
  LoadReportAndTemplateFromFiles(container, dir.path() + "/form.rwf", dir.path() + "/form.xls");
  EXPECT_EQ(container.TemplateName(), "TEMPLATE.xls");
  TMemoryStream saved;
  container.SaveArchiveToStream(&saved);
  TSevenZipInArchive in;
  in.OpenBytes(std::string(static_cast<const char*>(saved.Memory()), saved.Size()), "");
  ASSERT_EQ(in.Items().size(), 2u);
  EXPECT_EQ(in.Items()[0].Name, "REPORT");
  EXPECT_EQ(in.Items()[0].Data, "report bytes");
  EXPECT_EQ(in.Items()[1].Name, "TEMPLATE.xls");
  EXPECT_EQ(in.Items()[1].Data, "workbook bytes");
  // Read by another reader: both entries with the archive attribute (32)
  // and the time of saving as their creation and modification time.
  const int64_t now = time(nullptr);
  testsupport::WriteFile(dir.path() + "/saved.7z",
                         std::string(static_cast<const char*>(saved.Memory()), saved.Size()));
  std::istringstream entries(testsupport::SevenZipEntries(dir.path() + "/saved.7z"));
  std::vector<std::string> names;
  for (std::string name, attributes, created, modified;
       std::getline(entries, name, '\t') && std::getline(entries, attributes, '\t') &&
       std::getline(entries, created, '\t') && std::getline(entries, modified);) {
    names.push_back(name);
    EXPECT_EQ(attributes, "32") << name;
    EXPECT_NEAR(std::stoll(created), now, 60) << name;
    EXPECT_NEAR(std::stoll(modified), now, 60) << name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"REPORT", "TEMPLATE.xls"}));
  std::filesystem::create_directory(dir.path() + "/out");
  SaveReportAndTemplateToFiles(container, dir.path() + "/out", "", "");
  EXPECT_EQ(testsupport::ReadFile(dir.path() + "/out/REPORT"), "report bytes");
  EXPECT_EQ(testsupport::ReadFile(dir.path() + "/out/TEMPLATE.xls"), "workbook bytes");
  TReportWithTemplateContainer empty;
  EXPECT_NE(ErrorText([&] { empty.SaveArchiveToStream(&saved); }).find(_SArchiveNeedsBoth),
            std::string::npos);
  EXPECT_NE(ErrorText([&] { empty.SaveTemplateToStream(&saved); }).find(_STemplateNotLoaded),
            std::string::npos);
}

TEST(ReportTemplateArchive, AStoredNameNeverLeavesTheFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() + "/a/b");
  for (const char* name : {"TEMPLATE/../x", "TEMPLATE.r/tf", "TEMPLATE\\..\\x"}) {
    Owned<TMemoryStream> archive = ArchiveOf({"REPORT", name});
    TReportWithTemplateContainer container(archive.get());
    EXPECT_NE(ErrorText([&] {
                SaveReportAndTemplateToFiles(container, dir.path() + "/a/b", "", "");
              }).find(_STemplateNotLoaded),
              std::string::npos)
        << name;
  }
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    files += entry.is_regular_file();
  }
  EXPECT_EQ(files, 0u);
}

}  // namespace
