// The item joiner: a non-visual component that carries some items of a menu
// (the items of a menu module, the commands of a browser plug-in) and at run
// time moves its items into a target menu, at the place of an item found
// there by name or tag, optionally framed by separators; it takes them back
// out when the target, the item they were put under, or the joiner goes.
// In design mode the items stay where they are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/refs/safe_ref.h"
#include "platform/widgets/tb_items.h"

enum tAddMode : uint8_t { Add_Before, Add_After };
KALO_ENUM_TYPE(tAddMode, "tAddMode", {"Add_Before", "Add_After"})

class TTBXJoiner : public TTBItemContainer {
  KALO_CLASS(TTBXJoiner, TTBItemContainer)
 public:
  TTBXJoiner() : TTBXJoiner(nullptr) {}
  explicit TTBXJoiner(TComponent* AOwner);
  // Takes the items out of the target and frees them.
  ~TTBXJoiner() override;

  // After loading: Reset (unless designing), then joins the target.
  void Loaded() override;
  // Once: moves every item of Items, in order, into the joiner's own list
  // (away from its owner component).
  void Reset();

  TComponent* GetTarget() const;
  // A new target: the items leave the old one and join the new one.
  void SetTarget(TComponent* Value);
  tAddMode AddMode() const { return addMode_; }
  void SetAddMode(tAddMode Value) { addMode_ = Value; }
  const std::string& ItemName() const { return itemName_; }
  void SetItemName(const std::string& Value) { itemName_ = Value; }
  // 0: none.
  int32_t ItemTag() const { return itemTag_; }
  void SetItemTag(int32_t Value) { itemTag_ = Value; }
  bool MakeSection() const { return makeSection_; }
  void SetMakeSection(bool Value);
  // The order of the anchor searches: "n" by name, "t" by tag. Set from any
  // text: the letters n and t (either case), each once, in the order of
  // their first appearance; empty becomes "n".
  const std::string& Priority() const { return priority_; }
  void SetPriority(const std::string& Value);

  // The item the joined items were put under; nil when not joined.
  TMenuItem* JoinedParent() const { return parent_; }
  const std::vector<TMenuItem*>& JoinedItems() const { return joined_; }

 private:
  void Join();
  void TakeOut();
  void FreeSeparators();
  void RebuildSeparators();
  // The parent and index where the items go in the tree under Root.
  TMenuItem* FindPlace(TMenuItem* Root, int& Index) const;
  void hnd_ParentFree(TComEvent& event);

  TMenuItem* parent_ = nullptr;
  bool reset_ = false;              // the joined list exists
  std::vector<TMenuItem*> joined_;  // owned
  int32_t itemTag_ = 0;
  bool makeSection_ = false;
  tAddMode addMode_ = Add_Before;
  std::string priority_ = "n";
  std::string itemName_;
  Owned<TSafeRef> target_;
  TMenuItem* separatorBefore_ = nullptr;
  TMenuItem* separatorAfter_ = nullptr;
};

using TTBItemPredicate = std::function<bool(TMenuItem* Item)>;
// Depth first, parents before their items: the first item below Root (Root
// itself left out) that Predicate accepts.
bool ScanTBItems(TMenuItem* Root, const TTBItemPredicate& Predicate, TMenuItem*& Item);
// The first item below Root with exactly that name (case counts).
bool FindTbxItemByName(TMenuItem* Root, const std::string& Name, TMenuItem*& Item);
// The joiner goes after the last item of Root (no anchor when Root is
// empty), then into Target.
void AttachTo(TComponent* Target, TMenuItem* Root, TTBXJoiner* Joiner);
