/*
 * Each dialog here loads a stored layout, fills its controls from a record passed by reference,
 * runs modally and writes the record back after mrOk alone. The font style travels as a set of
 * bits that is spread over radio groups and check boxes and gathered again. LoadDesignerDialog
 * supplies the form, and DesignerPart finds its controls by name. The control pointers stay valid
 * because the Owned form lasts until the function returns. A tComponentSwitcher keeps the font
 * controls in step with the default-font box while the form is open.
 */
#include "uiframework/forms/reports/designer/field_dialogs.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/reports/rwf_flags.h"

namespace {

// Bit numbers within tRepFont::Style and not masks, so the code shifts 1 by them. Bits 7 and 8
// exclude each other in the dialog, where one radio group offers both.
constexpr int kCondensed = 0, kSubscript = 7, kSuperscript = 8, kNLQ = 9, kElite = 10,
              kSanserif = 11;
// The check boxes of "Attributes", members 0 to 6 of the style set.
constexpr const char* kAttributes[] = {"Condensed", "DoubleHeight", "DoubleWidth", "DoublePrint",
                                       "Bold",      "Italic",       "Underline"};

bool Has(uint16_t Style, int Member) { return (Style & (1u << Member)) != 0; }

int32_t WholeNumber(const std::string& Text) {
  int64_t value = 0;
  return TryStrToInt64(TrimmedText(Text), value) ? static_cast<int32_t>(value) : 0;
}

}  // namespace

Owned<TForm> LoadDesignerDialog(const char* Layout) {
  // The classes the loader is given for these layouts; the list is built once, on the first call.
  static const TObjectXMLClasses classes{"TForm",       "TLabel",    "TEdit",       "TCheckBox",
                                         "TButton",     "TGroupBox", "TRadioGroup", "TComboBox",
                                         "TActionList", "TAction"};
  Owned<TForm> form = MakeOwned<TForm>();
  LoadAllowedComponentFromResource(form.get(), FormsModule(), Layout, classes);
  return form;
}

tComponentSwitcher::tComponentSwitcher(TCheckBox* Box, std::vector<TControl*> Controls)
    : box_(Box), controls_(std::move(Controls)) {
  // The creator keeps no pointer, so the box's destruction ends this object and with it the use of
  // the raw control pointers.
  InstallEventHandler(Box, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Box, kEvControlClick,
                      TComEventHandler::Bind<&tComponentSwitcher::hnd_Click>(this));
  Switch();
}

void tComponentSwitcher::Switch() {
  for (TControl* control : controls_) control->SetEnabled(!box_->Checked());
}

void tComponentSwitcher::hnd_Click(TComEvent&) { Switch(); }

bool EditFieldFont(tRepFont& Font) {
  Owned<TForm> form = LoadDesignerDialog(kFieldFontDialogLayout);
  auto* useDefault = DesignerPart<TCheckBox>(form.get(), "UseDefaultFont");
  auto* font = DesignerPart<TRadioGroup>(form.get(), "Font");
  auto* quality = DesignerPart<TRadioGroup>(form.get(), "Quality");
  auto* dots = DesignerPart<TRadioGroup>(form.get(), "Dots");
  auto* placement = DesignerPart<TRadioGroup>(form.get(), "Placement");
  auto* interval = DesignerPart<TEdit>(form.get(), "Interval");
  auto* attributes = DesignerPart<TGroupBox>(form.get(), "Attributes");
  // Digits and one decimal separator of either kind.
  if (auto* line = qobject_cast<QLineEdit*>(interval->Widget()))
    line->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*[.,]?[0-9]*"), line));

  useDefault->SetChecked((Font.Style & fsDefault) != 0);
  font->SetItemIndex(Has(Font.Style, kSanserif) ? 1 : 0);
  quality->SetItemIndex(Has(Font.Style, kNLQ) ? 1 : 0);
  dots->SetItemIndex(Has(Font.Style, kElite) ? 1 : 0);
  // Subscript wins if both bits are set, and OK then stores subscript alone.
  placement->SetItemIndex(Has(Font.Style, kSubscript) ? 1 : Has(Font.Style, kSuperscript) ? 2 : 0);
  interval->SetText(FloatToStr(Font.Interval));
  for (int i = 0; i < 7; ++i)
    DesignerPart<TCheckBox>(form.get(), kAttributes[i])->SetChecked(Has(Font.Style, kCondensed + i));
  // Comes after SetChecked, because the constructor sets the enabled states from the box at once.
  new tComponentSwitcher(useDefault, {font, quality, dots, placement, interval, attributes});

  if (form->ShowModal() != mrOk) return false;
  // Starts from an empty record, so style bits that the dialog does not show are dropped as well.
  Font = tRepFont();
  if (useDefault->Checked()) {
    Font.Style = fsDefault;
    return true;
  }
  // Sanserif, NLQ and Bold together give 2048 + 512 + 16 = 2576 (bits 11, 9 and 4).
  uint16_t style = 0;
  if (font->ItemIndex() == 1) style |= 1u << kSanserif;
  if (quality->ItemIndex() == 1) style |= 1u << kNLQ;
  if (dots->ItemIndex() == 1) style |= 1u << kElite;
  if (placement->ItemIndex() == 1) style |= 1u << kSubscript;
  if (placement->ItemIndex() == 2) style |= 1u << kSuperscript;
  for (int i = 0; i < 7; ++i)
    if (DesignerPart<TCheckBox>(form.get(), kAttributes[i])->Checked()) style |= 1u << (kCondensed + i);
  Font.Style = style;
  double value = 0;
  Font.Interval = TryStrToFloat(TrimmedText(interval->Text()), value) ? value : 0;
  return true;
}

bool EditFieldPosition(tARFieldData& Field) {
  Owned<TForm> form = LoadDesignerDialog(kFieldPositionDialogLayout);
  auto* x = DesignerPart<TEdit>(form.get(), "Width");
  auto* y = DesignerPart<TEdit>(form.get(), "Height");
  auto* noMove = DesignerPart<TCheckBox>(form.get(), "NoMovePos");
  auto* kind = DesignerPart<TRadioGroup>(form.get(), "PositionKind");
  x->SetText(std::to_string(Field.FieldPosX));
  y->SetText(std::to_string(Field.FieldPosY));
  noMove->SetChecked(Field.NoShiftCP);
  kind->SetItemIndex(static_cast<int32_t>(Field.PosType));
  if (form->ShowModal() != mrOk) return false;
  Field.FieldPosX = WholeNumber(x->Text());
  Field.FieldPosY = WholeNumber(y->Text());
  Field.NoShiftCP = noMove->Checked();
  const int32_t chosen = kind->ItemIndex();
  // The radio items must follow the order of tRFPosType, since the index is cast straight to it.
  // With no choice (-1) or an item past rfpAbsolute the value 0 is stored.
  Field.PosType = static_cast<tRFPosType>(chosen >= 0 && chosen <= rfpAbsolute ? chosen : 0);
  return true;
}
