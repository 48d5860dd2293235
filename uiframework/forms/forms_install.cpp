#include "uiframework/forms/forms_install.h"

#include "uiframework/forms/browser/handle_row_commands.h"
#include "uiframework/forms/browser/presentation.h"
#include "uiframework/forms/browser/table_browser_forms.h"
#include "uiframework/forms/browser/table_choice.h"
#include "uiframework/forms/cards/default_card_handlers.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/common_dialogs.h"
#include "uiframework/forms/hint_messages.h"
#include "uiframework/forms/input/input_defaults.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/forms/preview/preview_window.h"
#include "uiframework/forms/real_size.h"
#include "uiframework/forms/shell/app_shutdown.h"
#include "uiframework/forms/shell/browser_rights.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/requests/edit_requests.h"
#include "uiframework/forms/requests/req_tree_form.h"
#include "uiframework/forms/requests/user_req_editors.h"
#include "uiframework/forms/shell/standard_menus.h"
#include "uiframework/forms/text/rtf_editor.h"
#include "uiframework/forms/text/standard_editor.h"
#include "uiframework/forms/text/standard_viewer.h"
#include "uiframework/forms/shell/progress_forms.h"
#include "uiframework/forms/shell/row_command_guard.h"
#include "uiframework/shell/row_command_checkers.h"

namespace {

// The file menu's editor and viewer windows.
void InstallStandardWindows(bool Install) {
  TMenuEntryPoints& entries = MenuEntryPoints();
  entries.CreateStandardEditorForm = nullptr;
  entries.CreateStandardRTFEditorForm = nullptr;
  entries.CreateStandardViewerForm = nullptr;
  if (!Install) return;
  entries.CreateStandardEditorForm = [](TComponent* Owner, bool AskFile) {
    CreateStandardEditorForm(Owner, AskFile);
  };
  entries.CreateStandardRTFEditorForm = [](TComponent* Owner, bool AskFile) {
    CreateStandardRTFEditorForm(Owner, AskFile);
  };
  entries.CreateStandardViewerForm = [](TComponent* Owner, bool) {
    CreateStandardViewerForm(Owner);
  };
}

}  // namespace

void InstallFormsLibrary(bool Install) {
  InstallInputDefaults(Install);
  InstallDBObjectChoice(Install);
  InstallRealSizeDefaults(Install);
  InstallClearAllDesktops(Install);
  InstallDefaultCardHandlers(Install);
  InstallHandleRowCommands(Install);
  InstallBrowserTableRights(Install);
  InstallTableBrowserForms(Install);
  InstallTableChoice(Install);
  InstallPresentations(Install);
  InstallAppShutdown(Install);
  if (Install)
    StartHintMessages();
  else
    StopHintMessages();
  InstallStandardRowCommandCheckers(Install);
  InstallRowCommandGuards(Install);
  InstallProgressWindows(Install);
  InstallRegistryLayots(Install);
  InstallReportPreview(Install);
  InstallRequestDesigner(Install);
  InstallDataSetRequestsEditor(Install);
  InstallUserRequestEditors(Install);
  InstallStandardWindows(Install);
  InputPassWordProc = Install ? static_cast<TInputPassWordProc>(&InputPassWord) : nullptr;
}
