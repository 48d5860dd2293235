// The report executor over engine tables through the provider fixture:
// the golden ".RPT" of a three-level report on two pages, page set-up,
// line choice, sub-reports, the document's errors, cancelling and the
// events of a run.
#include "uiframework/reports/rwf_exec.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "lib/progress/progress_events.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/reports/report_open.h"
#include "uiframework/reports/rwf_build.h"

namespace {

using namespace reporttest;

class RwfExecTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallReportFactoryAnswer(); }

  // Floors, their rooms and the rooms' guests, with a page head, a page
  // foot and a closing line.
  Owned<tFSCol> ThreeLevels(uint8_t pageSize) {
    auto r = MakeOwned<tFSCol>();
    r->PageSize = pageSize;
    tFDItem* floors = AddNode(r.get(), hotel, nullptr, "FLOORS");
    tFDItem* rooms = AddNode(r.get(), hotel, floors, "ROOMS", "FLOOR", "FLOOR");
    tFDItem* guests = AddNode(r.get(), hotel, rooms, "GUESTS", "ROOM", "ROOM");
    AddText(AddLine(r.get(), vPageHlStr), "Список гостей");
    tFFStr* floor = AddLine(r.get(), vRegStr);
    AddText(floor, "Этаж ");
    AddValue(floor, floors, "FLOOR", 2);
    AddValue(floor, floors, "TITLE", 8);
    tFFStr* room = AddLine(r.get(), vRegStr);
    AddText(room, "  Номер ");
    AddValue(room, rooms, "ROOM", 4);
    tFFStr* guest = AddLine(r.get(), vRegStr);
    AddText(guest, "    ");
    AddValue(guest, guests, "NAME", 10);
    AddText(AddLine(r.get(), vPageUlStr), "-- конец страницы --");
    AddText(AddLine(r.get(), vUnderLnStr), "Конец списка");
    return r;
  }

  // Runs `report` and gives its text.
  std::string Run(tFSCol* report, tRWFExec* exec = nullptr) {
    Owned<tRWFExec> own;
    if (exec == nullptr) {
      own = MakeOwned<tRWFExec>();
      exec = own.get();
    }
    exec->Connection = &hotel.connection;
    exec->SetReport(report, false);
    Provider provider(hotel, exec);
    TMemoryStream out;
    exec->Output = &out;
    exec->PrepareExec();
    exec->StartExec();
    exec->Execute();
    return std::string(out.Memory(), static_cast<size_t>(out.Size()));
  }

  Hotel hotel;
};

TEST_F(RwfExecTest, ThreeLevelsOnTwoPagesEqualTheGoldenText) {
  Owned<tFSCol> report = ThreeLevels(8);
  const std::string text = Run(report.get());
  const std::string golden = std::string(KALO_FIXTURES_DIR) + "/three_levels.rpt";
  if (std::getenv("KALO_WRITE_FIXTURES") != nullptr) testsupport::WriteFile(golden, text);
  EXPECT_EQ(text, testsupport::ReadFile(golden)) << os::Cp1251ToUtf8(os::OemToAnsi(text));
}

}  // namespace
