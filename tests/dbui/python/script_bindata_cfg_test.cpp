// A record's binary data and the project parameters as scripts get them.
#include "dblayer/records/typed_record.h"
#include "tests/dbui/backup/backup_fixture.h"
#include "tests/dbui/python/script_db_fixture.h"
#include "uiframework/datasets/fconfig.h"

namespace {

using scriptdbtest::ScriptDbTest;

TEST_F(ScriptDbTest, BinaryDataNeedsTheRecordAViewMirrors) {
  PyObject* loose = CreatePyRecord(new Records::tRecord, true);
  PyDict_SetItemString(context_->GlobalVars(), "loose", loose);
  Py_DECREF(loose);
  context_->ExecString("import MeridBinData\n");
  EXPECT_EQ(Error("MeridBinData.GetBinDataStream(loose)"),
            "GetBinDataStream: Ошибка: утрачена исходная tIARecord.");
  EXPECT_EQ(Error("MeridBinData.GetBinDataStream(5)"),
            "GetBinDataStream() argument 1 must be MeridDB.tRecord, not int");
  // The record of a table that is gone mirrors nothing any more.
  EXPECT_EQ(Error("MeridBinData.GetBinDataStream(MeridDB.OpenTable('GUESTS').Rec)"),
            "GetBinDataStream: Ошибка: утрачена исходная tIARecord.");
  // A table record reaches its table's binary data (none is described
  // here, which the data layer reports).
  const std::string rec =
      Error("t = MeridDB.OpenTable('GUESTS')\nMeridBinData.GetBinDataStream(t.Rec)");
  EXPECT_EQ(rec.rfind("GetBinDataStream: ", 0), 0u) << rec;
  EXPECT_EQ(rec.find("утрачена"), std::string::npos) << rec;
}

// A record's binary data come to the script whole, zero bytes included,
// from the record that the table's Rec mirrors.
TEST(ScriptBinData, ATablesRecordGivesItsBinaryData) {
  EngineConnection db(backuptest::DescribeBackupDatabase);
  TSubd* subd = db.Connection()->DBMS();
  {
    Owned<tTable> scans(subd->GetSubNotVirtTable("SCANS"));
    backuptest::AddScan(subd, dynamic_cast<tTabSelect*>(scans.get()), 7,
                        std::string("scan\0bytes", 10));
  }
  RegisterDbScriptModules();
  pyCreateEngine();
  auto context = std::make_unique<TPEContext>(true);
  context->ExecString(
      "import MeridDB, MeridBinData\n"
      "t = MeridDB.OpenTable('SCANS')\n"
      "t.ItemGet(1)\n"
      "r = MeridBinData.GetBinDataStream(t.Rec).Read()\n");
  EXPECT_EQ(context->EvalStringAsStr("repr(r)"), "b'scan\\x00bytes'");
  PyDict_Clear(context->GlobalVars());
  PyDict_Clear(context->LocalVars());
}

TEST_F(ScriptDbTest, ProjectParamsAreViewsOverTheOneConfigurationRecord) {
  auto define = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<TEvent_ConfigDefine*>(event.Data)
        ->Record->AddField(indLongInt, 5, "Порог", "Порог", "");
  });
  SetupAppEventHandler(kEvConfigDefine, define, true);
  InitConfigure();
  SetupAppEventHandler(kEvConfigDefine, define, false);
  EXPECT_EQ(Run("import MeridCfg\n"
                "a = MeridCfg.ProjectParams()\n"
                "b = MeridCfg.ProjectParams()\n"
                "a.FieldByName('Порог').AsInteger = 12\n"
                "r = a is b, b.FieldByName('Порог').AsInteger"),
            "(False, 12)");
  EXPECT_EQ(FConfigure->GetAsInteger("Порог"), 12);
  PyDict_Clear(context_->GlobalVars());
  DoneConfigure();
}

}  // namespace
