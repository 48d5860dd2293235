// A report kept with its output template opens in the designer with a
// save handler that owns the archive's container: saving the report to a
// file then writes the archive again, the new report with the template as
// it was.
#pragma once

#include "core/bus/sbase_class.h"

class TReportDesignerForm;
class TReportWithTemplateContainer;

class TReportWithTemplateSaveHandler : public TSBaseClass {
  KALO_CLASS(TReportWithTemplateSaveHandler, TSBaseClass)
 public:
  // Takes Container (owned); handles the window's save event and dies
  // with the window.
  TReportWithTemplateSaveHandler(TReportDesignerForm* Form,
                                 TReportWithTemplateContainer* Container);
  ~TReportWithTemplateSaveHandler() override;

 private:
  void hnd_Save(TComEvent& Event);
  TReportWithTemplateContainer* container_;
  TReportDesignerForm* form_;
};
