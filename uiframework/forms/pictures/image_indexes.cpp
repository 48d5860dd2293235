/*
 * Turns a tree node's flags into a picture kind, a kind into its image name, and a name into a
 * position in a named image list. tImageIndexes does the name look-ups once, at construction, so
 * that a position is afterwards read from an array by kind.
 */
#include "uiframework/forms/pictures/image_indexes.h"

#include "uiframework/forms/pictures/image_list.h"

const char* MergeTreeImageName(tMergeTreeImage Kind) {
  // The entries stand in the order of tMergeTreeImage, whose value indexes them unchecked; a new
  // kind needs its name at the same place.
  static constexpr const char* kNames[kMergeTreeImageCount] = {"im_Empty",
                                                               "im_Checked",
                                                               "im_Connect_Off",
                                                               "im_Connect_Off_Checked",
                                                               "im_Connect_On",
                                                               "im_Connect_On_Checked",
                                                               "im_Sort_Ascending",
                                                               "im_Sort_Descending",
                                                               "im_Row_Option",
                                                               "im_TextAlign_Left",
                                                               "im_TextAlign_Center",
                                                               "im_TextAlign_Right"};
  return kNames[Kind];
}

tMergeTreeImage MergeTreeImageByFlags(int Flags) {
  // Other bits are masked off, so 9 is read as 1 and gives im_Checked. The merge flag counts only
  // on an expandable node: 6 gives im_Connect_On, while 2 and 3 give im_Empty.
  switch (Flags & (kNodeShown | kNodeMerged | kNodeExpandable)) {
    case kNodeShown:
      return im_Checked;
    case kNodeExpandable:
      return im_Connect_Off;
    case kNodeExpandable | kNodeShown:
      return im_Connect_Off_Checked;
    case kNodeExpandable | kNodeMerged:
      return im_Connect_On;
    case kNodeExpandable | kNodeMerged | kNodeShown:
      return im_Connect_On_Checked;
    default:
      return im_Empty;
  }
}

tImageIndexes::tImageIndexes(const TImageList* List) {
  // Done before the early return: the array starts as zeros, and 0 would pass for the first image.
  indexes_.fill(-1);
  const auto* Images = dynamic_cast<const TSImageList*>(List);
  if (Images == nullptr) return;
  for (int k = 0; k < kMergeTreeImageCount; ++k) {
    const int i =
        Images->ResourceIds()->IndexOf(MergeTreeImageName(static_cast<tMergeTreeImage>(k)));
    // A name whose picture did not load has no image at its place.
    if (i >= 0 && i < Images->Count()) indexes_[k] = i;
  }
}

std::unique_ptr<tImageIndexes> NamedImageIndexes(const TImageList* Images) {
  if (dynamic_cast<const TSImageList*>(Images) == nullptr) return nullptr;
  return std::make_unique<tImageIndexes>(Images);
}
