/*
 * Keeps a report and its output template as byte strings in memory and moves them between a 7z
 * archive, streams and separate files. Loading an archive fills both parts at once, while the part
 * loaders replace one and leave the other alone, in either order. A flag for each part records
 * that it was loaded, and the savers test the flags through Contract before they write. The
 * functions at the end work on files through the same container.
 */
#include "uiframework/reports/report_template_archive.h"

#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "platform/classes/handle_stream.h"
#include "uiframework/shell/seven_zip.h"

namespace {

constexpr char kReportEntry[] = "REPORT";
constexpr char kTemplateEntry[] = "TEMPLATE";

// Stream's content from its position.
std::string RestOf(TStream& Stream) {
  // A position beyond the end gives a negative difference, which is taken as no content.
  const int64_t left = Stream.GetSize() - Stream.Position();
  std::string bytes(static_cast<size_t>(std::max<int64_t>(left, 0)), '\0');
  if (!bytes.empty()) Stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

void Put(TStream& Stream, const std::string& Bytes) {
  if (!Bytes.empty()) Stream.WriteBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

// The extension of a file name with its dot ("" without one).
std::string ExtOf(const std::string& FileName) {
  // The folder is cut off first, so that a dot in it is not taken for the extension: "v1.2/form"
  // gives "".
  const std::string name = ExtractFileName(FileName);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// One path component: no separator of either system, no "..", no NUL.
bool SingleComponent(const std::string& Name) {
  // The explicit length 3 makes the NUL one of the characters searched for; a plain literal would
  // end before it. ".." is refused anywhere in the name, so "a..b" fails too.
  return !Name.empty() && Name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
         Name != "." && Name.find("..") == std::string::npos;
}

void WriteFile(const std::string& FileName, const std::string& Bytes) {
  TFileStream out(FileName, fmCreate);
  Put(out, Bytes);
  out.Close();
}

}  // namespace

TReportWithTemplateContainer::TReportWithTemplateContainer(TStream* Stream) {
  if (Stream != nullptr) LoadFromStream(Stream);
}

void TReportWithTemplateContainer::Reset() {
  report_.clear();
  template_.clear();
  templateName_.clear();
  hasReport_ = hasTemplate_ = false;
}

void TReportWithTemplateContainer::LoadFromStream(TStream* Stream) {
  // Comes before the check, so a null stream also leaves the container empty.
  Reset();
  Contract(Stream != nullptr, _SNoInputStream);
  TSevenZipInArchive archive;
  archive.OpenBytes(RestOf(*Stream), "");
  for (const TSevenZipInArchive::Item& item : archive.Items()) {
    if (item.Folder) continue;
    // The report's name must match exactly, the template's only by its beginning, since its
    // extension varies.
    if (item.Name == kReportEntry) {
      report_ = item.Data;
      hasReport_ = true;
    } else if (item.Name.rfind(kTemplateEntry, 0) == 0) {
      template_ = item.Data;
      // The whole entry name is kept: SaveArchiveToStream writes the template back under it, and
      // it is the default file name when saving to a folder.
      templateName_ = item.Name;
      hasTemplate_ = true;
    }
  }
  // The case of both missing is tested first; after the single checks its text could never appear.
  Contract(hasReport_ || hasTemplate_, _SArchiveNoReportNoTemplate);
  Contract(hasReport_, _SArchiveNoReport);
  Contract(hasTemplate_, _SArchiveNoTemplate);
}

void TReportWithTemplateContainer::SaveArchiveToStream(TStream* Stream) {
  // The flags are tested, not the sizes, so an empty part that was loaded is still archived.
  Contract(hasReport_ && hasTemplate_, _SArchiveNeedsBoth);
  TSevenZipOutArchive archive;
  archive.AddItem(kReportEntry, report_);
  archive.AddItem(templateName_, template_);
  Put(*Stream, archive.SaveToBytes(""));
}

void TReportWithTemplateContainer::LoadReportFromStream(TStream* Stream) {
  Contract(Stream != nullptr, _SNoInputStream);
  // Reading starts at the current position, so a stream just written must be rewound first.
  report_ = RestOf(*Stream);
  hasReport_ = true;
}

void TReportWithTemplateContainer::LoadTemplateFromStream(TStream* Stream,
                                                          const std::string& FileName) {
  Contract(Stream != nullptr, _SNoInputStream);
  Contract(!FileName.empty(), _SNoTemplateName);
  template_ = RestOf(*Stream);
  // "forms/act.v2.xls" is stored as "TEMPLATE.xls"; a file without an extension gives plain
  // "TEMPLATE".
  templateName_ = kTemplateEntry + ExtOf(FileName);
  hasTemplate_ = true;
}

void TReportWithTemplateContainer::SaveReportToStream(TStream* Stream) {
  Contract(hasReport_, _SReportNotLoaded);
  Contract(Stream != nullptr, _SNoReportOutput);
  Put(*Stream, report_);
}

void TReportWithTemplateContainer::SaveTemplateToStream(TStream* Stream) {
  Contract(hasTemplate_, _STemplateNotLoaded);
  Contract(Stream != nullptr, _SNoTemplateOutput);
  Put(*Stream, template_);
}

void LoadReportAndTemplateFromFiles(TReportWithTemplateContainer& Container,
                                    const std::string& ReportFile,
                                    const std::string& TemplateFile) {
  // Both files are opened before either is loaded, so if one cannot be opened Container keeps its
  // former parts.
  TFileStream report(ReportFile, fmOpenRead | fmShareDenyWrite);
  TFileStream templ(TemplateFile, fmOpenRead | fmShareDenyWrite);
  Container.LoadReportFromStream(&report);
  Container.LoadTemplateFromStream(&templ, TemplateFile);
}

void SaveReportAndTemplateToFiles(TReportWithTemplateContainer& Container,
                                  const std::string& Folder, const std::string& ReportName,
                                  const std::string& TemplateName) {
  Contract(Container.HasReport(), _SReportNotLoaded);
  // A name given by the caller passes the same component check as the stored one: "sub/act.rtf" is
  // refused.
  const std::string templateName = TemplateName.empty() ? Container.TemplateName() : TemplateName;
  // The stored name comes from the archive: it may name nothing outside.
  Contract(Container.HasTemplate() && SingleComponent(templateName), _STemplateNotLoaded);
  const std::string folder = AddBackSlash(Folder);
  // All checks lie above, so a missing part or a refused template name creates no file. If writing
  // the template fails, the report file is already there.
  WriteFile(folder + (ReportName.empty() ? kReportEntry : ReportName), Container.Report());
  WriteFile(folder + templateName, Container.Template());
}
