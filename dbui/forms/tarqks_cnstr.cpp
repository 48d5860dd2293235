#include "dbui/forms/tarqks_cnstr.h"

#include "core/bus/bus.h"
#include "dblayer/startup/station_registration.h"
#include "dbui/forms/choice_positioning.h"
#include "dbui/forms/browsing/full_info.h"
#include "dbui/forms/browsing/grid_incr_search.h"
#include "dbui/forms/browsing/ks_browser_services.h"
#include "dbui/forms/complement_plugin.h"
#include "dbui/forms/deskmenu/desk_menu_install.h"
#include "dbui/forms/deskmenu/list_launcher.h"
#include "dbui/forms/layouts/ks_layouts.h"
#include "dbui/forms/proc_record_entry.h"
#include "dbui/forms/shell/db_options_dialog.h"
#include "dbui/forms/system_cards.h"
#include "dbui/forms/time_checks_ui.h"
#include "dbui/periodic/check_version.h"
#include "dbui/periodic/desk_auto_start.h"
#include "dbui/proclang/app_proc_hook.h"
#include "dbui/progress/ks_progress.h"
#include "dbui/rwfexec/rwf_ks_exec.h"
#include "uiframework/forms/shell/about_box.h"

namespace {

// The About box is offered only to a station registered in the database's
// station registration file. Not marked handled, so that a handler that
// forbids the box while a database opens wins.
void hnd_MayShowAbout(void*, TComEvent& Event) { *static_cast<bool*>(Event.Data) = IsLoggedInKs(); }

void InstallMayShowAbout(bool Install) {
  SetupAppEventHandler(kEvMayShowAbout, ProcToEventHandler(&hnd_MayShowAbout), Install);
}

void SetupNetCnfHandlers(bool Install) {
  if (Install)
    InstallNetCnfHandlers();
  else
    RemoveNetCnfHandlers();
}

// Desktop files may hold full-information windows from the start on; a
// registration is never taken back.
void SetupFullInfoWindows(bool Install) {
  if (Install) RegisterFullInfoWindows();
}

// The version check is installed by whoever wants it; the library's end
// forgets it.
void ForgetCheckVersion(bool Install) {
  if (!Install) InstallCheckVersion("");
}

// The list launcher runs modules through the application procedure.
void SetupProcApp(bool Install) {
  if (Install)
    InstallProcApp(Call2App);
  else
    RemoveProcApp(Call2App);
}

constexpr TTarqKsStep kSteps[] = {
    {"InstallCheckVersion", &ForgetCheckVersion},
    {"2MPG2R0MO", &SetupNetCnfHandlers},
    {"InstallKsCodeView", &InstallKsCodeView},
    {"InstallDeskMenuServices", &InstallDeskMenuServices},
    {"KQ57V87TC", &SetupTimeChecksUI},
    {"InstallKsLayoutsSupport", &InstallKsLayoutsSupport},
    {"GFQK08AMF", &InstallComplementPlugIn},
    {"InstallKSCalculateSumFields", &InstallKSCalculateSumFields},
    {"InstallKSIncrSearchSupport", &InstallKSIncrSearchSupport},
    {"DYAKC87Y2", &InstallDSKAutoStart},
    {"E7LVXK664", &InstallMayShowAbout},
    {"InstallKSEditFormLayoutPath", &InstallKSEditFormLayoutPath},
    {"KBLJZL3XK", &InstallSystemCards},
    {"BTPYXVESC", &InstallChoicePositioning},
    {"InstallKSProgress", &InstallKSProgress},
    {"InstallRWFHandlers", &InstallRWFHandlers},
    {"InstallProcRecordEntry", &InstallProcRecordEntry},
    {"InstallProcApp", &SetupProcApp},
    {"tFullInfoBrowserFormFactory", &SetupFullInfoWindows},
};

int gStarts = 0;

}  // namespace

std::span<const TTarqKsStep> TarqKsCnstrSteps() { return kSteps; }

void TarqKsCnstr(bool Start) {
  if (Start) {
    if (gStarts++ != 0) return;
    for (const TTarqKsStep& step : kSteps) step.Install(true);
    return;
  }
  if (gStarts == 0 || --gStarts != 0) return;
  for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it) it->Install(false);
}
