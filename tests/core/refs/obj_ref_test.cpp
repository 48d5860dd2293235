/*
 * Checks that a field set through AssignObjRef follows its referent and becomes null when the
 * referent is freed, and that AssignObjOwner carries a handler from one referent to the next. The
 * tests look from both ends: RefOf asks the owner for the bookkeeping object of its field, and
 * BeforeFreeHandlers counts the handlers left on the referent. Whichever side goes first, the
 * other must keep no link to it.
 */
#include "core/refs/obj_ref.h"

#include <gtest/gtest.h>

#include "core/bus/event_list.h"

namespace {

class TNode : public TSBaseClass {
  KALO_CLASS(TNode, TSBaseClass)
 public:
  TNode* link = nullptr;  // a field kept by AssignObjRef
  int freedNotices = 0;
  void hnd_Gone(TComEvent&) { ++freedNotices; }
};

// The bookkeeping object of `owner`'s field, or nil.
TObjRef* RefOf(TNode* owner) {
  void* found = &owner->link;
  // The field's address goes in and the answer comes back in the same variable, so an unchanged
  // value means that no bookkeeping object answered.
  SendEvent(owner, kEvFindObjRef, &found);
  return found != &owner->link ? static_cast<TObjRef*>(found) : nullptr;
}

int BeforeFreeHandlers(TObject* obj) {
  TEventInfo* entry = GetEventInfo(obj, kEvBeforeFree);
  int n = 0;
  for (THandlerNode* node = entry ? entry->Head() : nullptr; node; node = node->next)
    if (node->handler) ++n;
  return n;
}

TEST(ObjRefTest, FieldFollowsAssignmentsAndClearsWhenReferentGoes) {
  Owned<TNode> owner(new TNode);
  auto* a = new TNode;
  Owned<TNode> b(new TNode);

  AssignObjRef(owner.get(), owner->link, a);
  EXPECT_EQ(owner->link, a);
  TObjRef* ref = RefOf(owner.get());
  ASSERT_NE(ref, nullptr);
  AssignObjRef(owner.get(), owner->link, a);  // already there: nothing
  EXPECT_EQ(BeforeFreeHandlers(a), 1);

  AssignObjRef(owner.get(), owner->link, b.get());  // reuses the bookkeeping object
  EXPECT_EQ(RefOf(owner.get()), ref);
  EXPECT_EQ(BeforeFreeHandlers(a), 0);
  EXPECT_EQ(BeforeFreeHandlers(b.get()), 1);

  b.reset();
  EXPECT_EQ(owner->link, nullptr);

  AssignObjRef(owner.get(), owner->link, a);
  AssignObjRef(owner.get(), owner->link, static_cast<TNode*>(nullptr));
  EXPECT_EQ(owner->link, nullptr);
  EXPECT_EQ(RefOf(owner.get()), nullptr);  // freed with the empty field
  EXPECT_EQ(BeforeFreeHandlers(a), 0);
  // The field never owned a, so the test frees it itself.
  FreeObject(a);
}

TEST(ObjRefTest, OwnerFreedFirstLeavesNoHandlerOnTheReferent) {
  Owned<TNode> referent(new TNode);
  auto* owner = new TNode;
  AssignObjRef(owner, owner->link, referent.get());
  EXPECT_EQ(BeforeFreeHandlers(referent.get()), 1);
  FreeObject(owner);
  EXPECT_EQ(BeforeFreeHandlers(referent.get()), 0);
}

TEST(ObjRefTest, AssignObjOwnerMovesTheSubscription) {
  Owned<TNode> watcher(new TNode);
  auto handler = TComEventHandler::Bind<&TNode::hnd_Gone>(watcher.get());
  auto* first = new TNode;
  auto* second = new TNode;
  TNode* var = nullptr;
  AssignObjOwner(var, first, handler);
  AssignObjOwner(var, second, handler);
  EXPECT_EQ(var, second);
  FreeObject(first);
  // The move dropped the handler on first, so only the end of second is counted.
  EXPECT_EQ(watcher->freedNotices, 0);
  FreeObject(second);
  EXPECT_EQ(watcher->freedNotices, 1);
}

}  // namespace
