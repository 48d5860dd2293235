/*
 * Reports whether the program is wired together: which hook variables are set and which named
 * slots are registered. ProgramHooks and AskedSlots give the two lists of what is expected, the
 * second worked out from the given tables. UnsetProgramHooks and UnregisteredSlots walk these
 * lists and return a readable line for each entry that is absent, so an empty result means that
 * nothing listed is missing. The functions only report and install nothing themselves, so their
 * answer is useful only once the start-up code that sets hooks and registers slots has run.
 */
#include "app/program_hooks.h"

#include <algorithm>

#include "app/cards/input_date_time.h"
#include "app/cards/kalo_registry.h"
#include "app/cards/not_fias_address_validator.h"
#include "app/exchange/predreg_csv_dialog.h"
#include "app/integrity/integrity_progress.h"
#include "app/menus/help_menus.h"
#include "app/workspace/kalo_config.h"
#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/login_chain.h"
#include "app/workspace/prj_cnstr.h"
#include "app/workspace/workspace_attach.h"
#include "app/workspace/workspace_slots.h"
#include "core/sys/message_box.h"
#include "dblayer/records/ks_repeat.h"
#include "dblayer/requests/req_const.h"
#include "dblayer/startup/trans_man.h"
#include "dbui/forms/deskmenu/desk_menu_exec.h"
#include "dbui/forms/deskmenu/list_launcher.h"
#include "dbui/forms/menus/ks_menus.h"
#include "dbui/proclang/proc_dialogs.h"
#include "guestdomain/forms/address/street_requirement.h"
#include "guestdomain/tools/qrn_log_collector.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/datasets/data_wait.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/forms/input/file_input_control.h"
#include "uiframework/forms/preview/open_file.h"
#include "uiframework/forms/reports/designer/node_editor.h"
#include "uiframework/forms/reports/select_printer.h"
#include "uiframework/forms/shell/action_object_commands.h"
#include "uiframework/forms/shell/auto_close_progress.h"
#include "uiframework/forms/shell/standard_menus.h"
#include "uiframework/forms/text/rich_text_target.h"
#include "uiframework/forms/text/rtf_editor.h"
#include "uiframework/input/blob_content.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/reports/banded/ar_picture.h"
#include "uiframework/reports/export_master.h"
#include "uiframework/reports/export_targets.h"
#include "uiframework/reports/pdf_template.h"
#include "uiframework/reports/rtf_template.h"
#include "uiframework/reports/rwf_executor.h"
#include "uiframework/reports/xls_template.h"
#include "uiframework/shell/enter_user_param.h"
#include "uiframework/shell/hint_message.h"
#include "uiframework/shell/open_save_dialog.h"
#include "uiframework/shell/password_prompt.h"
#include "uiframework/shell/row_command_checkers.h"

namespace {

// These texts play no part in the test itself. They end up in the lines of UnsetProgramHooks,
// where they tell the reader which start routine should have set the hook.
constexpr char kFramework[] = "TarqCommon_cnstr (uiframework/forms/library_start)";
constexpr char kFrameworkForms[] = "InstallFormsLibrary (uiframework/forms/forms_install)";
constexpr char kFrameworkData[] = "TarqCommon_cnstr0 (uiframework/forms/library_start)";
constexpr char kEngineLibrary[] = "TarqKsStart (dbui/forms/tarqks_cnstr)";
constexpr char kDataLayer[] = "StartDataLayer (dblayer/startup/data_layer)";
constexpr char kWidgets[] = "StartWidgets (platform/widgets/desktop_hooks)";
constexpr char kBuiltIn[] = "its own unit (a built-in default)";

// The name is used twice, as text and inside a lambda without captures, so the variable is read
// when IsSet is called and not when the list is built. The hook must be convertible to bool.
// Optional, the member after the lambda, is left to its default here.
#define KALO_HOOK(Name, Owner)                           \
  TProgramHook {                                         \
#Name, Owner, [] { return static_cast<bool>(Name); } \
  }
// The trailing true sets Optional, and UnsetProgramHooks then passes over the entry without
// calling IsSet.
#define KALO_OPTIONAL_HOOK(Name, Owner)                        \
  TProgramHook {                                               \
#Name, Owner, [] { return static_cast<bool>(Name); }, true \
  }

}  // namespace

const std::vector<TProgramHook>& ProgramHooks() {
  // The list is built once, on the first call, and later calls return the same object. This works
  // although hooks change, because the entries hold tests and not results: a hook set after the
  // first call counts as set at the next check. A new hook needs an entry here to be checked at
  // all.
  static const std::vector<TProgramHook> hooks = {
      // The questions that need a window of the visual layer.
      KALO_HOOK(OpenSaveDialogProc, kFramework),
      KALO_HOOK(InputQueryProc, kFramework),
      KALO_HOOK(SelectTableFromTreeProc, kFramework),
      KALO_HOOK(ExportMenuProc, kFramework),
      KALO_HOOK(RtfPictureProc, kFramework),
      KALO_HOOK(LoadFormFillingLibrary, kFramework),
      KALO_HOOK(ARGraphicDecoder, kFramework),
      KALO_HOOK(DataWaitProc, kFramework),
      KALO_HOOK(RichTextEditorLookup, kFramework),
      KALO_HOOK(IdleApplicationProc, kFramework),
      KALO_HOOK(IdleMainFormProc, kFramework),
      KALO_HOOK(EnterUserParamProc, kFramework),
      KALO_HOOK(ImageFormatDetectProc, kFramework),
      KALO_HOOK(ShowReportResultProc, kFrameworkForms),
      KALO_HOOK(InputPassWordProc, kFrameworkForms),
      KALO_HOOK(ShowHintMessageProc, kFrameworkForms),
      KALO_HOOK(AskUserPasswordExProc, "uiframework/forms/shell/login_dialog"),
      KALO_HOOK(AppFieldInfoProc, kFrameworkData),
      KALO_HOOK(MessageBoxWindowProc, kWidgets),
      KALO_HOOK(TraStartWaitProc, kDataLayer),
      KALO_HOOK(AccessWaitProc, kDataLayer),
      KALO_HOOK(ProcRecordEntryProc, kEngineLibrary),
      // Set where they are declared, replaced by tests.
      KALO_HOOK(ExecuteRWFReportByTemplateProc, kBuiltIn),
      KALO_HOOK(IsShiftAloneProc, kBuiltIn),
      KALO_HOOK(EditOemFileProc, kBuiltIn),
      KALO_HOOK(RegTableChoiceProc, kBuiltIn),
      KALO_HOOK(RegFileChoiceProc, kBuiltIn),
      KALO_HOOK(ChooseObjectTypeProc, kBuiltIn),
      KALO_HOOK(OpenFolderProc, kBuiltIn),
      KALO_HOOK(IsShiftDownProc, kBuiltIn),
      KALO_HOOK(AutoCloseBeepProc, kBuiltIn),
      KALO_HOOK(RTFEditorBeepProc, kBuiltIn),
      KALO_HOOK(OpenLogsFolderProc, kBuiltIn),
      KALO_HOOK(AskSaveWithoutStreet, kBuiltIn),
      KALO_HOOK(HelpTopicProc, kBuiltIn),
      KALO_HOOK(AskFillAddressPart, kBuiltIn),
      KALO_HOOK(AskLeaveTimeEmpty, kBuiltIn),
      KALO_HOOK(AskStopDialog, kBuiltIn),
      KALO_HOOK(ConfirmImportWithoutAddress, kBuiltIn),
      // Unset, the caller answers by itself (the system's printers and
      // folder dialog, the desktop's file opener, the workbook file
      // handler, a message box for an error).
      KALO_OPTIONAL_HOOK(PrinterNamesProc, kBuiltIn),
      KALO_OPTIONAL_HOOK(SelectFolderProc, kBuiltIn),
      KALO_OPTIONAL_HOOK(ShellVerbProc, kBuiltIn),
      KALO_OPTIONAL_HOOK(XLSApplicationHandlerProc, kBuiltIn),
      KALO_OPTIONAL_HOOK(ShowErrorProc, kBuiltIn),
      // The export protocol's hooks: no program of the system keeps one.
      KALO_OPTIONAL_HOOK(ExportPrepareHook, kBuiltIn),
      KALO_OPTIONAL_HOOK(ExportCloseHook, kBuiltIn),
      KALO_OPTIONAL_HOOK(ExportHook, kBuiltIn),
  };
  return hooks;
}

std::vector<std::string> UnsetProgramHooks() {
  std::vector<std::string> unset;
  // The lines keep the order of the list. An unset InputQueryProc, for example, gives
  // "InputQueryProc (TarqCommon_cnstr (uiframework/forms/library_start))".
  for (const TProgramHook& hook : ProgramHooks())
    if (!hook.Optional && !hook.IsSet())
      unset.push_back(std::string(hook.Name) + " (" + hook.Owner + ")");
  return unset;
}

std::vector<TAskedSlot> AskedSlots(const std::vector<std::string>& Tables) {
  std::vector<TAskedSlot> asked;
  // A name is kept once, whatever its kind, and the first asker fixes its kind and label. If the
  // cards of PERSON and PERS_RF ask for the same slot and PERSON comes first in Tables, the slot
  // is listed only as asked by "card of PERSON".
  auto add = [&asked](const std::string& Name, TSlotKind Kind, const std::string& AskedBy) {
    if (std::none_of(asked.begin(), asked.end(),
                     [&Name](const TAskedSlot& Slot) { return Slot.Name == Name; }))
      asked.push_back({Name, Kind, AskedBy});
  };
  // Lists added through this helper hold event slots; connection and command slots have to go
  // through add with their own kind.
  auto addAll = [&add](const std::vector<std::string>& Names, const std::string& AskedBy) {
    for (const std::string& name : Names) add(name, TSlotKind::Event, AskedBy);
  };
  // A browser is asked about in four variants, two desktop states times levels 0 and 1, since its
  // slots are computed from both. Names that the variants share are dropped as repeats by add.
  for (const std::string& table : Tables) {
    addAll(CardHandlerSlots(table), "card of " + table);
    addAll(TechDataFrameSlots(table), "card of " + table);
    // Every variant of a browser: on a desktop or not, any access level.
    for (bool onDesktop : {true, false})
      for (int level : {0, 1})
        addAll(BrowserSlots(table, level, onDesktop, true), "browser of " + table);
    addAll(CheckerSlots(table), "row commands of " + table);
    addAll(ValidatorSlots(table), "record controller of " + table);
  }
  // From here on the names do not depend on Tables: they are listed even when it is empty, so the
  // card of REGISTRY is checked although the caller did not name that table.
  for (const char* name : kRegistryCardSlots) add(name, TSlotKind::Event, "card of REGISTRY");
  add("TFHCreateRegistryRecord", TSlotKind::Event, "card of PREDREG");
  add("TFHRegRFExportHistory", TSlotKind::Event, "card of REG_RF");
  add(kScansListFormSlot, TSlotKind::Event, "browser form of REG_FILE");
  for (const char* name :
       {kSlotDefineKaloConfigFields, kSlotSetKaloConfigDefaults, kSlotKaloConfigureDialog,
        kAnswerImporterClassSlot, kLogCollectorClassSlot})
    add(name, TSlotKind::Event, "application event");
  // The kind decides where UnregisteredSlots looks. These names are searched among the connection
  // slots, so listing one as an event would report it missing even when it is registered.
  for (const char* name : kLoginIdleTasks) add(name, TSlotKind::Connection, "login");
  add(kCheckDownloadedUpdatesSlot, TSlotKind::Connection, "login");
  add(kStartDownloaderWorkCheckSlot, TSlotKind::Connection, "login");
  add(kRunReportByTemplateSlot, TSlotKind::Event, "tool bar");
  // The tool bar uses two kinds: the report slot above is an event, while these four are commands.
  for (const char* name :
       {kImportPredRegSlot, kBatchCreateRegistrationsSlot, kExportSlot, kUserInterfaceHelpSlot})
    add(name, TSlotKind::Command, "tool bar");
  return asked;
}

std::vector<std::string> UnregisteredSlots(const std::vector<std::string>& Tables) {
  std::vector<std::string> missing;
  for (const TAskedSlot& slot : AskedSlots(Tables)) {
    // Starting from false means that a kind added to the enumeration without a case below would be
    // reported as missing rather than pass unnoticed.
    bool found = false;
    // Each kind has its own lookup, so a name registered under another kind does not count as
    // found.
    switch (slot.Kind) {
      case TSlotKind::Event:
        found = FindEventSlot(slot.Name) != nullptr;
        break;
      case TSlotKind::Connection:
        found = FindConnectionSlot(slot.Name) != nullptr;
        break;
      case TSlotKind::Command:
        found = FindCommandSlot(slot.Name) != nullptr;
        break;
    }
    // The asker in brackets tells where the gap would show, as in "TFHRegRFExportHistory (card of
    // REG_RF)".
    if (!found) missing.push_back(slot.Name + " (" + slot.AskedBy + ")");
  }
  return missing;
}
