// Tables, records and fields of "MeridDB" as scripts use them.
#include "dblayer/records/typed_record.h"
#include "tests/dbui/python/script_db_fixture.h"
#include "tests/support/error_text.h"

namespace {

using scriptdbtest::ScriptDbTest;

TEST_F(ScriptDbTest, RecOfATableIsOneObjectThatFollowsThePosition) {
  EXPECT_EQ(Run("t = MeridDB.OpenTable('GUESTS')\n"
                "t.ItemGet(1)\n"
                "rec = t.Rec\n"
                "first = rec.FieldByName('NAME').AsString\n"
                "t.ItemGet(2)\n"
                "r = (t.Count, len(t), t.Name, t.FullName, t.Rec is rec, first,\n"
                "     rec.FieldByName('NAME').Value, rec.FieldByName('nope'))"),
            "(5, 5, 'GUESTS', 'Гости', True, 'Anna', 'Boris', None)");
  // Iteration walks the fields and ends at the index error.
  EXPECT_EQ(Run("r = [f.Name for f in t.Rec][:3], len(t.Rec), t.Rec[0] is t.Rec[0]"),
            "(['ID', 'NAME', 'ROOM'], 4, True)");
  EXPECT_EQ(Error("t.Rec[len(t.Rec)]"), "Индекс поля 4 вне границ (0, 3).");
  EXPECT_EQ(Run("t.PhItemGet(MeridDB.PosLogToPhys(t, 4))\n"
                "r = (t.Rec.FieldByName('NAME').AsString, MeridDB.PosLogToPhys(t, 0),\n"
                "     MeridDB.PosLogToPhys(t, t.Count + 1),\n"
                "     MeridDB.PosPhysToLog(t, MeridDB.PosLogToPhys(t, 3)))"),
            "('Galina', -1, -1, 3)");
}

TEST_F(ScriptDbTest, FieldsConvertRefuseReadOnlyAttributesAndKeepLineEnds) {
  context_->ExecString(
      "t = MeridDB.OpenTable('GUESTS')\n"
      "t.ItemGet(1)\n"
      "name = t.Rec.FieldByName('NAME')\n"
      "name.AsString = 'a\\r\\nb'\n");
  EXPECT_EQ(Run("r = (name.AsString, name.Value, name.AsVariant, name.DataSize, name.TypeId,\n"
                "     name.IsNull(), name.AsBinary[:4])"),
            "('a\\nb', 'a\\r\\nb', 'a\\r\\nb', 21, 13, False, b'a\\r\\nb')");
  EXPECT_EQ(Run("i = t.Rec.FieldByName('ID')\n"
                "i.AsInteger = 7\n"
                "r = (i.AsFloat, i.AsString, i.AsBoolean, t.Rec.RecordLen())"),
            "(7.0, '7', True, 33)");
  for (const char* attr : {"DataSize", "TypeId"}) {
    EXPECT_EQ(Error(std::string("name.") + attr + " = 3"),
              std::string("tPyField.SetAttr: Попытка установки свойства \"только для чтения\" (") +
                  attr + ").");
  }
  EXPECT_EQ(Run("name.Clear()\nt.Rec.PhNumber = 9\nr = name.IsNull(), hasattr(t.Rec, 'PhNumber')"),
            "(True, False)");
  EXPECT_EQ(Error("t.Count = 1"),
            "tPyTable.SetAttr: Попытка установки свойства \"только для чтения\" (Count).");
}

TEST_F(ScriptDbTest, RecordByKeyOwnsItsOneRecordTable) {
  EXPECT_EQ(Run("g = MeridDB.GetRecByKey('GUESTS', 'ID', 3)\n"
                "r = (g.FieldByName('NAME').AsString, g.PhNumber, g.Name,\n"
                "     MeridDB.GetRecByKey('GUESTS', 'ID', 99))"),
            "('Vera', 3, 'GUESTS', None)");
  // The record and its table go together (the leak checker watches).
  context_->ExecString("del g\n");
  EXPECT_EQ(Error("MeridDB.GetRecByKey('NOPE', 'ID', 1)"),
            "GetRecByKey: Подсхема \"NOPE\" не найдена.");
  EXPECT_EQ(Error("MeridDB.GetRecByKey('GUESTS', 'X', 1)"),
            "GetRecByKey: Поле \"X\" не найдено в подсхеме \"GUESTS\".");
  EXPECT_EQ(Error("MeridDB.OpenTable(5)"), "OpenTable() argument 1 must be str, not int");
  EXPECT_EQ(Run("r = MeridDB.GetDataBasePath() != '', MeridDB.OpenTable.__doc__"),
            "(True, 'OpenTable(Name) --> Table')");
}

TEST_F(ScriptDbTest, ARecordWithoutFieldsHasNoItems) {
  PyObject* empty = CreatePyRecord(new Records::tRecord, true);
  PyDict_SetItemString(context_->GlobalVars(), "empty", empty);
  Py_DECREF(empty);
  EXPECT_EQ(Error("empty[0]"), "Запись не содержит полей.");
  EXPECT_EQ(Run("r = len(empty), list(empty)"), "(0, [])");
}

TEST_F(ScriptDbTest, ManyOpensAndLookupsLeaveNothingBehind) {
  EXPECT_EQ(Run("for i in range(10000):\n"
                "  t = MeridDB.OpenTable('GUESTS')\n"
                "  t.Lookup(['NAME'], ['Vera'])\n"
                "  n = t.Rec.FieldByName('ID').AsInteger\n"
                "  del t\n"
                "r = n"),
            "3");
}

TEST(ScriptDbWithoutDatabase, FunctionsNeedAnOpenDatabase) {
  RegisterDbScriptModules();
  pyCreateEngine();
  TPEContext context(true);
  context.ExecString(
      "import MeridDB\n"
      "r = []\n"
      "for call in (lambda: MeridDB.OpenTable('GUESTS'), MeridDB.GetDataBasePath,\n"
      "             lambda: MeridDB.GetRecByKey('GUESTS', 'ID', 1)):\n"
      "  try:\n"
      "    call()\n"
      "  except RuntimeError as e:\n"
      "    r.append(str(e))\n");
  EXPECT_EQ(context.EvalStringAsStr("repr(r)"),
            "['OpenTable: БД не открыта.', 'GetDataBasePath: БД не открыта.', "
            "'GetRecByKey: БД не открыта.']");
  PyDict_Clear(context.GlobalVars());
}

}  // namespace
