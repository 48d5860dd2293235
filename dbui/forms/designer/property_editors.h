// The report designer's property editing (unit frDsgnIntf): one editor per
// property row that turns the property of every selected object into text
// and back, offers a value list, a dialog or an owner-drawn value, and the
// general editors by property kind. What an editor edits comes from the
// published-property tables of the run time (typinfo.h).
//
// Editors are created by class (CreateInstance), so every editor class is
// default-constructible; the designer is set after creation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/classes/lists.h"
#include "platform/rtl/typinfo.h"
#include "platform/widgets/graphics.h"

class TfrxComponent;

enum tfrPropertyAttribute : uint8_t {
  paValueList,
  paSortList,
  paDialog,
  paMultiSelect,
  paSubProperties,
  paReadOnly,
  paOwnerDraw
};
// A set of attributes in one byte: bit n is the attribute of ordinal n.
using tfrPropertyAttributes = uint8_t;
constexpr tfrPropertyAttributes PA(tfrPropertyAttribute a) {
  return static_cast<tfrPropertyAttributes>(1u << a);
}
constexpr bool HasPA(tfrPropertyAttributes set, tfrPropertyAttribute a) {
  return (set & PA(a)) != 0;
}

// The text of a conversion that the editors refuse.
inline constexpr char kPrInvProp[] = "prInvProp";
// Raises EError with the text of the "prInvProp" key.
[[noreturn]] void RaiseInvalidPropertyValue();

// Type information of the platform's types that no model property carries
// yet but that editors are registered for.
extern const TTypeInfo kModalResultType;  // tkInteger "TModalResult"
extern const TTypeInfo kShortCutType;     // tkInteger "TShortCut"
extern const TTypeInfo kDateTimeType;     // tkFloat "TDateTime"
extern const TTypeInfo kDateType;         // tkFloat "TDate"
extern const TTypeInfo kTimeType;         // tkFloat "TTime"

class tfrPropertyEditor : public TSBaseClass {
  KALO_CLASS(tfrPropertyEditor, TSBaseClass)
 public:
  tfrPropertyEditor();
  ~tfrPropertyEditor() override;

  // The designer the editor works for; the inspector passes none.
  TObject* Designer() const { return designer_; }
  void SetDesigner(TObject* Value) { designer_ = Value; }
  // The edited objects and, parallel, the property's descriptor in each.
  std::vector<TObject*>& ComponentList() { return components_; }
  std::vector<const TPropInfo*>& PropInfoList() { return props_; }
  // The pixel height of one inspector row (set by the inspector).
  int ItemHeight = 16;
  // Made on first use: most rows never offer values.
  TStringList* ValueList() const;

  // Base: steps to the next entry of the value list (the first after the
  // last or an unknown value); false when there are no values.
  virtual bool Edit();
  virtual tfrPropertyAttributes GetAttributes();
  virtual std::string GetName();
  // The width owner-drawn entries add to the drop-down list.
  virtual int GetExtraLBSize();
  virtual std::string GetValue();
  // Fills ValueList (base: clears it, sorted with paSortList).
  virtual void GetValues();
  virtual void SetValue(const std::string& Value);
  virtual void OnDrawLBItem(TCanvas* Canvas, int Index, const TRect& Rect, bool Selected);
  virtual void OnDrawItem(TCanvas* Canvas, const TRect& Rect);

  TObject* GetComponent() const;
  TfrxComponent* GetfrxComponent() const;
  const TPropInfo* GetPropInfo() const;
  int64_t GetOrdValue() const;
  double GetFloatValue() const;
  std::string GetStrValue() const;
  TObject* GetObjValue() const;
  // Write the property of every edited object that has a setter.
  void SetOrdValue(int64_t Value);
  void SetFloatValue(double Value);
  void SetStrValue(const std::string& Value);
  void SetObjValue(TObject* Value);
  // Appends one text to ValueList.
  void GetStrProc(const std::string& S);

 protected:
  // The property's type (never nil once the editor has a property).
  const TTypeInfo* PropType() const;

 private:
  TObject* designer_ = nullptr;
  std::vector<TObject*> components_;
  std::vector<const TPropInfo*> props_;
  mutable Owned<TStringList> values_;
};

class tfrIntegerProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrIntegerProperty, tfrPropertyEditor)
 public:
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

class tfrFloatProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrFloatProperty, tfrPropertyEditor)
 public:
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

class tfrCharProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrCharProperty, tfrPropertyEditor)
 public:
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

class tfrStringProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrStringProperty, tfrPropertyEditor)
 public:
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

class tfrEnumProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrEnumProperty, tfrPropertyEditor)
 public:
  tfrPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues() override;
  void SetValue(const std::string& Value) override;
};

// At most 32 elements are shown and set.
class tfrSetProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrSetProperty, tfrPropertyEditor)
 public:
  tfrPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

// One element of a set; its ordinal is set when the set's sub-list is made.
class tfrSetElementProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrSetElementProperty, tfrPropertyEditor)
 public:
  int Element = 0;
  tfrPropertyAttributes GetAttributes() override;
  std::string GetName() override;
  std::string GetValue() override;
  void GetValues() override;
  void SetValue(const std::string& Value) override;
};

class tfrClassProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrClassProperty, tfrPropertyEditor)
 public:
  tfrPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

class tfrComponentProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrComponentProperty, tfrPropertyEditor)
 public:
  tfrPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues() override;
  void SetValue(const std::string& Value) override;
};

class tfrNameProperty : public tfrStringProperty {
  KALO_CLASS(tfrNameProperty, tfrStringProperty)
 public:
  tfrPropertyAttributes GetAttributes() override;
};

// An integer whose chosen values have names (colours, charsets, cursors):
// shown and taken by name, else as a number; the names are the values.
class tfrNamedIntegerProperty : public tfrIntegerProperty {
  KALO_CLASS(tfrNamedIntegerProperty, tfrIntegerProperty)
 public:
  std::string GetValue() override;
  void GetValues() override;
  void SetValue(const std::string& Value) override;

 protected:
  // The type whose IntIdents name the values.
  virtual const TTypeInfo* Idents() const { return PropType(); }
};

class tfrColorProperty : public tfrNamedIntegerProperty {
  KALO_CLASS(tfrColorProperty, tfrNamedIntegerProperty)
 public:
  bool Edit() override;
  tfrPropertyAttributes GetAttributes() override;
  void OnDrawLBItem(TCanvas* Canvas, int Index, const TRect& Rect, bool Selected) override;
  void OnDrawItem(TCanvas* Canvas, const TRect& Rect) override;

 protected:
  const TTypeInfo* Idents() const override;
};

class tfrFontProperty : public tfrClassProperty {
  KALO_CLASS(tfrFontProperty, tfrClassProperty)
 public:
  bool Edit() override;
  tfrPropertyAttributes GetAttributes() override;
};

class tfrFontNameProperty : public tfrStringProperty {
  KALO_CLASS(tfrFontNameProperty, tfrStringProperty)
 public:
  tfrPropertyAttributes GetAttributes() override;
  void GetValues() override;
};

class tfrFontCharsetProperty : public tfrNamedIntegerProperty {
  KALO_CLASS(tfrFontCharsetProperty, tfrNamedIntegerProperty)
 public:
  tfrPropertyAttributes GetAttributes() override;

 protected:
  const TTypeInfo* Idents() const override;
};

class tfrModalResultProperty : public tfrIntegerProperty {
  KALO_CLASS(tfrModalResultProperty, tfrIntegerProperty)
 public:
  tfrPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues() override;
  void SetValue(const std::string& Value) override;
};

class tfrShortCutProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrShortCutProperty, tfrPropertyEditor)
 public:
  tfrPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues() override;
  void SetValue(const std::string& Value) override;
};

class tfrCursorProperty : public tfrNamedIntegerProperty {
  KALO_CLASS(tfrCursorProperty, tfrNamedIntegerProperty)
 public:
  tfrPropertyAttributes GetAttributes() override;

 protected:
  const TTypeInfo* Idents() const override;
};

// Empty for 0; else the date and time, the date or the time as text.
class tfrDateTimeProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrDateTimeProperty, tfrPropertyEditor)
 public:
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};
class tfrDateProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrDateProperty, tfrPropertyEditor)
 public:
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};
class tfrTimeProperty : public tfrPropertyEditor {
  KALO_CLASS(tfrTimeProperty, tfrPropertyEditor)
 public:
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

// The text of the no-shortcut value and the 108 shortcuts the editor offers.
const std::vector<std::string>& frxShortCutTexts();
