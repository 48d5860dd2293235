// The named request list: refusals, names in any letter case, ownership of
// what it holds and the change it reports.
#include "uiframework/requests/request_list.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "tests/support/error_text.h"

namespace {

// Living objects of both test classes. A request the list forgets to free leaves the count too
// high.
int gAlive = 0;

// Derives from TSBaseClass, which the list accepts as a request; TPlain derives from TObject alone
// and is refused by type.
class TCounted : public TSBaseClass {
  KALO_CLASS(TCounted, TSBaseClass)
 public:
  TCounted() { ++gAlive; }
  ~TCounted() override { --gAlive; }
};

class TPlain : public TObject {
  KALO_CLASS(TPlain, TObject)
 public:
  TPlain() { ++gAlive; }
  ~TPlain() override { --gAlive; }
};

std::string Names(const TRequestList& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i) out += list.Get(i) + " ";
  return out;
}

class RequestList : public ::testing::Test {
 protected:
  void SetUp() override {
    gAlive = 0;
    // Every change report from the list raises the counter, whose address travels as the untyped
    // first argument of Count.
    InstallEventHandler(&list, kEvRequestListChanged, ProcToEventHandler(&changes, &Count));
  }
  static void Count(void* n, TComEvent&) { ++*static_cast<int*>(n); }

  // Declared before the list, so it is destroyed after it and stays valid for as long as the list
  // can report.
  int changes = 0;
  TRequestList list;
};

TEST_F(RequestList, RefusesWhatIsNoNamedRequestAndFreesIt) {
  struct Case {
    std::string name;
    TObject* object;
    std::string message;
  };
  const Case cases[] = {
      {"", new TCounted, "Попытка добавить безымянный запрос."},
      {"Гости", nullptr, "Попытка добавить не существующий запрос \"Гости\"."},
      {"Гости", new TPlain, "Тип запроса \"TPlain\" не поддерживается."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorText<ERequestList>([&] { list.AddObject(c.name, c.object); }), c.message);
  }
  EXPECT_EQ(gAlive, 0) << "every refused request is freed";
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(changes, 0);
}

TEST_F(RequestList, NamesInAnyCaseAreOneEntry) {
  auto* first = new TCounted;
  list.AddObject("Гости", first);
  list.AddObject("Номера", new TCounted);
  list.AddObject("бельё", new TCounted);
  // Sorted without regard to case: by plain character codes the small б would come after the
  // capitals.
  EXPECT_EQ(Names(list), "бельё Гости Номера ");
  changes = 0;

  auto* second = new TCounted;
  // The entry is found at position 1 under another letter case and its object is replaced, so the
  // count stays 3.
  EXPECT_EQ(list.AddObject("гОСТИ", second), 1);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetObject(1), second);
  EXPECT_EQ(gAlive, 3) << "the replaced request is freed";
  EXPECT_EQ(changes, 1);

  // Storing the object already held must not free it, yet it still counts as a change.
  EXPECT_EQ(list.AddObject("Гости", second), 1);  // the same request again
  EXPECT_EQ(gAlive, 3);
  EXPECT_EQ(changes, 2);

  // Null under an unknown name does nothing and reports nothing; under a known name, as in the
  // next call, it removes the entry and frees its request.
  list.SetRequestByName("Нет такого", nullptr);
  EXPECT_EQ(changes, 2);
  list.SetRequestByName("НОМЕРА", nullptr);
  EXPECT_EQ(Names(list), "бельё Гости ");
  EXPECT_EQ(gAlive, 2);

  list.Clear();
  EXPECT_EQ(gAlive, 0);
  EXPECT_EQ(changes, 4) << "a clear reports one change";
  list.AddObject("z", new TCounted);  // freed with the list
}

}  // namespace
