#include "dbui/forms/tarqks_cnstr.h"

#include "core/bus/bus.h"
#include "dblayer/startup/station_registration.h"
#include "dbui/auth/auth_kestar_handlers.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/auth/password.h"
#include "dbui/auth/users_duplicates.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_handlers.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/forms/choice_positioning.h"
#include "dbui/forms/browsing/db_record_browser.h"
#include "dbui/forms/browsing/full_info.h"
#include "dbui/forms/browsing/grid_incr_search.h"
#include "dbui/forms/browsing/ks_browser_services.h"
#include "dbui/forms/complement_plugin.h"
#include "dbui/forms/designer/designer_form.h"
#include "dbui/forms/designer/merges_visualiser.h"
#include "dbui/forms/designer/properties_frame.h"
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
#include "dbui/reportsupp/report_factory.h"
#include "dbui/rwfexec/rwf_ks_exec.h"
#include "platform/classes/persistent.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_dataset.h"
#include "platform/widgets/reportpack/frx_pages.h"
#include "platform/widgets/reportpack/frx_preview.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/reportpack/frx_views.h"
#include "uiframework/requests/limit_factories.h"
#include "uiframework/requests/req_factories.h"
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

void SetupMiniClasses(bool Install) {
  if (Install)
    RegisterClasses({tLimitFactory_1v::StaticClass(), tLimitReqFactory::StaticClass(),
                     tRootReqFactory::StaticClass()});
}

// Resources name these classes.
const std::vector<TClass>& NamedClasses() {
  static const std::vector<TClass> classes = {
      tMergesTreeVisualiser::StaticClass(),       tfrObjInspectorFrame::StaticClass(),
      TMeridDB_Table::StaticClass(),              TMeridDB_Connection::StaticClass(),
      TfrxBand::StaticClass(),                    TfrxDataPage::StaticClass(),
      TfrxMasterData::StaticClass(),              TfrxMemoView::StaticClass(),
      TfrxReport::StaticClass(),                  TfrxDBDataset::StaticClass(),
      TfrxPreview::StaticClass(),                 tFullInfoBrowserFormFactory::StaticClass(),
      tDataSetFactory::StaticClass(),             tReportFactory::StaticClass(),
      tDBRecordBrowser::StaticClass(),
  };
  return classes;
}

// Classes are known for good once registered.
void RegisterNamedClasses(bool Install) {
  if (Install)
    for (TClass cls : NamedClasses()) RegisterClass(cls);
}

// The list launcher runs modules through the application procedure.
void SetupProcApp(bool Install) {
  if (Install)
    InstallProcApp(Call2App);
  else
    RemoveProcApp(Call2App);
}

constexpr TTarqKsStep kBaseSteps[] = {
    {"InstallNetCnfHandlers", &SetupNetCnfHandlers},
    {"SetupPassword", &SetupPassword},
    {"InstallAuthorizationKestarHhandlers", &InstallAuthorizationKestarHhandlers},
    {"RGAQGC66", &SetupKeyWithIdHandlers},
    {"HJ67PX03V", &SetupKestarCreateDataSetHandler},
    {"KYP01N1Y6", &SetupUsersDuplicateRules},
};

constexpr TTarqKsStep kServiceSteps[] = {
    {"InstallCheckVersion", &ForgetCheckVersion},
    {"InstallKsCodeView", &InstallKsCodeView},
    {"InstallDeskMenuServices", &InstallDeskMenuServices},
    {"KQ57V87TC", &SetupTimeChecksUI},
    {"InstallRWFHandlers", &InstallRWFHandlers},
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
    {"InstallProcRecordEntry", &InstallProcRecordEntry},
    {"InstallProcApp", &SetupProcApp},
    {"tFullInfoBrowserFormFactory", &SetupFullInfoWindows},
    {"DesignReport", &SetupReportDesigner},
};

constexpr TTarqKsStep kMiniSteps[] = {
    {"RegisterClasses", &SetupMiniClasses},
    {"HJ67PX03V", &SetupKestarCreateDataSetHandler},
};

constexpr TTarqKsStep kRegistrationSteps[] = {
    {"RegisterClasses", &RegisterNamedClasses},
};

constexpr TTarqKsUnit kUnits[] = {
    {"TarqKS_cnstr0", kBaseSteps},
    {"TarqKS_cnstr", kServiceSteps},
    {"TarqKS_mini_cnstr", kMiniSteps},
    {"TarqKS_Registration", kRegistrationSteps},
};

int gStarts[std::size(kUnits)] = {};

void RunUnit(size_t Index, bool Start) {
  const TTarqKsUnit& unit = kUnits[Index];
  int& starts = gStarts[Index];
  if (Start ? starts++ != 0 : (starts == 0 || --starts != 0)) return;
  const auto run = [&](const TTarqKsStep& step) {
    if (TarqKsStepObserver != nullptr) TarqKsStepObserver(unit.Name, step.Name, Start);
    step.Install(Start);
  };
  if (Start) {
    for (const TTarqKsStep& step : unit.Steps) run(step);
  } else {
    for (auto it = unit.Steps.rbegin(); it != unit.Steps.rend(); ++it) run(*it);
  }
}

}  // namespace

TTarqKsStepObserver TarqKsStepObserver = nullptr;

std::span<const TTarqKsUnit> TarqKsUnits() { return kUnits; }
std::span<const std::string_view> TarqKsRegisteredClassNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    for (TClass cls : NamedClasses()) all.emplace_back(cls->name);
    return all;
  }();
  return names;
}

void TarqKsCnstr0(bool Start) { RunUnit(0, Start); }
void TarqKsCnstr(bool Start) { RunUnit(1, Start); }
void TarqKsMiniCnstr(bool Start) { RunUnit(2, Start); }
void TarqKsRegistration(bool Start) { RunUnit(3, Start); }

void TarqKsStart(bool Start) {
  if (Start) {
    for (size_t i = 0; i < std::size(kUnits); ++i) RunUnit(i, true);
  } else {
    for (size_t i = std::size(kUnits); i-- > 0;) RunUnit(i, false);
  }
}
