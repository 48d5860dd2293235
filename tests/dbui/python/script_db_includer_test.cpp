// Record numbers gathered by a script into a table, and the selection by
// technical moments as scripts call it.
#include "tests/dbui/python/script_db_fixture.h"

namespace {

using scriptdbtest::ScriptDbTest;

TEST_F(ScriptDbTest, AnIncluderGivesItsNumbersAsATableOnce) {
  EXPECT_EQ(Run("g = MeridDB.OpenTable('GUESTS')\n"
                "ph = [MeridDB.PosLogToPhys(g, i) for i in range(1, 6)]\n"
                "inc = MeridDB.CreateTableIncluder('GUESTS')\n"
                "inc.Include(ph[3])\ninc.Include(ph[1])\ninc.Include(ph[3])\n"
                "t = inc.GetTable()\nr = names(t), t.Count"),
            "(['Boris', 'Galina'], 2)");
  EXPECT_EQ(Error("inc.Include(1)"),
            "PyTableIncluder.Include: Номера записей уже переданы таблице.");
  EXPECT_EQ(Error("inc.GetTable()"),
            "PyTableIncluder.GetTable: Номера записей уже переданы таблице.");
  // Nothing gathered gives an empty table; an includer dropped before its
  // table frees what it gathered (the leak checker watches).
  EXPECT_EQ(Run("r = MeridDB.CreateTableIncluder('GUESTS').GetTable().Count"), "0");
  EXPECT_EQ(Run("inc = MeridDB.CreateTableIncluder('GUESTS')\ninc.Include(3)\ndel inc\nr = 1"),
            "1");
  EXPECT_EQ(Error("MeridDB.CreateTableIncluder('NOSUCH')"),
            "CreateTableIncluder: Таблица не найдена: \"NOSUCH\".");
}

TEST_F(ScriptDbTest, SelectByDateTimeTakesTheScriptsCodes) {
  // GUESTS has no technical moments, so each record's moment is the empty
  // one: "after day 1" empties the selection, "before day 1" keeps it.
  EXPECT_EQ(Run("t = MeridDB.OpenTable('GUESTS')\n"
                "r = MeridDB.SelectByDateTime(t, fc_Less, [tisfChange, tisfEntry], 1, 0, 0, 0,"
                " False), t.Count"),
            "(None, 5)");
  EXPECT_EQ(Run("MeridDB.SelectByDateTime(t, fc_Great, (tisfSliv,), 1, 0, 0, 0, False)\n"
                "r = t.Count"),
            "0");
  EXPECT_EQ(Error("MeridDB.SelectByDateTime(t, fc_Great, [3], 1, 0, 0, 0)"),
            "SelectByDateTime: Недопустимый вид технической даты: 3.");
  EXPECT_EQ(Error("MeridDB.SelectByDateTime(t, fc_Great, 1, 1, 0, 0, 0)"),
            "SelectByDateTime: FieldsSpec должен быть последовательностью.");
}

}  // namespace
