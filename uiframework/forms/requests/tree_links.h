// Clickable links in the texts of a tree view's nodes. The owner gives each
// node its display text and the character ranges that are links; the handler
// paints the links (coloured and underlined), keeps a selected and a
// highlighted (hovered) link, moves between the links with the keyboard and
// tells a click on a link through the bus. It knows nothing of what the
// links mean.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/views.h"

class QAbstractItemDelegate;
class tNodeLinks;
class tLinkFilter;

// Sent to the handler for every node after a rebuild (data:
// tEvent_GetNodeLinks): the owner sets the display text and adds the links.
inline constexpr std::string_view kEvGetNodeLinks = "G2Q8W9SD2";
// Sent to the handler when a link is clicked (data: tEvent_LinkClicked).
inline constexpr std::string_view kEvLinkClicked = "ADNLNVPO6";

class tNodeLink : public TSBaseClass {
  KALO_CLASS(tNodeLink, TSBaseClass)
 public:
  // Start and End: 1-based positions of the first and last character in
  // the display text (End before Start: never painted).
  tNodeLink(tNodeLinks* Owner, int Start, int End, int Index)
      : owner_(Owner), start_(Start), end_(End), index_(Index) {}
  tNodeLinks* Owner() const { return owner_; }
  int Start() const { return start_; }
  int End() const { return end_; }
  int Index() const { return index_; }
  bool Selected() const { return selected_; }
  bool Highlighted() const { return highlighted_; }
  // The text colour for the link's state, and the background when selected
  // or highlighted.
  TColor TextColor() const;
  TColor BackColor() const;

  TColor Color = 0xB00000;
  TColor SelectedColor = clWhite;
  TColor HighlightedColor = clWhite;
  TColor HighlightedBack = 0xB00000;
  TColor SelectedBack = 0xB00000;

 private:
  friend class tVStringTreeLinkHandler;
  tNodeLinks* owner_;
  int start_, end_, index_;
  bool selected_ = false;
  bool highlighted_ = false;
};

class tNodeLinks : public TSBaseClass {
  KALO_CLASS(tNodeLinks, TSBaseClass)
 public:
  tNodeLinks(TTreeView* Tree, TTreeNode* Node) : tree_(Tree), node_(Node) {}
  ~tNodeLinks() override;
  // Appends a link with the next index.
  tNodeLink* AddLink(int Start, int End);
  int Count() const { return static_cast<int>(links_.size()); }
  tNodeLink* Link(int Index) const { return links_.at(Index); }
  TTreeView* Tree() const { return tree_; }
  TTreeNode* Node() const { return node_; }
  // The text the tree shows for the node.
  const std::string& Text() const { return text_; }
  void SetText(const std::string& Value) { text_ = Value; }

 private:
  TTreeView* tree_;
  TTreeNode* node_;
  std::vector<tNodeLink*> links_;
  std::string text_;
};

struct tEvent_GetNodeLinks {
  tNodeLinks* Links = nullptr;
};
struct tEvent_LinkClicked {
  tNodeLink* Link = nullptr;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;  // screen coordinates
};

// The links of every node of a tree, in tree order.
class tTreeLinks : public TSBaseClass {
  KALO_CLASS(tTreeLinks, TSBaseClass)
 public:
  explicit tTreeLinks(TTreeView* Tree) : tree_(Tree) {}
  ~tTreeLinks() override { Clear(); }
  tNodeLinks* Add(TTreeNode* Node);
  // Linear: trees of requests are small.
  tNodeLinks* Find(const TTreeNode* Node) const;
  void Clear();

 private:
  TTreeView* tree_;
  std::vector<tNodeLinks*> nodes_;
};

class tVStringTreeLinkHandler : public TSBaseClass {
  KALO_CLASS(tVStringTreeLinkHandler, TSBaseClass)
 public:
  // Takes over the tree's painting of column Column, its focus changes,
  // its keys and the mouse over it; frees itself with the tree.
  tVStringTreeLinkHandler(TTreeView* Tree, int Column = 0);
  ~tVStringTreeLinkHandler() override;

  // Every change of the tree's nodes goes between these (counted); the
  // outermost end asks all links again and restores the selected link.
  void BeginRebuildTree();
  void EndRebuildTree();
  void UpdateTreeLinks();
  void UpdateLinks(tNodeLinks* Links);
  void SelectFirstLink();
  void ClickLink();
  void SetSelectedLink(tNodeLink* Link);
  void SetHighlightedLink(tNodeLink* Link);
  tNodeLink* SelectedLink() const { return selected_; }
  tNodeLink* HighlightedLink() const { return highlighted_; }
  // In the tree's viewport coordinates.
  tNodeLink* GetLinkAt(int X, int Y) const;
  TRect GetLinkRect(tNodeLink* Link) const;
  void ScrollToLink(tNodeLink* Link);
  // True when the key was one of the links'.
  bool LinksKeyAction(uint16_t Key, TShiftState Shift);
  tTreeLinks* TreeLinks() const { return links_; }
  TTreeView* Tree() const { return tree_; }
  bool Rebuilding() const { return rebuilds_ > 0; }
  // Set by the owner while it handles a drag over the tree: the mouse up
  // that ends it clicks nothing.
  bool Drag = false;

  // White, or $FFEEEE below every other top-level node.
  static TColor GetRootColor(TTreeView* Tree, TTreeNode* Node);

 private:
  friend class tLinkFilter;
  tNodeLinks* FirstSelectedLinks() const;
  void FocusNode(TTreeNode* Node);
  void TreeChanged(TObject* Sender, TTreeNode* Node);
  void hnd_TreeFreed(TComEvent& Event);
  void hnd_KeyDown(TComEvent& Event);
  void hnd_NodeGone(TComEvent& Event);
  void Watch(TTreeNode* Node, bool On);
  // The release of a button over the viewport; Left without Shift or Ctrl
  // clicks the link there.
  void MouseUp(int X, int Y, bool PlainLeft);

  TTreeView* tree_;
  int column_;
  tTreeLinks* links_;
  tLinkFilter* filter_;
  QAbstractItemDelegate* previous_ = nullptr;  // the tree's own, given back
  tNodeLink* selected_ = nullptr;
  tNodeLink* highlighted_ = nullptr;
  int rebuilds_ = 0;
  TTreeNode* rememberedNode_ = nullptr;
  int rememberedIndex_ = -1;
  TTreeNode* focused_ = nullptr;  // watched while a rebuild runs
  TRect focusedRect_;
  bool focusLost_ = false;
};
