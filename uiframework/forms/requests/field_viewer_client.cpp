/*
 * Binds a component to one schema field tree and answers two of the tree's events. A tree comes in
 * directly or through a frame, and both ways end in SetFieldViewer, which lets the old tree go
 * before it takes the new one. Node creation is handed on to the subclass, while edit requests are
 * decided here from the number of roots. Free notifications clear the pointers when a bound object
 * goes first.
 */
#include "uiframework/forms/requests/field_viewer_client.h"

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/requests/field_viewer.h"

// Both directions run through one lambda, so the handlers installed and the handlers removed
// cannot drift apart.
void tFieldViewerClient::Hook(bool On) {
  const auto hook = [&](std::string_view id, const TComEventHandler& h) {
    if (On)
      InstallEventHandler(viewer_, id, h);
    else
      RemoveEventHandler(viewer_, id, h);
  };
  hook(kEvFieldViewerNodesCreated,
       TComEventHandler::Bind<&tFieldViewerClient::hnd_NodesCreated>(this));
  hook(kEvFieldViewerCanEdit, TComEventHandler::Bind<&tFieldViewerClient::hnd_CanEdit>(this));
}

void tFieldViewerClient::SetFieldViewer(tFieldViewer* Value) {
  if (Value == viewer_) return;
  if (viewer_ != nullptr) {
    // The subclass is told while viewer_ still points at the old tree, so it can work on it one
    // last time.
    FieldViewerChanged(false);
    Hook(false);
    viewer_->RemoveFreeNotification(this);
  }
  viewer_ = Value;
  if (viewer_ == nullptr) return;
  viewer_->FreeNotification(this);
  // Without a list of its own the client leaves the tree's images as they are.
  if (images_ != nullptr) viewer_->SetImages(images_);
  Hook(true);
  FieldViewerChanged(true);
}

bool tFieldViewerClient::RootsVisible() const {
  if (viewer_ == nullptr) return false;
  const int n = RootCount();
  return n > 1 || (n == 1 && viewer_->ShowRoot());
}

void tFieldViewerClient::hnd_NodesCreated(TComEvent& Event) {
  if (auto* first = static_cast<tNodeAdapter*>(Event.Data)) NodesCreated(first);
}

void tFieldViewerClient::hnd_CanEdit(TComEvent& Event) {
  auto* data = static_cast<tEvent_FieldViewerCanEdit*>(Event.Data);
  // With a single table and ShowRoot off, the nodes at level 0 are not the table roots, so the
  // level alone is not enough to allow a rename.
  data->Allow = data->Node != nullptr && data->Node->GetLevel() == 0 && RootsVisible();
}

void tFieldViewerClient::SetFieldViewerFrame(TFrame* Value) {
  if (Value == frame_) return;
  // Looked up before any member changes, so a raise leaves the old frame and tree bound.
  tFieldViewer* viewer =
      Value != nullptr ? FindComponentOfClass<tFieldViewer>(Value, "FieldViewer") : nullptr;
  if (frame_ != nullptr) frame_->RemoveFreeNotification(this);
  frame_ = Value;
  if (frame_ != nullptr) frame_->FreeNotification(this);
  SetFieldViewer(viewer);
}

void tFieldViewerClient::SetImages(TImageList* Value) {
  if (Value == images_) return;
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = Value;
  indexes_ = NamedImageIndexes(images_);
  if (images_ != nullptr) images_->FreeNotification(this);
  if (viewer_ != nullptr) viewer_->SetImages(images_);
}

void tFieldViewerClient::Loaded() {
  TComponent::Loaded();
  indexes_ = NamedImageIndexes(images_);
}

void tFieldViewerClient::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Only the pointer is dropped: the subclass gets no FieldViewerChanged(false) for a tree that is
  // being freed.
  if (AComponent == viewer_) viewer_ = nullptr;
  if (AComponent == frame_) frame_ = nullptr;
  if (AComponent == images_) {
    images_ = nullptr;
    indexes_.reset();
  }
}

void tFieldViewerClient::CheckNode(tNodeAdapter* Node) const {
  if (Node == nullptr)
    Fail(Format("%s.CheckNode: Не задан узел визуализатора.", ClassName().c_str()));
}

void tFieldViewerClient::CheckTableNode(tNodeAdapter* Node) const {
  // Fail does not return, so Node is not nil after this call.
  CheckNode(Node);
  if (!Node->GetIsTableNode())
    Fail(Format("%s.CheckTableNode: Узел \"%s\" не визуализирует таблицу.", ClassName().c_str(),
                Node->GetText().c_str()));
}

void tFieldViewerClient::CheckFieldNode(tNodeAdapter* Node) const {
  CheckNode(Node);
  if (!Node->GetIsFieldNode())
    Fail(Format("%s.CheckFieldNode: Узел \"%s\" не визуализирует поле.", ClassName().c_str(),
                Node->GetText().c_str()));
}

KALO_PUBLISHED(tFieldViewerClient) {
  p.Property("FieldViewerFrame", &tFieldViewerClient::FieldViewerFrame,
             &tFieldViewerClient::SetFieldViewerFrame);
  p.Property("Images", &tFieldViewerClient::Images, &tFieldViewerClient::SetImages);
}
