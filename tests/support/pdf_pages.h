// Printed PDF files turned into pictures with pdftoppm, one PNG a page
// named <prefix>-<n>.png, for render tests to look at.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/os/process.h"

inline ::testing::AssertionResult PdfToPng(const std::string& pdf, const std::string& prefix,
                                           int dpi) {
  pid_t pid;
  if (os::SpawnProcess({"pdftoppm", "-r", std::to_string(dpi), "-png", pdf, prefix},
                       os::SpawnOptions(), &pid) != 0)
    return ::testing::AssertionFailure() << "pdftoppm did not start";
  int code = -1;
  if (os::WaitProcess(pid, &code) != 0 || code != 0)
    return ::testing::AssertionFailure() << "pdftoppm ended with " << code;
  return ::testing::AssertionSuccess();
}
