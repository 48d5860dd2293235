#include "dbui/forms/designer/property_list.h"

#include "dbui/forms/designer/designer_registries.h"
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

// The editor the registry gives the property, the default class when it
// has no entry; nil when an entry hides the property.
tfrPropertyEditor* MakeEditor(const TPropInfo& Prop, TObject* Object, TClass Default,
                              TObject* Designer) {
  TClass editorClass = Default;
  const tfrPropertyEditorCollection* registry = frxPropertyEditors();
  const int at = registry->GetPropertyEditor(Prop.PropType, Object, Prop.Name);
  if (at >= 0) editorClass = registry->GetPropertyEditorItem(at).EditorClass;
  if (editorClass == nullptr) return nullptr;
  auto* editor = dynamic_cast<tfrPropertyEditor*>(editorClass->CreateInstance());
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
  for (const TPropInfo* prop : GetPropList(Object->ClassType(), true)) {
    const TClass defaultClass = DefaultEditorClass(*prop);
    if (defaultClass == nullptr || prop->PropType->Kind == tkMethod) continue;
    tfrPropertyEditor* editor = MakeEditor(*prop, Object, defaultClass, designer_);
    if (editor == nullptr) continue;
    tfrPropertyItem* item = Add();
    item->SetRowEditor(editor);
    if (prop->PropType->Kind == tkSet) {
      auto* sub = new tfrPropertyList(designer_);
      item->SetSubList(sub);
      sub->SetParentList(this);
      sub->listed_ = Object;
      const int count = static_cast<int>(prop->PropType->EnumNames.size());
      for (int element = 0; element < count; ++element) {
        auto* elementEditor = MakeOwned<tfrSetElementProperty>().release();
        elementEditor->Element = element;
        elementEditor->SetDesigner(designer_);
        elementEditor->ComponentList().push_back(Object);
        elementEditor->PropInfoList().push_back(prop);
        sub->Add()->SetRowEditor(elementEditor);
      }
    } else if (defaultClass == tfrClassProperty::StaticClass()) {
      auto* sub = new tfrPropertyList(designer_);
      item->SetSubList(sub);
      sub->SetParentList(this);
      sub->FillProperties(prop->GetObject(Object));
      if (sub->Count() == 0) item->SetSubList(nullptr);
    }
  }
}

void tfrPropertyList::FillCommonProperties(const tfrPropertyList& Other) {
  for (int i = Count() - 1; i >= 0; --i) {
    tfrPropertyEditor* editor = GetPropertyItem(i)->RowEditor();
    const TPropInfo* prop = editor->GetPropInfo();
    bool keep = false;
    if (HasPA(editor->GetAttributes(), paMultiSelect)) {
      for (const auto& other : Other.items_) {
        const TPropInfo* p = other->RowEditor()->GetPropInfo();
        if (p->PropType->Kind == prop->PropType->Kind && p->Name == prop->Name) {
          keep = true;
          break;
        }
      }
    }
    if (!keep) Delete(i);
  }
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

std::unique_ptr<tfrPropertyList> frxCreatePropertyList(const std::vector<TObject*>& Objects,
                                                       TObject* Designer) {
  if (Objects.empty()) return nullptr;
  std::vector<std::unique_ptr<tfrPropertyList>> lists;
  for (TObject* object : Objects) {
    lists.push_back(std::make_unique<tfrPropertyList>(Designer));
    lists.back()->SetComponent(object);
  }
  tfrPropertyList& first = *lists.front();
  for (size_t i = 1; i < lists.size(); ++i) first.FillCommonProperties(*lists[i]);
  for (size_t i = 1; i < lists.size(); ++i) {
    lists[i]->FillCommonProperties(first);
    first.AddProperties(*lists[i]);
  }
  return std::move(lists.front());
}
