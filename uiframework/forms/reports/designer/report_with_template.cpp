/*
 * Opens a report stored in one archive with its template, and turns the designer's save into a
 * rewrite of that archive. The container reads the archive, its report part goes through a memory
 * stream into the designer, and the container itself passes to a handler attached to the window.
 * On a save event the handler combines the designer's current report with the container and writes
 * the result to the event's stream.
 */
#include "uiframework/forms/reports/designer/report_with_template.h"

#include "core/bus/bus.h"
#include "platform/classes/memory_stream.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/report_storage.h"
#include "uiframework/reports/report_template_archive.h"

TReportWithTemplateSaveHandler::TReportWithTemplateSaveHandler(
    TReportDesignerForm* Form, TReportWithTemplateContainer* Container)
    : container_(Container), form_(Form) {
  // The window's before-free event closes this object, which is why it can be made with a bare new
  // and kept by nobody.
  InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Form, kEvReportSaveToFile,
                      TComEventHandler::Bind<&TReportWithTemplateSaveHandler::hnd_Save>(this));
}

TReportWithTemplateSaveHandler::~TReportWithTemplateSaveHandler() { FreeObject(container_); }

void TReportWithTemplateSaveHandler::hnd_Save(TComEvent& Event) {
  auto* data = static_cast<TEvent_ReportSave*>(Event.Data);
  auto* designer = static_cast<tReportDesigner*>(data->Designer);
  WriteReportIntoArchive(*container_, designer->Report, *data->Stream);
  // Marks the save as done: the event's default would write the report alone, without the
  // template.
  Event.Handled = true;
}

TReportDesignerForm* OpenReportWithTemplate(TStream* Stream, const std::string& FileName,
                                            const std::string& Title,
                                            TCustomConnection* Connection) {
  Stream->SetPosition(0);
  Owned<TReportWithTemplateContainer> container = MakeOwned<TReportWithTemplateContainer>(Stream);
  TMemoryStream report;
  container->SaveReportToStream(&report);
  report.SetPosition(0);
  TReportDesignerForm* form = CreateReportDesignerForm(GetExistingReport(Connection, &report),
                                                       FileName, Title, false, Connection);
  // Until release() a throw in the steps above still frees the container through Owned; from here
  // on the handler frees it.
  new TReportWithTemplateSaveHandler(form, container.release());
  ShowReportDesignerForm(form, FileName, Title, false);
  return form;
}
