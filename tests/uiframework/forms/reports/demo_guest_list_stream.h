// The print stream of the demo guest list (two pages, a picture embedded
// twice, ending in a form feed) as a run writes it.
#pragma once

#include <string>

#include "kalo_test_paths.h"
#include "tests/support/file_bytes.h"

// The golden stream names its two embedded pictures alike; a run names each
// anew, as the second gets here.
inline std::string DemoGuestListStream() {
  std::string rpt = testsupport::ReadFile(std::string(KALO_FIXTURES_DIR) + "/demo_guest_list.rpt");
  for (const std::string name : {"#CNTPHOTO#", "%EMBEDED%\\PHOTO#"}) {
    const size_t second = rpt.find(name, rpt.find(name) + 1);
    rpt.replace(second, name.size(), name.substr(0, name.size() - 1) + "2#");
  }
  return rpt;
}
