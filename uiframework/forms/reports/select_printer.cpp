#include "uiframework/forms/reports/select_printer.h"

#include <QPrinterInfo>
#include <QStringList>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/printers.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/shell/open_save_dialog.h"

std::function<std::vector<std::string>()> PrinterNamesProc;

std::vector<std::string> PrinterNames() {
  if (PrinterNamesProc) return PrinterNamesProc();
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    names.push_back(os::Utf8ToCp1251(name.toStdString()));
  return names;
}

TSelectPrinterForm::TSelectPrinterForm(TComponent* AOwner) : TForm(AOwner) {
  static const TObjectXMLClasses classes{"TSelectPrinterForm", "TListBox", "TPanel", "TButton"};
  LoadAllowedComponentFromResource(this, FormsModule(), kSelectPrinterLayout, classes);
  Printers = As<TListBox>(FindComponentByName(this, "Printers", true));
  InstallEventHandler(Printers, kEvControlDblClick,
                      TComEventHandler::Bind<&TSelectPrinterForm::hnd_DblClick>(this));
}

void TSelectPrinterForm::hnd_DblClick(TComEvent&) { SetModalResult(mrOk); }

std::vector<std::string> PrinterChoices() {
  std::vector<std::string> names = PrinterNames();
  names.push_back(kPdfPrinterChoice);
  return names;
}

std::string SelectPrinterName(const std::string& Current) {
  const std::vector<std::string> names = PrinterChoices();
  if (names.size() == 1) return names[0];
  Owned<TSelectPrinterForm> form = MakeOwned<TSelectPrinterForm>();
  int current = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    form->Printers->Items()->Add(names[i]);
    if (names[i] == Current) current = static_cast<int>(i);
  }
  form->Printers->SetItemIndex(current);
  if (form->ShowModal() != mrOk || form->Printers->ItemIndex() < 0) throw EAbort();
  return names[static_cast<size_t>(form->Printers->ItemIndex())];
}

void SelectPrinter(TPrinter* Printer) {
  const bool toFile = !Printer->FileName().empty();
  const std::string name =
      SelectPrinterName(toFile ? std::string(kPdfPrinterChoice) : Printer->PrinterName());
  if (name != kPdfPrinterChoice) {
    Printer->SetFileName("");
    Printer->SetPrinterName(name);
    return;
  }
  TOpenSaveDialog dialog;
  dialog.Save = true;
  dialog.Title = _SPdfFileDialogTitle;
  dialog.DefaultExt = ".pdf";
  dialog.Filter = "Документ PDF|*.pdf";
  dialog.OverwritePrompt = true;
  dialog.FileName = toFile ? Printer->FileName() : std::string();
  if (!ExecuteOpenSaveDialog(dialog) || dialog.FileName.empty()) throw EAbort();
  Printer->SetFileName(dialog.FileName);
}
