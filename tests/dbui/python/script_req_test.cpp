// Request trees that scripts build with "MeridReq" and apply to tables.
#include "tests/dbui/python/script_db_fixture.h"

namespace {

using scriptdbtest::ScriptDbTest;

class ScriptReqTest : public ScriptDbTest {
 protected:
  // The base SetUp comes first because db_ and context_ are used right after it. The photo with ID
  // 2 is the row that the linked path in the first test looks for; without it that request would
  // keep no guest.
  void SetUp() override {
    ScriptDbTest::SetUp();
    Owned<TMeridDB_Table> photos(db_.Connection()->OpenDataSet("PHOTOS", true));
    photos->Append();
    photos->FieldByName("ID")->SetAsInteger(2);
    photos->Post();
    context_->ExecString(
        "import MeridReq\n"
        "from MeridReq import *\n");
  }
};

// Each script builds a tree, runs it over a newly opened GUESTS and leaves its answer in r. In the
// first one the two ranges under the Or node, above 4 and 1 to 3, exclude each other, so joining
// them with And would leave no row.
TEST_F(ScriptReqTest, TreesNarrowTablesAndKeepTheirNodes) {
  // The nodes made under a parent stay in the tree when their script
  // objects go.
  EXPECT_EQ(Run("root = CreateRootReq('GUESTS', rq_And)\n"
                "n = CreateLogicReq(root, rq_Or)\n"
                "CreateRequest(n, fc_Great, 'GUESTS', 'ID', 4)\n"
                "CreateRequest(n, fc_Between, ['GUESTS'], 'ID', 1, 3)\n"
                "del n\n"
                "t = MeridDB.OpenTable('GUESTS')\n"
                "ExecRequest(root, t)\n"
                "r = names(t), root.CloseLink"),
            "(['Boris', 'Dmitry'], True)");
  // A plain name pairs the fields of that name; the restriction given is
  // taken over by the new request, which frees it with the tree.
  EXPECT_EQ(Run("root = CreateRootReq('GUESTS', rq_And)\n"
                "extra = CreateRootReq('PHOTOS', rq_And)\n"
                "m = CreateMultiFieldTransferReq(root, 'PHOTOS', 'GUESTS', ['ID'], extra)\n"
                "del extra, m\n"
                "t = MeridDB.OpenTable('GUESTS')\n"
                "ExecRequest(root, t)\n"
                "del root\n"
                "r = t.Count <= 5"),
            "True");
  // The path starts at GUESTS and goes over its ID to PHOTOS, so the condition ID = 2 is put to
  // the photo and not to the guest. The photo added in SetUp lets Boris through. The request made
  // without a parent shows that CloseLink can be switched off, read back as False and switched on
  // again.
  EXPECT_EQ(Run("root = CreateRootReq('GUESTS', rq_And)\n"
                "CreateRequest(root, fc_Equal, ['GUESTS', ('ID', 'PHOTOS')], 'ID', 2)\n"
                "t = MeridDB.OpenTable('GUESTS')\n"
                "ExecRequest(root, t)\n"
                "free = CreateLogicReq(rq_Or)\n"
                "free.CloseLink = False\n"
                "kept = free.CloseLink\n"
                "free.CloseLink = True\n"
                "r = names(t), kept"),
            "(['Boris'], False)");
}

// Errors come from building or running a request, with the name of the called function in front.
// Positions in the messages count from 1: in ['GUESTS', ('ID',)] the faulty tuple is element 2.
TEST_F(ScriptReqTest, ArgumentsAndPathsAreChecked) {
  // Both objects stay in the script context, so the calls in the table can use root and node by
  // name.
  context_->ExecString("root = CreateRootReq('GUESTS', rq_And)\nnode = CreateLogicReq(rq_And)\n");
  struct Case {
    const char* call;
    const char* error;
  };
  // The owner may be left out, which changes how arguments are counted. Three arguments without an
  // owner are too few, while the same three after node reach the minimum of 4 and fail later for
  // lack of bounds. A path of one element is refused by CreateLogicReq but accepted by
  // CreateRequest, hence the one "<no error>" row.
  for (const Case& c : std::vector<Case>{
           {"CreateLogicReq(['GUESTS'], rq_And)",
            "CreateLogicReq: Путь не может содержать только 1 элемент."},
           {"CreateRequest(fc_Equal, ['GUESTS'], 'ID', 1)", "<no error>"},
           {"CreateRequest(fc_Equal, [], 'ID', 1)", "CreateRequest: Путь не может быть пустым."},
           {"CreateRequest(fc_Equal, [1], 'ID', 1)",
            "CreateRequest: Первый элемент пути должен быть строкой."},
           {"CreateRequest(fc_Equal, ['GUESTS', 'ID'], 'ID', 1)",
            "CreateRequest: Элемент 2 пути некорректен: элемент должен быть тьюплом."},
           {"CreateRequest(fc_Equal, ['GUESTS', ('ID',)], 'ID', 1)",
            "CreateRequest: Элемент 2 пути некорректен: длина элемента - 1, должна быть 2 или 3."},
           {"CreateRequest(fc_Equal, ['GUESTS', ('ID', 5)], 'ID', 1)",
            "CreateRequest: Элемент 2 пути некорректен: элемент должен содержать только строки, "
            "2-й поэлемент - не строка."},
           {"CreateRequest(fc_Equal, ['GUESTS', ('ID', 'NOPE')], 'ID', 1)",
            "CreateRequest: Таблица не найдена: \"NOPE\"."},
           {"CreateRequest(node, fc_Equal, 'GUESTS', 'ID')",
            "CreateRequest: Некорректные параметры: не заданы границы."},
           {"CreateRequest(fc_Equal, 'GUESTS', 'ID')",
            "CreateRequest: Слишком мало параметров - 3, должно быть не меньше 4."},
           {"CreateRequest(0, 'GUESTS', 'ID', 1)",
            "CreateRequest: Недопустимый код условия запроса: 0."},
           {"CreateRequest(fc_Equal, 5, 'ID', 1)",
            "CreateRequest: 2-й параметр (подсхема) задан некорректно: подсхема должна быть "
            "строкой (имя подсхемы) или списком (путь к связанной подсхеме)."},
           {"CreateRequest('x', fc_Equal, 'GUESTS', 'ID', 1)",
            "CreateRequest: 1-й параметр (владелец) задан некорректно: владелец должен быть "
            "логическим запросом."},
           {"CreateRootReq('GUESTS', 4)",
            "CreateRootReq: Недопустимый код логической операции запроса: 4."},
           {"CreateMultiFieldTransferReq('PHOTOS', 'GUESTS', 'ID')",
            "CreateMultiFieldTransferReq: Поля связи заданы некорректно: параметр должны быть "
            "списком."},
           {"CreateMultiFieldTransferReq('PHOTOS', 'GUESTS', [('ID',)])",
            "CreateMultiFieldTransferReq: Элемент списка полей N1 задан некорректно: тьюпл должен "
            "содержать 2 элемента, содержит 1."},
           {"CreateMultiFieldTransferReq('PHOTOS', 'GUESTS', [5])",
            "CreateMultiFieldTransferReq: Элемент списка полей N1 задан некорректно: "},
           {"CreateMultiFieldTransferReq('PHOTOS', 'GUESTS', ['ID'], 5)",
            "CreateMultiFieldTransferReq: Дополнительное ограничение задано некорректно: "
            "дополнительное ограничение должно быть запросом."},
           {"ExecRequest(5, MeridDB.OpenTable('GUESTS'))",
            "ExecRequest: Запрос задан некорректно: объект не является запросом."},
           {"ExecRequest(root, 5)",
            "ExecRequest: Таблица задана некорректно: объект не является таблицей."},
       }) {
    EXPECT_EQ(Error(c.call), c.error) << c.call;
  }
  // A logical node is a request but cannot be run on a table. Just the prefix and the class name
  // in the message are checked, so the wording between them may change.
  const std::string logical = Error("ExecRequest(node, MeridDB.OpenTable('GUESTS'))");
  // rfind with position 0 can match at the start alone, which makes this a test for the prefix.
  EXPECT_EQ(logical.rfind("ExecRequest: ", 0), 0u) << logical;
  EXPECT_NE(logical.find("tLogicReq"), std::string::npos) << logical;
}

TEST_F(ScriptReqTest, ClosedFieldsAreRefusedInRequests) {
  CloseRoomField();
  // The calls bring the closed field in by four ways: as the field of a condition, as a plain name
  // for both sides of a link, as the second half of a pair, and as a link inside a path. Each must
  // be refused while the request is built, as no table is opened here.
  for (const char* call : {"CreateRequest(fc_Equal, 'GUESTS', 'ROOM', '1')",
                           "CreateMultiFieldTransferReq('GUESTS', 'GUESTS', ['ROOM'])",
                           "CreateMultiFieldTransferReq('GUESTS', 'GUESTS', [('ID', 'ROOM')])",
                           "CreateRequest(fc_Equal, ['GUESTS', ('ROOM', 'GUESTS')], 'ID', 1)"}) {
    const std::string error = Error(call);
    // The refusal is searched for inside the text because the rest of the message differs from
    // call to call.
    EXPECT_NE(error.find("Запрещен доступ к полю GUESTS.ROOM."), std::string::npos)
        << call << ": " << error;
  }
}

}  // namespace
