// The positions of the browsing pictures in a named image list: what the
// merges tree, the sort marks and the alignment buttons draw with.
#pragma once

#include <array>
#include <cstdint>

class TSImageList;

// The picture kinds; each is the image named like the enumerator.
enum tMergeTreeImage : uint8_t {
  im_Empty,
  im_Checked,
  im_Connect_Off,
  im_Connect_Off_Checked,
  im_Connect_On,
  im_Connect_On_Checked,
  im_Sort_Ascending,
  im_Sort_Descending,
  im_Row_Option,
  im_TextAlign_Left,
  im_TextAlign_Center,
  im_TextAlign_Right,
};
inline constexpr int kMergeTreeImageCount = im_TextAlign_Right + 1;

// The image name of a kind ("im_Empty" ...).
const char* MergeTreeImageName(tMergeTreeImage Kind);

class tImageIndexes {
 public:
  // Looked up once: a later change of the list is not seen.
  explicit tImageIndexes(const TSImageList* Images);
  // The image of that kind's name in the list; -1 when it has none.
  int32_t GetIndexByImage(tMergeTreeImage Kind) const { return indexes_[Kind]; }

 private:
  std::array<int32_t, kMergeTreeImageCount> indexes_{};
};
