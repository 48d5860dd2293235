// Windows of the framework's library in a test: the classes its stored
// layouts name are registered and its defaults installed for each test.
#pragma once

#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/library_start.h"

class FormsLibraryTest : public WidgetsTest {
 protected:
  void SetUp() override {
    TarqCommon_Registration(true);
    InstallFormsLibrary(true);
  }
  void TearDown() override {
    InstallFormsLibrary(false);
    TarqCommon_Registration(false);
  }
};
