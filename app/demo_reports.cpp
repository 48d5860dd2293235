#include "app/demo_reports.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/sys/resources.h"
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"

namespace {

[[noreturn]] void Fail(const std::string& Path, int Err) {
  throw EError(Format("Не удалось записать отчёт демонстрационной базы \"%s\" (%s).", Path.c_str(),
                      os::ErrorText(Err).c_str()));
}

}  // namespace

const std::vector<std::string>& DemoReportFiles() {
  static const std::vector<std::string> files = {
      "SPIS_GR_IG.RWF",
      "SPIS_GR_IG.rtf",
      "SPIS_GR_RF.RWF",
      "SPIS_GR_RF.rtf",
      "FORMA5v.RWF",
      "FORMA5v.rtf",
      "FORMA5.RWF",
      "FORMA5.rtf",
      // The foreign guest's notices of arrival and departure, of one
      // registration (from its card) and of every one (from the tool bar),
      // each pair sharing its workbook template.
      "Notification_Record.RWF",
      "Notification_Dates.RWF",
      "Notification.XLS",
      "Notif_unreg_ig_Record.RWF",
      "Notif_unreg_ig_Dates.RWF",
      "Notif_unreg_ig.xls",
  };
  return files;
}

void WriteDemoReports(const std::string& Folder) {
  if (!PathExists(Folder) && !SCreateDir(Folder)) Fail(Folder, os::LastError());
  // Reports are code: their folder is written by its owner alone, whatever
  // the umask, or no station would run them.
  if (chmod(os::Cp1251ToUtf8(Folder).c_str(), 0755) != 0) Fail(Folder, errno);
  os::FileSystem& fs = *os::CurrentFileSystem();
  for (const std::string& name : DemoReportFiles()) {
    const std::string path = Folder + "/" + name;
    std::string bytes;
    if (!FindAnyModuleResource(kDemoReportResourceType, name, &bytes)) Fail(path, ENOENT);
    std::unique_ptr<os::File> file;
    int err = fs.Open(path, os::kOpenWrite | os::kOpenCreate | os::kOpenTruncate, 0600, &file);
    if (err == 0) err = os::WriteAll(*file, 0, bytes.data(), bytes.size());
    if (err == 0) err = file->Sync();
    if (err == 0) err = file->Close();
    if (err != 0) Fail(path, err);
  }
}
