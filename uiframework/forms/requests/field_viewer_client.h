// The base of the components that work on a schema field tree (the merges
// trees of reports and of the grid view settings): the tree of a frame (its
// component "FieldViewer") or one given directly, and the image list it
// draws with, each followed until it is freed. The subclass's tables are the
// tree's roots when there are several, or one with the root shown; only
// those roots may be renamed.
#pragma once

#include <memory>
#include <string>

#include "platform/classes/persistent.h"
#include "uiframework/forms/pictures/image_indexes.h"

class TFrame;
class TImageList;
class tFieldViewer;
class tNodeAdapter;
struct TComEvent;

class tFieldViewerClient : public TComponent {
  KALO_CLASS(tFieldViewerClient, TComponent)
 public:
  explicit tFieldViewerClient(TComponent* AOwner) : TComponent(AOwner) {}
  ~tFieldViewerClient() override { SetImages(nullptr); }

  // A subclass lets go of the tree (SetFieldViewer(nullptr)) in its own
  // destructor, where FieldViewerChanged still reaches it.
  tFieldViewer* FieldViewer() const { return viewer_; }
  void SetFieldViewer(tFieldViewer* Value);
  // The frame's component "FieldViewer" becomes the tree; a frame without
  // that tFieldViewer raises and changes nothing; nil unbinds.
  TFrame* FieldViewerFrame() const { return frame_; }
  void SetFieldViewerFrame(TFrame* Value);
  // Also the tree's images. The pictures are looked up by name only in a
  // TSImageList: with any other list, or none, there are no ImageIndexes.
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);
  const tImageIndexes* ImageIndexes() const { return indexes_.get(); }

  // Raise through Fail, with the class name before the message: a nil
  // node, a node that shows no table, a node that shows no field.
  void CheckNode(tNodeAdapter* Node) const;
  void CheckTableNode(tNodeAdapter* Node) const;
  void CheckFieldNode(tNodeAdapter* Node) const;

 protected:
  // Raises the subclass's own exception with Text.
  [[noreturn]] virtual void Fail(const std::string& Text) const = 0;
  // Before the tree is let go (Bound false) and after a new one was bound,
  // given the images and hooked (Bound true).
  virtual void FieldViewerChanged(bool Bound) = 0;
  // After the tree made nodes (the first of them).
  virtual void NodesCreated(tNodeAdapter* First) = 0;
  // How many tables the subclass shows.
  virtual int RootCount() const = 0;
  // A tree is bound and shows the tables as its top-level nodes.
  bool RootsVisible() const;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // A stored image list fills itself only once it is loaded: the indexes
  // are looked up again then.
  void Loaded() override;

 private:
  void Hook(bool On);
  void hnd_NodesCreated(TComEvent& Event);
  void hnd_CanEdit(TComEvent& Event);

  tFieldViewer* viewer_ = nullptr;
  TFrame* frame_ = nullptr;
  TImageList* images_ = nullptr;
  std::unique_ptr<tImageIndexes> indexes_;
};
