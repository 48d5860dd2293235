// Contexts on objects: finding them by name, on owners, in the order they
// were added; begetter contexts with their one-per-target rule and their
// life tied to the target and the begetter.
#include "uiframework/input/contexts.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"
#include "core/refs/safe_ref.h"

namespace {

TEST(ContextsTest, ContextsAreFoundByNameNewestFirst) {
  auto target = MakeOwned<TComponent>();
  TContext* found = nullptr;
  EXPECT_FALSE(TryGetContext(target.get(), "ValueEntry", found));
  EXPECT_EQ(found, nullptr);

  TContext* first = AddContext(target.get(), "ValueEntry");
  TContext* other = AddContext(target.get(), "Config");
  TContext* second = AddContext(target.get(), "ValueEntry");
  ComPtr<IContextList> all = GetContexts(target.get());
  ASSERT_EQ(all->Count(), 3);
  EXPECT_EQ(all->Items(0), second);
  EXPECT_EQ(all->Items(1), other);
  EXPECT_EQ(all->Items(2), first);

  ASSERT_TRUE(TryGetContext(target.get(), "ValueEntry", found));
  EXPECT_EQ(found, second);
  EXPECT_FALSE(IsContextExists(target.get(), "valueentry"));  // names keep their case
  EXPECT_TRUE(IsContextExists(target.get(), "Config"));
}

TEST(ContextsTest, AContextIsFoundUpTheOwnerChainAndDiesWithItsTarget) {
  auto form = MakeOwned<TComponent>();
  auto* panel = new TComponent(form.get());
  auto* edit = new TComponent(panel);
  TContext* choice = AddContext(form.get(), "Choice");
  auto watch = MakeOwned<TSafeRef>(choice);

  TContext* found = nullptr;
  ASSERT_TRUE(TryFindContext(edit, "Choice", found));
  EXPECT_EQ(found, choice);
  EXPECT_FALSE(IsContextFound(edit, "Config"));
  EXPECT_FALSE(IsContextExists(edit, "Choice"));  // not on the edit itself

  // Moved to another object, the context leaves the first one.
  choice->SetTarget(panel);
  EXPECT_FALSE(IsContextExists(form.get(), "Choice"));
  EXPECT_TRUE(IsContextFound(edit, "Choice"));

  FreeObject(panel);
  EXPECT_FALSE(watch->Assigned());
  EXPECT_FALSE(IsContextFound(form.get(), "Choice"));
}

TEST(ContextsTest, ABegetterContextMarksItsTargetAndLeadsToTheBegetter) {
  auto control = MakeOwned<TComponent>();
  auto dataSet = MakeOwned<TComponent>();
  TBegetterContext* begetter =
      CreateBegetter(control.get(), dataSet.get(), BegetterRelation_EntityDetail);

  TContext* found = nullptr;
  ASSERT_TRUE(TryGetContext(dataSet.get(), kBegetterContextId, found));
  ASSERT_EQ(found, begetter);
  EXPECT_EQ(begetter->Begetter(), control.get());
  EXPECT_EQ(begetter->RelationType(), BegetterRelation_EntityDetail);
  EXPECT_FALSE(dataSet->get_Attr(kBegetterContextAttr).IsNull());

  // A second one for the same target is refused and leaves the first.
  auto other = MakeOwned<TComponent>();
  EXPECT_THROW(CreateBegetter(other.get(), dataSet.get(), BegetterRelation_Other),
               ESContractViolated);
  EXPECT_EQ(GetContexts(dataSet.get())->Count(), 1);
  ASSERT_TRUE(TryGetContext(dataSet.get(), kBegetterContextId, found));
  EXPECT_EQ(found, begetter);
  EXPECT_FALSE(dataSet->get_Attr(kBegetterContextAttr).IsNull());

  // Freeing the begetter frees the context and clears the mark: the target
  // may be begotten again.
  auto watch = MakeOwned<TSafeRef>(begetter);
  control.reset();
  EXPECT_FALSE(watch->Assigned());
  EXPECT_TRUE(dataSet->get_Attr(kBegetterContextAttr).IsNull());
  EXPECT_FALSE(IsContextExists(dataSet.get(), kBegetterContextId));
  TBegetterContext* again = CreateBegetter(other.get(), dataSet.get(), BegetterRelation_Other);
  ASSERT_TRUE(TryGetContext(dataSet.get(), kBegetterContextId, found));
  EXPECT_EQ(found, again);

  // Freeing the target frees the context as well.
  auto watchAgain = MakeOwned<TSafeRef>(again);
  dataSet.reset();
  EXPECT_FALSE(watchAgain->Assigned());
}

TEST(ContextsTest, AChangedBegetterIsTheOneWhoseEndFreesTheContext) {
  auto first = MakeOwned<TComponent>();
  auto second = MakeOwned<TComponent>();
  auto target = MakeOwned<TComponent>();
  TBegetterContext* context = CreateBegetter(first.get(), target.get(), BegetterRelation_Other);
  auto watch = MakeOwned<TSafeRef>(context);
  context->SetBegetter(second.get());
  first.reset();
  EXPECT_TRUE(watch->Assigned());
  second.reset();
  EXPECT_FALSE(watch->Assigned());
  EXPECT_TRUE(target->get_Attr(kBegetterContextAttr).IsNull());
}

}  // namespace
