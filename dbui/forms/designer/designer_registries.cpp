/*
 * Holds the designer's five program-wide lists and the searches over them. Entries are kept in
 * registration order, and both editor searches let that order decide between competing entries, so
 * the sequence of Register calls is part of the behaviour. A property search gives back an index
 * into its list, while a component search creates a new editor and binds it to the component,
 * designer and menu. Hiding a property is done with an ordinary property entry that has no editor
 * class.
 */
#include "dbui/forms/designer/designer_registries.h"

#include <algorithm>
#include <cctype>

#include "platform/classes/persistent.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/reportpack/frx_dataset.h"
#include "platform/widgets/reportpack/frx_component.h"

namespace {

template <class Item, class Pred>
void RemoveIf(std::vector<Item>& Items, Pred Matches) {
  // The remaining entries keep their relative order, which the editor searches depend on, but
  // their indexes shift down.
  Items.erase(std::remove_if(Items.begin(), Items.end(), Matches), Items.end());
}

// Whether the type names an event of the report pack ("tfr…event").
bool IsEventType(const TTypeInfo* Type) {
  if (Type == nullptr) return false;
  std::string name = Type->Name;
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = name.find("event");
  // For "TfrxNotifyEvent" the word starts at 10 and 10 + 5 equals the length 15, so it matches;
  // "TfrxEventList" does not, as text follows the word.
  return name.rfind("tfr", 0) == 0 && at != std::string::npos && at + 5 == name.size();
}

}  // namespace

void tfrPropertyEditorCollection::Register(const TTypeInfo* PropType, TClass ComponentClass,
                                           const std::string& PropName, TClass EditorClass) {
  items_.push_back({PropType, ComponentClass, PropName, EditorClass});
  ++generation_;
}

void tfrPropertyEditorCollection::RegisterEventEditor(TClass EditorClass) {
  // With neither type nor class, this entry is passed over by the search loop and is reached only
  // through eventEditorIndex_. A later event editor takes the place of an earlier one.
  items_.push_back({nullptr, nullptr, "", EditorClass});
  eventEditorIndex_ = Count() - 1;
  ++generation_;
}

int tfrPropertyEditorCollection::GetPropertyEditor(const TTypeInfo* PropType, const TObject* Object,
                                                   const std::string& PropName) const {
  return GetPropertyEditor(PropType, Object != nullptr ? Object->ClassType() : nullptr, PropName);
}

// Runs from the newest entry to the oldest. A named or class entry ends the search at once, while
// a type-only entry is just remembered, so each older one found replaces it.
int tfrPropertyEditorCollection::GetPropertyEditor(const TTypeInfo* PropType, TClass ObjectClass,
                                                   const std::string& PropName) const {
  if (IsEventType(PropType)) return eventEditorIndex_;
  int result = -1;
  for (int i = Count() - 1; i >= 0; --i) {
    const tfrPropertyEditorItem& item = items_[i];
    // Entries without a class are matched by type descriptor address; entries with a class ignore
    // PropType and go by class and name alone.
    if (item.ComponentClass == nullptr) {
      if (item.PropType == nullptr || item.PropType != PropType) continue;
      if (item.PropName.empty()) {
        result = i;
      } else if (SameText(item.PropName, PropName)) {
        return i;
      }
    } else if (ObjectClass != nullptr && ObjectClass->InheritsFrom(item.ComponentClass) &&
               SameText(item.PropName, PropName)) {
      return i;
    }
  }
  return result;
}

// Passing nil removes the hiding entries, since those are the ones without an editor class.
void tfrPropertyEditorCollection::UnRegister(TClass EditorClass) {
  RemoveIf(items_, [&](const tfrPropertyEditorItem& i) { return i.EditorClass == EditorClass; });
  ++generation_;
  // Removal may have moved or deleted the event entry, so its index is found again by its empty
  // type, class and name. The last such entry wins, as in RegisterEventEditor.
  eventEditorIndex_ = -1;
  for (int i = 0; i < Count(); ++i)
    if (items_[i].PropType == nullptr && items_[i].ComponentClass == nullptr &&
        items_[i].PropName.empty())
      eventEditorIndex_ = i;
}

void tfrComponentEditor::Init(TfrxComponent* Component, TObject* Designer, TMenu* Menu) {
  component_ = Component;
  designer_ = Designer;
  menu_ = Menu;
}

bool tfrComponentEditor::Execute(int, bool) { return false; }

// Needs the menu given to Init, so an editor made with a nil menu must not call this.
TMenuItem* tfrComponentEditor::AddItem(const std::string& Caption, int Tag, bool Checked) {
  auto* item = new TMenuItem(menu_);
  item->SetCaption(Caption);
  item->SetTag(Tag);
  item->SetChecked(Checked);
  menu_->Items()->Add(item);
  return item;
}

void tfrComponentEditorCollection::Register(TClass ComponentClass, TClass EditorClass) {
  items_.push_back({ComponentClass, EditorClass});
}

Owned<tfrComponentEditor> tfrComponentEditorCollection::GetComponentEditor(
    TfrxComponent* Component, TObject* Designer, TMenu* Menu) const {
  if (Component == nullptr) return nullptr;
  TClass found = nullptr;
  // An ancestor match does not stop the loop, as an exact match may still follow. Among ancestors
  // the later registration wins even if it is the more distant one, so register general classes
  // before special ones.
  for (const tfrComponentEditorItem& item : items_) {
    if (Component->ClassType() == item.ComponentClass) {
      found = item.EditorClass;
      break;
    }
    if (Component->InheritsFrom(item.ComponentClass)) found = item.EditorClass;
  }
  if (found == nullptr) return nullptr;
  // The instance is created from a class reference, without arguments, so Init has to supply its
  // context afterwards. A class that is not a tfrComponentEditor gives nil.
  Owned<tfrComponentEditor> editor(dynamic_cast<tfrComponentEditor*>(found->CreateInstance()));
  if (editor) editor->Init(Component, Designer, Menu);
  return editor;
}

void tfrComponentEditorCollection::UnRegister(TClass EditorClass) {
  RemoveIf(items_, [&](const tfrComponentEditorItem& i) { return i.EditorClass == EditorClass; });
}

namespace {

// Data connectors and databases go on the data page, dialog controls and
// components on dialog pages, everything else on report pages.
tfrObjectCategories CategoriesOf(TClass ObjectClass) {
  if (ObjectClass->InheritsFrom(TfrxDataSet::StaticClass())) return CT(ctData);
  if (ObjectClass->InheritsFrom(TfrxDialogControl::StaticClass()) ||
      ObjectClass->InheritsFrom(TfrxDialogComponent::StaticClass()))
    return CT(ctDialog);
  return CT(ctReport);
}

}  // namespace

void tfrObjectCollection::RegisterObject1(TClass ObjectClass, const QImage& Bitmap,
                                          const std::string& HintKey,
                                          const std::string& GroupName, uint16_t Flags,
                                          int ImageIndex, tfrObjectCategories Categories) {
  // The same class may appear several times with different flags, each as an entry of its own.
  for (const tfrObjectItem& item : items_)
    if (item.ObjectClass == ObjectClass && item.ObjectFlags == Flags) return;
  if (ObjectClass != nullptr) {
    RegisterClass(ObjectClass);
    if (Categories == 0) Categories = CategoriesOf(ObjectClass);
  }
  items_.push_back({ObjectClass, Bitmap, ImageIndex, HintKey, GroupName, Flags, Categories});
}

void tfrObjectCollection::RegisterObject(TClass ObjectClass, const QImage& Bitmap,
                                         const std::string& GroupName) {
  RegisterObject1(ObjectClass, Bitmap, "", GroupName, 0, -1, 0);
}

void tfrObjectCollection::RegisterCategory(const std::string& GroupName, const QImage& Bitmap,
                                           const std::string& HintKey, int ImageIndex) {
  RegisterObject1(nullptr, Bitmap, HintKey, GroupName, 0, ImageIndex, 0);
}

void tfrObjectCollection::Unregister(TClass ObjectClass) {
  RemoveIf(items_, [&](const tfrObjectItem& i) { return i.ObjectClass == ObjectClass; });
}

// The list stores the plain pointer and never deletes the filter, so a filter must be unregistered
// before it is destroyed.
void tfrExportFilterCollection::Register(TObject* Filter) {
  if (Filter == nullptr) return;
  for (const tfrExportFilterItem& item : items_)
    if (item.ExportFilter == Filter) return;
  items_.push_back({Filter});
}

void tfrExportFilterCollection::Unregister(TObject* Filter) {
  RemoveIf(items_, [&](const tfrExportFilterItem& i) { return i.ExportFilter == Filter; });
}

void tfrWizardCollection::Register(TClass ObjectClass, const QImage& Bitmap, bool ToolbarWizard) {
  for (const tfrWizardItem& item : items_)
    if (item.ObjectClass == ObjectClass) return;
  items_.push_back({ObjectClass, Bitmap, -1, ToolbarWizard});
}

void tfrWizardCollection::Register1(TClass ObjectClass, int ImageIndex) {
  for (const tfrWizardItem& item : items_)
    if (item.ObjectClass == ObjectClass) return;
  // Here the picture is given by index and the bitmap stays empty; Register does the reverse and
  // stores -1 as the index.
  items_.push_back({ObjectClass, QImage(), ImageIndex, false});
}

void tfrWizardCollection::Unregister(TClass ObjectClass) {
  RemoveIf(items_, [&](const tfrWizardItem& i) { return i.ObjectClass == ObjectClass; });
}

// A local static is built on the first call, so registrations made while other source files
// initialise their globals find a ready list. The four functions below work the same way.
tfrObjectCollection* frxObjects() {
  static tfrObjectCollection registry;
  return &registry;
}
tfrComponentEditorCollection* frxComponentEditors() {
  static tfrComponentEditorCollection registry;
  return &registry;
}
tfrPropertyEditorCollection* frxPropertyEditors() {
  static tfrPropertyEditorCollection registry;
  return &registry;
}
tfrExportFilterCollection* frxExportFilters() {
  static tfrExportFilterCollection registry;
  return &registry;
}
tfrWizardCollection* frxWizards() {
  static tfrWizardCollection registry;
  return &registry;
}

// ComponentClass must not be nil, because the search skips entries that have neither type nor
// class. A hidden property still yields an index rather than -1, so callers recognise it by the
// nil EditorClass.
void frxHideProperties(TClass ComponentClass, const std::string& Names) {
  size_t start = 0;
  while (start <= Names.size()) {
    size_t end = Names.find(';', start);
    if (end == std::string::npos) end = Names.size();
    // Empty names are skipped: "A;;B" registers A from position 0, nothing at 2, and B at 3.
    // Spaces are not trimmed.
    if (end > start)
      frxPropertyEditors()->Register(nullptr, ComponentClass, Names.substr(start, end - start),
                                     nullptr);
    start = end + 1;
  }
}
