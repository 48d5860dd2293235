// A report that fills an output template travels as one 7z archive with
// two entries: "REPORT" (the report file) first, then "TEMPLATE" + the
// template file's extension (TEMPLATE.rtf, TEMPLATE.xls, ...).
// `TReportWithTemplateContainer` keeps both parts in memory, reads and
// writes that archive, and reads and writes the parts as separate files.
//
// A stored template name comes from the archive: before it names a file it
// must be one path component, so that an archive can never write outside
// the folder it is saved into.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TStream;

inline constexpr char _SArchiveNoReportNoTemplate[] = "В архиве не найдены файлы отчета и шаблона";
inline constexpr char _SArchiveNoReport[] = "В архиве не найден файл отчета";
inline constexpr char _SArchiveNoTemplate[] = "В архиве не найден файл шаблона";
inline constexpr char _SArchiveNeedsBoth[] =
    "Для сохранения в архив должны быть заданы отчет и шаблон";
inline constexpr char _SNoInputStream[] = "Входной поток для загрузки отчета не задан (nil)";
inline constexpr char _SNoTemplateName[] = "Не задано имя шаблона";
inline constexpr char _SReportNotLoaded[] = "Отчет не загружен";
inline constexpr char _SNoReportOutput[] = "Не задан выходной поток для сохранения отчета";
inline constexpr char _STemplateNotLoaded[] = "Шаблон не загружен";
inline constexpr char _SNoTemplateOutput[] = "Не задан выходной поток для сохранения шаблона";

class TReportWithTemplateContainer : public TSBaseClass {
  KALO_CLASS(TReportWithTemplateContainer, TSBaseClass)
 public:
  // Loads the archive of Stream at once (nothing for nil).
  explicit TReportWithTemplateContainer(TStream* Stream = nullptr);

  // Resets, then reads the archive from Stream's position: "REPORT" gives
  // the report, a name beginning "TEMPLATE" the template and its name (a
  // later entry of a kind replaces an earlier); folders and other entries
  // are ignored. Missing parts are contract violations with the texts
  // above; what was read stays.
  void LoadFromStream(TStream* Stream);
  void SaveArchiveToStream(TStream* Stream);
  // The report becomes a copy of Stream's content from its position.
  void LoadReportFromStream(TStream* Stream);
  // The template likewise; its name "TEMPLATE" + FileName's extension.
  void LoadTemplateFromStream(TStream* Stream, const std::string& FileName);
  void SaveReportToStream(TStream* Stream);
  void SaveTemplateToStream(TStream* Stream);
  void Reset();

  bool HasReport() const { return hasReport_; }
  bool HasTemplate() const { return hasTemplate_; }
  const std::string& Report() const { return report_; }
  const std::string& Template() const { return template_; }
  const std::string& TemplateName() const { return templateName_; }

 private:
  std::string report_, template_, templateName_;
  bool hasReport_ = false, hasTemplate_ = false;
};

// Loads the report and the template from the two files (read, writing by
// others denied); the template's name follows TemplateFile's extension.
void LoadReportAndTemplateFromFiles(TReportWithTemplateContainer& Container,
                                    const std::string& ReportFile, const std::string& TemplateFile);
// Writes the report into Folder as ReportName ("REPORT" when empty) and the
// template as TemplateName (the stored name when empty), both created anew.
// A missing part raises its save text; a stored name that is not one path
// component counts as a missing template.
void SaveReportAndTemplateToFiles(TReportWithTemplateContainer& Container,
                                  const std::string& Folder, const std::string& ReportName,
                                  const std::string& TemplateName);
