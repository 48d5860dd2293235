// The selection methods of "tTable": what each leaves in the selection, the
// copies that sm_New answers, and the refusals, closed fields included.
#include "tests/dbui/python/script_db_fixture.h"

namespace {

using scriptdbtest::ScriptDbTest;

class ScriptDbSelectTest : public ScriptDbTest {
 protected:
  void SetUp() override {
    ScriptDbTest::SetUp();
    context_->ExecString("t = MeridDB.OpenTable('GUESTS')\n");
  }
};

TEST_F(ScriptDbSelectTest, SelectNarrowsTheTableOrAnsweredCopy) {
  struct Case {
    const char* source;
    const char* repr;
  };
  for (const Case& c : std::vector<Case>{
           {"n = t.Select(sm_And + sm_New, fc_Great, 'ID', 3)\nr = names(n), t.Count",
            "(['Galina', 'Dmitry'], 5)"},
           {"r = t.Select(sm_And, fc_Less, 'ID', 3), names(t)", "(None, ['Anna', 'Boris'])"},
           // The complement of an empty selection is the whole table.
           {"t.Complement()\nr = names(t)", "[]"},
           {"t.Complement()\nt.Complement()\nr = t.Count", "5"},
           {"t.Select(sm_And, fc_Between, 'ID', 2, 4)\nr = names(t)", "['Vera']"},
           {"t.Select(sm_And, fc_Inside, 'ID', 2, 4)\nr = names(t)", "['Boris', 'Vera', 'Galina']"},
           // All descendants need no code table: a key range over the code.
           {"t.Select(sm_And, fc_AllChilds + fc_Parent, 'NAME', 'Vera')\nr = names(t)", "['Vera']"},
           {"t.Select(sm_And, fc_Equal, 'ID', 1)\nt.Select(sm_Or, fc_Equal, 'ID', 3)\n"
            "r = names(t)",
            "['Anna', 'Vera']"},
       }) {
    context_->ExecString("t = MeridDB.OpenTable('GUESTS')\n");
    EXPECT_EQ(Run(c.source), c.repr) << c.source;
  }
}

TEST_F(ScriptDbSelectTest, NotAndModesOutsideTheTableLeaveTheMatchesOut) {
  // sm_Not keeps the selection without the condition's rows; modes 4 and 0
  // act as sm_Not, and sm_New leaves the table as it was.
  for (const char* mode : {"sm_Not", "4", "0"}) {
    context_->ExecString("t = MeridDB.OpenTable('GUESTS')\n");
    EXPECT_EQ(Run(std::string("t.Select(") + mode + ", fc_Equal, 'ID', 1)\nr = names(t)"),
              "['Boris', 'Vera', 'Galina', 'Dmitry']")
        << mode;
  }
  context_->ExecString("t = MeridDB.OpenTable('GUESTS')\nt.Select(sm_And, fc_Less, 'ID', 4)\n");
  EXPECT_EQ(Run("n = t.Select(4 + sm_New, fc_Equal, 'ID', 2)\nr = names(n), names(t)"),
            "(['Anna', 'Vera'], ['Anna', 'Boris', 'Vera'])");
}

TEST_F(ScriptDbSelectTest, SelectRefusesCodesItCannotServe) {
  EXPECT_EQ(Error("t.Select(sm_And, fc_InList, 'ID', 1)"),
            "PyTable.Select: Недопустимый код условия отбора для поля: 16.");
  EXPECT_EQ(Error("t.Select(sm_And, fc_DirectChilds, 'NAME', 'V')"),
            "PyTable.Select: Таблица должна быть кодификатором для выполнения запроса указанного "
            "типа.\r\nтип запроса: <прямые потомки>, таблица: \"GUESTS\", имя поля: \"NAME\".");
  EXPECT_EQ(Error("t.Select(sm_And, fc_RootLeaf, 'NAME', 'V')"),
            "PyTable.Select: Таблица должна быть кодификатором для выполнения запроса указанного "
            "типа.\r\nтип запроса: <потомки листы с предком>, таблица: \"GUESTS\", имя поля: "
            "\"NAME\".");
  EXPECT_EQ(Error("t.Select(sm_And, fc_Between, 'ID', 1)"),
            "PyTable.Select: Не задана правая граница диапазона.");
  EXPECT_EQ(Error("t.Select(sm_And, fc_Equal, 'ID')"),
            "PyTable.Select() takes at least 4 arguments (3 given)");
}

TEST_F(ScriptDbSelectTest, LookupSortTransferDistinctAndLogic) {
  EXPECT_EQ(Run("t.ItemGet(2)\n"
                "miss = t.Lookup(['NAME', 'ID'], ['Vera', 4])\n"
                "kept = t.Rec.FieldByName('NAME').AsString\n"
                "hit = t.Lookup(['NAME', 'ID'], ['Vera', 3])\n"
                "r = miss, kept, hit, t.Rec.FieldByName('NAME').AsString, t.Count"),
            "(False, 'Boris', True, 'Vera', 5)");
  EXPECT_EQ(Error("t.Lookup(['NAME'], [])"),
            "PyTable.Lookup: Количество элементов в списке имён полей и значений должно "
            "совпадать.");
  EXPECT_EQ(Error("t.Lookup('NAME', [])"),
            "PyTable.Lookup: Список имён полей - неверный тип параметра.");
  EXPECT_EQ(Error("t.Lookup([1], [2])"), "PyTable.Lookup: Имя поля #0 должнно быть строкой.");
  EXPECT_EQ(Run("t.Sort([])\nr = names(t)"), "['Anna', 'Boris', 'Vera', 'Galina', 'Dmitry']");
  EXPECT_EQ(Run("t.Sort([('NAME', sort_Descend)])\nr = names(t)[:2]"), "['Vera', 'Galina']");
  EXPECT_EQ(Error("t.Sort(('NAME', 1))"), "PyTable.Sort: Парамтр должен быть списком.");
  EXPECT_EQ(Error("t.Sort(['NAME'])"),
            "PyTable.Sort: Элемент #0 параметров сортировки должен быть тьюплом");
  EXPECT_EQ(Error("t.Sort([('NAME', 3)])"),
            "PyTable.Sort: Элемент #0 параметров сортировки: режим сортировки задан неверно.");
  // An empty projected key name means the same field on both sides.
  EXPECT_EQ(Run("u = MeridDB.OpenTable('GUESTS')\n"
                "u.Select(sm_And, fc_GreatEqual, 'ID', 4)\n"
                "v = MeridDB.OpenTable('GUESTS')\n"
                "a = names(v.Transfer(sm_And + sm_New, 'ID', '', u))\n"
                "b = names(v.Transfer(sm_And + sm_New, 'ID', u))\n"
                "c = names(v.LogicOper(sm_And + sm_New, u))\n"
                "r = a == b == c, sorted(a)"),
            "(True, ['Dmitry', 'Galina'])");
  EXPECT_EQ(Run("w = MeridDB.OpenTable('GUESTS')\n"
                "w.DistinctSelect(['ROOM', 'NOTE' if False else 'ROOM'])\n"
                "x = MeridDB.OpenTable('GUESTS')\n"
                "x.DistinctSelect()\n"
                "r = w.Count, x.Count"),
            "(1, 5)");
  EXPECT_EQ(Run("r = t.Copy().Count, MeridDB.PosLogToPhys(t.Copy(), 1) > 0"), "(5, True)");
}

TEST_F(ScriptDbSelectTest, AggregatesOfEachCode) {
  EXPECT_EQ(Run("r = [t.Functional(code, 'ID') for code in range(func_Count, func_First + 1)]"),
            "[5, 15, 3.0, 5, 1, 5, 1]");
  EXPECT_EQ(Run("r = t.Functional(func_Max, 'NAME')"), "'Vera'");
  EXPECT_EQ(Error("t.Functional(8, 'ID')"), "PyTable.Functional: Недопустимый код функционала: 8.");
}

TEST_F(ScriptDbSelectTest, AClosedFieldIsRefusedByEveryPathThatNamesIt) {
  CloseRoomField();
  const std::string closed = "Запрещен доступ к полю GUESTS.ROOM.";
  for (const char* source : {
           "t.Rec.FieldByName('ROOM')",
           "t.Rec[2]",
           "t.Functional(func_Max, 'ROOM')",
           "t.Select(sm_And, fc_Equal, 'ROOM', '1')",
           "t.Lookup(['ROOM'], ['1'])",
           "t.Sort([('ROOM', sort_Ascend)])",
           "t.DistinctSelect(['ROOM'])",
           "t.Transfer(sm_And, 'ROOM', t.Copy())",
           "MeridDB.GetRecByKey('GUESTS', 'ROOM', '1')",
       }) {
    const std::string error = Error(source);
    EXPECT_NE(error.find(closed), std::string::npos) << source << ": " << error;
  }
  EXPECT_EQ(Run("r = t.Rec.FieldByName('NAME') is not None"), "True");
}

}  // namespace
