// The control loader; see control_loader.h.
#include "uiframework/forms/layouts/control_loader.h"

#include "platform/widgets/widget_classes.h"

// The inner loader is owned by the frame and uses it as the parent of the loaded controls. Who
// owns those controls is settled separately, through the event handled here.
TControlLoader::TControlLoader(TComponent* AOwner)
    : TFrame(AOwner), loader_(new TContentLoader(this)) {
  loader_->SetControlParent(this);
  InstallEventHandler(loader_, kEvGetComponentsOwner,
                      TComEventHandler::Bind<&TControlLoader::hnd_GetComponentsOwner>(this));
}

// Unloading comes first, while the owner handler is still installed and the frame can still hold
// the controls.
TControlLoader::~TControlLoader() {
  loader_->set_Active(false);
  RemoveEventHandler(loader_, kEvGetComponentsOwner,
                     TComEventHandler::Bind<&TControlLoader::hnd_GetComponentsOwner>(this));
}

void TControlLoader::hnd_GetComponentsOwner(TComEvent& event) {
  if (loader_->LoadInside() || Owner() == nullptr) return;
  *static_cast<TComponent**>(event.Data) = Owner();
  event.Handled = true;
}

// During reading the remembered value is reported, so the property reads back as it was assigned.
bool TControlLoader::get_Active() const { return pendingActive_.value_or(loader_->get_Active()); }

// While loading, the last assignment wins. A later direct assignment drops any remembered value
// before it acts.
void TControlLoader::set_Active(bool Value) {
  if ((ComponentState() & csLoading) != 0) {
    pendingActive_ = Value;
    return;
  }
  pendingActive_.reset();
  loader_->set_Active(Value);
}

void TControlLoader::ReadState(TReader* Reader) {
  TFrame::ReadState(Reader);
  if (!pendingActive_) return;
  // The remembered value is cleared before activation, so get_Active reports the loader's real
  // state from then on, and a failed activation leaves nothing to be repeated.
  bool active = *pendingActive_;
  pendingActive_.reset();
  loader_->set_Active(active);
}

void TControlLoader::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // The inner loader is the frame's own part, never stored with it.
  TFrame::GetChildren(
      [&](TComponent* child) {
        if (child != loader_) Proc(child);
      },
      Root);
}

KALO_PUBLISHED(TControlLoader) {
  p.Property<bool>("Active", &TControlLoader::get_Active, &TControlLoader::set_Active)
      .Default(false);
  p.Property<const std::string&>("Id", &TControlLoader::get_Id, &TControlLoader::set_Id);
  p.Property<bool>("LoadInside", &TControlLoader::get_LoadInside, &TControlLoader::set_LoadInside)
      .Default(false);
}

KALO_WIDGET_CLASS(TControlLoader);
