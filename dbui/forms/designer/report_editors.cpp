/*
 * Supplies the property editors, dialogs and context menus for report objects and enters them in
 * the designer's shared collections. A property editor shows and stores values through its base
 * class; where it opens a dialog, it takes the dialog from the one table in frxDesignerDialogs()
 * and changes the object only after the dialog is accepted. Component editors describe their menus
 * as lists of tfrMenuSwitch, which tfrSwitchesEditor turns into menu items and searches again by
 * tag when an item is chosen. Nothing here is offered until RegisterReportObjectEditors has filled
 * the collections.
 */
#include "dbui/forms/designer/report_editors.h"

#include <QPainter>

#include "core/exceptions/exceptions.h"
#include "dbui/forms/designer/designer_dialogs_entry.h"
#include "dbui/forms/designer/designer_texts.h"
#include "dbui/forms/designer/format_editor.h"
#include "dbui/forms/designer/memo_editor.h"
#include "dbui/forms/designer/object_dialogs.h"
#include "dbui/forms/designer/page_setting_dialog.h"
#include "dbui/forms/designer/sys_memo_editor.h"
#include "platform/classes/lists.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_dataset.h"
#include "platform/widgets/reportpack/frx_pages.h"
#include "platform/widgets/reportpack/frx_printers.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/reportpack/frx_views.h"

// The position of a name is its ordinal: "bsFDiagonal" stands at index 4. QtBrushStyle indexes its
// own table with the same ordinals, so the two lists must keep the same order and length.
const TTypeInfo kBrushStyleType{tkEnumeration,
                                "TBrushStyle",
                                {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                                 "bsBDiagonal", "bsCross", "bsDiagCross"},
                                nullptr};

// The table is built once, on the first call, and later calls return a reference to that same
// object, so a caller that replaces an entry changes it for all editors. The four assignments come
// after InstallObjectDialogs, so they win over anything it put in the same entries.
tfrDesignerDialogs& frxDesignerDialogs() {
  static tfrDesignerDialogs dialogs = [] {
    tfrDesignerDialogs d;
    InstallObjectDialogs(d);
    d.EditMemoText = &frEditMemoText;
    d.EditSysMemoText = &frEditSysMemoText;
    d.EditDisplayFormat = &frEditDisplayFormat;
    // The page dialog reports cancelling by throwing EAbort, while the editors expect a bool, so
    // the exception is turned into false here. Any other exception passes through to the caller.
    d.EditPage = [](TfrxReportPage* Page) {
      tReportPageSettingDialog dialog(Page);
      try {
        dialog.Execute();
      } catch (const EAbort&) {
        return false;
      }
      return true;
    };
    return d;
  }();
  return dialogs;
}

void RaiseNotImplementedYet() { throw EError(kNotImplementedYet); }

namespace {

constexpr TColor kBlackColor = 0;

// 96 pixels per inch is the unscaled Windows setting; a screen at exactly 96 does not count as
// high.
bool HighDpi() { return Screen()->PixelsPerInch() > 96; }

// The text of a cell bound to a field: [<data set>."<field>"].
void BindCellText(TObject* Object) {
  auto* memo = dynamic_cast<TfrxCustomMemoView*>(Object);
  // All three parts are needed, so the call does nothing until both data set and field are known.
  // The text stays as it was when the field is cleared. With data set "Orders" and field "Total"
  // the text becomes [Orders."Total"].
  if (memo == nullptr || memo->DataSet() == nullptr || memo->DataField().empty()) return;
  memo->SetText("[" + memo->DataSet()->UserName() + ".\"" + memo->DataField() + "\"]");
}

// A report is tested for first and answers with itself; any other component is asked for the
// report it belongs to. The result is null for an object that is not a component, and callers must
// also expect null for a component outside a report.
TfrxReport* ReportOf(TObject* Object) {
  auto* component = dynamic_cast<TfrxComponent*>(Object);
  if (component == nullptr) return nullptr;
  if (auto* report = dynamic_cast<TfrxReport*>(component)) return report;
  return component->Report();
}

}  // namespace

// --- property editors ------------------------------------------------------

bool tfrEventProperty::Edit() { RaiseNotImplementedYet(); }
tfrPropertyAttributes tfrEventProperty::GetAttributes() {
  return PA(paValueList) | PA(paMultiSelect);
}
void tfrEventProperty::GetValues() { RaiseNotImplementedYet(); }

tfrPropertyAttributes tfrBooleanProperty::GetAttributes() {
  return PA(paValueList) | PA(paMultiSelect) | PA(paOwnerDraw);
}

namespace {

// A check box of the row's height left of the text, ticked for "True".
void DrawCheck(TCanvas* Canvas, const TRect& Rect, bool Checked) {
  QPainter& p = Canvas->Painter();
  const int shift = HighDpi() ? 2 : 0;
  // The box is 11 by 11 and centred on the row's height: a row from 0 to 17 gives a top of (17 -
  // 11) / 2 = 3. High resolution moves it two pixels to the right.
  const QRect box(Rect.Left + 2 + shift, Rect.Top + (Rect.Bottom - Rect.Top - 11) / 2, 11, 11);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  // QPainter draws the outline of a rectangle one pixel beyond its width and height with a
  // one-pixel pen, so the box is shrunk by one to cover exactly 11 pixels.
  p.drawRect(box.adjusted(0, 0, -1, -1));
  if (!Checked) return;
  // The tick is drawn three times, each one pixel lower, which makes it three pixels thick. With a
  // box top of 3 the low points lie at y = 8, 9 and 10, and the whole tick stays inside the frame.
  for (int stroke = 0; stroke < 3; ++stroke) {
    const int y = box.top() + 5 + stroke;
    p.drawLine(box.left() + 2, y - 2, box.left() + 4, y);
    p.drawLine(box.left() + 4, y, box.left() + 8, y - 4);
  }
}

}  // namespace

void tfrBooleanProperty::OnDrawLBItem(TCanvas* Canvas, int Index, const TRect& Rect,
                                      bool Selected) {
  // The inherited drawing must come first, since the check box is painted over it. A list row is
  // known only by its text, so the tick depends on the name "True"; OnDrawItem can use the
  // property's ordinal instead.
  tfrPropertyEditor::OnDrawLBItem(Canvas, Index, Rect, Selected);
  DrawCheck(Canvas, Rect, ValueList()->Get(Index) == "True");
}
void tfrBooleanProperty::OnDrawItem(TCanvas* Canvas, const TRect& Rect) {
  tfrPropertyEditor::OnDrawItem(Canvas, Rect);
  DrawCheck(Canvas, Rect, GetOrdValue() != 0);
}

bool tfrFrameProperty::Edit() {
  auto* frame = dynamic_cast<TfrxFrame*>(GetObjValue());
  if (frame == nullptr) return false;
  // The dialog works on a copy, so cancelling leaves the frames of all selected components as they
  // were.
  Owned<TfrxFrame> copy = MakeOwned<TfrxFrame>();
  copy->Assign(frame);
  if (!frxRunDialog(frxDesignerDialogs().EditFrame, copy.get())) return false;
  // ComponentList and PropInfoList run in parallel: entry i of one describes the property of entry
  // i of the other. The frame is read anew for each component and gets the values by Assign, so
  // the components never share the copy, which is freed on return.
  for (size_t i = 0; i < ComponentList().size(); ++i)
    if (auto* f = dynamic_cast<TfrxFrame*>(PropInfoList()[i]->GetObject(ComponentList()[i])))
      f->Assign(copy.get());
  return true;
}
tfrPropertyAttributes tfrFrameProperty::GetAttributes() {
  return PA(paDialog) | PA(paMultiSelect) | PA(paReadOnly);
}

bool tfrPictureProperty::Edit() {
  auto* picture = dynamic_cast<TPicture*>(GetObjValue());
  if (picture == nullptr) return false;
  // As with frames the dialog gets a copy, but only the one picture from GetObjValue is written
  // back, which fits the missing paMultiSelect in GetAttributes.
  Owned<TPicture> copy = MakeOwned<TPicture>();
  copy->Assign(picture);
  if (!frxRunDialog(frxDesignerDialogs().EditPicture, copy.get())) return false;
  picture->Assign(copy.get());
  return true;
}
tfrPropertyAttributes tfrPictureProperty::GetAttributes() { return PA(paDialog) | PA(paReadOnly); }
std::string tfrPictureProperty::GetValue() {
  auto* picture = dynamic_cast<TPicture*>(GetObjValue());
  // A picture object that exists but holds no image is shown the same way as a missing one.
  return frxGet(picture != nullptr && !picture->Empty() ? "prPict" : "prNotAssigned");
}

bool tfrBitmapProperty::Edit() {
  auto* bitmap = dynamic_cast<TBitmap*>(GetObjValue());
  if (bitmap == nullptr) return false;
  // The picture dialog edits a TPicture, not a TBitmap, so it gets a new, empty picture as a
  // go-between. The current bitmap is not loaded into it and is replaced only when the dialog is
  // accepted.
  Owned<TPicture> picture = MakeOwned<TPicture>();
  if (!frxRunDialog(frxDesignerDialogs().EditPicture, picture.get())) return false;
  // The chosen image is first wrapped in a TBitmap, because the property's own object is kept and
  // filled by Assign rather than exchanged.
  Owned<TBitmap> taken = MakeOwned<TBitmap>();
  taken->SetImage(picture->Image());
  bitmap->Assign(taken.get());
  return true;
}
tfrPropertyAttributes tfrBitmapProperty::GetAttributes() { return PA(paDialog) | PA(paReadOnly); }
std::string tfrBitmapProperty::GetValue() { return frxGet("prPict"); }

tfrPropertyAttributes tfrDataSetProperty::GetAttributes() {
  return PA(paValueList) | PA(paMultiSelect);
}
std::string tfrDataSetProperty::GetValue() {
  auto* dataSet = dynamic_cast<TfrxDataSet*>(GetObjValue());
  TfrxReport* report = ReportOf(GetComponent());
  // The name is shown only when the object also leads to a report, the same report that GetValues
  // and SetValue use to list and find data sets.
  if (dataSet == nullptr || report == nullptr) return frxGet("prNotAssigned");
  return dataSet->UserName();
}
void tfrDataSetProperty::GetValues() {
  tfrPropertyEditor::GetValues();
  TfrxReport* report = ReportOf(GetComponent());
  if (report == nullptr) return;
  // self is set only when the edited component is itself a data set. Its own name is then left out
  // of the list, so a data set is not offered as its own source. Entries of the report's list that
  // hold no data set are skipped too.
  auto* self = dynamic_cast<TfrxDataSet*>(GetComponent());
  for (int i = 0; i < report->DataSets()->Count(); ++i) {
    TfrxDataSet* dataSet = report->DataSets()->Items(i).DataSet;
    if (dataSet == nullptr || (self != nullptr && dataSet->UserName() == self->UserName()))
      continue;
    GetStrProc(dataSet->UserName());
  }
}
void tfrDataSetProperty::SetValue(const std::string& Value) {
  // An empty value removes the link and returns early, so the texts of the selected cells are not
  // touched.
  if (Value.empty()) return SetObjValue(nullptr);
  TfrxReport* report = ReportOf(GetComponent());
  // The name is looked up before anything is stored. An object without a report and a name the
  // report does not know end in the same error, with the old data set still in place.
  TfrxDataSet* dataSet = report != nullptr ? report->DataSets()->Find(Value) : nullptr;
  if (dataSet == nullptr) RaiseInvalidPropertyValue();
  SetObjValue(dataSet);
  // This must follow SetObjValue, because BindCellText reads the data set back from the cell.
  // Selected objects that are not memos, or have no field yet, are passed over.
  for (TObject* object : ComponentList()) BindCellText(object);
}

tfrPropertyAttributes tfrDataFieldProperty::GetAttributes() {
  return PA(paValueList) | PA(paMultiSelect);
}
std::string tfrDataFieldProperty::GetValue() { return GetStrValue(); }
void tfrDataFieldProperty::GetValues() {
  tfrPropertyEditor::GetValues();
  auto* view = dynamic_cast<TfrxView*>(GetComponent());
  // Without a data set there are no fields to offer, and the list holds only what the inherited
  // method adds.
  if (view == nullptr || view->DataSet() == nullptr) return;
  for (const std::string& name : view->DataSet()->FieldNames()) GetStrProc(name);
}
void tfrDataFieldProperty::SetValue(const std::string& Value) {
  // The name is stored as given, without a check against FieldNames. It has to be stored before
  // the loop, since BindCellText builds the cell text from the stored field.
  SetStrValue(Value);
  for (TObject* object : ComponentList()) BindCellText(object);
}

bool tfrStringsProperty::Edit() {
  auto* lines = dynamic_cast<TStrings*>(GetObjValue());
  if (lines == nullptr) return false;
  // The lines are edited in a separate list and copied back only on acceptance, so the object's
  // own list never shows a half-finished edit.
  Owned<TStringList> copy = MakeOwned<TStringList>();
  copy->Assign(lines);
  if (!frxRunDialog(frxDesignerDialogs().EditStrings, copy.get())) return false;
  lines->Assign(copy.get());
  return true;
}
tfrPropertyAttributes tfrStringsProperty::GetAttributes() { return PA(paDialog) | PA(paReadOnly); }

bool tfrMemoProperty::Edit() {
  auto* memo = dynamic_cast<TfrxCustomMemoView*>(GetComponent());
  if (memo == nullptr) return false;
  // The text comes from the memo itself and not from the property's string list. The dialog gets a
  // local string to change, and the memo sees the result only after acceptance.
  std::string text = memo->Text();
  if (!frxRunDialog(frxDesignerDialogs().EditMemoText, memo, text)) return false;
  memo->SetText(text);
  return true;
}
tfrPropertyAttributes tfrMemoProperty::GetAttributes() { return PA(paDialog) | PA(paReadOnly); }

tfrPropertyAttributes tfrBrushProperty::GetAttributes() {
  return PA(paValueList) | PA(paMultiSelect) | PA(paOwnerDraw);
}

namespace {

Qt::BrushStyle QtBrushStyle(int Ordinal) {
  // The order follows the names in kBrushStyleType: ordinal 3, "bsVertical", gives Qt::VerPattern.
  // An ordinal outside 0 to 7, such as the -1 of an unknown name, gives an empty box instead of
  // reading past the table.
  static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                          Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                          Qt::CrossPattern, Qt::DiagCrossPattern};
  return Ordinal >= 0 && Ordinal < 8 ? styles[Ordinal] : Qt::NoBrush;
}

void DrawBrushSample(TCanvas* Canvas, const TRect& Rect, int Size, int Ordinal) {
  QPainter& p = Canvas->Painter();
  // The width comes from Size and the height from the row, so a row 17 high with Size 17 gives a
  // box of 11 by 12, nearly square.
  const QRect box(Rect.Left + 2, Rect.Top + 2, Size - 6, Rect.Bottom - Rect.Top - 5);
  p.setPen(Qt::black);
  p.setBrush(QBrush(Qt::black, QtBrushStyle(Ordinal)));
  p.drawRect(box);
}

// List rows carry only the name of an enumeration value, so drawing them needs this way back to
// the ordinal. The comparison is exact, and a name not found gives -1, which both sample painters
// accept.
int OrdinalOf(const TTypeInfo* Type, const std::string& Name) {
  for (size_t i = 0; i < Type->EnumNames.size(); ++i)
    if (Type->EnumNames[i] == Name) return static_cast<int>(i);
  return -1;
}

// A 32-pixel sample of a frame line in a white box 34 pixels wide.
void DrawFrameStyleSample(TCanvas* Canvas, const TRect& Rect, int Ordinal) {
  QPainter& p = Canvas->Painter();
  const int y = (Rect.Top + Rect.Bottom) / 2;
  p.fillRect(QRect(Rect.Left + 2, Rect.Top + 2, 34, Rect.Bottom - Rect.Top - 4), Qt::white);
  // Qt has no pen style for a double line, so it is drawn as two thin lines with one free pixel
  // between them. For a row from 0 to 17, y is 8 and the lines lie at 7 and 9. Returning here also
  // keeps this ordinal away from the table below.
  if (Ordinal == fsDouble) {
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(Rect.Left + 3, y - 1, Rect.Left + 35, y - 1);
    p.drawLine(Rect.Left + 3, y + 1, Rect.Left + 35, y + 1);
    return;
  }
  // The table is indexed by the ordinal of the frame style, so its order must match the first five
  // values of TfrxFrameStyle. Other ordinals, including -1, are drawn as a solid line.
  static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                        Qt::DashDotDotLine};
  p.setPen(QPen(Qt::black, 2, Ordinal >= 0 && Ordinal < 5 ? styles[Ordinal] : Qt::SolidLine));
  p.drawLine(Rect.Left + 3, y, Rect.Left + 35, y);
}

}  // namespace

void tfrBrushProperty::OnDrawLBItem(TCanvas* Canvas, int Index, const TRect& Rect, bool Selected) {
  tfrPropertyEditor::OnDrawLBItem(Canvas, Index, Rect, Selected);
  DrawBrushSample(Canvas, Rect, ItemHeight, OrdinalOf(PropType(), ValueList()->Get(Index)));
}
void tfrBrushProperty::OnDrawItem(TCanvas* Canvas, const TRect& Rect) {
  tfrPropertyEditor::OnDrawItem(Canvas, Rect);
  DrawBrushSample(Canvas, Rect, ItemHeight, static_cast<int>(GetOrdValue()));
}

tfrPropertyAttributes tfrFrameStyleProperty::GetAttributes() {
  return PA(paValueList) | PA(paMultiSelect) | PA(paOwnerDraw);
}
void tfrFrameStyleProperty::OnDrawLBItem(TCanvas* Canvas, int Index, const TRect& Rect, bool) {
  // The inherited drawing is not called here, so the row clears its own background before anything
  // else. The white sample box ends at Left + 36, and the text at Left + 40 stands clear of it.
  Canvas->FillRect(Rect);
  DrawFrameStyleSample(Canvas, Rect, OrdinalOf(PropType(), ValueList()->Get(Index)));
  Canvas->TextOut(Rect.Left + 40, Rect.Top + 1, ValueList()->Get(Index));
}
void tfrFrameStyleProperty::OnDrawItem(TCanvas* Canvas, const TRect& Rect) {
  DrawFrameStyleSample(Canvas, Rect, static_cast<int>(GetOrdValue()));
  Canvas->TextOut(Rect.Left + 38, Rect.Top + 1, GetValue());
}

bool tfrDisplayFormatProperty::Edit() {
  auto* first = dynamic_cast<TfrxCustomMemoView*>(GetComponent());
  if (first == nullptr) return false;
  // The dialog starts with the format of the component from GetComponent, and the accepted result
  // goes to the whole selection, so differing formats become equal.
  Owned<TfrxFormat> format = MakeOwned<TfrxFormat>();
  format->Assign(first->DisplayFormat());
  if (!frxRunDialog(frxDesignerDialogs().EditDisplayFormat, format.get())) return false;
  for (TObject* object : ComponentList()) {
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(object);
    // Protected memos are skipped one by one, so the rest of a mixed selection still gets the
    // format. The method returns true after acceptance even if some were skipped.
    if (memo != nullptr && (memo->Restrictions() & rfDontModify) == 0)
      memo->DisplayFormat()->Assign(format.get());
  }
  return true;
}
tfrPropertyAttributes tfrDisplayFormatProperty::GetAttributes() {
  return PA(paDialog) | PA(paMultiSelect) | PA(paReadOnly);
}

tfrPropertyAttributes tfrStyleProperty::GetAttributes() {
  return PA(paValueList) | PA(paMultiSelect);
}
void tfrStyleProperty::GetValues() { RaiseNotImplementedYet(); }

tfrPropertyAttributes tfrPrinterProperty::GetAttributes() { return PA(paValueList); }
void tfrPrinterProperty::GetValues() {
  tfrPropertyEditor::GetValues();
  // The entry for the default printer comes ahead of the printers found on the system.
  GetStrProc(frxGet("prDefault"));
  for (const TfrxPrinter& printer : frxPrinters()) GetStrProc(printer.Name());
}

tfrPropertyAttributes tfrPaperProperty::GetAttributes() { return PA(paValueList); }
std::string tfrPaperProperty::GetValue() {
  const TfrxPrinter printer = frxDefaultPrinter();
  std::string name = printer.PaperName(static_cast<int32_t>(GetOrdValue()));
  // A paper number for which the default printer has no name is shown under the name of paper 256,
  // so the row is not left blank on that account.
  return name.empty() ? printer.PaperName(256) : name;
}
void tfrPaperProperty::GetValues() {
  tfrPropertyEditor::GetValues();
  for (const TfrxPaper& paper : frxDefaultPrinter().Papers()) GetStrProc(paper.Name);
}
void tfrPaperProperty::SetValue(const std::string& Value) {
  // The property stores a number but shows a name. The list, the shown name and this way back all
  // ask the default printer, so a name picked from the list is resolved by the printer that
  // supplied it.
  SetOrdValue(frxDefaultPrinter().PaperNumber(Value));
}

// --- component editors -----------------------------------------------------

namespace {

// Builds an entry from a getter and a setter of class C. The lambdas hold the member pointers by
// value, so the entry stays usable after this function returns, and the object is cast to C only
// when the entry is read or set.
template <class C>
tfrMenuSwitch Switch(const char* Key, int Tag, bool (C::*Get)() const, void (C::*Set)(bool)) {
  return {Key, Tag, [Get](TfrxComponent* c) { return (As<C>(c)->*Get)(); },
          [Set](TfrxComponent* c, bool v) { (As<C>(c)->*Set)(v); }};
}

// Shows one value of a mode with several values as a check mark. With smWhenOverlapped set,
// "mvShiftOver" is ticked and "mvShift" is not; ticking "mvShift" writes smAlways, which clears
// the other mark, and clearing a mark writes Off. Two such entries on one mode thus exclude each
// other, yet both may be off.
template <class C, class M>
tfrMenuSwitch ModeSwitch(const char* Key, int Tag, M (C::*Get)() const, void (C::*Set)(M), M On,
                         M Off) {
  return {Key, Tag, [Get, On](TfrxComponent* c) { return (As<C>(c)->*Get)() == On; },
          [Set, On, Off](TfrxComponent* c, bool v) { (As<C>(c)->*Set)(v ? On : Off); }};
}

// Null functions mark a separator: GetMenuItems recognises it by the missing Get, and Execute
// passes over it because of the missing Set.
tfrMenuSwitch Separator() { return {"-", -1, nullptr, nullptr}; }

void Append(std::vector<tfrMenuSwitch>& To, const std::vector<tfrMenuSwitch>& From) {
  To.insert(To.end(), From.begin(), From.end());
}

}  // namespace

void tfrSwitchesEditor::GetMenuItems() {
  // The list is built anew for each menu, so entries and check marks follow the current state of
  // the edited object. An entry needs a Get to appear with its caption, even if it is a plain
  // command.
  for (const tfrMenuSwitch& entry : Switches()) {
    if (entry.Get == nullptr) {
      AddItem("-", entry.Tag);
    } else {
      AddItem(frxGet(entry.CaptionKey), entry.Tag, entry.Get(EditedComponent()));
    }
  }
}

bool tfrSwitchesEditor::Execute(int Tag, bool Checked) {
  TfrxComponent* object = EditedComponent();
  // This check comes before the search, so a protected object is never changed through a switch.
  // False always means that nothing was set, whether for protection, a missing object or an
  // unknown tag.
  if (object == nullptr || (object->Restrictions() & rfDontModify) != 0) return false;
  for (const tfrMenuSwitch& entry : Switches()) {
    // The first entry with the tag wins, so tags must be unique within the joined list of one
    // editor, including the entries taken over from its base class.
    if (entry.Set == nullptr || entry.Tag != Tag) continue;
    entry.Set(object, Checked);
    return true;
  }
  return false;
}

std::vector<tfrMenuSwitch> TfrViewEditor::Switches() {
  return {ModeSwitch("mvShift", 50, &TfrxView::ShiftMode, &TfrxView::SetShiftMode, smAlways,
                     smDontShift),
          ModeSwitch("mvShiftOver", 51, &TfrxView::ShiftMode, &TfrxView::SetShiftMode,
                     smWhenOverlapped, smDontShift),
          Switch("mvVisible", 52, &TfrxView::Visible, &TfrxView::SetVisible),
          Switch("mvPrintable", 53, &TfrxView::Printable, &TfrxView::SetPrintable)};
}

std::vector<tfrMenuSwitch> TfrCustomMemoEditor::Switches() {
  using M = TfrxCustomMemoView;
  // The first two entries are commands, not switches: their Get returns false, so they are never
  // ticked, and they have no Set, so the inherited Execute would ignore them.
  // TfrCustomMemoEditor::Execute handles their tags 1 and 2 itself, and the numbers must agree.
  std::vector<tfrMenuSwitch> s{
      {"mvFormat", 1, [](TfrxComponent*) { return false; }, nullptr},
      {"mvClear", 2, [](TfrxComponent*) { return false; }, nullptr},
      Separator(),
      Switch("mvAutoWidth", 3, &M::AutoWidth, &M::SetAutoWidth),
      Switch("mvWWrap", 4, &M::WordWrap, &M::SetWordWrap),
      Switch("mvSuppress", 5, &M::SuppressRepeated, &M::SetSuppressRepeated),
      Switch("mvHideZ", 6, &M::HideZeros, &M::SetHideZeros),
      Switch("mvExpr", 7, &M::AllowExpressions, &M::SetAllowExpressions)};
  // The edited object's class decides whether the entry for HTML tags appears: memos of class
  // TfrxDMPMemoView and its descendants do not get it.
  if (!EditedComponent()->InheritsFrom(TfrxDMPMemoView::StaticClass()))
    s.push_back(Switch("mvHTML", 8, &M::AllowHTMLTags, &M::SetAllowHTMLTags));
  s.push_back(Separator());
  s.push_back(ModeSwitch("mvStretch", 40, &M::StretchMode, &M::SetStretchMode, smActualHeight,
                         smDontStretch));
  s.push_back(ModeSwitch("mvStretchToMax", 41, &M::StretchMode, &M::SetStretchMode, smMaxHeight,
                         smDontStretch));
  Append(s, TfrViewEditor::Switches());
  return s;
}

bool TfrCustomMemoEditor::Execute(int Tag, bool Checked) {
  auto* memo = As<TfrxCustomMemoView>(EditedComponent());
  // The inherited Execute checks the protection too, but the commands for tags 1 and 2 return
  // before reaching it, so the check is needed here as well.
  if ((memo->Restrictions() & rfDontModify) != 0) return false;
  if (Tag == 1) {
    Owned<TfrxFormat> format = MakeOwned<TfrxFormat>();
    format->Assign(memo->DisplayFormat());
    if (!frxRunDialog(frxDesignerDialogs().EditDisplayFormat, format.get())) return false;
    memo->DisplayFormat()->Assign(format.get());
    return true;
  }
  if (Tag == 2) {
    memo->SetText("");
    return true;
  }
  // Although the call names the base class, the search inside it uses the virtual Switches(), so
  // it finds the memo entries as well as those of the view.
  return TfrViewEditor::Execute(Tag, Checked);
}

bool tfrMemoEditor::Edit() {
  auto* memo = As<TfrxCustomMemoView>(EditedComponent());
  std::string text = memo->Text();
  if (!frxRunDialog(frxDesignerDialogs().EditMemoText, memo, text)) return false;
  memo->SetText(text);
  // Text edited by hand no longer has to match a field, so the link is dropped. With an empty
  // field BindCellText leaves the memo alone, and a later change of its data set does not
  // overwrite the edited text.
  memo->SetDataField("");
  return true;
}

bool tfrSysMemoEditor::Edit() {
  auto* memo = As<TfrxCustomMemoView>(EditedComponent());
  std::string text = memo->Text();
  // This differs from tfrMemoEditor in using the dialog for system texts and in leaving the data
  // field as it is.
  if (!frxRunDialog(frxDesignerDialogs().EditSysMemoText, memo, text)) return false;
  memo->SetText(text);
  return true;
}

std::vector<tfrMenuSwitch> tfrLineEditor::Switches() {
  using L = TfrxCustomLineView;
  std::vector<tfrMenuSwitch> s;
  // The editor is registered for TfrxLineView and TfrxDMPLineView and reaches both through
  // TfrxCustomLineView, so the run-time class decides whether the diagonal switch is offered.
  if (EditedComponent()->InheritsFrom(TfrxLineView::StaticClass()))
    s.push_back(Switch("lvDiagonal", 0, &L::Diagonal, &L::SetDiagonal));
  // The caption "mvStretch" stands for smMaxHeight here, while in the memo menu the same caption
  // stands for smActualHeight.
  s.push_back(
      ModeSwitch("mvStretch", 1, &L::StretchMode, &L::SetStretchMode, smMaxHeight, smDontStretch));
  Append(s, TfrViewEditor::Switches());
  return s;
}

bool tfrPictureEditor::Edit() {
  auto* view = As<TfrxPictureView>(EditedComponent());
  Owned<TPicture> copy = MakeOwned<TPicture>();
  copy->Assign(view->Picture());
  if (!frxRunDialog(frxDesignerDialogs().EditPicture, copy.get())) return false;
  view->Picture()->Assign(copy.get());
  // The new image is also entered in the report's picture cache; a view outside a report has none,
  // and the step is left out.
  if (TfrxReport* report = view->Report()) report->PictureCache()->Add(copy->Image());
  return true;
}

std::vector<tfrMenuSwitch> tfrPictureEditor::Switches() {
  using P = TfrxPictureView;
  std::vector<tfrMenuSwitch> s{Switch("pvAutoSize", 0, &P::AutoSize, &P::SetAutoSize),
                               Switch("mvStretch", 1, &P::Stretched, &P::SetStretched),
                               Switch("pvCenter", 2, &P::Center, &P::SetCenter),
                               Switch("pvAspect", 3, &P::KeepAspectRatio, &P::SetKeepAspectRatio),
                               Separator()};
  Append(s, TfrViewEditor::Switches());
  return s;
}

namespace {

// Bands that stand on every page (or column) as a whole: they are never
// split, and a page is never begun for them.
bool IsPageBound(const TfrxBand* Band) {
  return Band->InheritsFrom(TfrxPageHeader::StaticClass()) ||
         Band->InheritsFrom(TfrxPageFooter::StaticClass()) ||
         Band->InheritsFrom(TfrxColumnHeader::StaticClass()) ||
         Band->InheritsFrom(TfrxColumnFooter::StaticClass());
}

}  // namespace

bool tfrBandEditor::OffersSplit(const TfrxBand* Band) { return !IsPageBound(Band); }

bool tfrBandEditor::OffersKeepChild(const TfrxBand* Band) {
  // A header's child prints with its header on every page anyway.
  return !Band->InheritsFrom(TfrxPageHeader::StaticClass()) &&
         !Band->InheritsFrom(TfrxColumnHeader::StaticClass());
}

bool tfrBandEditor::OffersStartPage(const TfrxBand* Band) {
  // A footer closes what stands above it on the same page.
  return !IsPageBound(Band) && !Band->InheritsFrom(TfrxFooter::StaticClass()) &&
         !Band->InheritsFrom(TfrxGroupFooter::StaticClass());
}

std::vector<tfrMenuSwitch> tfrBandEditor::Switches() {
  using B = TfrxBand;
  auto* band = As<TfrxBand>(EditedComponent());
  std::vector<tfrMenuSwitch> s;
  // A vertical band gets no entry for stretching, splitting or keeping its child. A horizontal
  // group footer gets tags 10 to 13 but not 14, since OffersStartPage refuses it. The range 10 to
  // 14 leaves 0 to 4 free for the derived band editors.
  if (!band->Vertical()) {
    s.push_back(Switch("mvStretch", 10, &B::Stretched, &B::SetStretched));
    if (OffersSplit(band)) s.push_back(Switch("bvSplit", 11, &B::AllowSplit, &B::SetAllowSplit));
    if (OffersKeepChild(band))
      s.push_back(Switch("bvKeepChild", 12, &B::KeepChild, &B::SetKeepChild));
  }
  s.push_back(Switch("bvPrintChild", 13, &B::PrintChildIfInvisible, &B::SetPrintChildIfInvisible));
  if (OffersStartPage(band))
    s.push_back(Switch("bvStartPage", 14, &B::StartNewPage, &B::SetStartNewPage));
  return s;
}

bool tfrDataBandEditor::Edit() {
  // The dialog receives the band itself rather than a copy, so there is nothing to assign back
  // here.
  return frxRunDialog(frxDesignerDialogs().EditDataBand, As<TfrxDataBand>(EditedComponent()));
}

std::vector<tfrMenuSwitch> tfrDataBandEditor::Switches() {
  using D = TfrxDataBand;
  std::vector<tfrMenuSwitch> s = tfrBandEditor::Switches();
  s.push_back(Switch("bvPrintIfEmpty", 0, &D::PrintIfDetailEmpty, &D::SetPrintIfDetailEmpty));
  s.push_back(Switch("bvFooterAfterEach", 1, &D::FooterAfterEach, &D::SetFooterAfterEach));
  // Keeping detail, footer or header together is offered for horizontal bands only, the same
  // condition the inherited list uses for its first entries.
  if (!As<TfrxBand>(EditedComponent())->Vertical()) {
    s.push_back(Switch("bvKeepDetail", 2, &D::KeepTogether, &D::SetKeepTogether));
    s.push_back(Switch("bvKeepFooter", 3, &D::KeepFooter, &D::SetKeepFooter));
    s.push_back(Switch("bvKeepHeader", 4, &D::KeepHeader, &D::SetKeepHeader));
  }
  return s;
}

std::vector<tfrMenuSwitch> tfrHeaderEditor::Switches() {
  std::vector<tfrMenuSwitch> s = tfrBandEditor::Switches();
  s.push_back(
      Switch("bvReprint", 0, &TfrxHeader::ReprintOnNewPage, &TfrxHeader::SetReprintOnNewPage));
  return s;
}

std::vector<tfrMenuSwitch> tfrPageHeaderEditor::Switches() {
  std::vector<tfrMenuSwitch> s = tfrBandEditor::Switches();
  s.push_back(Switch("bvOnFirst", 0, &TfrxPageHeader::PrintOnFirstPage,
                     &TfrxPageHeader::SetPrintOnFirstPage));
  return s;
}

std::vector<tfrMenuSwitch> tfrPageFooterEditor::Switches() {
  using F = TfrxPageFooter;
  // This editor derives straight from tfrSwitchesEditor, so the menu consists of these two
  // entries, without the common band switches such as "bvPrintChild".
  return {Switch("bvOnFirst", 0, &F::PrintOnFirstPage, &F::SetPrintOnFirstPage),
          Switch("bvOnLast", 1, &F::PrintOnLastPage, &F::SetPrintOnLastPage)};
}

bool tfrGroupHeaderEditor::Edit() {
  return frxRunDialog(frxDesignerDialogs().EditGroup, As<TfrxGroupHeader>(EditedComponent()));
}

std::vector<tfrMenuSwitch> tfrGroupHeaderEditor::Switches() {
  using G = TfrxGroupHeader;
  std::vector<tfrMenuSwitch> s = tfrBandEditor::Switches();
  s.push_back(Switch("bvKeepGroup", 0, &G::KeepTogether, &G::SetKeepTogether));
  s.push_back(Switch("bvReprint", 1, &G::ReprintOnNewPage, &G::SetReprintOnNewPage));
  s.push_back(Switch("bvDrillDown", 2, &G::DrillDown, &G::SetDrillDown));
  // Numbering pages anew only makes sense on a new page.
  s.push_back({"bvResetPageNo", 3, [](TfrxComponent* c) { return As<G>(c)->ResetPageNumbers(); },
               [](TfrxComponent* c, bool v) {
                 // The link works one way. Ticking sets both properties, while clearing the mark
                 // leaves StartNewPage on, and the user can still switch that off by its own entry
                 // with tag 14.
                 As<G>(c)->SetResetPageNumbers(v);
                 if (v) As<G>(c)->SetStartNewPage(true);
               }});
  return s;
}

std::vector<tfrMenuSwitch> tfrColumnHeaderEditor::Switches() {
  // The list replaces the one of tfrBandEditor instead of extending it, and the stretch entry is
  // offered without looking at Vertical.
  return {Switch("mvStretch", 10, &TfrxBand::Stretched, &TfrxBand::SetStretched)};
}

bool tfrDialogControlEditor::Edit() { RaiseNotImplementedYet(); }

bool tfrSubreportEditor::Edit() {
  // The designer is reached only through the tfrEditorHost interface, so a designer that does not
  // implement it gives null and the result is false. ShowPage is called only when host and page
  // both exist, and its answer is passed on.
  auto* host = dynamic_cast<tfrEditorHost*>(Designer());
  TfrxReportPage* page = As<TfrxSubreport>(EditedComponent())->Page();
  return host != nullptr && page != nullptr && host->ShowPage(page);
}

std::vector<tfrMenuSwitch> tfrSubreportEditor::Switches() {
  return {Switch("srParent", 0, &TfrxSubreport::PrintOnParent, &TfrxSubreport::SetPrintOnParent)};
}

bool tfrPageEditor::Edit() {
  return frxRunDialog(frxDesignerDialogs().EditPage, As<TfrxReportPage>(EditedComponent()));
}

// --- registration ----------------------------------------------------------

void RegisterReportObjectEditors() {
  // Some entries name just a type, others also a class and a property. The latter let a plain
  // string or integer get a special editor, such as "DataField" of a view, without affecting other
  // strings.
  tfrPropertyEditorCollection* r = frxPropertyEditors();
  r->RegisterEventEditor(tfrEventProperty::StaticClass());
  r->Register(TypeInfoOf<bool>(), nullptr, "", tfrBooleanProperty::StaticClass());
  r->Register(ClassTypeInfo(TfrxFrame::StaticClass()), nullptr, "",
              tfrFrameProperty::StaticClass());
  r->Register(ClassTypeInfo(TPicture::StaticClass()), nullptr, "",
              tfrPictureProperty::StaticClass());
  r->Register(ClassTypeInfo(TBitmap::StaticClass()), nullptr, "", tfrBitmapProperty::StaticClass());
  r->Register(ClassTypeInfo(TfrxDataSet::StaticClass()), nullptr, "",
              tfrDataSetProperty::StaticClass());
  r->Register(TypeInfoOf<std::string>(), TfrxView::StaticClass(), "DataField",
              tfrDataFieldProperty::StaticClass());
  r->Register(ClassTypeInfo(TStrings::StaticClass()), nullptr, "",
              tfrStringsProperty::StaticClass());
  r->Register(ClassTypeInfo(TStringList::StaticClass()), TfrxCustomMemoView::StaticClass(), "Memo",
              tfrMemoProperty::StaticClass());
  // This type description is written out by hand above and passed by address, while the frame
  // styles take theirs from TypeInfoOf.
  r->Register(&kBrushStyleType, nullptr, "", tfrBrushProperty::StaticClass());
  r->Register(TypeInfoOf<TfrxFrameStyle>(), nullptr, "", tfrFrameStyleProperty::StaticClass());
  // The property is registered as a string, but its editor does not parse that string: Edit works
  // on the TfrxFormat object of each memo.
  r->Register(TypeInfoOf<std::string>(), TfrxMemoView::StaticClass(), "DisplayFormat",
              tfrDisplayFormatProperty::StaticClass());
  r->Register(TypeInfoOf<std::string>(), TfrxMemoView::StaticClass(), "Style",
              tfrStyleProperty::StaticClass());
  r->Register(TypeInfoOf<std::string>(), TfrxPrintOptions::StaticClass(), "Printer",
              tfrPrinterProperty::StaticClass());
  // The stored int32_t is a paper number; tfrPaperProperty shows it as a name and turns a chosen
  // name back into the number.
  r->Register(TypeInfoOf<int32_t>(), TfrxPrintOptions::StaticClass(), "PrintOnSheet",
              tfrPaperProperty::StaticClass());

  tfrComponentEditorCollection* c = frxComponentEditors();
  c->Register(TfrxReportPage::StaticClass(), tfrPageEditor::StaticClass());
  // General classes come before the special ones derived from them, as TfrxView before
  // TfrxMemoView and TfrxBand before TfrxDataBand. The general entry is the one that names no
  // particular kind of view or band.
  c->Register(TfrxView::StaticClass(), TfrViewEditor::StaticClass());
  c->Register(TfrxMemoView::StaticClass(), tfrMemoEditor::StaticClass());
  c->Register(TfrxDMPMemoView::StaticClass(), tfrMemoEditor::StaticClass());
  c->Register(TfrxSysMemoView::StaticClass(), tfrSysMemoEditor::StaticClass());
  c->Register(TfrxLineView::StaticClass(), tfrLineEditor::StaticClass());
  c->Register(TfrxDMPLineView::StaticClass(), tfrLineEditor::StaticClass());
  c->Register(TfrxPictureView::StaticClass(), tfrPictureEditor::StaticClass());
  c->Register(TfrxBand::StaticClass(), tfrBandEditor::StaticClass());
  c->Register(TfrxDataBand::StaticClass(), tfrDataBandEditor::StaticClass());
  c->Register(TfrxHeader::StaticClass(), tfrHeaderEditor::StaticClass());
  c->Register(TfrxPageHeader::StaticClass(), tfrPageHeaderEditor::StaticClass());
  c->Register(TfrxPageFooter::StaticClass(), tfrPageFooterEditor::StaticClass());
  c->Register(TfrxGroupHeader::StaticClass(), tfrGroupHeaderEditor::StaticClass());
  c->Register(TfrxColumnHeader::StaticClass(), tfrColumnHeaderEditor::StaticClass());
  // Column footers and overlays have editors of their own whose Switches() is empty, so they do
  // not show the common band entries they would otherwise inherit.
  c->Register(TfrxColumnFooter::StaticClass(), tfrColumnFooterEditor::StaticClass());
  c->Register(TfrxOverlay::StaticClass(), tfrOverlayEditor::StaticClass());
  c->Register(TfrxDialogControl::StaticClass(), tfrDialogControlEditor::StaticClass());
  c->Register(TfrxSubreport::StaticClass(), tfrSubreportEditor::StaticClass());

  // Each row pairs a class with the property names to hide, separated by semicolons within one
  // string. Adjacent literals are joined by the compiler, so a name list that runs over two lines
  // needs the semicolon at the end of the first.
  const struct {
    TClass Class;
    const char* Names;
  } hidden[] = {
      {TfrxReport::StaticClass(),
       "DefaultLanguage;IniFile;Name;Preview;ScriptLanguage;ScriptText;Tag;Variables;DataSetName;"
       "DotMatrixReport;OldStyleProgress;ShowProgress;StoreInDFM;ParentReport"},
      {TfrxEngineOptions::StaticClass(),
       "NewSilentMode;MaxMemSize;PrintIfEmpty;SilentMode;TempDir;UseFileCache"},
      {TfrxPreviewOptions::StaticClass(),
       "AllowEdit;Buttons;DoubleBuffered;Maximized;MDIChild;Modal;ShowCaptions;Zoom;ZoomMode"},
      {TfrxReportOptions::StaticClass(), "CreateDate;LastChange;Compressed;Password"},
      {TfrxReportPage::StaticClass(),
       "Bin;BinOtherPages;ColumnWidth;ColumnPositions;DataSetName;HGuides;VGuides"},
      {TfrxDMPPage::StaticClass(), "BackPicture;Color;Font;Frame"},
      {TfrxReportComponent::StaticClass(), "GroupIndex"},
      {TfrxView::StaticClass(), "DataSetName"},
      {TfrxBand::StaticClass(), "Vertical"},
      {TfrxDataBand::StaticClass(), "DataSetName"},
      {TFont::StaticClass(), "Height;Pitch"},
      {TfrxHighlight::StaticClass(), "Active"},
      {TfrxPictureView::StaticClass(), "ImageIndex"},
      {TfrxSubreport::StaticClass(), "Page"},
      {TfrxDataPage::StaticClass(), "Left;Tag;Top;Visible"},
      {TfrxCustomMemoView::StaticClass(), "FirstParaBreak;LastParaBreak"},
  };
  for (const auto& h : hidden) frxHideProperties(h.Class, h.Names);

  tfrObjectCollection* o = frxObjects();
  // Every palette entry and category gets this null image and is given an image number as well,
  // such as 2 for TfrxMemoView.
  const QImage none;
  o->RegisterObject1(TfrxMemoView::StaticClass(), none, "", "", 0, 2, CT(ctData) | CT(ctReport));
  o->RegisterObject1(TfrxPictureView::StaticClass(), none, "", "", 0, 3, 0);
  o->RegisterObject1(TfrxSubreport::StaticClass(), none, "", "", 0, 4, CT(ctReport) | CT(ctDMP));
  o->RegisterObject1(TfrxSysMemoView::StaticClass(), none, "", "", 0, 32, 0);
  // The two categories are registered before the line and shape objects, which refer to "Draw" by
  // name.
  o->RegisterCategory("Draw", none, "obCatDraw", 6);
  o->RegisterCategory("Other", none, "obCatOther", 66);
  o->RegisterObject1(TfrxLineView::StaticClass(), none, "", "Draw", 0, 5,
                     CT(ctData) | CT(ctReport));
  // The flags tell the diagonal variants of one class apart and start at 1, because the plain line
  // above uses 0. The index is therefore flags - 1: flags 1 takes image 7 and flags 4 takes image
  // 65.
  const int lineImages[] = {7, 63, 64, 65};
  for (uint16_t flags = 1; flags <= 4; ++flags)
    o->RegisterObject1(TfrxLineView::StaticClass(), none, "obDiagLine", "Draw", flags,
                       lineImages[flags - 1], 0);
  // Hints and images are both indexed by the flags, which here start at 0: flags 3 gives "obTrian"
  // with image 11. A further shape needs an entry in both arrays and a higher loop bound.
  const char* shapeHints[] = {"obRect", "obRoundRect", "obEllipse", "obTrian", "obDiamond"};
  const int shapeImages[] = {8, 9, 10, 11, 31};
  for (uint16_t flags = 0; flags < 5; ++flags)
    o->RegisterObject1(TfrxShapeView::StaticClass(), none, shapeHints[flags], "Draw", flags,
                       shapeImages[flags], 0);
}
