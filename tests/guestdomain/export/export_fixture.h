// A data root with an engine database holding the export protocol tables,
// the program settings (owner id "OWN"), four registered export types over
// the foreign-guest tables, and a stand-in export package written as
// "ExportTerritory.zip" into its own program folder. The stand-in writes one
// notification per key listed for its type in ExportParams["Keys"], refuses
// the keys of ExportParams["Refused"] and appends "<type> <flag>" lines to
// the file ExportParams["Trace"].
#pragma once

#include <Python.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/export/lock_utils_common.h"
#include "guestdomain/export/prepared_exporter.h"
#include "lib/progress/progress.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "tests/support/settings_schema.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/sconnection.h"

namespace exporttest {

// A package that fits: its version above the minimum, and it asks for the
// running program's own version.
inline std::string PackageInit(const std::string& version) {
  return "__version__ = '" + version + "'\n__exe_version__ = '" + ProjectVersionInfo().FileVersion +
         "'\n";
}

inline constexpr char kPackageMain[] = R"(import os

class TMainExporter:
    def __init__(self, params):
        self.p = params
        self.ExportedTable = {}
        self.ExportErrors = []

    def _trace(self, line):
        with open(self.p['Trace'], 'a') as f:
            f.write(line + '\n')

    def _write(self, prefix, keys):
        p = self.p
        for k in keys:
            name = '%s%sW%dW#W%sW.xml' % (prefix, p['Stamp'], k, p['OwnerId'])
            with open(os.path.join(p['ExportDirName'], name), 'w') as f:
                f.write('<n key="%d"/>' % k)

    def _export(self, name, last):
        p = self.p
        self._trace('%s %s' % (name, last))
        keys = p.get('Keys', {}).get(name, [])
        self._write(p['Prefixes'][name], keys)
        archive = p.get('Archives', {}).get(name, '')
        if archive:
            with open(archive, 'w') as f:
                f.write('archive')
        self.ExportedTable = {p['SendNumber']: (archive, list(keys))}
        self.ExportErrors = [(k, 'Отказ %d' % k) for k in p.get('Refused', {}).get(name, [])]
        return len(keys)

    def __getattr__(self, name):
        if name.startswith('_'):
            raise AttributeError(name)
        return lambda last: self._export(name, last)

    def ExportRepeatSend(self, send):
        p = self.p
        self._trace('repeat %d %d %d %d' % (send, p['LoDate'], p['HiDate'], p['ProtocolIdToRepeat']))
        keys = p.get('RepeatKeys', [])
        self._write('MigCs', keys)
        self.ExportedTable = {p['SendNumber']: ('', list(keys))}
        self.ExportErrors = []
        return len(keys)

    def FinalizeExportLog(self):
        with open(self.p['LogFileName'], 'a') as f:
            f.write('final\r\n')
)";

inline void DescribeTables(TSchemaDef* d) {
  DescribeSettingsTable(d);
  ksttest::AddExportDemoTables(d);
}

inline TExportTerritoryDBConst ForeignGuests(const char* prefix) {
  return TExportTerritoryDBConst("Регистрация ИГ", prefix, "TER_ANSW", "T_ERR_IG", "REG_PROT",
                                 "REGISTRY", "PRJ_RGIG", "EXP_ERIG", "КодЗаписи", "КодОтвИГ",
                                 "КодПрВыгИГ", "КодРегистр");
}

// The boxes shown while a fixture lives (answered OK).
inline std::vector<std::string> gBoxes;
inline int RecordBox(const std::string& text, int) {
  gBoxes.push_back(os::OemToAnsi(text));
  return kMbResultOk;
}

// An exporter that does for each type exactly what the main program's does.
class TTestPreparedExporter : public TPreparedExporterBase {
  KALO_CLASS(TTestPreparedExporter, TPreparedExporterBase)
 public:
  TTestPreparedExporter(TMeridDB_Connection* Connection, TDateTime Start, tProgress* Progress)
      : TPreparedExporterBase(Connection, Start, Progress) {
    CommandFormat =
        "ObjCount = Exp.%s(%s)\r\nExportedTable = Exp.ExportedTable\r\n"
        "ExportErrors = Exp.ExportErrors";
  }
  // Python text of a dictionary merged into ExportParams.
  static inline std::string Extra = "{}";

  using TExporterBase::LockExportedRecords;

 protected:
  int32_t GetImportModeByExportType(int32_t) override { return 1; }
  void PrepareContext() override {
    TPreparedExporterBase::PrepareContext();
    SetParameterValue("Stamp", GetStartExportDateTimeString());
    SetParameterValue("OwnerId", OwnerId);
    Context->ExecString("ExportParams.update(" + Extra + ")");
  }
  int32_t ExportOneType(const std::string& Command, int32_t ExportType,
                        const TExportTerritoryDBConst& DBConst) override {
    if (Progress != nullptr) Progress->SetText("Экспорт: " + DBConst.Caption);
    NextSendNumber();
    Context->ExecString(Command);
    const int32_t count = pyObjectToVariant(Result("ObjCount")).ToInteger();
    PyObject* errors = Result("ExportErrors");
    LockExportedRecords(Result("ExportedTable"), errors, ExportType, Params.Dates, DBConst);
    return count + static_cast<int32_t>(PySequence_Size(errors));
  }
};

// A protocolled exporter that sends the first registered type once.
class TTestProtocoledExporter : public TProtocoledExporterBase {
  KALO_CLASS(TTestProtocoledExporter, TProtocoledExporterBase)
 public:
  TTestProtocoledExporter(TMeridDB_Connection* Connection, TDateTime Start, tProgress* Progress)
      : TProtocoledExporterBase(Connection, Start, Progress) {
    CommandFormat =
        "ObjCount = Exp.ExportMigCase(False)\r\nExportedTable = Exp.ExportedTable\r\n"
        "ExportErrors = Exp.ExportErrors";
  }

 protected:
  int32_t GetImportModeByExportType(int32_t) override { return 1; }
  void PrepareContext() override {
    TProtocoledExporterBase::PrepareContext();
    SetParameterValue("Stamp", GetStartExportDateTimeString());
    SetParameterValue("OwnerId", "OWN");
    Context->ExecString("ExportParams.update(" + TTestPreparedExporter::Extra + ")");
  }
  void DoExecute() override {
    NextSendNumber();
    Context->ExecString(CommandFormat);
    LockExportedRecords(Result("ExportedTable"), Result("ExportErrors"), 2, Params.Dates,
                        GetDBConstantsByExportTerritoryType(2));
  }
};

inline Owned<TExporterBase> MakeTestExporter(TMeridDB_Connection* c, TDateTime start,
                                             tProgress* progress) {
  return MakeOwned<TTestPreparedExporter>(c, start, progress);
}

inline Owned<TExporterBase> MakeProtocoledExporter(TMeridDB_Connection* c, TDateTime start,
                                                   tProgress* progress) {
  return MakeOwned<TTestProtocoledExporter>(c, start, progress);
}

class Fixture {
 public:
  // `describe` may add tables of its own to DescribeTables'.
  explicit Fixture(const EngineConnection::Describe& describe = DescribeTables)
      : db_(root_ / "data", describe, "ST1") {
    savedStart_ = StartDirectory;
    StartDirectory = root_.path();
    ForgetSignerSettings();
    savedBox_ = fMessageBoxSt;
    fMessageBoxSt = &RecordBox;
    gBoxes.clear();
    SetupKeyWithIdHandlers(true);
    TMeridDB_Connection* c = db_.Connection();
    c->Close();
    c->ConnectParams()->SetValue(kDBFeaturesParam, kFeatureKeyWithId);
    c->Open();
    WriteStringSettingToDB(c, kOwnerIdKey, "OWN");
    c->Close();
    c->Open();

    ExportTerritoryTypes.clear();
    const char* names[] = {"ExportMigCase", "ExportEditMigCase", "ExportUnregMigCase",
                           "ExportForm5Case"};
    const char* prefixes[] = {"MigCs", "MigCsEdit", "UnregCs", "Form5"};
    const int32_t ids[] = {2, 5, 3, 6};
    for (int i = 0; i < 4; ++i) {
      RegisterExportTerritoryType(
          TExportTerriroryType(names[i], ids[i], ForeignGuests(prefixes[i])));
    }
    global_PythonExportTerritoryPackageName = "ExportTerritory";
    global_PythonMinExportTerritoryPackageVersion = "1.59.4";
    global_PythonExportTerritoryProgramDir = root_ / "prog";
    global_PythonFilesNeededForExportToTerritory = {"ExportTerritory.zip"};
    global_PythonExportTerritoryDir = root_.path() + "/EXPORT/";
    std::filesystem::create_directories(root_ / "prog");
    WritePackage(PackageInit("1.60.0"));
  }
  ~Fixture() {
    ExportTerritoryTypes.clear();
    global_PythonExportTerritoryProgramDir.clear();
    global_PythonFilesNeededForExportToTerritory.clear();
    global_PythonExportTerritoryDir.clear();
    TTestPreparedExporter::Extra = "{}";
    SetupKeyWithIdHandlers(false);
    fMessageBoxSt = savedBox_;
    StartDirectory = savedStart_;
    ForgetSignerSettings();
  }

  // Writes the package with the given __init__ (and main module) and forgets
  // any imported one.
  void WritePackage(const std::string& init, const std::string& main = kPackageMain) {
    pyCreateEngine();
    TPEContext context(true);
    context.ExecString(
        "import sys, zipfile, zipimport\r\n"
        "for m in [m for m in sys.modules if m.split('.')[0] == 'ExportTerritory']:\r\n"
        "    del sys.modules[m]\r\n"
        "sys.path_importer_cache.clear()\r\n"
        "zipimport._zip_directory_cache.clear()\r\n"
        "with zipfile.ZipFile(r'" +
        root_ / "prog/ExportTerritory.zip" +
        "', 'w') as z:\r\n"
        "    z.writestr('ExportTerritory/__init__.py', r'''" +
        init +
        "''')\r\n"
        "    z.writestr('ExportTerritory/main.py', r'''" +
        main + "''')\r\n");
  }

  TMeridDB_Connection* C() const { return db_.Connection(); }
  const EngineConnection& Db() const { return db_; }
  const TempDir& Root() const { return root_; }
  std::string Trace() const { return root_ / "trace.txt"; }

 private:
  TempDir root_;
  EngineConnection db_;
  std::string savedStart_;
  decltype(fMessageBoxSt) savedBox_ = nullptr;
};

}  // namespace exporttest
