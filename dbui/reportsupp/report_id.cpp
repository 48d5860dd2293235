/*
 * Builds and splits report identifiers, and gets a report for one by sending an application event.
 * The event data lives on the sender's stack, so a handler must store the report before SendEvent
 * returns.
 */
#include "dbui/reportsupp/report_id.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "platform/rtl/format.h"

namespace {
constexpr std::string_view kKindSeparator = ":///";
}

std::string CreateReportId(const std::string& Name, const std::string& Kind,
                           const std::string& Location) {
  return Name + "=" + Kind + std::string(kKindSeparator) + Location;
}

tReportId ParseReportId(const std::string& Id) {
  const size_t p = Id.find('=');
  if (p == std::string::npos)
    throw ELog(EError(Format(_SBadReportId, Id.c_str(), _SReportIdNamePart)), 1);
  const size_t q = Id.find(kKindSeparator);
  if (q == std::string::npos)
    throw ELog(EError(Format(_SBadReportId, Id.c_str(), _SReportIdLocationPart)), 1);
  tReportId result;
  result.Name = TrimSp(Id.substr(0, p));
  if (q > p + 1) result.Kind = TrimSp(Id.substr(p + 1, q - p - 1));
  result.Location = TrimSp(Id.substr(q + kKindSeparator.size()));
  return result;
}

TfrxReport* CreateReportById(const std::string& Id) {
  tEvent_CreateReportById data;
  data.Id = Id;
  SendEvent(GetAppEventList(), kEvCreateReportById, &data);
  if (data.Report == nullptr) throw ELog(EError(Format(_SReportNotCreated, Id.c_str())), 1);
  return data.Report;
}
