#include "dbui/forms/designer/property_list.h"

#include "dbui/forms/designer/designer_registries.h"
#include <map>

#include "platform/classes/persistent.h"

tfrPropertyItem::tfrPropertyItem() = default;
tfrPropertyItem::~tfrPropertyItem() = default;

void tfrPropertyItem::SetSubList(tfrPropertyList* Value) { subList_.reset(Value); }

tfrPropertyList::tfrPropertyList(TObject* Designer) : designer_(Designer) {}
tfrPropertyList::~tfrPropertyList() = default;

tfrPropertyItem* tfrPropertyList::Add() {
  items_.push_back(std::make_unique<tfrPropertyItem>());
  return items_.back().get();
}

void tfrPropertyList::Delete(int Index) { items_.erase(items_.begin() + Index); }

void tfrPropertyList::Clear() { items_.clear(); }

std::unique_ptr<tfrPropertyItem> tfrPropertyList::Extract(int Index) {
  std::unique_ptr<tfrPropertyItem> item = std::move(items_.at(Index));
  items_.erase(items_.begin() + Index);
  return item;
}

void tfrPropertyList::Append(std::unique_ptr<tfrPropertyItem> Item) {
  if (Item->SubList() != nullptr) Item->SubList()->SetParentList(this);
  items_.push_back(std::move(Item));
}

void tfrPropertyList::SetComponent(TObject* Object) {
  Clear();
  FillProperties(Object);
}

namespace {

// The editor class a property gets when the registry has none for it; nil
// for kinds the designer does not edit.
TClass DefaultEditorClass(const TPropInfo& Prop) {
  const TTypeInfo* type = Prop.PropType;
  if (type == nullptr) return nullptr;
  switch (type->Kind) {
    case tkInteger:
    case tkInt64:
      return tfrIntegerProperty::StaticClass();
    case tkChar:
    case tkWChar:
      return tfrCharProperty::StaticClass();
    case tkEnumeration:
      return tfrEnumProperty::StaticClass();
    case tkFloat:
      return tfrFloatProperty::StaticClass();
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      return tfrStringProperty::StaticClass();
    case tkSet:
      return tfrSetProperty::StaticClass();
    case tkClass:
      if (type->ClassType == nullptr) return nullptr;
      if (type->ClassType->InheritsFrom(TComponent::StaticClass()))
        return tfrComponentProperty::StaticClass();
      if (type->ClassType->InheritsFrom(TPersistent::StaticClass()))
        return tfrClassProperty::StaticClass();
      return nullptr;
    default:
      return nullptr;
  }
}

// A row of a class's list: the property and the editor it gets (nil
// when hidden), with the default class that decides about sub-lists.
struct TRowPlan {
  const TPropInfo* Prop;
  TClass Default;
  TClass Editor;
};

// The rows of a class, worked out once per state of the registry: the
// published properties by name, each with its editor.
const std::vector<TRowPlan>& RowPlan(TClass Class) {
  static std::map<TClass, std::vector<TRowPlan>> plans;
  static uint64_t generation = ~uint64_t(0);
  const tfrPropertyEditorCollection* registry = frxPropertyEditors();
  if (generation != registry->Generation()) {
    plans.clear();
    generation = registry->Generation();
  }
  auto found = plans.find(Class);
  if (found != plans.end()) return found->second;
  std::vector<TRowPlan> plan;
  for (const TPropInfo* prop : GetPropList(Class, true)) {
    const TClass defaultClass = DefaultEditorClass(*prop);
    if (defaultClass == nullptr) continue;
    const int at = registry->GetPropertyEditor(prop->PropType, Class, prop->Name);
    plan.push_back(
        {prop, defaultClass, at >= 0 ? registry->GetPropertyEditorItem(at).EditorClass : defaultClass});
  }
  return plans.emplace(Class, std::move(plan)).first->second;
}

tfrPropertyEditor* MakeEditor(TClass EditorClass, const TPropInfo& Prop, TObject* Object,
                              TObject* Designer) {
  auto* editor = dynamic_cast<tfrPropertyEditor*>(EditorClass->CreateInstance());
  if (editor == nullptr) return nullptr;
  editor->SetDesigner(Designer);
  editor->ComponentList().push_back(Object);
  editor->PropInfoList().push_back(&Prop);
  return editor;
}

}  // namespace

void tfrPropertyList::FillProperties(TObject* Object) {
  if (Object == nullptr) return;
  listed_ = Object;
  for (const TRowPlan& row : RowPlan(Object->ClassType())) {
    if (row.Editor == nullptr) continue;
    tfrPropertyEditor* editor = MakeEditor(row.Editor, *row.Prop, Object, designer_);
    if (editor == nullptr) continue;
    tfrPropertyItem* item = Add();
    item->SetRowEditor(editor);
    if (row.Prop->PropType->Kind == tkSet) {
      auto* sub = new tfrPropertyList(designer_);
      item->SetSubList(sub);
      sub->SetParentList(this);
      sub->listed_ = Object;
      const int count = static_cast<int>(row.Prop->PropType->EnumNames.size());
      for (int element = 0; element < count; ++element) {
        auto* elementEditor = static_cast<tfrSetElementProperty*>(
            MakeEditor(tfrSetElementProperty::StaticClass(), *row.Prop, Object, designer_));
        elementEditor->Element = element;
        sub->Add()->SetRowEditor(elementEditor);
      }
    } else if (row.Default == tfrClassProperty::StaticClass()) {
      auto* sub = new tfrPropertyList(designer_);
      item->SetSubList(sub);
      sub->SetParentList(this);
      sub->FillProperties(row.Prop->GetObject(Object));
      if (sub->Count() == 0) item->SetSubList(nullptr);
    }
  }
}

namespace {

bool SameProperty(const TPropInfo* a, const TPropInfo* b) {
  return a == b || (a->PropType->Kind == b->PropType->Kind && a->Name == b->Name);
}

}  // namespace

void tfrPropertyList::FillCommonProperties(const tfrPropertyList& Other) {
  std::vector<std::unique_ptr<tfrPropertyItem>> kept;
  kept.reserve(items_.size());
  // Both lists run in the same order, so the partner is mostly found at the
  // place after the last one; the whole list is searched otherwise.
  size_t next = 0;
  for (auto& item : items_) {
    tfrPropertyEditor* editor = item->RowEditor();
    if (!HasPA(editor->GetAttributes(), paMultiSelect)) continue;
    const TPropInfo* prop = editor->GetPropInfo();
    const auto& others = Other.items_;
    size_t found = others.size();
    for (size_t k = 0; k < others.size() && found == others.size(); ++k) {
      const size_t at = (next + k) % others.size();
      if (SameProperty(others[at]->RowEditor()->GetPropInfo(), prop)) found = at;
    }
    if (found == others.size()) continue;
    next = found + 1;
    kept.push_back(std::move(item));
  }
  items_ = std::move(kept);
}

void tfrPropertyList::AddProperties(const tfrPropertyList& Other) {
  for (int i = 0; i < Count() && i < Other.Count(); ++i) {
    tfrPropertyItem* mine = GetPropertyItem(i);
    tfrPropertyItem* theirs = Other.GetPropertyItem(i);
    tfrPropertyEditor* editor = mine->RowEditor();
    editor->ComponentList().push_back(theirs->RowEditor()->GetComponent());
    editor->PropInfoList().push_back(theirs->RowEditor()->GetPropInfo());
    if (mine->SubList() != nullptr && theirs->SubList() != nullptr)
      mine->SubList()->AddProperties(*theirs->SubList());
  }
}

namespace {

// Whether B's rows are built exactly as A's: the same class, and the same
// classes of the sub-objects that get rows of their own.
bool SameShape(const TObject* A, const TObject* B) {
  if (A->ClassType() != B->ClassType()) return false;
  for (const TRowPlan& row : RowPlan(A->ClassType())) {
    if (row.Editor == nullptr || row.Default != tfrClassProperty::StaticClass()) continue;
    const TObject* subA = row.Prop->GetObject(A);
    const TObject* subB = row.Prop->GetObject(B);
    if ((subA == nullptr) != (subB == nullptr)) return false;
    if (subA != nullptr && !SameShape(subA, subB)) return false;
  }
  return true;
}

// What building Object's list, filtering it and AddProperties would do
// for an object of the same shape as List's: its object and descriptors
// join the editors at the same places.
void JoinSameShape(tfrPropertyList& List, TObject* Object) {
  for (int i = 0; i < List.Count(); ++i) {
    tfrPropertyItem* item = List.GetPropertyItem(i);
    tfrPropertyEditor* editor = item->RowEditor();
    const TPropInfo* prop = editor->GetPropInfo();
    editor->ComponentList().push_back(Object);
    editor->PropInfoList().push_back(prop);
    tfrPropertyList* sub = item->SubList();
    if (sub == nullptr) continue;
    if (prop->PropType->Kind == tkSet) {
      for (int k = 0; k < sub->Count(); ++k) {
        tfrPropertyEditor* element = sub->GetPropertyItem(k)->RowEditor();
        element->ComponentList().push_back(Object);
        element->PropInfoList().push_back(prop);
      }
    } else {
      JoinSameShape(*sub, prop->GetObject(Object));
    }
  }
}

}  // namespace

std::unique_ptr<tfrPropertyList> frxCreatePropertyList(const std::vector<TObject*>& Objects,
                                                       TObject* Designer) {
  if (Objects.empty()) return nullptr;
  auto first = std::make_unique<tfrPropertyList>(Designer);
  first->SetComponent(Objects.front());
  // Objects shaped like the first need no list of their own: filtering
  // against one of them keeps the multi-select rows, whatever its place.
  std::vector<std::unique_ptr<tfrPropertyList>> others(Objects.size());
  bool anyAlike = false;
  for (size_t i = 1; i < Objects.size(); ++i) {
    if (SameShape(Objects.front(), Objects[i])) {
      anyAlike = true;
      continue;
    }
    others[i] = std::make_unique<tfrPropertyList>(Designer);
    others[i]->SetComponent(Objects[i]);
  }
  if (anyAlike) first->FillCommonProperties(*first);
  for (const auto& other : others)
    if (other) first->FillCommonProperties(*other);
  for (size_t i = 1; i < Objects.size(); ++i) {
    if (!others[i]) {
      JoinSameShape(*first, Objects[i]);
      continue;
    }
    others[i]->FillCommonProperties(*first);
    first->AddProperties(*others[i]);
    others[i].reset();
  }
  return first;
}
