// The general library's own component framework: tPersistent, the root of
// everything that can be streamed, and tSComponent, a component with an
// owner and a list of children. Component streams ("SFF0", filer.h) write
// and read trees of these; the library's lists (list.h) and the engine's
// managers, contexts and tables derive from tSComponent.
//
// Construction: the owner's InsertComponent runs in tSComponent's constructor.
// What a derived class sets up when it is made goes into its own constructor:
// C++ does not dispatch a virtual call from a base constructor to a derived
// class, so there is no separate "body" step.
//
// Destruction (through FreeObject): the component marks itself and every
// owned descendant csDestroying, frees the children it owns (last first,
// through FreeOwned), drops the children owned by others from its list, and
// leaves its owner.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classes/component_state.h"
#include "platform/rtl/delegate.h"
#include "platform/rtl/object.h"

class tFiler;
class tReader;
class tWriter;

// The general library's notification handler: (Sender).
using tNotifyEvent = Delegate<void(TObject* sender)>;

// Bits of tComponentState (component_state.h, the low byte). This framework
// sets only csLoading (from creation by a reader until Loaded), csDestroying
// and csUpdating.
using tComponentState = uint8_t;

// Frees `obj`, an object that a component or a list owns, as FreeObject
// does. Such frees nest (a component frees its children, a list its items,
// and they theirs); past 64 nested levels each further object is queued
// instead and freed, after the object that owned it, by the free at the
// 64th level. A chain of owners of any length so takes a bounded stack and
// time in proportion to its length. Never raises.
void FreeOwned(TObject* obj);

class tPersistent : public TObject {
  KALO_CLASS(tPersistent, TObject)
 public:
  tPersistent() = default;

  // Copies `source` into this object by asking source->AssignTo(this).
  // Raises EConvertError "Невозможно "<source class or nil>" присвоить
  // "<this class>"" when `source` is null or does not know this class.
  virtual void Assign(tPersistent* source);
  // Declares the data of this object that is not a published property
  // (tFiler::DefineProperty, DefineBinaryProperty). Does nothing here.
  virtual void DefineProperties(tFiler* filer);

 protected:
  // Copies this object into `dest`; the base raises the EConvertError above.
  virtual void AssignTo(tPersistent* dest);
};

class tSComponent : public tPersistent {
  KALO_CLASS(tSComponent, tPersistent)
 public:
  tSComponent() : tSComponent(nullptr) {}
  // Enters the component into `owner` (owner->InsertComponent) when given.
  explicit tSComponent(tSComponent* owner);
  ~tSComponent() override;

  tSComponent* Owner() const { return owner_; }
  tComponentState ComponentState() const { return state_; }
  // Sets or clears state bits; readers use it for csLoading.
  void SetComponentState(tComponentState bits, bool on);

  // Children in insertion order. Raises EListError "Индекс списка вне
  // границ" for an index out of range.
  virtual tSComponent* GetComponent(int index) const;
  virtual tSComponent* GetComponentOwner() const { return owner_; }
  virtual int GetComponentCount() const;
  // -1 for a component that is not a child.
  virtual int GetComponentIndex(const tSComponent* c) const;
  // Moves child `c` to position `newIndex` (clamped to the children).
  virtual void SetComponentIndex(tSComponent* c, int newIndex);

  // Appends `c` unless it already is a child and becomes its owner when it
  // has none; returns its index. The component does not take `c` over when
  // `c` has another owner: it is then a listed child, only removed on free.
  virtual int InsertComponent(tSComponent* c);
  // Drops `c` from the children and clears its owner when that was this.
  virtual void RemoveComponent(tSComponent* c);

  // The property section of this component in a component stream; the base
  // writes / reads its published and defined properties.
  virtual void WriteState(tWriter* writer);
  virtual void ReadState(tReader* reader);

  // Set / clear csUpdating.
  virtual void Updating();
  virtual void Updated();
  // Called once after a whole stream was read; clears csLoading.
  virtual void Loaded();

  // Marks this component and every owned descendant csDestroying (once).
  void Destroying();

 private:
  tSComponent* owner_ = nullptr;
  std::vector<tSComponent*> children_;
  // Whether this component owns children_[i]: a listed child owned by
  // another may be gone by the time this one is freed, so it is never
  // looked at then.
  std::vector<bool> owned_;
  // How many components list this one among their children, or more: a
  // lister freed with this one still listed does not count it down. Zero
  // spares InsertComponent its search.
  int listedBy_ = 0;
  tComponentState state_ = 0;
};
