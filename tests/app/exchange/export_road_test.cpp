// The export's road below the windows: the registrations of a period are
// exported by the program's exporter through the stand-in package (which
// selects them through "KaloPythonUtils"), every notification gets its
// digest, a stand-in signer signs them, and the built packager, started as
// the signer starts it, packs them into the archives for the state system.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/exchange/kalo_exporters.h"
#include "core/dates/sdate.h"
#include "guestdomain/export/export_run.h"
#include "tests/app/exchange/kalo_export_standin.h"
#include "tests/guestdomain/forms/packager_fixture.h"
#include "tests/support/child_process.h"
#include "kalo_test_paths.h"

namespace {

namespace fs = std::filesystem;

void DescribeRoad(TSchemaDef* d) {
  packagertest::DescribePackagerTables(d);
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
}

// The exit code of the program run with the arguments (-1: not started).
int RunTool(const std::vector<std::string>& argv) {
  pid_t pid = 0;
  int code = -1;
  if (os::SpawnProcess(argv, os::SpawnOptions(), &pid) != 0) return -1;
  os::WaitProcess(pid, &code);
  return code;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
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
  const std::vector<std::string> exported = Names(f.Root() / "EXPORT");
  ASSERT_EQ(exported.size(), 3u) << "two registrations and one departure";

  // The stand-in signer: the notifications signed as they are, and the plan
  // of the sends ("<prepared send> <file prefix>") its packing module reads.
  fs::create_directories(f.Signed());
  for (const std::string& name : exported)
    fs::copy_file(f.Root() / ("EXPORT/" + name), f.Signed() + name);
  std::string plan;
  {
    Owned<TDataSet> sends(SelectByReqStr(f.C(), "PRJ_PROT", ""));
    ASSERT_EQ(sends->RecordCount(), 2);
    for (sends->First(); !sends->Eof(); sends->Next()) {
      plan += std::to_string(sends->FieldByName("КодПрВыгр")->AsInteger()) + " " +
              (sends->FieldByName("ТипВыгруз")->AsInteger() == 2 ? "MigCs" : "UnregCs") + "\n";
    }
  }
  packagertest::WriteText(f.Signed() + "sends.txt", plan);

  f.C()->Close();  // the packager waits for tables this connection holds
  ChildProcess signer([&] {
    return packagertest::RunSigner(f, {f.Db().Kst(), f.Signed(), "<wnd>", "DEBUG"}, true);
  });
  ASSERT_EQ(signer.Join(120000), 0);
  f.C()->Open();

  const std::vector<std::string> archives = Names(f.Root() / "EXP_SAVE");
  ASSERT_EQ(archives.size(), 2u);
  const std::string script = std::string(KALO_FIXTURES_DIR) + "/../app/exchange/export_digest.py";
  for (const std::string& archive : archives) {
    const std::string zip = f.Root() / ("EXP_SAVE/" + archive);
    EXPECT_EQ(RunTool({"unzip", "-tq", zip}), 0) << archive;
    const std::string out = f.Root() / ("unpacked/" + archive);
    fs::create_directories(out);
    ASSERT_EQ(RunTool({"unzip", "-q", zip, "-d", out}), 0) << archive;
    const std::vector<std::string> inside = Names(out);
    EXPECT_FALSE(inside.empty()) << archive;
    for (const std::string& name : inside) {
      const std::string file = out + "/" + name;
      EXPECT_EQ(RunTool({"xmllint", "--noout", file}), 0) << name;
      EXPECT_EQ(RunTool({"python3", script, "--check", file}), 0) << name;
    }
  }
  Owned<TDataSet> protocol(SelectByReqStr(f.C(), "PROTOCOL", ""));
  EXPECT_EQ(protocol->RecordCount(), 2);
}

}  // namespace
