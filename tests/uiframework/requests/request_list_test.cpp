// The named request list: order by name, ownership of what it holds.
#include "uiframework/requests/request_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int gAlive = 0;

class TCounted : public TObject {
  KALO_CLASS(TCounted, TObject)
 public:
  TCounted() { ++gAlive; }
  ~TCounted() override { --gAlive; }
};

std::string Names(const TRequestList& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i) out += list.Names(i) + " ";
  return out;
}

TEST(RequestList, KeepsNamesInOrderAndOwnsItsRequests) {
  gAlive = 0;
  {
    TRequestList list;
    list.AddObject("b", new TCounted);
    list.AddObject("a", new TCounted);
    TObject* second = new TCounted;
    EXPECT_EQ(list.AddObject("b", second), 2);
    list.AddObject("c", new TCounted);
    EXPECT_EQ(Names(list), "a b b c ");
    EXPECT_EQ(list.IndexOf("b"), 1);
    EXPECT_EQ(list.IndexOf("x"), -1);

    // Replacing frees the old request; nil deletes the entry; a new name adds.
    TObject* replacement = new TCounted;
    list.SetRequestByName("a", replacement);
    EXPECT_EQ(list.Objects(0), replacement);
    EXPECT_EQ(gAlive, 4);
    list.SetRequestByName("b", nullptr);
    EXPECT_EQ(Names(list), "a b c ");
    EXPECT_EQ(list.Objects(1), second);
    EXPECT_EQ(gAlive, 3);
    list.SetRequestByName("d", new TCounted);
    list.SetRequestByName("e", nullptr);
    EXPECT_EQ(Names(list), "a b c d ");
    EXPECT_EQ(gAlive, 4);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(gAlive, 0);
    list.AddObject("z", new TCounted);
  }
  EXPECT_EQ(gAlive, 0);
}

}  // namespace
