// A picture of a window, saved into a folder of the test program (and,
// when KALO_NOTES_PNG names a folder, copied there to be looked at).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <string>

#include "platform/widgets/controls.h"
#include "tests/support/temp_dir.h"

inline void WindowShot(QWidget* Window, const std::string& Name) {
  static TempDir dir;
  const std::string png = dir / Name;
  ASSERT_TRUE(Window->grab().toImage().save(QString::fromStdString(png)));
  if (const char* notes = getenv("KALO_NOTES_PNG")) {
    std::filesystem::create_directories(notes);
    std::filesystem::copy_file(png, std::string(notes) + "/" + Name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

inline void WindowShot(TControl* Window, const std::string& Name) {
  WindowShot(Window->Widget(), Name);
}
