// An image list filled from named pictures of the loaded modules
// (resource_pictures.h): the form keeps the names (ResourceIds, one per
// image, in image order) and the transparency rule; the list is rebuilt
// after loading and after each change of either, never while it is loading
// or being assigned. A name whose picture cannot be loaded adds no image, so
// the images after it move up by one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classes/lists.h"
#include "platform/widgets/imglist.h"

// Which colour of a picture is left transparent: none, the colour of its
// bottom-left pixel, or TransparentColor.
class TCustomForm;

enum TSImageListTransparentMode : uint8_t { tmNone, tmAuto, tmColor };
KALO_ENUM_TYPE(TSImageListTransparentMode, "TSImageListTransparentMode",
               {"tmNone", "tmAuto", "tmColor"})

class TSImageList : public TImageList {
  KALO_CLASS(TSImageList, TImageList)
 public:
  TSImageList() : TSImageList(nullptr) {}
  explicit TSImageList(TComponent* AOwner);
  ~TSImageList() override;

  TSImageListTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TSImageListTransparentMode Value);
  // Rebuilds only in tmColor mode.
  TColor TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(TColor Value);
  // Each change of the list rebuilds the images.
  TStrings* ResourceIds() const;
  void SetResourceIds(TStrings* Value);
  // The position of Name in ResourceIds, appended when absent.
  int AddItem(const std::string& Name);

  // Counted: changes of the images inside are told to the clients once,
  // at the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  // From another TSImageList: its names, transparency and size; the images
  // are rebuilt from them.
  void Assign(TPersistent* Source) override;

 protected:
  void Loaded() override;
  void Changed() override;
  // Rebuilds the images from the names.
  virtual void DataChanged();

 private:
  class TIdList;
  void Rebuild();

  int32_t updateCount_ = 0;
  bool assigning_ = false;
  bool changed_ = false;
  TSImageListTransparentMode transparentMode_ = tmColor;
  TColor transparentColor_ = clFuchsia;
  Owned<TIdList> resourceIds_;
};

// Where From's picture Index stands in To, which takes its name when it
// lacks it: an item shown in a menu of another list keeps its picture.
// -1 (no picture) stays -1, as does an index beyond From's names.
int32_t PictureIndexIn(const TSImageList* From, int32_t Index, TSImageList* To);

// The picture named Name of Images becomes Form's window icon; nothing
// when the list has no such picture.
void SetFormIcon(TCustomForm* Form, const TSImageList* Images, const std::string& Name);
