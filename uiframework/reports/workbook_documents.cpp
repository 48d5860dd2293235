/*
 * Converts documents by starting the office suite as a child process for each conversion. The
 * search for the program is done once and its outcome remembered, so a missing suite raises an
 * error the first time and gives a plain failure code afterwards. Each run works in two fresh
 * temporary folders, one for the profile and one for the output, and the target is replaced only
 * after a result has been found.
 */
#include "uiframework/reports/workbook_documents.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "platform/os/codepage.h"
#include "platform/os/process.h"
#include "platform/os/process_info.h"
#include "uiframework/reports/xls_file_workbook.h"

std::string OfficeProgram = "soffice";

namespace {

std::mutex& BindingLock() {
  static std::mutex lock;
  return lock;
}
// bound tells that the search was made, available what it found. Both set and reset under
// BindingLock.
bool bound = false;
bool available = false;

std::string WithoutExtension(const std::string& Name) {
  const size_t dot = Name.rfind('.');
  return dot == std::string::npos ? Name : Name.substr(0, dot);
}

}  // namespace

std::string FileUrlOf(const std::string& Path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // A URL names a file from the root: a relative path would read as a host.
  std::string full = Path;
  // If the current directory cannot be read, the path stays as given.
  if (std::string here; !full.empty() && full[0] != '/' && os::CurrentDirectory(&here) == 0)
    full = AddBackSlash(here) + full;
  // Escaping works on UTF-8 bytes, so a blank becomes "%20" and a Cyrillic letter two such groups.
  // The unsigned type keeps c >> 4 within 0 to 15.
  for (unsigned char c : os::Cp1251ToUtf8(full)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '-' || c == '_' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

void InitXLSUtilsInterface() {
  std::lock_guard<std::mutex> guard(BindingLock());
  if (bound) return;
  // Set before the search can raise, which is why a second call returns quietly.
  bound = true;
  available = os::FindProgram(OfficeProgram);
  if (!available) throw EError(_SXlsUtilsInitError);
}

void DestroyXLSUtilsInterface() {
  std::lock_guard<std::mutex> guard(BindingLock());
  bound = available = false;
}

int ConvertWithOffice(const std::string& Source, const std::string& Format,
                      const std::string& Target) {
  InitXLSUtilsInterface();
  if (!available) return 1;
  const std::string profile = NewOfficeProfile();
  const std::string out = NewOfficeProfile();
  // An absolute path never reads as an option of the office suite.
  const std::string source = Source.empty() || Source[0] == '/' ? Source : "./" + Source;
  pid_t pid = -1;
  // Starts as a failure, so a process that gave no exit code does not count as a success.
  int code = 1;
  const int err = os::SpawnProcess({OfficeProgram, "--headless", "--norestore", "--nologo",
                                    "-env:UserInstallation=" + FileUrlOf(profile), "--convert-to",
                                    Format, "--outdir", out, source},
                                   os::SpawnOptions{}, &pid);
  if (err == 0) os::WaitProcess(pid, &code);
  // The suite names its output after the source: "/x/a.b.xls" with "txt:Text" is expected as
  // "a.b.txt" in the output folder.
  const std::string made = AddBackSlash(out) + WithoutExtension(ExtractFileName(Source)) + "." +
                           Format.substr(0, Format.find(':'));
  int result = 1;
  // Exit code 0 is not enough: the expected file must exist too, before Target is touched.
  if (err == 0 && code == 0 && SFileExistsE(made)) {
    ReplaceFileE(made, Target);
    result = 0;
  }
  RemoveDirTree(out);
  RemoveDirTree(profile);
  return result;
}

int ConvertXSLToPDF(const std::string& Workbook, const std::string& Pdf, bool, bool) {
  return ConvertWithOffice(Workbook, "pdf", Pdf);
}
