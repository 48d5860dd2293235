// The control loader: a frame that a stored form holds and that shows,
// inside itself, the controls of another stored frame named by `Id`.
//
// A stored form declares one as
//
//   object ControlLoader_DocumentIssuedBy: TControlLoader
//     Align = alClient
//     Id = '{GUID of the stored frame}'
//     Active = True
//   end
//
// (`LoadInside = True` makes the loader own the loaded components; without
// it they belong to the loader's owner, the form, and are found there by
// name). The loaded controls are parented inside the loader either way.
// Activation stored in a stream waits until the loader's properties have
// all been read, so the order of `Id`, `LoadInside` and `Active` in the
// text does not matter. The inner content loader does the work; see
// uiframework/browsing/content_loaders.h.
#pragma once

#include <optional>
#include <string>

#include "platform/widgets/forms.h"
#include "uiframework/browsing/content_loaders.h"

class TControlLoader : public TFrame {
  KALO_CLASS(TControlLoader, TFrame)
 public:
  TControlLoader() : TControlLoader(nullptr) {}
  explicit TControlLoader(TComponent* AOwner);
  // Unloads while the frame is still whole: the loaded controls stand in it.
  ~TControlLoader() override;

  // While the frame is being read only remembered (see ReadState).
  bool get_Active() const;
  void set_Active(bool Value);
  const std::string& get_Id() const { return loader_->Id(); }
  void set_Id(const std::string& Value) { loader_->set_Id(Value); }
  bool get_LoadInside() const { return loader_->LoadInside(); }
  void set_LoadInside(bool Value) { loader_->set_LoadInside(Value); }
  TContentLoader* ContentLoader() const { return loader_; }

  // Reads the frame's properties and children, then performs a remembered
  // activation.
  void ReadState(TReader* Reader) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  // Without LoadInside: the frame's owner, when there is one.
  void hnd_GetComponentsOwner(TComEvent& event);

 private:
  TContentLoader* loader_;  // owned by the frame
  std::optional<bool> pendingActive_;
};
