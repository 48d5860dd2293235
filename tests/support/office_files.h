// The independent readers and the office suite for tests of documents:
// a program's standard output, a fixture converted by the office suite
// (with a private profile in the test's folder), a workbook's cells as
// xlrd reads them, a 7z archive's entries.
#pragma once

#include <string>
#include <vector>

#include "core/sys/paths.h"
#include "kalo_test_paths.h"
#include "platform/os/codepage.h"
#include "platform/os/process.h"
#include "uiframework/reports/workbook_documents.h"

namespace testsupport {

// What Argv writes to its standard output (bytes as written).
inline std::string ProgramOutput(const std::vector<std::string>& Argv) {
  int fds[2];
  if (os::CreateChannel(fds) != 0) return {};
  os::SpawnOptions options;
  options.stdoutFd = fds[1];
  pid_t pid = -1;
  const int err = os::SpawnProcess(Argv, options, &pid);
  os::CloseChannel(fds[1]);
  std::string out;
  if (err == 0) {
    char buffer[4096];
    long n;
    while ((n = os::ChannelRead(fds[0], buffer, sizeof buffer)) > 0)
      out.append(buffer, static_cast<size_t>(n));
    int code = 0;
    os::WaitProcess(pid, &code);
  }
  os::CloseChannel(fds[0]);
  return out;
}

// File converted to Format ("xls", "txt", "pdf") into Folder, read by the
// office's filter InFilter when one is named; the new file's path.
inline std::string ConvertWithOffice(const std::string& File, const std::string& Format,
                                     const std::string& Folder, const std::string& InFilter = "") {
  std::vector<std::string> argv = {
      "soffice", "--headless", "--norestore",
      "-env:UserInstallation=" + FileUrlOf(Folder + "/office-profile")};
  if (!InFilter.empty()) argv.push_back("--infilter=" + InFilter);
  for (const std::string& arg :
       {std::string("--convert-to"), Format, std::string("--outdir"), Folder, File})
    argv.push_back(arg);
  ProgramOutput(argv);
  std::string name = ExtractFileName(File);
  name = name.substr(0, name.rfind('.'));
  return Folder + "/" + name + "." + Format.substr(0, Format.find(':'));
}

// The cells of the first sheet as xlrd reads them: one line a row, cells
// separated by TAB, numbers as Python prints them (UTF-8).
inline std::string WorkbookCells(const std::string& File) {
  return ProgramOutput({"/usr/bin/python3", "-c",
                        "import sys, xlrd\n"
                        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                        "for r in range(s.nrows):\n"
                        "    print('\\t'.join(str(s.cell_value(r, c)) for c in range(s.ncols)))\n",
                        File});
}

// The entries of a 7z archive as Python's lzma reads them (not libarchive):
// one line an entry, its name, Windows attributes, creation and
// modification time (Unix seconds), separated by TAB.
inline std::string SevenZipEntries(const std::string& File) {
  return ProgramOutput({"/usr/bin/python3",
                        std::string(KALO_FIXTURES_DIR) + "/../support/seven_zip_entries.py", File});
}

}  // namespace testsupport
