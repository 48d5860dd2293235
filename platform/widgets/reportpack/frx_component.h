// The report model's roots: the types its objects share (alignments, frame
// lines and styles, stretch and shift modes, display formats), the frame,
// highlight and display-format objects that views carry, and
// TfrxComponent, the base of every object of a report (pages, bands, views,
// data connectors and the report itself).
//
// Objects form two trees that coincide: the parent tree (Objects, in
// design order) and the owner tree of the class library, so that freeing an
// object frees everything inside it. Positions and sizes are in pixels at 96
// per inch; a band's objects are placed relative to the band, bands relative
// to their page. Names are unique within the whole report, not only among
// siblings, because references in stored reports name objects by name alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/widgets/graphics.h"

class TfrxReport;
class TfrxPage;

enum TfrxHAlign : uint8_t { haLeft, haRight, haCenter, haBlock };
enum TfrxVAlign : uint8_t { vaTop, vaBottom, vaCenter };
enum TfrxFrameStyle : uint8_t { fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble };
enum TfrxStretchMode : uint8_t { smDontStretch, smActualHeight, smMaxHeight };
enum TfrxShiftMode : uint8_t { smDontShift, smAlways, smWhenOverlapped };
enum TfrxFormatKind : uint8_t { fkText, fkNumeric, fkDateTime, fkBoolean };
enum TfrxPageOrientation : uint8_t { poPortrait, poLandscape };
KALO_ENUM_TYPE(TfrxHAlign, "TfrxHAlign", {"haLeft", "haRight", "haCenter", "haBlock"})
KALO_ENUM_TYPE(TfrxVAlign, "TfrxVAlign", {"vaTop", "vaBottom", "vaCenter"})
KALO_ENUM_TYPE(TfrxFrameStyle, "TfrxFrameStyle",
               {"fsSolid", "fsDash", "fsDot", "fsDashDot", "fsDashDotDot", "fsDouble"})
KALO_ENUM_TYPE(TfrxStretchMode, "TfrxStretchMode",
               {"smDontStretch", "smActualHeight", "smMaxHeight"})
KALO_ENUM_TYPE(TfrxShiftMode, "TfrxShiftMode", {"smDontShift", "smAlways", "smWhenOverlapped"})
KALO_ENUM_TYPE(TfrxFormatKind, "TfrxFormatKind", {"fkText", "fkNumeric", "fkDateTime", "fkBoolean"})
KALO_ENUM_TYPE(TfrxPageOrientation, "TPrinterOrientation", {"poPortrait", "poLandscape"})

// Sets are bit masks: bit n is the element of ordinal n.
using TfrxFrameTypes = uint8_t;
inline constexpr TfrxFrameTypes ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8;
using TfrxRestrictions = uint8_t;
inline constexpr TfrxRestrictions rfDontModify = 1, rfDontSize = 2, rfDontMove = 4,
                                  rfDontDelete = 8;
extern const TTypeInfo kFrxFrameTypesType;
extern const TTypeInfo kFrxRestrictionsType;
// The component name type, by which property editors tell names apart.
extern const TTypeInfo kComponentNameType;

// A simple published value: a getter, a setter and the member `Name_`.
#define KALO_FRX_VALUE(Type, Name, Init)          \
 public:                                          \
  Type Name() const { return Name##_; }           \
  void Set##Name(Type Value) { Name##_ = Value; } \
                                                  \
 private:                                         \
  Type Name##_ = Init;

// The lines around a view or a page, and its drop shadow.
class TfrxFrame : public TPersistent {
  KALO_CLASS(TfrxFrame, TPersistent)
  KALO_FRX_VALUE(TfrxFrameTypes, Typ, 0)
  KALO_FRX_VALUE(TColor, Color, clBlack)
  KALO_FRX_VALUE(double, Width, 1)
  KALO_FRX_VALUE(TfrxFrameStyle, Style, fsSolid)
  KALO_FRX_VALUE(bool, DropShadow, false)
  KALO_FRX_VALUE(double, ShadowWidth, 4)
  KALO_FRX_VALUE(TColor, ShadowColor, clBlack)
 public:
  void Assign(TPersistent* Source) override;
};

// The look a text cell takes when its condition holds. Conditions are
// expressions of the script engine, which this model does not evaluate: the
// highlight is kept and stored, never applied.
class TfrxHighlight : public TPersistent {
  KALO_CLASS(TfrxHighlight, TPersistent)
  KALO_FRX_VALUE(bool, Active, false)
  KALO_FRX_VALUE(TColor, Color, clNone)
  KALO_FRX_VALUE(std::string, Condition, "")
 public:
  TfrxHighlight();
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* Value) { font_->Assign(Value); }
  void Assign(TPersistent* Source) override;

 private:
  Owned<TFont> font_;
};

// How a text cell shows its value: the kind, the format string and the
// decimal separator put in place of the point.
class TfrxFormat : public TPersistent {
  KALO_CLASS(TfrxFormat, TPersistent)
  KALO_FRX_VALUE(TfrxFormatKind, Kind, fkText)
  KALO_FRX_VALUE(std::string, FormatStr, "")
  KALO_FRX_VALUE(std::string, DecimalSeparator, "")
 public:
  void Assign(TPersistent* Source) override;
};

class TfrxComponent : public TComponent {
  KALO_CLASS(TfrxComponent, TComponent)
  KALO_FRX_VALUE(double, Left, 0)
  KALO_FRX_VALUE(double, Top, 0)
  KALO_FRX_VALUE(double, Width, 0)
  KALO_FRX_VALUE(double, Height, 0)
  KALO_FRX_VALUE(bool, Visible, true)
  KALO_FRX_VALUE(TfrxRestrictions, Restrictions, 0)
 public:
  TfrxComponent() : TfrxComponent(nullptr) {}
  // An owner that is a report object becomes the parent as well.
  explicit TfrxComponent(TComponent* AOwner);
  ~TfrxComponent() override;

  // Raises EComponentError when another object of the report has the name
  // (ASCII case folded) or the name is no identifier.
  void SetName(const std::string& NewName) override;
  // Gives the object a name of its class (without "Tfrx" and "View") and the smallest
  // number free in the report: "Memo1", "MasterData2".
  void CreateUniqueName();
  // The name as the published property "Name" gives it.
  std::string PublishedName() const { return Name(); }
  void SetPublishedName(std::string Value) { SetName(Value); }

  TfrxComponent* Parent() const { return parent_; }
  // Moves the object (and its ownership) to another parent; nil leaves it
  // without parent and owner.
  void SetParent(TfrxComponent* Value);
  const std::vector<TfrxComponent*>& Objects() const { return objects_; }
  // Every object nested inside, depth first in design order.
  std::vector<TfrxComponent*> AllObjects() const;
  // The nested object of that name (ASCII case folded), or nil.
  TfrxComponent* FindObject(const std::string& AName) const;
  // The report and the page this object lies on, nil when none.
  TfrxReport* Report() const;
  TfrxPage* Page() const;
  // The position on the page: a page's objects lie at their own position.
  double AbsLeft() const;
  double AbsTop() const;

  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* Value) { font_->Assign(Value); }

  // Copies every published property that another object of this class
  // has (the name and the children excepted).
  void Assign(TPersistent* Source) override;
  // Assign, then replaces the children by copies of Source's children.
  void AssignAll(TfrxComponent* Source);
  // Told after the object was pasted from the clipboard; nothing here.
  virtual void OnPaste() {}

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return parent_; }

 protected:
  // Insertions are not passed down the tree: no report object waits for
  // them, and a band of many objects would tell each one of every other.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Left out, like the report-wide look-up, inside a TfrxNameCheckScope.
  void ValidateRename(TComponent* AComponent, const std::string& CurName,
                      const std::string& NewName) override;
  // Points Slot at Value and asks to be told when Value is freed.
  template <class T>
  void SetReference(T*& Slot, T* Value) {
    if (Slot == Value) return;
    if (Slot != nullptr) RemoveFreeNotification(Slot);
    Slot = Value;
    if (Value != nullptr) FreeNotification(Value);
  }

 private:
  TfrxComponent* parent_ = nullptr;
  std::vector<TfrxComponent*> objects_;
  Owned<TFont> font_;
};

// Objects that print: they carry a group index for the designer's groups.
class TfrxReportComponent : public TfrxComponent {
  KALO_CLASS(TfrxReportComponent, TfrxComponent)
  KALO_FRX_VALUE(int32_t, GroupIndex, 0)
 public:
  using TfrxComponent::TfrxComponent;
  TfrxReportComponent() : TfrxReportComponent(nullptr) {}
};

// Non-visual objects of dialog and data pages (data connectors among them).
class TfrxDialogComponent : public TfrxReportComponent {
  KALO_CLASS(TfrxDialogComponent, TfrxReportComponent)
 public:
  using TfrxReportComponent::TfrxReportComponent;
  TfrxDialogComponent() : TfrxDialogComponent(nullptr) {}
};

// A control of a dialog page. Dialogs are script-driven and never run
// here: their controls are only kept and stored.
class TfrxDialogControl : public TfrxReportComponent {
  KALO_CLASS(TfrxDialogControl, TfrxReportComponent)
  KALO_FRX_VALUE(TColor, Color, clBtnFace)
  KALO_FRX_VALUE(std::string, Caption, "")
 public:
  using TfrxReportComponent::TfrxReportComponent;
  TfrxDialogControl() : TfrxDialogControl(nullptr) {}
};

// While a reader that keeps its own index of names fills a tree, the
// report-wide look-up of each new name (a walk of the whole tree) is left
// out, so that reading stays linear in the input.
class TfrxNameCheckScope {
 public:
  TfrxNameCheckScope();
  ~TfrxNameCheckScope();
  TfrxNameCheckScope(const TfrxNameCheckScope&) = delete;
  TfrxNameCheckScope& operator=(const TfrxNameCheckScope&) = delete;
};

// The published properties of Source copied into Dest (same class or an
// ancestor's properties): values, nested persistent objects by Assign,
// references as they are. Name is not copied.
void AssignPublished(TObject* Dest, const TObject* Source);
