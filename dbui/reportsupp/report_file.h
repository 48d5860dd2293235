// The designer's report file (".frm"): an XML document (version "1.0",
// encoding "utf-8") whose root "Report" holds one "Container" with the
// serialized-object XML of a report factory named "ReportFactory"
// (report_factory.h), indented by two blanks a level, CR LF line breaks.
// A reader uses the first "Container" directly below the root, whatever
// the root's name, and creates only the classes of ReportFactoryClasses().
//
// tFileReportLoader answers report identifiers of the kind "File": the
// location is the report file's full path.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"

class TCustomConnection;
class TStream;
class TfrxReport;

class ELoadReportError : public EError {
  KALO_EXCEPTION(ELoadReportError, EError)
 public:
  using EError::EError;
};
class ESaveReportError : public EError {
  KALO_EXCEPTION(ESaveReportError, EError)
 public:
  using EError::EError;
};

inline constexpr char _SNoSaveStream[] = "Не задан поток для сохранения отчета.";
inline constexpr char _SNoSaveFile[] = "Не задан файл для сохранения отчета.";
inline constexpr char _SLoadFromStreamFailed[] = "Не удалось загрузить отчет из потока \"%s\".";
inline constexpr char _SLoadFromFileFailed[] = "Не удалось загрузить отчет из файла \"%s\".";
inline constexpr char _SBadReportLocation[] =
    "Размещение отчета \"%s\" не может выходить за пределы указанных папок.";
inline constexpr char _SSaveFileFailed[] = "Не удалось сохранить отчет в файл %s: %s";

inline constexpr char kReportFileExt[] = "frm";

// The report file's bytes for Report (the report stays the caller's).
std::string ReportFileBytes(TfrxReport* Report);
// Writes the report file at Stream's position; nil raises ESaveReportError.
void SaveReportToStream(TfrxReport* Report, TStream* Stream);
// Replaces the file whole; an empty name raises ESaveReportError.
void SaveReportToFile(TfrxReport* Report, const std::string& FileName);
// The report of the report file read from Stream's position (to its end),
// its datasets opened over Connection when given; the caller owns it.
// A text without a "Container" below its root (broken XML included) or one
// that holds no report factory raises ELoadReportError.
TfrxReport* LoadReportFromStream(TStream* Stream, TCustomConnection* Connection);

class tFileReportLoader : public TSBaseClass {
  KALO_CLASS(tFileReportLoader, TSBaseClass)
 public:
  // Answers kEvCreateReportById while it lives.
  explicit tFileReportLoader(TCustomConnection* Connection);
  ~tFileReportLoader() override;

  TCustomConnection* Connection() const { return connection_; }
  // The report of the file; the caller owns it. A file that cannot be read
  // raises EFOpenError, one without a report ELoadReportError.
  TfrxReport* LoadReportFromFile(const std::string& FileName);

 private:
  void hnd_CreateReportById(TComEvent& Event);

  TCustomConnection* connection_;
};
