#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/persistent.h"

namespace {

// Remembers the components whose removal it heard of.
class TWatcher : public TComponent {
  KALO_CLASS(TWatcher, TComponent)
 public:
  explicit TWatcher(TComponent* AOwner) : TComponent(AOwner) {}
  std::vector<TComponent*>* removed = nullptr;
  TComponent* watched = nullptr;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == watched && removed != nullptr)
      removed->push_back(AComponent);
  }
};

}  // namespace

// A component watched by another of the same owner is announced when the
// owner frees its components, so the watcher never keeps a dangling pointer.
TEST(FreeNotificationTest, TheOwnerAnnouncesAWatchedComponentItFrees) {
  std::vector<TComponent*> removed;
  TComponent* watched = nullptr;
  {
    Owned<TComponent> owner = MakeOwned<TComponent>(nullptr);
    auto* watcher = new TWatcher(owner.get());
    watched = new TComponent(owner.get());  // freed first: the owner frees the last first
    watcher->removed = &removed;
    watcher->watched = watched;
    watched->FreeNotification(watcher);
  }
  EXPECT_EQ(removed, (std::vector<TComponent*>{watched}));
}
