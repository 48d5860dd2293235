// The export's road below the windows: the registrations of a period are
// exported by the program's exporter through the stand-in package (which
// selects them through "KaloPythonUtils"), every notification gets its
// digest, a stand-in signer signs them, and the built packager, started as
// the signer starts it, packs them into the archives for the state system.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/exchange/kalo_exporters.h"
#include "core/dates/sdate.h"
#include "guestdomain/export/export_run.h"
#include "tests/app/exchange/export_road.h"
#include "tests/app/exchange/kalo_export_standin.h"
#include "tests/support/child_process.h"
#include "kalo_test_paths.h"

namespace {

void DescribeRoad(TSchemaDef* d) {
  packagertest::DescribePackagerTables(d);
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
}

TEST(ExportRoad, APeriodsRegistrationsAreExportedDigestedSignedAndPacked) {
  packagertest::Fixture f(DescribeRoad);
  f.WritePackage(exporttest::PackageInit("1.60.0"), kalotest::kKaloPackageMain);
  f.PreparePrograms();
  packagertest::AddRow(f.C(), "ANS_TYPE", {{"ТипОтвета", 2}, {"Название", "Постановка на учёт ИГ"}},
                       "ТипОтвета");
  packagertest::AddRow(f.C(), "ANS_TYPE", {{"ТипОтвета", 3}, {"Название", "Снятие с учёта ИГ"}},
                       "ТипОтвета");
  for (auto [number, day, leaving] : {std::tuple{1, 5, 0}, {2, 20, 25}}) {
    TDateTime registered = 0, left = 0;
    TryEncodeDate(2026, 3, day, registered);
    std::vector<std::pair<const char*, Variant>> values = {{"N регистр", number},
                                                           {"ДатаРегист", registered}};
    if (leaving != 0) {
      TryEncodeDate(2026, 3, leaving, left);
      values.push_back({"ДатаУбытия", left});
    }
    packagertest::AddRow(f.C(), "REGISTRY", values, "КодРегистр");
  }

  TExportToTerritoryParams params;
  TryEncodeDate(2026, 3, 1, params.Dates.LoDate);
  TryEncodeDate(2026, 3, 31, params.Dates.HiDate);
  DoExportToTerritory(
      f.C(), "Экспорт в ППО «Территория»",
      [](TMeridDB_Connection* c, TDateTime start, tProgress* progress) -> Owned<TExporterBase> {
        return MakeOwned<TKaloDataPreparedExporter>(c, start, progress);
      },
      &params);
  const std::vector<std::string> exported = exportroad::Names(f.Root() / "EXPORT");
  ASSERT_EQ(exported.size(), 3u) << "two registrations and one departure";
  const std::string plan = exportroad::SendsPlan(f.C());
  ASSERT_EQ(std::count(plan.begin(), plan.end(), '\n'), 2) << plan;
  exportroad::SignNotifications(f.Root() / "EXPORT", f.Signed(), plan);

  f.C()->Close();  // the packager waits for tables this connection holds
  ChildProcess signer([&] {
    return packagertest::RunSigner(f, {f.Db().Kst(), f.Signed(), "<wnd>", "DEBUG"}, true);
  });
  ASSERT_EQ(signer.Join(120000), 0);
  f.C()->Open();

  EXPECT_EQ(exportroad::CheckPackages(f.Root().path()).size(), 2u);
  Owned<TDataSet> protocol(SelectByReqStr(f.C(), "PROTOCOL", ""));
  EXPECT_EQ(protocol->RecordCount(), 2);
}

}  // namespace
