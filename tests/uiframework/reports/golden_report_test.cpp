// The guest list of the demo database (resources/demo/reports): run through
// ExecuteRWFReport over guests and stays the test adds, its ".RPT" equals
// the golden text byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/dates/sdate.h"
#include "platform/classes/component_text.h"
#include "tests/support/demo_root.h"
#include "tests/support/file_bytes.h"
#include "tests/support/office_files.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/demo_db.h"
#include "uiframework/reports/rtf_template.h"
#include "uiframework/reports/rwf_executor.h"
#include "uiframework/reports/template_data_writer.h"
#include "kalo_test_paths.h"

namespace {

using namespace reporttest;

const std::string kReports = std::string(KALO_RESOURCES_DIR) + "/demo/reports";

TEST(GoldenReport, TheDemoGuestListEqualsTheGoldenText) {
  InstallReportFactoryAnswer();
  TempDir dir;
  DemoDb demo;
  RunAnswers answers(demo, dir.path());
  // The report's text form as stored (UTF-8; the text form reads 1251),
  // and its picture beside it.
  const std::string form =
      os::Utf8ToCp1251(testsupport::ReadFile(kReports + "/GUESTLIST.rwf.component"));
  TMemoryStream text;
  text.Write(form.data(), static_cast<int32_t>(form.size()));
  text.Seek(0, soBeginning);
  TFileStream report(dir.path() + "/GUESTLIST.rwf", fmCreate);
  ObjectTextToBinary(text, report);
  report.Close();
  std::filesystem::copy_file(kReports + "/GUESTPHOTO.bmp", dir.path() + "/GUESTPHOTO.bmp");
  EXPECT_TRUE(
      ExecuteRWFReport(&demo.connection, nullptr, nullptr, dir.path() + "/GUESTLIST.rwf", nullptr));
  std::string rpt = testsupport::ReadFile(dir.path() + "/OUT/GUESTLIST.RPT");
  // The embedded object's name is a new temporary name each run.
  for (size_t at = 0; (at = rpt.find("#CNT", at)) != std::string::npos; at += 4) {
    const std::string name = rpt.substr(at + 4, rpt.find('#', at + 4) - at - 4);
    for (size_t k = 0; (k = rpt.find(name, k)) != std::string::npos;)
      rpt.replace(k, name.size(), "PHOTO");
  }
  const std::string golden = std::string(KALO_FIXTURES_DIR) + "/demo_guest_list.rpt";
  if (std::getenv("KALO_WRITE_FIXTURES") != nullptr) testsupport::WriteFile(golden, rpt);
  EXPECT_EQ(rpt, testsupport::ReadFile(golden)) << os::Cp1251ToUtf8(os::OemToAnsi(rpt));
}

// The guest registration of the demo database: the first guest and his
// stays, read from the tables, written as a template data stream and
// poured into the RTF template of resources/demo/reports.
TEST(GoldenReport, TheDemoRegistrationEqualsTheGoldenRtf) {
  TempDir dir;
  DemoDb demo;
  tTabSelect* guests = demo.db.Table("GUESTS");
  tTabSelect* visits = demo.db.Table("VISITS");
  // The template data are 1251, as a script reads them through a dataset.
  auto text = [](tTabSelect* t, const char* field) {
    tIARecord* r = t->Record();
    const int16_t n = r->FieldFromName(field);
    std::string v(r->GetFieldAddr(n), strnlen(r->GetFieldAddr(n), r->FieldLen(n)));
    return os::OemToAnsi(v.erase(v.find_last_not_of(' ') + 1));
  };
  ASSERT_TRUE(rtf_Open(dir.path() + "/data.txt"));
  guests->ItemGet(1);
  int64_t id = 0;
  guests->Record()->GetField(guests->Record()->FieldFromName("ИД"), &id);
  rtf_Out("SURNAME", text(guests, "ФАМИЛИЯ"), 0);
  rtf_Out("NAME", text(guests, "ИМЯ"), 0);
  int total = 0;
  for (int32_t k = 1; k <= visits->tItemNum(); ++k) {
    visits->ItemGet(k);
    tIARecord* v = visits->Record();
    int64_t guest = 0;
    v->GetField(v->FieldFromName("ИД"), &guest);
    if (guest != id) continue;
    SDate arrive = 0;
    int16_t nights = 0;
    double price = 0;
    v->GetField(v->FieldFromName("ДАТАПРИБ"), &arrive);
    v->GetField(v->FieldFromName("НОЧЕЙ"), &nights);
    v->GetField(v->FieldFromName("ЦЕНА"), &price);
    rtf_OutDT("ARRIVE", "dd-mm-yyyy", SDateToDateTime(arrive), 1);
    rtf_OutI("NIGHTS", nights, 1);
    rtf_OutR("PRICE", price, 12, 2, 1);
    rtf_LineFeed();
    total += nights;
  }
  rtf_OutI("TOTAL", total, 0);
  rtf_Close();
  CreateRTFByTemplate(dir.path() + "/data.txt", kReports + "/REGISTRATION.rtf",
                      dir.path() + "/registration.rtf");
  const std::string rtf = testsupport::ReadFile(dir.path() + "/registration.rtf");
  const std::string golden = std::string(KALO_FIXTURES_DIR) + "/demo_registration.rtf";
  if (std::getenv("KALO_WRITE_FIXTURES") != nullptr) testsupport::WriteFile(golden, rtf);
  EXPECT_EQ(rtf, testsupport::ReadFile(golden)) << os::Cp1251ToUtf8(rtf);
  // What an independent reader finds in it: the guest, the dates and every
  // stay of the band.
  std::string utf8 = testsupport::ReadFile(testsupport::ConvertWithOffice(
      dir.path() + "/registration.rtf", "txt:Text (encoded):UTF8", dir.path()));
  if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) utf8.erase(0, 3);  // the byte-order mark
  const std::string shownText = os::Utf8ToCp1251(utf8);
  for (const char* shown : {"Иванов", "Пётр", "03-03-2019", "20-03-2019", "2500.50", "2100.00"})
    EXPECT_NE(shownText.find(shown), std::string::npos) << shown << "\n"
                                                        << os::Cp1251ToUtf8(shownText);
}

}  // namespace
