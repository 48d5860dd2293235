/*
 * Moves a joiner's own menu items into a target's item tree and takes them out again. Reset fills
 * the joiner's list once, Join finds a parent and index and inserts the list there, and TakeOut
 * undoes that. parent_ carries the state: it is set while the items are joined and null otherwise.
 * Changing the mode, name, tag or priority does not move items already joined, so set these before
 * the target.
 */
#include "uiframework/forms/toolbars/tbx_joiner.h"

#include <algorithm>
#include <cctype>

#include "core/bus/bus.h"
#include "platform/classes/component_state.h"
#include "platform/widgets/widget_classes.h"

KALO_PUBLISHED(TTBXJoiner) {
  p.Property("AddMode", &TTBXJoiner::AddMode, &TTBXJoiner::SetAddMode).Default(Add_Before);
  p.Property("ItemName", &TTBXJoiner::ItemName, &TTBXJoiner::SetItemName);
  p.Property("ItemTag", &TTBXJoiner::ItemTag, &TTBXJoiner::SetItemTag).Default(0);
  p.Property("MakeSection", &TTBXJoiner::MakeSection, &TTBXJoiner::SetMakeSection).Default(0);
  p.Property("Priority", &TTBXJoiner::Priority, &TTBXJoiner::SetPriority);
  p.Property("Target", &TTBXJoiner::GetTarget, &TTBXJoiner::SetTarget);
}

namespace {

bool IsSeparator(TMenuItem* item) { return item->Caption() == "-"; }

}  // namespace

// Item is written only on a match, so callers set it to null beforehand.
bool ScanTBItems(TMenuItem* Root, const TTBItemPredicate& Predicate, TMenuItem*& Item) {
  for (int i = 0; i < Root->Count(); ++i) {
    TMenuItem* child = Root->Items(i);
    if (Predicate(child)) {
      Item = child;
      return true;
    }
    if (ScanTBItems(child, Predicate, Item)) return true;
  }
  return false;
}

bool FindTbxItemByName(TMenuItem* Root, const std::string& Name, TMenuItem*& Item) {
  Item = nullptr;
  return ScanTBItems(
      Root, [&](TMenuItem* i) { return i->Name() == Name; }, Item);
}

// The target is set last because SetTarget joins at once, using the anchor set before it. A joiner
// that already has this target stays where it is.
void AttachTo(TComponent* Target, TMenuItem* Root, TTBXJoiner* Joiner) {
  Joiner->SetAddMode(Add_After);
  Joiner->SetItemName(Root->Count() > 0 ? Root->Items(Root->Count() - 1)->Name() : std::string());
  Joiner->SetTarget(Target);
}

TTBXJoiner::TTBXJoiner(TComponent* AOwner)
    : TTBItemContainer(AOwner), target_(MakeOwned<TSafeRef>()) {}

TTBXJoiner::~TTBXJoiner() {
  // The items must leave the target's tree before they are freed, or it would keep pointers to
  // them.
  TakeOut();
  for (TMenuItem* item : joined_) item->Free();
}

void TTBXJoiner::Loaded() {
  // The inherited call ends the loading state, during which Join does nothing.
  TTBItemContainer::Loaded();
  if (!(ComponentState() & csDesigning)) Reset();
  Join();
}

void TTBXJoiner::Reset() {
  if (reset_) return;
  reset_ = true;
  TMenuItem* items = Items();
  while (items->Count() > 0) {
    TMenuItem* item = items->Items(0);
    // joined_ becomes the owner, so the component that owned the item must let go of it or it
    // would be freed twice.
    if (item->Owner() != nullptr) item->Owner()->RemoveComponent(item);
    items->Remove(item);
    joined_.push_back(item);
  }
}

TComponent* TTBXJoiner::GetTarget() const {
  return target_->Assigned() ? target_->InstanceAs<TComponent>() : nullptr;
}

void TTBXJoiner::SetTarget(TComponent* Value) {
  if (Value == GetTarget()) return;
  TakeOut();
  target_->set_Instance(Value);
  Join();
}

// "Tag,Name" becomes "tn". A text with neither letter leaves the order empty, and FindPlace then
// finds no anchor.
void TTBXJoiner::SetPriority(const std::string& Value) {
  std::string reduced;
  for (char c : Value.empty() ? std::string("n") : Value) {
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((lower == 'n' || lower == 't') && reduced.find(lower) == std::string::npos)
      reduced += lower;
  }
  priority_ = reduced;
}

void TTBXJoiner::SetMakeSection(bool Value) {
  if (Value == makeSection_) return;
  makeSection_ = Value;
  RebuildSeparators();
}

// Without an anchor the place is the start or the end of Root, by the add mode. Priority letters
// are tried in order until one finds an item. For Add_After with sibling tags 0, 5, 5, 5, 0 and
// tag 5, the anchor is at 1 and the index moves on to 4; an anchor found by name would stop at 2.
TMenuItem* TTBXJoiner::FindPlace(TMenuItem* Root, int& Index) const {
  Index = addMode_ == Add_Before ? 0 : Root->Count();
  if (itemName_.empty() && itemTag_ == 0) return Root;
  TMenuItem* anchor = nullptr;
  bool byTag = false;
  for (char c : priority_) {
    TMenuItem* found = nullptr;
    if (c == 'n' && !itemName_.empty()) {
      FindTbxItemByName(Root, itemName_, found);
    } else if (c == 't' && itemTag_ != 0) {
      ScanTBItems(
          Root, [this](TMenuItem* i) { return i->Tag() == itemTag_; }, found);
    }
    if (found != nullptr && found->Parent() != nullptr) {
      anchor = found;
      byTag = c == 't';
      break;
    }
  }
  if (anchor == nullptr) return Root;
  TMenuItem* parent = anchor->Parent();
  Index = parent->IndexOf(anchor);
  if (addMode_ == Add_After) {
    ++Index;
    // After the whole group of items with that tag.
    if (byTag)
      while (Index < parent->Count() && parent->Items(Index)->Tag() == itemTag_) ++Index;
  }
  return parent;
}

void TTBXJoiner::Join() {
  // During loading a target is only stored; Loaded joins later. Without Reset, as in design mode,
  // the items stay put.
  if ((ComponentState() & csLoading) || !reset_ || parent_ != nullptr) return;
  auto* tree = dynamic_cast<ITBItems*>(GetTarget());
  TMenuItem* root = tree != nullptr ? tree->GetItems() : nullptr;
  if (root == nullptr) return;
  int index = 0;
  parent_ = FindPlace(root, index);
  // When the parent is about to be freed, the items are taken out first, so they do not go with
  // it.
  InstallEventHandler(parent_, kEvBeforeFree,
                      TComEventHandler::Bind<&TTBXJoiner::hnd_ParentFree>(this));
  for (TMenuItem* item : joined_) parent_->Insert(index++, item);
  RebuildSeparators();
}

void TTBXJoiner::hnd_ParentFree(TComEvent&) { TakeOut(); }

// Keeps joined_ filled, so the same items can join another target.
void TTBXJoiner::TakeOut() {
  if (parent_ != nullptr) {
    RemoveEventHandler(parent_, kEvBeforeFree,
                       TComEventHandler::Bind<&TTBXJoiner::hnd_ParentFree>(this));
    for (TMenuItem* item : joined_) parent_->Remove(item);
    parent_ = nullptr;
  }
  FreeSeparators();
}

void TTBXJoiner::FreeSeparators() {
  if (separatorBefore_ != nullptr) std::exchange(separatorBefore_, nullptr)->Free();
  if (separatorAfter_ != nullptr) std::exchange(separatorAfter_, nullptr)->Free();
}

void TTBXJoiner::RebuildSeparators() {
  // The old separators go first, so the neighbours are judged without them and repeated calls do
  // not pile up lines. None is added at the menu's edge or beside an existing separator.
  FreeSeparators();
  if (!makeSection_ || joined_.empty() || parent_ == nullptr || GetTarget() == nullptr) return;
  int first = parent_->IndexOf(joined_.front());
  if (first > 0 && !IsSeparator(parent_->Items(first - 1))) {
    separatorBefore_ = new TTBXSeparatorItem(nullptr);
    parent_->Insert(first, separatorBefore_);
  }
  // Looked up only now, because a separator inserted before the items has shifted them by one.
  int last = parent_->IndexOf(joined_.back());
  if (last < parent_->Count() - 1 && !IsSeparator(parent_->Items(last + 1))) {
    separatorAfter_ = new TTBXSeparatorItem(nullptr);
    parent_->Insert(last + 1, separatorAfter_);
  }
}

KALO_WIDGET_CLASS(TTBXJoiner);
