// A stand-in crontab program (the setting KALO_CRONTAB) that keeps the
// table in a file of the test's folder, so that the machine's real table is
// never read or written: "-l" prints the table (no table: "no crontab" and
// exit code 1, as crontab does), "-" replaces it with the standard input.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/file_bytes.h"

class StandInCrontab {
 public:
  // The program and the table lie in Folder.
  explicit StandInCrontab(const std::string& Folder)
      : program_(Folder + "/crontab"), table_(Folder + "/table") {
    testsupport::WriteFile(program_,
                           "#!/bin/sh\n"
                           "table='" +
                               table_ +
                               "'\n"
                               "case \"$1\" in\n"
                               "  -l) [ -f \"$table\" ] || { echo 'no crontab' >&2; exit 1; }; "
                               "cat \"$table\" ;;\n"
                               "  -) cat > \"$table\" ;;\n"
                               "  *) exit 2 ;;\n"
                               "esac\n");
    chmod(program_.c_str(), 0755);
    setenv("KALO_CRONTAB", program_.c_str(), 1);
  }
  ~StandInCrontab() { unsetenv("KALO_CRONTAB"); }
  StandInCrontab(const StandInCrontab&) = delete;
  StandInCrontab& operator=(const StandInCrontab&) = delete;

  const std::string& Table() const { return table_; }

 private:
  std::string program_;
  std::string table_;
};
