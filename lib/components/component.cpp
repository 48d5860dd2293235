#include "lib/components/component.h"

#include <algorithm>
#include <vector>

#include "lib/components/filer.h"
#include "lib/components/list.h"
#include "platform/classes/class_errors.h"
#include "platform/rtl/format.h"

namespace {

// Deeper than any real tree of components; only a damaged or crafted stream
// builds longer chains of owners.
constexpr int kMaxNestedFrees = 64;

thread_local int tNestedFrees = 0;
// The queue of the free at the deepest level, while it runs.
thread_local std::vector<TObject*>* tDeferredFrees = nullptr;

}  // namespace

void FreeOwned(TObject* obj) {
  if (obj == nullptr) return;
  if (tNestedFrees >= kMaxNestedFrees) {
    tDeferredFrees->push_back(obj);
    return;
  }
  struct Level {
    Level() { ++tNestedFrees; }
    ~Level() { --tNestedFrees; }
  } level;
  if (tNestedFrees < kMaxNestedFrees) {
    FreeObject(obj);
    return;
  }
  // The deepest level: every free below it lands in this queue, which grows
  // while it is worked through, in the order the owners gave their objects.
  std::vector<TObject*> deferred{obj};
  struct Queue {
    explicit Queue(std::vector<TObject*>* q) { tDeferredFrees = q; }
    ~Queue() { tDeferredFrees = nullptr; }
  } queue(&deferred);
  for (size_t i = 0; i < deferred.size(); ++i) FreeObject(deferred[i]);
}

void tPersistent::Assign(tPersistent* source) {
  if (source == nullptr) {
    throw EConvertError(Format(_SAssignError, "nil", ClassName().c_str()));
  }
  source->AssignTo(this);
}

void tPersistent::AssignTo(tPersistent* dest) {
  throw EConvertError(Format(_SAssignError, ClassName().c_str(), dest->ClassName().c_str()));
}

void tPersistent::DefineProperties(tFiler*) {}

tSComponent::tSComponent(tSComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

tSComponent::~tSComponent() {
  Destroying();
  while (!children_.empty()) {
    tSComponent* child = children_.back();
    const bool owned = owned_.back();
    children_.pop_back();
    owned_.pop_back();
    if (owned) {
      child->owner_ = nullptr;
      --child->listedBy_;
      FreeOwned(child);
    }
  }
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void tSComponent::SetComponentState(tComponentState bits, bool on) {
  state_ = on ? (state_ | bits) : (state_ & ~bits);
}

tSComponent* tSComponent::GetComponent(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) throw EListError(_SListIndexError);
  return children_[index];
}

int tSComponent::GetComponentCount() const { return static_cast<int>(children_.size()); }

int tSComponent::GetComponentIndex(const tSComponent* c) const {
  auto it = std::find(children_.begin(), children_.end(), c);
  return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

void tSComponent::SetComponentIndex(tSComponent* c, int newIndex) {
  int from = GetComponentIndex(c);
  if (from < 0) return;
  int last = static_cast<int>(children_.size()) - 1;
  newIndex = std::clamp(newIndex, 0, last);
  const bool owned = owned_[from];
  children_.erase(children_.begin() + from);
  owned_.erase(owned_.begin() + from);
  children_.insert(children_.begin() + newIndex, c);
  owned_.insert(owned_.begin() + newIndex, owned);
}

int tSComponent::InsertComponent(tSComponent* c) {
  // A component that nobody lists is no child here either: no search.
  int index = c->listedBy_ == 0 ? -1 : GetComponentIndex(c);
  if (index < 0) {
    children_.push_back(c);
    owned_.push_back(false);
    ++c->listedBy_;
    index = static_cast<int>(children_.size()) - 1;
  }
  if (c->owner_ == nullptr) {
    c->owner_ = this;
    owned_[index] = true;
  }
  return index;
}

void tSComponent::RemoveComponent(tSComponent* c) {
  int index = GetComponentIndex(c);
  if (index >= 0) {
    children_.erase(children_.begin() + index);
    owned_.erase(owned_.begin() + index);
    --c->listedBy_;
  }
  if (c->owner_ == this) c->owner_ = nullptr;
}

void tSComponent::WriteState(tWriter* writer) { writer->WriteProperties(this); }

void tSComponent::ReadState(tReader* reader) { reader->ReadProperties(this); }

void tSComponent::Updating() { SetComponentState(csUpdating, true); }

void tSComponent::Updated() { SetComponentState(csUpdating, false); }

void tSComponent::Loaded() { SetComponentState(csLoading, false); }

void tSComponent::Destroying() {
  if ((state_ & csDestroying) != 0) return;
  // Without recursion: an ownership chain may be long. A marked child was
  // marked with everything it owns.
  std::vector<tSComponent*> pending;
  for (tSComponent* c = this;;) {
    c->state_ |= csDestroying;
    for (size_t i = 0; i < c->children_.size(); ++i) {
      tSComponent* child = c->children_[i];
      if (c->owned_[i] && (child->state_ & csDestroying) == 0) pending.push_back(child);
    }
    if (pending.empty()) return;
    c = pending.back();
    pending.pop_back();
  }
}
