/*
 * Checks the shared database constants and helpers: error texts, type tables, field lists,
 * transfer chains, the invalid-object notification and an answer read from a module resource.
 * Lists and chains are allocated by the functions under test and given back through Dispose calls
 * that also clear the caller's pointer. The resource answer is kept for the whole process, so its
 * test depends on nobody having asked before.
 */
#include "descriptions/db_const.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"

namespace {

TEST(DBConst, ExceptionTexts) {
  // The text is a heading, the message for the code and a last line with the code, separated by a
  // bare \r. An empty table name drops the table part of that line. Codes without a message, here
  // 7, 12 and -1, get the unknown-error text but keep their number.
  struct Case {
    int32_t code;
    std::string table;
    std::string message;
  } cases[] = {
      {11, "REGISTRY", "Ошибка СУБД\rПовторная блокировка записи\rТаблица : REGISTRY.  Код : 11."},
      {0, "", "Ошибка СУБД\rНет ошибки.\rКод : 0."},
      {1, "", "Ошибка СУБД\rНеверный параметр (таблица).\rКод : 1."},
      {6, "", "Ошибка СУБД\rНевозможно откатить транзакцию, данные повреждены\rКод : 6."},
      {18, "T", "Ошибка СУБД\rНе соответствие типов полей\rТаблица : T.  Код : 18."},
      {7, "", "Ошибка СУБД\rНеизвестная ошибка.\rКод : 7."},
      {12, "X", "Ошибка СУБД\rНеизвестная ошибка.\rТаблица : X.  Код : 12."},
      {-1, "", "Ошибка СУБД\rНеизвестная ошибка.\rКод : -1."},
      {19, "A/B",
       "Ошибка СУБД\rНедопустимое имя таблицы в описании схемы: имя таблицы должно быть простым "
       "именем файла не длиннее 8 символов.\rТаблица : A/B.  Код : 19."},
      {20, "T",
       "Ошибка СУБД\rНедопустимая папка таблицы в описании схемы: папка должна лежать внутри папки "
       "базы данных.\rТаблица : T.  Код : 20."},
  };
  for (const Case& c : cases) {
    EDBException e(c.code, c.table);
    EXPECT_EQ(std::string(e.what()), c.message) << c.code;
    EXPECT_EQ(e.ErrorCode(), c.code);
  }
}

TEST(DBConst, TypeTables) {
  EXPECT_EQ(LenArray[indASCII], 256);
  EXPECT_EQ(LenStrArray[indLongInt], 11);
  EXPECT_STREQ(DataTypeToString[indRecordId], "RecordID");
  // The numeric values are pinned, so a member inserted in the middle of an enum fails here.
  EXPECT_EQ(static_cast<int>(indFMTBcd), 26);
  EXPECT_EQ(static_cast<int>(slUserRequest), 27);
  EXPECT_EQ(static_cast<int>(slFullTextSearch), 33);
  // The trailing space belongs to the text.
  EXPECT_STREQ(BoolStr[1], "Да ");
}

TEST(DBConst, PadNumAndFieldLists) {
  // Each result is the number of trailing zero bits: 10 is 1010 and has one, 4 is 100 and has two,
  // 3 is 11 and has none.
  EXPECT_EQ(PadNum(10), 1);
  EXPECT_EQ(PadNum(4), 2);
  EXPECT_EQ(PadNum(3), 0);
  PFieldList list = NewFieldList(nullptr, 3);
  EXPECT_EQ(SizeOfFieldList(list), 12);
  DisposeFieldList(list);
  // The pointer is taken by reference and cleared.
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(SizeOfFieldList(nullptr), 0);
}

// Stand-ins for table descriptions: only their identity matters.
TObject* const A = reinterpret_cast<TObject*>(0x10);
TObject* const B = reinterpret_cast<TObject*>(0x20);
TObject* const C = reinterpret_cast<TObject*>(0x30);
TObject* const D = reinterpret_cast<TObject*>(0x40);

// The list must not be empty: NewTransInfo gives nil for a count of 0, and Items would then be
// reached through a null pointer.
PTransferInfo Chain(std::initializer_list<tTransferEntry> entries) {
  PTransferInfo chain = NewTransInfo(static_cast<uint16_t>(entries.size()));
  chain->Items.assign(entries);
  return chain;
}

TEST(DBConst, TransferChains) {
  EXPECT_EQ(NewTransInfo(0), nullptr);
  PTransferInfo a = Chain({{A, -1, 2}, {B, 1, 3}});
  PTransferInfo b = Chain({{B, -1, 4}, {C, 2, 5}});
  // The chains meet at table B, which appears once in the result: {B, 1, 3} and {B, -1, 4} become
  // {B, 1, 4}, the second value from the left chain and the third from the right. The inputs stay
  // as they are and are used again below.
  PTransferInfo ab = ConcatTransInfo(a, b);
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(ab->Items, (std::vector<tTransferEntry>{{A, -1, 2}, {B, 1, 4}, {C, 2, 5}}));
  // Splitting undoes the concatenation.
  PTransferInfo rest = SplitTransInfo(a, ab);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->Items, b->Items);
  // A chain split by itself leaves its last table.
  PTransferInfo self = SplitTransInfo(ab, ab);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->Items, (std::vector<tTransferEntry>{{C, -1, 5}}));
  // Junctions that differ, and prefixes that are not, give nil.
  PTransferInfo d = Chain({{D, -1, 1}});
  EXPECT_EQ(ConcatTransInfo(a, d), nullptr);
  EXPECT_EQ(SplitTransInfo(d, ab), nullptr);
  EXPECT_EQ(SplitTransInfo(ab, a), nullptr);
  // Joining with nil still allocates a new chain, so the copy is disposed of separately from a.
  PTransferInfo copy = ConcatTransInfo(a, nullptr);
  EXPECT_EQ(copy->Items, a->Items);
  // Goes through pointers to the variables, so that disposing clears the variables themselves.
  for (PTransferInfo* p : {&a, &b, &ab, &rest, &self, &d, &copy}) DisposeTransInfo(*p);
  EXPECT_EQ(a, nullptr);
}

TEST(DBConst, NotifyInvalidSendsTheText) {
  Owned<TSBaseClass> obj(new TSBaseClass);
  std::string got;
  auto handler = ProcToEventHandler(&got, [](void* data, TComEvent& e) {
    *static_cast<std::string*>(data) = static_cast<tEvent_NotifyInvalid*>(e.Data)->Text;
  });
  InstallEventHandler(obj.get(), kEvNotifyInvalid, handler);
  // A null object has no handlers to call; the call must simply return.
  NotifyInvalid(nullptr, "ignored");
  NotifyInvalid(obj.get(), "описатель изменён");
  EXPECT_EQ(got, "описатель изменён");
}

TEST(DBConst, BadRecordNumberForDeletion) {
  try {
    RaiseBadNumForDel(7, "GUESTS");
    FAIL();
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Неверный номер записи для удаления. Номер 7, таблица GUESTS");
    // The exception also carries flag 0, besides the number and table in its text.
    EXPECT_TRUE(e.GetExceptionFlag(0));
  }
}

}  // namespace

namespace {

// The answer is kept from the first call on.
TEST(DBConst, OldAuthorizationIsAskedOnce) {
  // Must be registered before the first question. An earlier call for this module in the same
  // process would already have fixed the answer.
  RegisterModuleResource(kMainModule, RT_RCDATA, kOldAuthorizationResource, "1");
  EXPECT_TRUE(OldAuthorization(kMainModule));
  RemoveModuleResource(kMainModule, RT_RCDATA, kOldAuthorizationResource);
  EXPECT_TRUE(OldAuthorization(kMainModule));
}

}  // namespace
