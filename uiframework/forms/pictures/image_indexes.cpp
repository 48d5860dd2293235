#include "uiframework/forms/pictures/image_indexes.h"

#include "uiframework/forms/pictures/image_list.h"

const char* MergeTreeImageName(tMergeTreeImage Kind) {
  static constexpr const char* kNames[kMergeTreeImageCount] = {
      "im_Empty",          "im_Checked",         "im_Connect_Off",     "im_Connect_Off_Checked",
      "im_Connect_On",     "im_Connect_On_Checked", "im_Sort_Ascending", "im_Sort_Descending",
      "im_Row_Option",     "im_TextAlign_Left",  "im_TextAlign_Center", "im_TextAlign_Right"};
  return kNames[Kind];
}

tImageIndexes::tImageIndexes(const TSImageList* Images) {
  indexes_.fill(-1);
  if (Images == nullptr) return;
  for (int k = 0; k < kMergeTreeImageCount; ++k) {
    const int i = Images->ResourceIds()->IndexOf(MergeTreeImageName(static_cast<tMergeTreeImage>(k)));
    // A name whose picture did not load has no image at its place.
    if (i >= 0 && i < Images->Count()) indexes_[k] = i;
  }
}
