// The report designer's registries (unit frDsgnIntf): property editors by
// type, class and name; component editors (context menus and double-click
// editors of report objects); palette objects with their categories;
// export filters; wizards. Each is made on first use and lives to the end
// of the program; only the designer's own start-up fills them.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/rtl/typinfo.h"

class TfrxComponent;
class TMenu;
class TMenuItem;

struct tfrPropertyEditorItem {
  const TTypeInfo* PropType = nullptr;
  TClass ComponentClass = nullptr;
  std::string PropName;
  // Nil hides the property.
  TClass EditorClass = nullptr;
};

class tfrPropertyEditorCollection {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const tfrPropertyEditorItem& GetPropertyEditorItem(int Index) const { return items_.at(Index); }
  // Appends, without looking for duplicates.
  void Register(const TTypeInfo* PropType, TClass ComponentClass, const std::string& PropName,
                TClass EditorClass);
  void RegisterEventEditor(TClass EditorClass);
  int EventEditorIndex() const { return eventEditorIndex_; }
  // The entry for the property, or -1: an event type ("tfr…event") gets the
  // event editor; else a class or name entry wins, the newest first, and of
  // the type-only entries the earliest.
  int GetPropertyEditor(const TTypeInfo* PropType, const TObject* Object,
                        const std::string& PropName) const;
  // The same for an object of that class (nil: entries with a class never match).
  int GetPropertyEditor(const TTypeInfo* PropType, TClass ObjectClass,
                        const std::string& PropName) const;
  // Removes every entry of that editor class.
  void UnRegister(TClass EditorClass);
  // Changes with every registration and removal, so that look-ups may be
  // remembered until then.
  uint64_t Generation() const { return generation_; }

 private:
  std::vector<tfrPropertyEditorItem> items_;
  int eventEditorIndex_ = -1;
  uint64_t generation_ = 0;
};

class TfrxPage;

// What a component editor may ask of the designer that made it (its
// Designer, when the designer offers this).
class tfrEditorHost {
 public:
  virtual ~tfrEditorHost() = default;
  // Shows Page on the design surface with its tab chosen; false when the
  // designed report has no such page.
  virtual bool ShowPage(TfrxPage* Page) = 0;
};

class tfrComponentEditor : public TSBaseClass {
  KALO_CLASS(tfrComponentEditor, TSBaseClass)
 public:
  tfrComponentEditor() = default;
  void Init(TfrxComponent* Component, TObject* Designer, TMenu* Menu);

  TfrxComponent* EditedComponent() const { return component_; }
  TObject* Designer() const { return designer_; }
  TMenu* ContextMenu() const { return menu_; }

  virtual bool Edit() { return false; }
  virtual bool HasEditor() { return false; }
  virtual void GetMenuItems() {}
  virtual bool Execute(int Tag, bool Checked);

  // A new item of the menu with the caption, tag and check mark.
  TMenuItem* AddItem(const std::string& Caption, int Tag, bool Checked = false);

 private:
  TfrxComponent* component_ = nullptr;
  TObject* designer_ = nullptr;
  TMenu* menu_ = nullptr;
};

struct tfrComponentEditorItem {
  TClass ComponentClass = nullptr;
  TClass EditorClass = nullptr;
};

class tfrComponentEditorCollection {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const tfrComponentEditorItem& Items(int Index) const { return items_.at(Index); }
  void Register(TClass ComponentClass, TClass EditorClass);
  // The editor of the component's class (exact first, else the last
  // ancestor registered), made for the component, or nil. The caller's.
  Owned<tfrComponentEditor> GetComponentEditor(TfrxComponent* Component, TObject* Designer,
                                               TMenu* Menu) const;
  void UnRegister(TClass EditorClass);

 private:
  std::vector<tfrComponentEditorItem> items_;
};

enum tfrObjectCategory : uint8_t { ctData, ctReport, ctDialog, ctDMP };
using tfrObjectCategories = uint8_t;  // bit n is the category of ordinal n
constexpr tfrObjectCategories CT(tfrObjectCategory c) {
  return static_cast<tfrObjectCategories>(1u << c);
}

struct tfrObjectItem {
  TClass ObjectClass = nullptr;  // nil for a group entry
  QImage ButtonBitmap;
  int ButtonImage = -1;
  std::string HintKey;
  std::string GroupName;
  uint16_t ObjectFlags = 0;
  tfrObjectCategories Categories = 0;
};

class tfrObjectCollection {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const tfrObjectItem& Items(int Index) const { return items_.at(Index); }
  // Ignored when the class is there with the same flags. The class is
  // registered for streaming; an empty category set is worked out.
  void RegisterObject1(TClass ObjectClass, const QImage& Bitmap, const std::string& HintKey,
                       const std::string& GroupName, uint16_t Flags, int ImageIndex,
                       tfrObjectCategories Categories);
  void RegisterObject(TClass ObjectClass, const QImage& Bitmap, const std::string& GroupName);
  void RegisterCategory(const std::string& GroupName, const QImage& Bitmap,
                        const std::string& HintKey, int ImageIndex);
  void Unregister(TClass ObjectClass);

 private:
  std::vector<tfrObjectItem> items_;
};

struct tfrExportFilterItem {
  TObject* ExportFilter = nullptr;
};

class tfrExportFilterCollection {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const tfrExportFilterItem& Items(int Index) const { return items_.at(Index); }
  // Ignored for nil and for a filter already there.
  void Register(TObject* Filter);
  void Unregister(TObject* Filter);

 private:
  std::vector<tfrExportFilterItem> items_;
};

struct tfrWizardItem {
  TClass ObjectClass = nullptr;
  QImage ButtonBitmap;
  int ButtonImage = -1;
  bool ToolbarWizard = false;
};

class tfrWizardCollection {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const tfrWizardItem& Items(int Index) const { return items_.at(Index); }
  // Both ignored when the class is there already.
  void Register(TClass ObjectClass, const QImage& Bitmap, bool ToolbarWizard);
  void Register1(TClass ObjectClass, int ImageIndex);
  void Unregister(TClass ObjectClass);

 private:
  std::vector<tfrWizardItem> items_;
};

tfrObjectCollection* frxObjects();
tfrComponentEditorCollection* frxComponentEditors();
tfrPropertyEditorCollection* frxPropertyEditors();
tfrExportFilterCollection* frxExportFilters();
tfrWizardCollection* frxWizards();

// Hides the properties (names separated by ";") of the class and its
// descendants.
void frxHideProperties(TClass ComponentClass, const std::string& Names);
