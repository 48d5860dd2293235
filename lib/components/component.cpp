#include "lib/components/component.h"

#include <algorithm>

#include "lib/components/filer.h"
#include "lib/components/list.h"
#include "platform/rtl/format.h"

namespace {
constexpr char kAssignError[] = "Невозможно \"%s\" присвоить \"%s\"";
}  // namespace

void tPersistent::Assign(tPersistent* source) {
  if (source == nullptr) {
    throw EConvertError(Format(kAssignError, "nil", ClassName().c_str()));
  }
  source->AssignTo(this);
}

void tPersistent::AssignTo(tPersistent* dest) {
  throw EConvertError(Format(kAssignError, ClassName().c_str(), dest->ClassName().c_str()));
}

void tPersistent::DefineProperties(tFiler*) {}

tSComponent::tSComponent(tSComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

tSComponent::~tSComponent() {
  Destroying();
  while (!children_.empty()) {
    tSComponent* child = children_.back();
    children_.pop_back();
    if (child->owner_ == this) {
      child->owner_ = nullptr;
      FreeObject(child);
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
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + newIndex, c);
}

int tSComponent::InsertComponent(tSComponent* c) {
  int index = GetComponentIndex(c);
  if (index < 0) {
    children_.push_back(c);
    index = static_cast<int>(children_.size()) - 1;
  }
  if (c->owner_ == nullptr) c->owner_ = this;
  return index;
}

void tSComponent::RemoveComponent(tSComponent* c) {
  int index = GetComponentIndex(c);
  if (index >= 0) children_.erase(children_.begin() + index);
  if (c->owner_ == this) c->owner_ = nullptr;
}

void tSComponent::WriteState(tWriter* writer) { writer->WriteProperties(this); }

void tSComponent::ReadState(tReader* reader) { reader->ReadProperties(this); }

void tSComponent::Updating() { SetComponentState(csUpdating, true); }

void tSComponent::Updated() { SetComponentState(csUpdating, false); }

void tSComponent::Loaded() { SetComponentState(csLoading, false); }

void tSComponent::Destroying() {
  if ((state_ & csDestroying) != 0) return;
  state_ |= csDestroying;
  for (tSComponent* child : children_) {
    if (child->owner_ == this) child->Destroying();
  }
}
