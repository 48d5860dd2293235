#include "guestdomain/forms/log_opener.h"

#include "guestdomain/export/export_run.h"
#include "guestdomain/import/answer_importer.h"
#include "platform/classes/stream.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/text/standard_viewer.h"
#include "uiframework/input/idle_action.h"

TIdleLogOpener::TIdleLogOpener(const std::string& FileName, int64_t Position)
    : FileName(FileName), Position(Position) {
  // The action owns this opener and frees it after its one run.
  new TIdleAvoidProcessMessages(TIdleAvoidProcessMessages::TCallback::Bind<&TIdleLogOpener::Open>(this),
                                this);
}

void TIdleLogOpener::Open() {
  TDesktopsContainer* container = GetDesktopsContainer();
  for (int i = container->GetDesktopCount() - 1; i >= 0; --i) {
    for (TCustomForm* window : container->GetDesktops(i)->GetWindows()) {
      if (window->Caption() == FileName) window->Close();
    }
  }
  Owned<TForm_ATViewer> viewer = MakeOwned<TForm_ATViewer>(nullptr);
  if (!viewer->OpenFileAt(FileName, Position)) {
    throw EFOpenError(Format("Не удается открыть файл \"%s\".", FileName.c_str()));
  }
  MakeFormDockable(viewer.get());
  PlaceOnNewDesktop(viewer.get());
  viewer->Show();
  viewer.release();
}

void OpenLogOnPosition(const std::string& FileName, int64_t Position) {
  new TIdleLogOpener(FileName, Position);
}

void InstallLogOpener(bool Install) {
  global_OpenImportLogOnPosition = Install ? &OpenLogOnPosition : nullptr;
  global_OpenExportLogOnPosition = Install ? TOpenLogOnPosition(&OpenLogOnPosition) : nullptr;
}
