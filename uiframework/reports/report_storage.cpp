// The report file is replaced by renaming its synced copy over it: a crash
// at any point leaves a whole report under the file's name, never none.
#include "uiframework/reports/report_storage.h"

#include <cstring>

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "descriptions/components/factory.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/file.h"
#include "platform/os/handle.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/reports/report_template_archive.h"
#include "uiframework/reports/rwf_build.h"

bool IsSevenZipArchive(TStream& Stream) {
  unsigned char head[sizeof(kSevenZipSignature)] = {};
  const int64_t at = Stream.Position();
  // A stream with fewer than six bytes left is no archive. The position is restored before the
  // comparison, so the caller can hand the same stream to either reader.
  const int32_t got = Stream.Read(head, sizeof(head));
  Stream.SetPosition(at);
  return got == static_cast<int32_t>(sizeof(head)) &&
         std::memcmp(head, kSevenZipSignature, sizeof(head)) == 0;
}

tFSCol* NewEmptyReport() {
  auto* report = new tFSCol();
  report->SetNodes(new tFDCollection(nullptr));
  return report;
}

void SaveReportToStream(tFSCol* Report, TStream& Stream) {
  // The tree is owned here and is freed even if writing throws. A report whose factory is of
  // another class raises before a byte is written.
  Owned<TComponent> tree(factory::CreateFactoryByObject(Report, nullptr, ""));
  auto* root = As<tFSColFactory>(tree.get());
  if (root == nullptr) throw EInvalidCast();
  WriteRWFFactory(Stream, root);
}

tFSCol* ReadExistingReport(TCustomConnection* Connection, TStream& Stream,
                           std::vector<std::string>& Errors) {
  Owned<tFSColFactory> root(ReadRWFFactory(Stream));
  if (root == nullptr) throw EInvalidCast();
  tFSCol* report = BuildReport(Connection, root.get(), false);
  // Taken after the build and before root is freed on return. The list replaces what Errors held;
  // if reading or building raises, Errors stays unchanged.
  Errors = root->ErrorList();
  return report;
}

void WriteReportIntoArchive(TReportWithTemplateContainer& Container, tFSCol* Report,
                            TStream& Output) {
  Output.SetPosition(0);
  TMemoryStream report;
  SaveReportToStream(Report, report);
  // The container reads from the current position, which writing has left at the end; without the
  // rewind it would take an empty report.
  report.SetPosition(0);
  Container.LoadReportFromStream(&report);
  // Needs a template in Container. Without one this raises, and Container already holds the new
  // report by then.
  Container.SaveArchiveToStream(&Output);
}

namespace {

// A dot in a folder name does not count: "old.d/report" has no extension, "old.d/report.x" has
// ".x".
std::string Extension(const std::string& FileName) {
  const size_t slash = FileName.find_last_of("/\\");
  const size_t dot = FileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return FileName.substr(dot);
}

// The copy's bytes and its name reach the disk before it replaces the file.
void SyncFile(TFileStream& Stream) {
  // A handle with no file behind it is reported as EBADF instead of passing as synced.
  std::shared_ptr<os::File> file = os::FileOfHandle(Stream.Handle());
  const int err = file ? file->Sync() : EBADF;
  if (err != 0) RaiseLastOSError(err);
}

}  // namespace

// "dir/a.x" becomes "dir/a.bak"; a name without an extension just gains ".bak".
std::string BakFileName(const std::string& FileName) {
  const std::string ext = Extension(FileName);
  return FileName.substr(0, FileName.size() - ext.size()) + ".bak";
}

void SaveReportFileThroughBak(const std::string& FileName,
                              const std::function<void(TStream&)>& Write) {
  // A name that is a ".bak" already is its own copy.
  const bool direct = SameText(Extension(FileName), ".bak");
  const std::string bak = direct ? FileName : BakFileName(FileName);
  {
    // The inner block closes the copy before the rename below. An exception from Write or the sync
    // leaves before ReplaceFileE is reached.
    TFileStream stream(bak, fmCreate);
    Write(stream);
    SyncFile(stream);
  }
  if (direct) return;
  ReplaceFileE(bak, FileName);
  const std::string folder = ExtractFilePath(FileName);
  // The rename itself lasts through a crash only once the folder is synced. An error here is
  // raised although FileName already holds the new report. An empty folder part means the current
  // directory.
  const int err = os::CurrentFileSystem()->SyncDir(folder.empty() ? "." : folder);
  if (err != 0) RaiseLastOSError(err);
}
