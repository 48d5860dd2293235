/*
 * Turns the property values of the selected objects into text and back for the rows of an object
 * inspector. Reading goes from GetValue through a typed getter such as GetOrdValue to the first
 * edited object; writing goes from SetValue, which parses the text, through the matching setter to
 * each edited object whose descriptor has one. GetValues refills a string list that the editor
 * keeps, so an override runs the base version before it adds names. The base Edit ties these
 * together by stepping through that list, while the colour and font editors open a dialog instead.
 */
#include "dbui/forms/designer/property_editors.h"

#include <QFontDatabase>
#include <QPainter>
#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "dbui/forms/designer/designer_texts.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_component.h"
#include "platform/widgets/reportpack/frx_pages.h"
#include "platform/widgets/reportpack/frx_report.h"

// A const object at namespace scope is local to its file unless an extern declaration comes first.
// The included header supplies it, which is what lets other files link to these descriptors.
const TTypeInfo kModalResultType{tkInteger, "TModalResult", {}, nullptr};
const TTypeInfo kShortCutType{tkInteger, "TShortCut", {}, nullptr};
const TTypeInfo kDateTimeType{tkFloat, "TDateTime", {}, nullptr};
const TTypeInfo kDateType{tkFloat, "TDate", {}, nullptr};
const TTypeInfo kTimeType{tkFloat, "TTime", {}, nullptr};

void RaiseInvalidPropertyValue() { throw EError(frxGet(kPrInvProp)); }

namespace {

constexpr TColor kGreyPen = 0x808080;

// The name a type gives an integer value (colours, charsets, cursors).
bool IdentOf(const TTypeInfo* Type, int64_t Value, std::string& Name) {
  if (Type == nullptr || Type->IntIdents == nullptr) return false;
  // The first match wins, so when two names share a value the earlier one in the table is shown.
  for (const auto& [name, value] : *Type->IntIdents) {
    if (value == Value) {
      Name = name;
      return true;
    }
  }
  return false;
}

// The reverse of IdentOf, ignoring case. Value is left untouched when the name is not found, so
// the result must be tested before it is used.
bool ValueOfIdent(const TTypeInfo* Type, const std::string& Name, int64_t& Value) {
  if (Type == nullptr || Type->IntIdents == nullptr) return false;
  for (const auto& [name, value] : *Type->IntIdents) {
    if (SameText(name, Name)) {
      Value = value;
      return true;
    }
  }
  return false;
}

void AddIdents(const TTypeInfo* Type, tfrPropertyEditor& Editor) {
  if (Type == nullptr || Type->IntIdents == nullptr) return;
  for (const auto& ident : *Type->IntIdents) Editor.GetStrProc(ident.first);
}

// Never fails: a value without a name comes out in decimal, and IdentOrInteger reads that text
// back to the same value.
std::string IdentOrNumber(const TTypeInfo* Type, int64_t Value) {
  std::string name;
  return IdentOf(Type, Value, name) ? name : std::to_string(Value);
}

// Names are tried before numbers. Text that is neither ends in StrToInt64, whose exception passes
// to the caller.
int64_t IdentOrInteger(const TTypeInfo* Type, const std::string& Text) {
  int64_t value = 0;
  return ValueOfIdent(Type, Text, value) ? value : StrToInt64(Text);
}

// The position in the list is the stored value: mrNone is 0, mrOk 1, mrYes 6, mrYesToAll 10.
// Inserting or reordering names would change what existing values mean.
const std::vector<std::string>& ModalResultNames() {
  static const std::vector<std::string> names{"mrNone",  "mrOk", "mrCancel", "mrAbort",
                                              "mrRetry", "mrIgnore", "mrYes", "mrNo",
                                              "mrAll",   "mrNoToAll", "mrYesToAll"};
  return names;
}

// The text's value, 0 for an empty text or one that gives no date.
TDateTime DateTimeText(const std::string& Text, bool (*Convert)(const std::string&, TDateTime&)) {
  // Empty text maps to 0 because the date and time editors show 0 as empty text, so clearing a row
  // and reading it again agree.
  if (Text.empty()) return 0;
  TDateTime value = 0;
  if (!Convert(Text, value))
    throw EConvertError(Format("\"%s\" не является правильной датой или временем.", Text.c_str()));
  return value;
}

}  // namespace

// --- the base editor -------------------------------------------------------

tfrPropertyEditor::tfrPropertyEditor() = default;
// Only the value list goes with the editor. The edited objects and their descriptors are plain
// pointers that belong to others.
tfrPropertyEditor::~tfrPropertyEditor() = default;

// The editor keeps ownership of the returned list. The member is mutable so that this const
// accessor can create it.
TStringList* tfrPropertyEditor::ValueList() const {
  if (!values_) values_ = MakeOwned<TStringList>();
  return values_.get();
}

bool tfrPropertyEditor::Edit() {
  // The list must be filled before it is counted or searched, since it may be empty or stale from
  // an earlier call.
  GetValues();
  const int count = ValueList()->Count();
  if (count == 0) return false;
  // With three entries, position 0 leads to 1, position 2 wraps to 0, and a value not in the list
  // (-1) also starts at 0.
  const int at = ValueList()->IndexOf(GetValue());
  SetValue(ValueList()->Get(at < 0 || at == count - 1 ? 0 : at + 1));
  return true;
}

tfrPropertyAttributes tfrPropertyEditor::GetAttributes() { return PA(paMultiSelect); }

std::string tfrPropertyEditor::GetName() {
  return GetPropInfo() != nullptr ? GetPropInfo()->Name : std::string();
}

// With the default ItemHeight of 16 this adds 18 pixels, room for the indent that OnDrawLBItem
// leaves before the text.
int tfrPropertyEditor::GetExtraLBSize() { return ItemHeight + 2; }

std::string tfrPropertyEditor::GetValue() { return "(Unknown)"; }

void tfrPropertyEditor::GetValues() {
  ValueList()->Clear();
  // The order is set while the list is still empty, so names added afterwards fall into place.
  // GetAttributes is virtual, so a derived editor chooses sorting by paSortList alone.
  ValueList()->SetSorted(HasPA(GetAttributes(), paSortList));
}

// Ignores the text. Editors such as tfrSetProperty and tfrClassProperty keep this version and
// report paReadOnly.
void tfrPropertyEditor::SetValue(const std::string&) {}

void tfrPropertyEditor::OnDrawLBItem(TCanvas* Canvas, int Index, const TRect& Rect, bool) {
  Canvas->FillRect(Rect);
  // The text is indented by the row height plus 4, leaving the left part free for a picture such
  // as the colour swatch.
  Canvas->TextOut(Rect.Left + ItemHeight + 4, Rect.Top + 1, ValueList()->Get(Index));
  Canvas->Pen()->SetColor(kGreyPen);
}

void tfrPropertyEditor::OnDrawItem(TCanvas* Canvas, const TRect& Rect) {
  Canvas->TextOut(Rect.Left + ItemHeight - 2, Rect.Top, GetValue());
  Canvas->Pen()->SetColor(kGreyPen);
}

// The first object stands for the whole selection when a value is read, so objects with differing
// values show that of the first.
TObject* tfrPropertyEditor::GetComponent() const {
  return components_.empty() ? nullptr : components_.front();
}

// Null also when the first object is of another class, so callers check the result even when there
// is a selection.
TfrxComponent* tfrPropertyEditor::GetfrxComponent() const {
  return dynamic_cast<TfrxComponent*>(GetComponent());
}

const TPropInfo* tfrPropertyEditor::GetPropInfo() const {
  return props_.empty() ? nullptr : props_.front();
}

// Needs at least one entry in PropInfoList: the descriptor is used without a null check, unlike in
// the typed getters below.
const TTypeInfo* tfrPropertyEditor::PropType() const { return GetPropInfo()->PropType; }

// A property read through an accessor of another kind (an editor
// registered by class and name for a property of any type) reads empty.
int64_t tfrPropertyEditor::GetOrdValue() const {
  const TPropInfo* p = GetPropInfo();
  return p != nullptr && p->GetOrd ? p->GetOrd(GetComponent()) : 0;
}
double tfrPropertyEditor::GetFloatValue() const {
  const TPropInfo* p = GetPropInfo();
  return p != nullptr && p->GetFloat ? p->GetFloat(GetComponent()) : 0;
}
std::string tfrPropertyEditor::GetStrValue() const {
  const TPropInfo* p = GetPropInfo();
  return p != nullptr && p->GetStr ? p->GetStr(GetComponent()) : std::string();
}
TObject* tfrPropertyEditor::GetObjValue() const {
  const TPropInfo* p = GetPropInfo();
  return p != nullptr && p->GetObject ? p->GetObject(GetComponent()) : nullptr;
}

// Each object is written through its own descriptor, because the selected objects may be of
// different classes. The two vectors must therefore have the same length and order. Objects whose
// descriptor lacks this kind of setter are skipped; the three setters below work alike.
void tfrPropertyEditor::SetOrdValue(int64_t Value) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (props_[i]->SetOrd) props_[i]->SetOrd(components_[i], Value);
}
void tfrPropertyEditor::SetFloatValue(double Value) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (props_[i]->SetFloat) props_[i]->SetFloat(components_[i], Value);
}
void tfrPropertyEditor::SetStrValue(const std::string& Value) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (props_[i]->SetStr) props_[i]->SetStr(components_[i], Value);
}
void tfrPropertyEditor::SetObjValue(TObject* Value) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (props_[i]->SetObject) props_[i]->SetObject(components_[i], Value);
}

void tfrPropertyEditor::GetStrProc(const std::string& S) { ValueList()->Add(S); }

// --- the general editors ---------------------------------------------------

std::string tfrIntegerProperty::GetValue() { return std::to_string(GetOrdValue()); }
// The text is converted once, before the first object is written, so a bad number leaves the whole
// selection unchanged.
void tfrIntegerProperty::SetValue(const std::string& Value) { SetOrdValue(StrToInt64(Value)); }

std::string tfrFloatProperty::GetValue() { return FloatToStr(GetFloatValue()); }
// The run time reads both "," and "." as the decimal separator.
void tfrFloatProperty::SetValue(const std::string& Value) {
  SetFloatValue(StrToFloat(TrimmedText(Value)));
}

std::string tfrCharProperty::GetValue() {
  const auto code = static_cast<uint8_t>(GetOrdValue());
  // Control characters and the space would be invisible in the row, so they are shown by code: a
  // tab as "#9", a space as "#32".
  return code < 33 ? Format("#%d", code) : std::string(1, static_cast<char>(code));
}
void tfrCharProperty::SetValue(const std::string& Value) {
  if (Value.empty()) return SetOrdValue(0);
  // A single character is taken literally, before the "#" form is tried: "#" alone stores 35 and
  // "7" stores 55, while "#7" stores 7. The cast keeps bytes above 127 from turning negative.
  if (Value.size() == 1) return SetOrdValue(static_cast<uint8_t>(Value[0]));
  int64_t code = 0;
  if (Value[0] != '#' || !TryStrToInt64(std::string_view(Value).substr(1), code) || code < 0 ||
      code > 255)
    RaiseInvalidPropertyValue();
  SetOrdValue(code);
}

std::string tfrStringProperty::GetValue() { return GetStrValue(); }
void tfrStringProperty::SetValue(const std::string& Value) { SetStrValue(Value); }

tfrPropertyAttributes tfrEnumProperty::GetAttributes() {
  return PA(paValueList) | PA(paSortList) | PA(paMultiSelect);
}
std::string tfrEnumProperty::GetValue() {
  const auto& names = PropType()->EnumNames;
  const int64_t value = GetOrdValue();
  // An ordinal outside the name table is shown as a number instead of indexing past its end.
  return value >= 0 && value < int64_t(names.size()) ? names[value] : std::to_string(value);
}
void tfrEnumProperty::GetValues() {
  tfrPropertyEditor::GetValues();
  for (const std::string& name : PropType()->EnumNames) GetStrProc(name);
}
// Only names are accepted, ignoring case; the position of the name is the value stored.
void tfrEnumProperty::SetValue(const std::string& Value) {
  const auto& names = PropType()->EnumNames;
  for (size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], Value)) return SetOrdValue(int64_t(i));
  RaiseInvalidPropertyValue();
}

tfrPropertyAttributes tfrSetProperty::GetAttributes() {
  return PA(paMultiSelect) | PA(paSubProperties) | PA(paReadOnly);
}
std::string tfrSetProperty::GetValue() {
  const auto& names = PropType()->EnumNames;
  const uint64_t value = uint64_t(GetOrdValue());
  std::string text;
  // Bit i stands for the name at position i. With names A, B, C the value 5 gives "[A,C]" and 0
  // gives "[]".
  for (size_t i = 0; i < names.size() && i < 32; ++i) {
    if ((value >> i) & 1) {
      if (!text.empty()) text += ',';
      text += names[i];
    }
  }
  return "[" + text + "]";
}

tfrPropertyAttributes tfrSetElementProperty::GetAttributes() {
  return PA(paValueList) | PA(paSortList) | PA(paMultiSelect);
}
// The row is labelled with the element's name, while the descriptor still refers to the whole set
// property.
std::string tfrSetElementProperty::GetName() {
  const auto& names = PropType()->EnumNames;
  return Element >= 0 && Element < int(names.size()) ? names[Element] : std::to_string(Element);
}
std::string tfrSetElementProperty::GetValue() {
  return Element < 32 && ((uint64_t(GetOrdValue()) >> Element) & 1) ? "True" : "False";
}
void tfrSetElementProperty::GetValues() {
  tfrPropertyEditor::GetValues();
  GetStrProc("False");
  GetStrProc("True");
}
void tfrSetElementProperty::SetValue(const std::string& Value) {
  const bool on = SameText(Value, "True");
  if (!on && !SameText(Value, "False")) RaiseInvalidPropertyValue();
  if (Element > 31) return;
  const int64_t bit = int64_t(1) << Element;
  const int64_t value = GetOrdValue();
  // Only this element's bit changes. From 5, turning on element 1 gives 7, and turning off element
  // 2 gives 1. The starting value is read from the first object, and the complete result goes to
  // all of them, so their other elements become equal too.
  SetOrdValue(on ? value | bit : value & ~bit);
}

tfrPropertyAttributes tfrClassProperty::GetAttributes() {
  return PA(paMultiSelect) | PA(paSubProperties) | PA(paReadOnly);
}
std::string tfrClassProperty::GetValue() { return "(" + PropType()->Name + ")"; }

namespace {

// Where a reference of the edited object is looked for: its report, or the
// object's own tree when it lies in none.
TfrxComponent* ReferenceRoot(TfrxComponent* Object) {
  if (Object == nullptr) return nullptr;
  // The report is preferred so that an object on another page can also be found by name.
  if (TfrxReport* report = Object->Report()) return report;
  return Object;
}

}  // namespace

tfrPropertyAttributes tfrComponentProperty::GetAttributes() {
  return PA(paValueList) | PA(paSortList) | PA(paMultiSelect);
}
std::string tfrComponentProperty::GetValue() {
  auto* object = dynamic_cast<TComponent*>(GetObjValue());
  return object != nullptr ? object->Name() : std::string();
}
void tfrComponentProperty::GetValues() {
  tfrPropertyEditor::GetValues();
  TfrxComponent* edited = GetfrxComponent();
  if (edited == nullptr) return;
  // A report component that lies on a page is offered the objects of that page; others are offered
  // those of their own tree. SetValue searches from the report, so it also takes typed names that
  // are not in this list.
  TfrxComponent* root = edited->InheritsFrom(TfrxReportComponent::StaticClass()) && edited->Page() != nullptr
                            ? static_cast<TfrxComponent*>(edited->Page())
                            : edited;
  // The edited object itself is left out, as are objects that do not fit the property's class.
  for (TfrxComponent* object : root->AllObjects())
    if (object != edited && object->InheritsFrom(PropType()->ClassType))
      GetStrProc(object->Name());
}
void tfrComponentProperty::SetValue(const std::string& Value) {
  // Empty text clears the reference, matching GetValue, which shows a null reference as empty.
  if (Value.empty()) return SetObjValue(nullptr);
  TfrxComponent* root = ReferenceRoot(GetfrxComponent());
  TfrxComponent* found = root != nullptr ? root->FindObject(Value) : nullptr;
  // The class is checked here because a typed name can belong to any object, and the setter
  // receives only a TObject pointer.
  if (found == nullptr || !found->InheritsFrom(PropType()->ClassType)) RaiseInvalidPropertyValue();
  SetObjValue(found);
}

// Leaves out paMultiSelect: SetStrValue would write the same name to every selected object.
tfrPropertyAttributes tfrNameProperty::GetAttributes() { return 0; }

std::string tfrNamedIntegerProperty::GetValue() { return IdentOrNumber(Idents(), GetOrdValue()); }
void tfrNamedIntegerProperty::GetValues() {
  tfrPropertyEditor::GetValues();
  AddIdents(Idents(), *this);
}
void tfrNamedIntegerProperty::SetValue(const std::string& Value) {
  SetOrdValue(IdentOrInteger(Idents(), Value));
}

// The dialog starts with the first object's colour, and the chosen one goes to all. Cancelling
// returns false and writes nothing.
bool tfrColorProperty::Edit() {
  Owned<TColorDialog> dialog = MakeOwned<TColorDialog>(nullptr);
  dialog->SetColor(static_cast<TColor>(GetOrdValue()));
  if (!dialog->Execute()) return false;
  SetOrdValue(dialog->Color());
  return true;
}
tfrPropertyAttributes tfrColorProperty::GetAttributes() {
  // There is no paSortList, so the colours stay in the order of the type's name table.
  return PA(paValueList) | PA(paMultiSelect) | PA(paOwnerDraw);
}
const TTypeInfo* tfrColorProperty::Idents() const { return &kColorType; }

namespace {

// A colour swatch of the row's height at the left of Rect.
void DrawSwatch(TCanvas* Canvas, const TRect& Rect, int Size, TColor Color) {
  QPainter& p = Canvas->Painter();
  // For a Size of 16 and a row 16 high the fill is 10 by 11 pixels, 2 in from the corner. The
  // outline reaches one pixel further right and down, still clear of the text, which OnDrawItem
  // starts at 14.
  const QRect box(Rect.Left + 2, Rect.Top + 2, Size - 6, Rect.Bottom - Rect.Top - 5);
  p.fillRect(box, ToQColor(Color));
  p.setPen(Qt::black);
  p.drawRect(box);
}

}  // namespace

void tfrColorProperty::OnDrawLBItem(TCanvas* Canvas, int Index, const TRect& Rect, bool Selected) {
  // The base version goes first because it fills the whole rectangle and would wipe out the
  // swatch. The colour is then recovered from the entry's text, as the list stores only names.
  tfrPropertyEditor::OnDrawLBItem(Canvas, Index, Rect, Selected);
  DrawSwatch(Canvas, Rect, ItemHeight, TColor(IdentOrInteger(Idents(), ValueList()->Get(Index))));
}
void tfrColorProperty::OnDrawItem(TCanvas* Canvas, const TRect& Rect) {
  tfrPropertyEditor::OnDrawItem(Canvas, Rect);
  DrawSwatch(Canvas, Rect, ItemHeight, TColor(GetOrdValue()));
}

bool tfrFontProperty::Edit() {
  auto* font = dynamic_cast<TFont*>(GetObjValue());
  if (font == nullptr) return false;
  Owned<TFontDialog> dialog = MakeOwned<TFontDialog>(nullptr);
  dialog->SetFont(font);
  if (!dialog->Execute()) return false;
  // The chosen font is copied into the font each object already has. Passing the dialog's font to
  // SetObjValue would hand every object the same instance, one tied to a dialog that ends with
  // this function.
  for (size_t i = 0; i < ComponentList().size(); ++i)
    if (auto* f = dynamic_cast<TFont*>(PropInfoList()[i]->GetObject(ComponentList()[i])))
      f->Assign(dialog->Font());
  return true;
}
tfrPropertyAttributes tfrFontProperty::GetAttributes() {
  return PA(paDialog) | PA(paMultiSelect) | PA(paSubProperties) | PA(paReadOnly);
}

tfrPropertyAttributes tfrFontNameProperty::GetAttributes() {
  return PA(paValueList) | PA(paSortList) | PA(paMultiSelect);
}
void tfrFontNameProperty::GetValues() {
  tfrPropertyEditor::GetValues();
  // Duplicates are dropped only in a sorted list, so this relies on the paSortList that
  // GetAttributes reports.
  ValueList()->SetDuplicates(dupIgnore);
  for (const QString& family : QFontDatabase::families()) GetStrProc(FromQString(family));
}

tfrPropertyAttributes tfrFontCharsetProperty::GetAttributes() {
  return PA(paValueList) | PA(paSortList) | PA(paMultiSelect);
}
const TTypeInfo* tfrFontCharsetProperty::Idents() const { return &kFontCharsetType; }

tfrPropertyAttributes tfrModalResultProperty::GetAttributes() {
  // Without paSortList the names are listed in the order of their values.
  return PA(paValueList) | PA(paMultiSelect);
}
std::string tfrModalResultProperty::GetValue() {
  const int64_t value = GetOrdValue();
  const auto& names = ModalResultNames();
  return value >= 0 && value < int64_t(names.size()) ? names[value] : std::to_string(value);
}
void tfrModalResultProperty::GetValues() {
  tfrPropertyEditor::GetValues();
  for (const std::string& name : ModalResultNames()) GetStrProc(name);
}
void tfrModalResultProperty::SetValue(const std::string& Value) {
  const auto& names = ModalResultNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], Value)) return SetOrdValue(int64_t(i));
  // Numbers beyond the named results are allowed: "100" stores 100 and is shown as "100" again.
  // Empty text stores 0, which is mrNone.
  SetOrdValue(Value.empty() ? 0 : StrToInt64(Value));
}

tfrPropertyAttributes tfrCursorProperty::GetAttributes() {
  return PA(paValueList) | PA(paSortList) | PA(paMultiSelect);
}
const TTypeInfo* tfrCursorProperty::Idents() const { return &kCursorType; }

std::string tfrDateTimeProperty::GetValue() {
  const double value = GetFloatValue();
  // Zero counts as no date. The time editor below shares this rule, so midnight, stored as 0, is
  // shown as empty text.
  return value == 0 ? std::string() : DateTimeToStr(value);
}
void tfrDateTimeProperty::SetValue(const std::string& Value) {
  // Conversion comes before the write, so text that is refused raises and leaves the objects as
  // they were.
  SetFloatValue(DateTimeText(Value, &TryStrToDateTime));
}
std::string tfrDateProperty::GetValue() {
  const double value = GetFloatValue();
  return value == 0 ? std::string() : DateToStr(value);
}
void tfrDateProperty::SetValue(const std::string& Value) {
  SetFloatValue(DateTimeText(Value, &TryStrToDate));
}
std::string tfrTimeProperty::GetValue() {
  const double value = GetFloatValue();
  return value == 0 ? std::string() : TimeToStr(value);
}
void tfrTimeProperty::SetValue(const std::string& Value) {
  SetFloatValue(DateTimeText(Value, &TryStrToTime));
}
