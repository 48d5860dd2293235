// The report model's roots: frames, highlights, display formats and the
// base object with its parent tree, report-wide names and generic copying
// through the published properties.
#include "platform/widgets/reportpack/frx_component.h"

#include <algorithm>
#include <map>

#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/published.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/widget_classes.h"

const TTypeInfo kFrxFrameTypesType{
    tkSet, "TfrxFrameTypes", {"ftLeft", "ftRight", "ftTop", "ftBottom"}};
const TTypeInfo kFrxRestrictionsType{
    tkSet, "TfrxRestrictions", {"rfDontModify", "rfDontSize", "rfDontMove", "rfDontDelete"}};
const TTypeInfo kComponentNameType{tkLString, "TComponentName", {}, nullptr};

namespace {

// Separates two kinds of object property: a component is a reference to something living
// elsewhere, while any other object, such as a font, is part of its holder.
bool IsComponentClass(const TPropInfo* prop) {
  return prop->PropType->ClassType != nullptr &&
         prop->PropType->ClassType->InheritsFrom(TComponent::StaticClass());
}

// Copies one property through its getter and setter, so the setter's side effects run on Dest.
// Properties without a setter are passed over, except for held objects, whose contents can be
// copied without one.
void CopyProperty(const TPropInfo* prop, TObject* Dest, const TObject* Source) {
  switch (prop->PropType->Kind) {
    case tkFloat:
      if (prop->SetFloat) prop->SetFloat(Dest, prop->GetFloat(Source));
      break;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      if (prop->SetStr) prop->SetStr(Dest, prop->GetStr(Source));
      break;
    case tkClass: {
      TObject* value = prop->GetObject(Source);
      if (IsComponentClass(prop)) {
        // Copies the pointer itself, which may still name an object of the source tree;
        // RemapReferences corrects that later.
        if (prop->SetObject) prop->SetObject(Dest, value);
      } else if (auto* into = dynamic_cast<TPersistent*>(prop->GetObject(Dest))) {
        // Fills the object Dest already has instead of handing over the pointer, so both sides
        // keep their own. Nothing is copied when either side has none.
        if (auto* from = dynamic_cast<TPersistent*>(value)) into->Assign(from);
      }
      break;
    }
    case tkMethod:
      if (prop->SetMethod) prop->SetMethod(Dest, prop->GetMethod(Source));
      break;
    default:
      // Numbers, enumerations, booleans and sets all travel as ordinals.
      if (prop->GetOrd && prop->SetOrd) prop->SetOrd(Dest, prop->GetOrd(Source));
      break;
  }
}

// The topmost object above Component: the report, or the root of a tree
// that is not in a report yet.
const TfrxComponent* RootOf(const TfrxComponent* Component) {
  while (Component->Parent() != nullptr) Component = Component->Parent();
  // An object without a parent is its own root.
  return Component;
}

// References of the copies still name objects of the source tree: they are
// moved onto the copies of those objects.
void RemapReferences(TfrxComponent* Copy, const std::map<TObject*, TfrxComponent*>& Copies) {
  for (const TPropInfo* prop : GetPropList(Copy->ClassType())) {
    if (prop->PropType->Kind != tkClass || !IsComponentClass(prop) || !prop->SetObject) continue;
    // An empty reference or one to an object outside the copied tree is not in the map and stays
    // as it is. A band whose Child was the source's footer strip gets the copy of that strip.
    auto found = Copies.find(prop->GetObject(Copy));
    // Goes through the setter, so on a data band it also sets DataSetName again from the new
    // connector's UserName.
    if (found != Copies.end()) prop->SetObject(Copy, found->second);
  }
  for (TfrxComponent* child : Copy->Objects()) RemapReferences(child, Copies);
}

// Copies the tree below Source depth first, keeping the order of siblings, and records each
// original with its copy for RemapReferences.
void CopyChildren(TfrxComponent* Dest, TfrxComponent* Source,
                  std::map<TObject*, TfrxComponent*>& Copies) {
  for (TfrxComponent* child : Source->Objects()) {
    // Creates the child's actual class, not the static type, so a memo or a band stays what it
    // was.
    auto* copy = static_cast<TfrxComponent*>(child->ClassType()->CreateInstance());
    copy->SetParent(Dest);
    copy->Assign(child);
    // Assign leaves the name out, so it is set separately. AssignAll suspends the uniqueness check
    // around this call.
    copy->SetName(child->Name());
    Copies[child] = copy;
    CopyChildren(copy, child, Copies);
  }
}

}  // namespace

// Copies the published properties that Source and Dest have in common; child objects are not
// touched.
void AssignPublished(TObject* Dest, const TObject* Source) {
  for (const TPropInfo* prop : GetPropList(Source->ClassType())) {
    // Names are unique within a report, so a copy in the same tree could not take the source's
    // name.
    if (SameText(prop->Name, "Name")) continue;
    const TPropInfo* target = GetPropInfo(Dest->ClassType(), prop->Name);
    // Compares the descriptors, not just the names: a property counts as shared when both classes
    // inherit it from one declaration. From a page header to a page footer Left and Top are
    // copied, but PrintOnFirstPage is not, since each class publishes its own.
    if (target != prop) continue;  // only what both classes share
    CopyProperty(prop, Dest, Source);
  }
}

void TfrxFrame::Assign(TPersistent* Source) {
  if (auto* from = dynamic_cast<TfrxFrame*>(Source)) {
    AssignPublished(this, from);
  } else {
    TPersistent::Assign(Source);
  }
}

TfrxHighlight::TfrxHighlight() : font_(MakeOwned<TFont>()) {}

void TfrxHighlight::Assign(TPersistent* Source) {
  if (auto* from = dynamic_cast<TfrxHighlight*>(Source)) {
    AssignPublished(this, from);
  } else {
    TPersistent::Assign(Source);
  }
}

void TfrxFormat::Assign(TPersistent* Source) {
  if (auto* from = dynamic_cast<TfrxFormat*>(Source)) {
    AssignPublished(this, from);
  } else {
    TPersistent::Assign(Source);
  }
}

// The base gets no owner at first, because SetParent sets owner and parent together. An owner that
// is not a report object owns this one without becoming its parent.
TfrxComponent::TfrxComponent(TComponent* AOwner) : TComponent(nullptr), font_(MakeOwned<TFont>()) {
  font_->SetName("Arial");
  font_->SetSize(10);
  if (auto* parent = dynamic_cast<TfrxComponent*>(AOwner)) {
    SetParent(parent);
  } else if (AOwner != nullptr) {
    AOwner->InsertComponent(this);
  }
}

TfrxComponent::~TfrxComponent() {
  // The children go with the owner tree below; they need not leave a list
  // that dies with this object.
  for (TfrxComponent* child : objects_) child->parent_ = nullptr;
  // With parent_ already null, a child's own destructor later skips erasing itself from this list.
  objects_.clear();
  if (parent_ != nullptr) std::erase(parent_->objects_, this);
}

namespace {
// A counter instead of a flag lets scopes nest, and being per thread it leaves the checks of other
// threads in force.
thread_local int gNameCheckSuspended = 0;
}  // namespace

TfrxNameCheckScope::TfrxNameCheckScope() { ++gNameCheckSuspended; }
TfrxNameCheckScope::~TfrxNameCheckScope() { --gNameCheckSuspended; }

// Keeps names unique over the whole report tree, not just among the components of one owner. Case
// is ignored, so "memo1" collides with "Memo1", yet an object may change the case of its own name.
void TfrxComponent::SetName(const std::string& NewName) {
  if (Name() == NewName) return;
  // Empty and malformed names skip the search and are left to TComponent::SetName.
  if (!NewName.empty() && IsValidIdent(NewName) && gNameCheckSuspended == 0) {
    const TfrxComponent* root = RootOf(this);
    // FindObject looks below its start and does not test the root itself, so the root's name is
    // compared separately.
    TfrxComponent* other = SameText(root->Name(), NewName) && root != this
                               ? const_cast<TfrxComponent*>(root)
                               : root->FindObject(NewName);
    if (other != nullptr && other != this) {
      throw EComponentError(Format(_SDuplicateName, NewName.c_str()));
    }
  }
  TComponent::SetName(NewName);
}

void TfrxComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Insertions stop here; references such as a band's Child need to hear only of removals.
  if (Operation == opInsert) return;
  TComponent::Notification(AComponent, Operation);
}

void TfrxComponent::ValidateRename(TComponent* AComponent, const std::string& CurName,
                                   const std::string& NewName) {
  // The rename check of TComponent has to be suspended together with the one in SetName, or a
  // TfrxNameCheckScope would lift only half of the checking.
  if (gNameCheckSuspended != 0) return;
  TComponent::ValidateRename(AComponent, CurName, NewName);
}

// Builds the name from the class: TfrxMemoView gives Memo1, then Memo2. A class called just
// TfrxView keeps its "View" and gives View1, as the stem must not become empty.
void TfrxComponent::CreateUniqueName() {
  std::string base = ClassName();
  if (base.rfind("Tfrx", 0) == 0) base = base.substr(4);
  if (base.size() > 4 && base.compare(base.size() - 4, 4, "View") == 0)
    base.resize(base.size() - 4);
  const TfrxComponent* root = RootOf(this);
  // Counting starts at 1 each time, so gaps are filled: beside Memo1 and Memo3 the next is Memo2.
  // Every attempt searches the whole tree.
  for (int n = 1;; ++n) {
    std::string candidate = base + std::to_string(n);
    TfrxComponent* other = root->FindObject(candidate);
    // The object's present name counts as free, so a fitting one can be kept.
    if ((other == nullptr || other == this) && !SameText(root->Name(), candidate)) {
      SetName(candidate);
      return;
    }
  }
}

void TfrxComponent::SetParent(TfrxComponent* Value) {
  if (Value == parent_) return;
  // Walks up from the new parent, which covers Value being this object itself. It runs before
  // anything is changed, so a refused move leaves the tree intact.
  for (const TfrxComponent* p = Value; p != nullptr; p = p->parent_) {
    if (p == this) throw EComponentError("Объект отчета не может лежать в самом себе");
  }
  if (parent_ != nullptr) std::erase(parent_->objects_, this);
  // Parent and owner change together. The old owner may also be a component outside the report
  // tree, which has no objects_ list to leave.
  if (Owner() != nullptr) Owner()->RemoveComponent(this);
  parent_ = Value;
  // A null parent leaves the object without an owner too, so nothing in the tree will free it any
  // more.
  if (Value != nullptr) {
    Value->InsertComponent(this);
    // Appended last: a moved object comes after its new siblings.
    Value->objects_.push_back(this);
  }
}

// Lists everything below this object, without the object itself. A page with band A holding a
// memo, followed by band B, gives A, the memo, B.
std::vector<TfrxComponent*> TfrxComponent::AllObjects() const {
  std::vector<TfrxComponent*> all;
  // Depth first in design order, without recursion: nesting comes from
  // outside files.
  std::vector<std::pair<const TfrxComponent*, size_t>> walk{{this, 0}};
  while (!walk.empty()) {
    auto& [node, next] = walk.back();
    if (next == node->objects_.size()) {
      walk.pop_back();
      continue;
    }
    // The index has to advance before the emplace_back below, which may move the vector's storage
    // and leave node and next dangling; they are bound anew on the next turn.
    TfrxComponent* child = node->objects_[next++];
    all.push_back(child);
    walk.emplace_back(child, 0);
  }
  return all;
}

TfrxComponent* TfrxComponent::FindObject(const std::string& AName) const {
  // Objects may be unnamed, so an empty name must not match the first of those.
  if (AName.empty()) return nullptr;
  for (TfrxComponent* c : AllObjects()) {
    if (SameText(c->Name(), AName)) return c;
  }
  return nullptr;
}

TfrxReport* TfrxComponent::Report() const {
  // The search starts with the object itself: a report returns itself, and an object outside a
  // report gets null.
  for (const TfrxComponent* c = this; c != nullptr; c = c->parent_) {
    if (auto* report = dynamic_cast<const TfrxReport*>(c)) return const_cast<TfrxReport*>(report);
  }
  return nullptr;
}

TfrxPage* TfrxComponent::Page() const {
  for (const TfrxComponent* c = this; c != nullptr; c = c->parent_) {
    if (auto* page = dynamic_cast<const TfrxPage*>(c)) return const_cast<TfrxPage*>(page);
  }
  return nullptr;
}

double TfrxComponent::AbsLeft() const {
  // Pages and reports are the origin of coordinates, so their own position is not added. A memo at
  // Left 10 in a band at Left 5 gives 15, wherever the page lies.
  bool inside = parent_ != nullptr && dynamic_cast<TfrxPage*>(parent_) == nullptr &&
                dynamic_cast<TfrxReport*>(parent_) == nullptr;
  return inside ? parent_->AbsLeft() + Left() : Left();
}

double TfrxComponent::AbsTop() const {
  bool inside = parent_ != nullptr && dynamic_cast<TfrxPage*>(parent_) == nullptr &&
                dynamic_cast<TfrxReport*>(parent_) == nullptr;
  return inside ? parent_->AbsTop() + Top() : Top();
}

// Takes over the shared published properties only; name and child objects stay. AssignAll is the
// call that copies the tree as well.
void TfrxComponent::Assign(TPersistent* Source) {
  auto* from = dynamic_cast<TfrxComponent*>(Source);
  if (from == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  AssignPublished(this, from);
}

void TfrxComponent::AssignAll(TfrxComponent* Source) {
  if (Source == nullptr || Source == this) return;
  while (!objects_.empty()) FreeObject(objects_.back());
  Assign(Source);
  // Source's names are unique among themselves; only this object's own
  // name can meet one of them. Checked once here, the copies then take
  // their names without a walk of the tree each.
  for (const TfrxComponent* c : Source->AllObjects()) {
    // An unnamed target cannot collide, so it skips the comparison.
    if (!Name().empty() && SameText(c->Name(), Name()))
      throw EComponentError(Format(_SDuplicateName, Name().c_str()));
  }
  // Starts with the pair of roots, so references to Source itself end up on this object.
  std::map<TObject*, TfrxComponent*> copies{{Source, this}};
  {
    // Ends with this block, also when copying throws, so the checks cannot stay off.
    TfrxNameCheckScope unique;
    CopyChildren(this, Source, copies);
  }
  // Has to wait until the whole tree is copied, since a reference may name an object that comes
  // later in it, such as a child band placed below its band.
  RemapReferences(this, copies);
  auto* report = dynamic_cast<TfrxReport*>(this);
  auto* sourceReport = dynamic_cast<TfrxReport*>(Source);
  if (report != nullptr && sourceReport != nullptr) {
    // The report's list of connectors is rebuilt by hand. Only connectors that lie in the copied
    // tree are entered, as their copies; those living elsewhere are left out.
    report->DataSets()->Clear();
    for (int i = 0; i < sourceReport->DataSets()->Count(); ++i) {
      auto found = copies.find(sourceReport->DataSets()->Items(i).DataSet);
      if (found != copies.end()) report->DataSets()->Add(static_cast<TfrxDataSet*>(found->second));
    }
  }
}

KALO_PUBLISHED(TfrxFrame) {
  NamedIntProperty(p, "Typ", &kFrxFrameTypesType, &TfrxFrame::Typ, &TfrxFrame::SetTyp).Default(0);
  NamedIntProperty(p, "Color", &kColorType, &TfrxFrame::Color, &TfrxFrame::SetColor)
      .Default(clBlack);
  p.Property("Width", &TfrxFrame::Width, &TfrxFrame::SetWidth);
  p.Property("Style", &TfrxFrame::Style, &TfrxFrame::SetStyle).Default(fsSolid);
  p.Property("DropShadow", &TfrxFrame::DropShadow, &TfrxFrame::SetDropShadow).Default(0);
  p.Property("ShadowWidth", &TfrxFrame::ShadowWidth, &TfrxFrame::SetShadowWidth);
  NamedIntProperty(p, "ShadowColor", &kColorType, &TfrxFrame::ShadowColor,
                   &TfrxFrame::SetShadowColor)
      .Default(clBlack);
}

KALO_PUBLISHED(TfrxHighlight) {
  p.Property("Active", &TfrxHighlight::Active, &TfrxHighlight::SetActive).Default(0);
  NamedIntProperty(p, "Color", &kColorType, &TfrxHighlight::Color, &TfrxHighlight::SetColor)
      .Default(clNone);
  p.Property("Condition", &TfrxHighlight::Condition, &TfrxHighlight::SetCondition);
  // A held object, so assigning a highlight copies the font's contents into its own font.
  p.Property("Font", &TfrxHighlight::Font, &TfrxHighlight::SetFont);
}

KALO_PUBLISHED(TfrxFormat) {
  p.Property("DecimalSeparator", &TfrxFormat::DecimalSeparator, &TfrxFormat::SetDecimalSeparator);
  p.Property("FormatStr", &TfrxFormat::FormatStr, &TfrxFormat::SetFormatStr);
  p.Property("Kind", &TfrxFormat::Kind, &TfrxFormat::SetKind).Default(fkText);
}

KALO_PUBLISHED(TfrxComponent) {
  // AssignPublished recognises this property by the text "Name"; under another text, names would
  // be copied along with the rest.
  p.Property("Name", &TfrxComponent::PublishedName, &TfrxComponent::SetPublishedName)
      .Type(&kComponentNameType);
  p.Property("Left", &TfrxComponent::Left, &TfrxComponent::SetLeft);
  p.Property("Top", &TfrxComponent::Top, &TfrxComponent::SetTop);
  p.Property("Width", &TfrxComponent::Width, &TfrxComponent::SetWidth);
  p.Property("Height", &TfrxComponent::Height, &TfrxComponent::SetHeight);
  p.Property("Font", &TfrxComponent::Font, &TfrxComponent::SetFont);
  NamedIntProperty(p, "Restrictions", &kFrxRestrictionsType, &TfrxComponent::Restrictions,
                   &TfrxComponent::SetRestrictions)
      .Default(0);
  // Visible is the one property of this block whose default is on.
  p.Property("Visible", &TfrxComponent::Visible, &TfrxComponent::SetVisible).Default(1);
}

// Adds to what TfrxComponent publishes. Bands inherit both lists, which is why AssignPublished can
// copy these values between different kinds of band.
KALO_PUBLISHED(TfrxReportComponent) {
  p.Property("GroupIndex", &TfrxReportComponent::GroupIndex, &TfrxReportComponent::SetGroupIndex)
      .Default(0);
}

KALO_PUBLISHED(TfrxDialogControl) {
  p.Property("Caption", &TfrxDialogControl::Caption, &TfrxDialogControl::SetCaption);
  NamedIntProperty(p, "Color", &kColorType, &TfrxDialogControl::Color, &TfrxDialogControl::SetColor)
      .Default(clBtnFace);
}

KALO_WIDGET_CLASS(TfrxComponent);
KALO_WIDGET_CLASS(TfrxReportComponent);
KALO_WIDGET_CLASS(TfrxDialogComponent);
KALO_WIDGET_CLASS(TfrxDialogControl);
