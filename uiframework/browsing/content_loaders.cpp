// The content and component loaders; see content_loaders.h.
#include "uiframework/browsing/content_loaders.h"

#include <algorithm>

#include "descriptions/components/component_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "platform/rtl/typinfo.h"

namespace {

// The loaders that are loading now, outermost first.
std::vector<const TCustomLoader*>& LoadingLoaders() {
  static std::vector<const TCustomLoader*> loaders;
  return loaders;
}

}  // namespace

// ---- TCustomLoader ----

void TCustomLoader::set_Id(const std::string& Value) {
  if (Value == id_) return;
  set_Active(false);
  id_ = Value;
}

void TCustomLoader::CheckCircularLoad() const {
  std::string path;
  bool repeated = false;
  for (const TCustomLoader* loader : LoadingLoaders()) {
    repeated = repeated || SameText(loader->Id(), id_);
    if (!repeated) continue;
    if (!path.empty()) path += " -> ";
    path += loader->Id();
  }
  if (path.empty()) return;
  path += " -> " + id_;
  throw ECustomLoader_CircularReference(Format(_SCircularReference, path.c_str()));
}

void TCustomLoader::set_Active(bool Value) {
  if (Value == get_Active()) return;
  Clear();
  if (!Value || id_.empty()) return;
  CheckCircularLoad();
  auto& loading = LoadingLoaders();
  loading.push_back(this);
  struct Leave {
    std::vector<const TCustomLoader*>& list;
    const TCustomLoader* self;
    ~Leave() { list.erase(std::find(list.begin(), list.end(), self)); }
  } leave{loading, this};
  Reset();
}

// ---- TContentLoader ----

TContentLoader::TContentLoader(TComponent* AOwner) : TCustomLoader(AOwner) {}

TContentLoader::~TContentLoader() { Clear(); }

void TContentLoader::set_LoadInside(bool Value) {
  if (Value == loadInside_) return;
  set_Active(false);
  loadInside_ = Value;
}

std::vector<TComponent*> TContentLoader::LoadedComponents() const {
  std::vector<TComponent*> result;
  if (loaded_)
    std::copy_if(loaded_->begin(), loaded_->end(), std::back_inserter(result),
                 [](TComponent* c) { return c != nullptr; });
  return result;
}

void TContentLoader::default_GetComponentsOwner(TComEvent& event) {
  auto* result = static_cast<TComponent**>(event.Data);
  if (loadInside_) {
    *result = this;
    return;
  }
  TComponent* owner = Owner();
  for (auto* loader = As<TContentLoader>(owner); loader != nullptr && !loader->LoadInside();
       loader = As<TContentLoader>(owner)) {
    owner = loader->Owner();
  }
  if (owner == nullptr) throw EContentLoader_InvalidOwner(_SNoComponentsOwner);
  *result = owner;
}

TComponent* TContentLoader::GetComponentsOwner() {
  TComponent* owner = nullptr;
  SendEventEx(this, kEvGetComponentsOwner, &owner,
              TComEventHandler::Bind<&TContentLoader::default_GetComponentsOwner>(this));
  if (owner == nullptr) throw EContentLoader_InvalidOwner(_SNoComponentsOwner);
  return owner;
}

void TContentLoader::Reset() {
  TComponent* owner = GetComponentsOwner();
  const int before = owner->ComponentCount();
  Owned<TStream> stream = GetComponentStream(Id());
  // What the owner got is recorded however the read ends; the reader has
  // already freed what it created when the read fails, and whatever is
  // left goes with Clear, so a failed load leaves nothing behind.
  auto record = [&] {
    loaded_ = std::make_unique<std::vector<TComponent*>>();
    for (int i = before; i < owner->ComponentCount(); ++i) {
      TComponent* c = owner->Components(i);
      c->SetContentLoaded(true);
      c->FreeNotification(this);
      loaded_->push_back(c);
    }
  };
  try {
    Owned<TComponentReader> reader = CreateComponentReader(stream.get());
    if (controlParent_ != nullptr) reader->get_Reader()->SetParent(controlParent_);
    reader->ReadContent(owner, Id());
  } catch (...) {
    record();
    Clear();
    throw;
  }
  record();
}

void TContentLoader::Clear() {
  if (!loaded_) return;
  clearing_ = true;
  struct Done {
    TContentLoader* self;
    ~Done() {
      self->clearing_ = false;
      self->loaded_.reset();
    }
  } done{this};
  for (TComponent*& c : *loaded_) {
    TComponent* gone = c;
    c = nullptr;
    if (gone != nullptr) FreeObject(gone);
  }
}

void TContentLoader::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomLoader::Notification(AComponent, Operation);
  if (Operation != opRemove || !loaded_) return;
  auto it = std::find(loaded_->begin(), loaded_->end(), AComponent);
  if (it == loaded_->end()) return;
  if (clearing_) {
    *it = nullptr;
    return;
  }
  loaded_->erase(it);
  // Everything loaded went by other hands: the loader is inactive again.
  if (loaded_->empty()) loaded_.reset();
}

// ---- TComponentLoader ----

TComponentLoader::~TComponentLoader() { Clear(); }

TComponent* TComponentLoader::get_Component() const {
  return component_ ? component_->InstanceAs<TComponent>() : nullptr;
}

void TComponentLoader::set_ComponentName(const std::string& Value) {
  TComponent* loaded = get_Component();
  if (loaded != nullptr && loaded->Name() != Value) loaded->SetName(Value);
  componentName_ = Value;
}

void TComponentLoader::Reset() {
  if (Owner() == nullptr) throw EComponentLoader_InvalidOwner(_SNoComponentsOwner);
  Owned<TStream> stream = GetComponentStream(Id());
  TComponent* root = nullptr;
  {
    Owned<TComponentReader> reader = CreateComponentReader(stream.get());
    // References in the stream may name the owner's components.
    reader->NameSpace()->Add(Owner(), std::string());
    root = reader->ReadComponent(nullptr, Id());
  }
  component_ = MakeOwned<TSafeRef>(root, true);
  try {
    root->SetName(componentName_);
    root->SetContentLoaded(true);
    Owner()->InsertComponent(root);
  } catch (...) {
    Clear();  // a name the owner already has: nothing is kept
    throw;
  }
}

void TComponentLoader::Clear() { component_.reset(); }

// Id is stored before LoadInside and Active, so that activation by a
// stream finds what to load.
KALO_PUBLISHED(TContentLoader) {
  p.Property<const std::string&>("Id", &TContentLoader::Id, &TContentLoader::set_Id);
  p.Property("LoadInside", &TContentLoader::LoadInside, &TContentLoader::set_LoadInside)
      .Default(false);
  p.Property<bool>("Active", &TContentLoader::get_Active, &TContentLoader::set_Active)
      .Default(false);
}

KALO_PUBLISHED(TComponentLoader) {
  p.Property<const std::string&>("Id", &TComponentLoader::Id, &TComponentLoader::set_Id);
  p.Property("ComponentName", &TComponentLoader::ComponentName,
             &TComponentLoader::set_ComponentName);
  p.Property<bool>("Active", &TComponentLoader::get_Active, &TComponentLoader::set_Active)
      .Default(false);
}
