// The positions of the browsing pictures in a named image list: what the
// merges tree, the sort marks and the alignment buttons draw with.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class TImageList;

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

// Flags of a merges tree node: its field is shown, a list or a merge goes
// on through it, it can be opened.
inline constexpr int kNodeShown = 1;
inline constexpr int kNodeMerged = 2;
inline constexpr int kNodeExpandable = 4;

// The picture of a node with these flags (a merge flag alone names none).
tMergeTreeImage MergeTreeImageByFlags(int Flags);

class tImageIndexes {
 public:
  // Looked up once: a later change of the list is not seen. Only a
  // TSImageList names its pictures: any other list (or nil) gives -1 for
  // every kind.
  explicit tImageIndexes(const TImageList* Images);
  // The image of that kind's name in the list; -1 when it has none.
  int32_t GetIndexByImage(tMergeTreeImage Kind) const { return indexes_[Kind]; }

 private:
  std::array<int32_t, kMergeTreeImageCount> indexes_{};
};

// The indexes of a TSImageList; nil for any other list or none (whose
// pictures have no names to look up).
std::unique_ptr<tImageIndexes> NamedImageIndexes(const TImageList* Images);
