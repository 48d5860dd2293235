// The designer's dialogs of report-wide execution options and of its own
// view options, and the editor of the report's common functions.
#include "descriptions/components/component_utils.h"
#include "dblayer/records/mem_record.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/codepage.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/input/edit_validators.h"
#include "uiframework/forms/reports/designer/field_dialogs.h"
#include "uiframework/forms/requests/int_record_designer.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/rwf_flags.h"

namespace {

// The page length counts only with automatic paging: otherwise its edit
// and label are off and the edit empty. Dies with the radio group.
class THidePageSizeControlHandler : public TSBaseClass {
  KALO_CLASS(THidePageSizeControlHandler, TSBaseClass)
 public:
  THidePageSizeControlHandler(TRadioGroup* Paging, TEdit* PageSize, TLabel* Label)
      : paging_(Paging), pageSize_(PageSize), label_(Label) {
    // hnd_ExecOptions keeps no pointer to this object after new, so the radio group's destruction
    // is what ends it.
    InstallEventHandler(Paging, kEvDestroying,
                        TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    Paging->SetOnClick(TNotifyEvent::Bind<&THidePageSizeControlHandler::on_Click>(this));
    Update();
  }

 private:
  void on_Click(TObject*) { Update(); }
  void Update() {
    // Item 0 stands for automatic paging; no choice at all (-1) counts as not automatic.
    const bool automatic = paging_->ItemIndex() == 0;
    pageSize_->SetEnabled(automatic);
    label_->SetEnabled(automatic);
    // The typed length is lost here: after 60, a switch to the other item and back leaves the edit
    // empty, which OK stores as 0.
    if (!automatic) pageSize_->SetText("");
  }
  TRadioGroup* paging_;
  TEdit* pageSize_;
  TLabel* label_;
};

}  // namespace

void tReportDesigner::hnd_ExecOptions(TComEvent& Event) {
  Event.Handled = true;
  Owned<TForm> form = LoadDesignerDialog(kExecOptionsLayout);
  auto* source = DesignerPart<TRadioGroup>(form.get(), "SourceData");
  auto* paging = DesignerPart<TRadioGroup>(form.get(), "PageOptions");
  auto* preview = DesignerPart<TCheckBox>(form.get(), "GUIPreview");
  auto* pageSize = DesignerPart<TEdit>(form.get(), "PageSize");
  // The two groups map their bits in opposite ways: a set efRecord shows item 0, a set efNoPaging
  // shows item 1.
  source->SetItemIndex((Report->Flags & efRecord) != 0 ? 0 : 1);
  paging->SetItemIndex((Report->Flags & efNoPaging) != 0 ? 1 : 0);
  preview->SetChecked((Report->Flags & efGraphicPreview) != 0);
  // Length 0 is shown as empty text, and empty text is read back as 0, so the value survives the
  // round trip.
  pageSize->SetText(Report->PageSize == 0 ? std::string() : std::to_string(Report->PageSize));
  InstallIntegerValidator(pageSize, 0, 254, "Размер листа");
  // Created after both controls hold their values, because its constructor reads the paging choice
  // at once and may clear the length.
  new THidePageSizeControlHandler(paging, pageSize, DesignerPart<TLabel>(form.get(), "PageSizeLabel"));
  if (form->ShowModal() != mrOk) return;
  // Clears the three bits this dialog edits and keeps the others of Report->Flags as they were.
  uint16_t flags = Report->Flags & ~(efRecord | efNoPaging | efGraphicPreview);
  if (source->ItemIndex() == 0) flags |= efRecord;
  if (paging->ItemIndex() == 1) flags |= efNoPaging;
  if (preview->Checked()) flags |= efGraphicPreview;
  Report->Flags = flags;
  int64_t length = 0;
  // The range is checked before the cast to 8 bits, which would otherwise turn 300 into 44. Text
  // such as "72" gives 72, while empty, unparsable or out-of-range text gives 0.
  Report->PageSize =
      TryStrToInt64(TrimmedText(pageSize->Text()), length) && length >= 0 && length <= 254
          ? static_cast<uint8_t>(length)
          : 0;
  Modified = true;
}

void tReportDesigner::hnd_ViewOptions(TComEvent& Event) {
  Event.Handled = true;
  Owned<TForm> form = LoadDesignerDialog(kViewOptionsLayout);
  auto* special = DesignerPart<TCheckBox>(form.get(), "SpecSymb");
  auto* unprinted = DesignerPart<TCheckBox>(form.get(), "NotPrintableFields");
  special->SetChecked((ViewFlags & 1) != 0);
  unprinted->SetChecked((ViewFlags & 2) != 0);
  if (form->ShowModal() != mrOk) return;
  // Replaces bits 0 and 1 and keeps the rest: a value of 5 with the second box alone checked
  // becomes (5 & ~3) | 2 = 6.
  ViewFlags = static_cast<uint8_t>((ViewFlags & ~3) | (special->Checked() ? 1 : 0) |
                                   (unprinted->Checked() ? 2 : 0));
}

void tReportDesigner::hnd_Functions(TComEvent& Event) {
  Event.Handled = true;
  // The class list of LoadDesignerDialog has no TMemo, so this layout is loaded with a list of its
  // own.
  static const TObjectXMLClasses classes{"TForm", "TMemo"};
  Owned<TForm> form = MakeOwned<TForm>();
  LoadAllowedComponentFromResource(form.get(), FormsModule(), kFunctionsLayout, classes);
  auto* editor = DesignerPart<TMemo>(form.get(), "Editor");
  // The common code is kept in the OEM code page, like every evaluated text.
  editor->SetText(os::OemToAnsi(Report->CommonCode));
  form->ShowModal();
  Report->CommonCode = os::AnsiToOem(editor->Text());
}

void tReportDesigner::hnd_FormParams(TComEvent& Event) {
  Event.Handled = true;
  tFDCollection* nodes = Report->Nodes();
  TSchemaDef* schema = nullptr;
  // Without a connection the schema stays null, and the record designer is opened with both as
  // null.
  if (Connection != nullptr) schema = ExtractSchemaDef(Connection);
  Owned<tIntRecordDesigner> designer =
      MakeOwned<tIntRecordDesigner>(Connection, nodes->ParamRec(), "Параметры отчета", schema);
  if (!designer->ShowForm()) return;
  nodes->SetParamRec(designer->BuildRecord());
  Modified = true;
}
