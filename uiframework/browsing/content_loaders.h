// Loaders that embed one stored form or frame into another by the stored
// one's identifier (a GUID text, found through GetComponentStream).
//
// A content loader reads the children of a stored root into an owner (itself
// with LoadInside, else its owner); a component loader reads a stored root
// as a whole and inserts it into its own owner. Both set the ContentLoaded
// mark on what they created, so a writer leaves it out of the embedding form.
// The visual control loader (uiframework/forms/layouts/control_loader.h)
// wraps a content loader in a frame.
//
// Every activation is on one list of loaders that are loading (UI thread):
// a stored container that loads itself, directly or through others, is
// refused with ECustomLoader_CircularReference before anything is read.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/refs/safe_ref.h"
#include "platform/classes/persistent.h"

// Who will own what a content loader reads (data: the address of a
// TComponent* that is nil on sending; a handler writes the owner and marks
// the event handled; default: TContentLoader::default_GetComponentsOwner).
inline constexpr std::string_view kEvGetComponentsOwner = "5Q3UYHRNW";

// The Latin "c" in "цикличеcки" is part of the text.
inline constexpr char _SCircularReference[] = "Контейнер цикличеcки зависит от себя.\rПуть: %s.";
inline constexpr char _SNoComponentsOwner[] = "Не задан владелец загружаемых компонентов.";

class ECustomLoader : public ESException {
  KALO_EXCEPTION(ECustomLoader, ESException)
 public:
  using ESException::ESException;
};
class ECustomLoader_CircularReference : public ECustomLoader {
  KALO_EXCEPTION(ECustomLoader_CircularReference, ECustomLoader)
 public:
  using ECustomLoader::ECustomLoader;
};
class EContentLoader_InvalidOwner : public ECustomLoader {
  KALO_EXCEPTION(EContentLoader_InvalidOwner, ECustomLoader)
 public:
  using ECustomLoader::ECustomLoader;
};
class EComponentLoader_InvalidOwner : public ECustomLoader {
  KALO_EXCEPTION(EComponentLoader_InvalidOwner, ECustomLoader)
 public:
  using ECustomLoader::ECustomLoader;
};

class TCustomLoader : public TComponent {
  KALO_CLASS(TCustomLoader, TComponent)
 public:
  using TComponent::TComponent;

  const std::string& Id() const { return id_; }
  // A different identifier deactivates first (freeing what was loaded).
  virtual void set_Id(const std::string& Value);
  virtual bool get_Active() const = 0;
  // Nothing when equal to get_Active. Otherwise Clear; activating with a
  // non-empty Id then checks for a circular load and runs Reset while the
  // loader is on the list of loading loaders. Raises what Reset raises
  // (the loader is inactive then).
  virtual void set_Active(bool Value);

 protected:
  // Performs the load; Clear undoes it. Derived destructors call Clear
  // (the base cannot: the derived part is gone by then).
  virtual void Reset() = 0;
  virtual void Clear() = 0;

 private:
  void CheckCircularLoad() const;

  std::string id_;
};

class TContentLoader : public TCustomLoader {
  KALO_CLASS(TContentLoader, TCustomLoader)
 public:
  TContentLoader() : TContentLoader(nullptr) {}
  explicit TContentLoader(TComponent* AOwner);
  ~TContentLoader() override;

  // Active exactly while the list of loaded components exists.
  bool get_Active() const override { return loaded_ != nullptr; }
  bool LoadInside() const { return loadInside_; }
  // A different value deactivates first.
  void set_LoadInside(bool Value);
  // The control (a TWinControl) that loaded controls are parented to; nil:
  // the reader's default. Must outlive the loader's loads.
  TComponent* ControlParent() const { return controlParent_; }
  void SetControlParent(TComponent* Value) { controlParent_ = Value; }
  // What this loader loaded (empty while inactive).
  std::vector<TComponent*> LoadedComponents() const;

  // Sends kEvGetComponentsOwner on the loader; EContentLoader_InvalidOwner
  // when nobody names an owner.
  TComponent* GetComponentsOwner();
  // With LoadInside the loader itself; else its owner, climbing past owners
  // that are content loaders without LoadInside.
  void default_GetComponentsOwner(TComEvent& event);

 protected:
  // Reads the children of the stored root of Id into the owner; what the
  // owner got is marked and listed. A failed read leaves nothing behind and
  // the loader inactive.
  void Reset() override;
  void Clear() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool loadInside_ = false;
  bool clearing_ = false;
  TComponent* controlParent_ = nullptr;
  // Exists exactly while active; entries become nil while Clear frees them.
  std::unique_ptr<std::vector<TComponent*>> loaded_;
};

class TComponentLoader : public TCustomLoader {
  KALO_CLASS(TComponentLoader, TCustomLoader)
 public:
  TComponentLoader() : TComponentLoader(nullptr) {}
  explicit TComponentLoader(TComponent* AOwner) : TCustomLoader(AOwner) {}
  ~TComponentLoader() override;

  // The loaded component while it exists.
  TComponent* get_Component() const;
  bool get_Active() const override { return get_Component() != nullptr; }
  const std::string& ComponentName() const { return componentName_; }
  // Renames the loaded component too.
  void set_ComponentName(const std::string& Value);

 protected:
  // Reads the stored root as a new component (references may name the
  // owner's components), names it ComponentName and inserts it into the
  // owner. EComponentLoader_InvalidOwner without an owner.
  void Reset() override;
  // Frees the loaded component.
  void Clear() override;

 private:
  std::string componentName_;
  Owned<TSafeRef> component_;  // owning
};
