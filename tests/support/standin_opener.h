// A stand-in for the desktop's opener (xdg-open) found first on PATH while
// the object lives: it notes its arguments, one a line, in a file of its
// folder, which the test then reads. The real program's lookup is used, so
// the arguments reach it as the program hands them over.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

class StandInOpener {
 public:
  StandInOpener() : saved_(getenv("PATH") != nullptr ? getenv("PATH") : "") {
    const std::string bin = dir_ / "bin";
    std::filesystem::create_directory(bin);
    {
      std::ofstream script(bin + "/xdg-open");
      // The note appears whole, by a rename, so a reader never sees half.
      script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << Notes() << ".tmp'\nmv '" << Notes()
             << ".tmp' '" << Notes() << "'\n";
    }
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    setenv("PATH", (bin + ":" + saved_).c_str(), 1);
  }
  ~StandInOpener() { setenv("PATH", saved_.c_str(), 1); }
  StandInOpener(const StandInOpener&) = delete;
  StandInOpener& operator=(const StandInOpener&) = delete;

  // Whether the opener has run.
  bool Opened() const { return std::filesystem::exists(Notes()); }
  // The count of arguments, then each, one a line; waits up to 5 s for the
  // opener, which runs on its own; "" when it never ran.
  std::string Arguments() const {
    for (int i = 0; i < 500 && !Opened(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(Notes());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string Notes() const { return dir_ / "opened.txt"; }
  TempDir dir_;
  std::string saved_;
};
