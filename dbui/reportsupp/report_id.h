// Report identifiers: one text that names where a report comes from,
// "name=kind:///location", and the creation of a report from such a text by
// an application-wide event that any library may answer for its own kind.
//
// Kinds answered in the system: "BuiltIn" (the designer's "Empty" and
// "Simple" reports), "File" (a report file, report_file.h) and "Object" (a
// record browser's base report).
#pragma once

#include <string>
#include <string_view>

class TfrxReport;

struct tReportId {
  std::string Name;
  std::string Kind;
  std::string Location;
};

inline constexpr char kReportKindBuiltIn[] = "BuiltIn";
inline constexpr char kReportKindFile[] = "File";
inline constexpr char kReportKindObject[] = "Object";

// Asks for a report by identifier (application list; data:
// tEvent_CreateReportById). The handler that knows the identifier's kind
// creates the report, stores it in Report and marks the event handled; the
// sender owns the report from then on.
inline constexpr std::string_view kEvCreateReportById = "H54XKECFS";
struct tEvent_CreateReportById {
  std::string Id;
  TfrxReport* Report = nullptr;
};

inline constexpr char _SBadReportId[] =
    "Неверный формат идентефикатора отчета \"%s\". Не удалось извлечь %s.";
inline constexpr char _SReportIdNamePart[] = "название";
inline constexpr char _SReportIdLocationPart[] = "размещение";
inline constexpr char _SReportNotCreated[] = "Не удалось создать отчет по идентефикатору \"%s\".";

// Name, "=", Kind, ":///" and Location.
std::string CreateReportId(const std::string& Name, const std::string& Kind,
                           const std::string& Location);
// The three parts, trimmed of blanks: the name before the first "=", the
// kind between it and the first ":///" (empty when that stands before the
// "="), the location after it. A text without "=" or ":///" raises a logged
// EError.
tReportId ParseReportId(const std::string& Id);
// A new report for the identifier, owned by the caller. Raises a logged
// EError when no handler answers.
TfrxReport* CreateReportById(const std::string& Id);
