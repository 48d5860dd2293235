// A private SANE configuration with the "test" backend's scanners. SANE
// reads where its configuration lies once a process, and the files there at
// every start, so one folder serves the whole test program and each test
// writes its own count of test scanners (0: none) into it.
#pragma once

#include <stdlib.h>

#include <fstream>

#include "kalo_test_paths.h"
#include "platform/os/dynlib.h"
#include "tests/support/temp_dir.h"

class SaneConfig {
 public:
  explicit SaneConfig(int Devices) {
    static TempDir dir;
    // SANE unloads its backends at its exit, and the test backend leaves a
    // buffer behind that the leak checker can then no longer put a name
    // to; loaded once more here, the backend stays mapped, and the
    // suppression of its leaks (leak_suppressions.cpp) finds it.
    static void* const backend =
        os::LoadLibraryByName(KALO_SANE_BACKENDS_DIR "/libsane-test.so.1", nullptr);
    (void)backend;
    setenv("SANE_CONFIG_DIR", dir.path().c_str(), 1);
    std::ofstream(dir / "dll.conf") << (Devices > 0 ? "test\n" : "");
    std::ofstream(dir / "test.conf") << "number_of_devices " << Devices
                                     << "\nmode Color\ndepth 8\nresolution 50\n"
                                        "test-picture \"Color pattern\"\nbr_x 80.0\nbr_y 100.0\n";
  }
};
