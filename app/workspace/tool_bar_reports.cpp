/*
 * Checks that the report and its template both exist in the storage folder of the event's
 * connection, then runs the report.
 */
#include "app/workspace/tool_bar_reports.h"

#include <filesystem>

#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/workspace_slots.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "guestdomain/forms/report_on_button.h"
#include "platform/rtl/format.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/reports/report_by_template.h"

namespace {

constexpr char kReportFolder[] = "WRW";

// The constant exists for its initializer's side effect: static initialization registers the
// routine, and the comma expression then yields true.
const bool kRegistered = (RegisterEventSlot(kRunReportByTemplateSlot, &RunToolBarReport), true);

}  // namespace

void RunToolBarReport(TComEvent& Event) {
  const auto* data = static_cast<const TReportByTemplate*>(Event.Data);
  const std::string folder = AddBackSlash(GetStorageDir(kReportFolder, data->Connection));
  // Both names are tested before the throw, so one error can list two files, joined by a comma.
  std::string missing;
  for (const std::string* name : {&data->Report, &data->Template}) {
    if (std::filesystem::exists(folder + *name)) continue;
    missing += (missing.empty() ? "" : ", ") + *name;
  }
  if (!missing.empty()) throw EError(Format(_SReportFilesMissing, missing.c_str()));
  ExecuteRWFReportByTemplate(data->Connection, nullptr, nullptr, folder + data->Report,
                             data->Template);
}
