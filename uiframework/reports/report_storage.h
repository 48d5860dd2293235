// Report storage of the report designer: a report written as its factory
// tree into a stream and read back for editing, the save event through
// which a window's report reaches its file, a report file replaced through
// its ".bak" copy, and the archive of a report with its template written
// again with a new report.
//
// A report file may hold a plain report stream or, when it was saved from
// a report kept with its template, the 7z archive of both: readers tell
// them apart by the archive's signature (IsSevenZipArchive).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "uiframework/reports/report_model.h"

class TCustomConnection;
class TObject;
class TStream;
class TReportWithTemplateContainer;

// Sent on the designer window when its report is saved to a file (data:
// TEvent_ReportSave). The default writes the report at position 0 of the
// stream; a handler that sets Handled takes the writing over.
inline constexpr std::string_view kEvReportSaveToFile = "G1PG7CIOT";
struct TEvent_ReportSave {
  TObject* Designer = nullptr;  // the tReportDesigner of the window
  TStream* Stream = nullptr;    // the output, the sender's
};

// Sent on a report field that another takes the place of (data:
// TEvent_ReportFieldReplaced), so that what shows the old one follows.
inline constexpr std::string_view kEvReportFieldReplaced = "ATH9BQIXQ";
struct TEvent_ReportFieldReplaced {
  tARField* Field = nullptr;  // the replacement
};

// The 7z signature that opens every archive.
inline constexpr unsigned char kSevenZipSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
// Whether the bytes from Stream's position start with the 7z signature;
// the position is kept.
bool IsSevenZipArchive(TStream& Stream);

// A new report without lines: the root node (the database) and the report
// parameters with the page fields, so that it is saved as a whole report
// file and opens again. The caller owns it.
tFSCol* NewEmptyReport();

// Writes Report's factory tree at Stream's position (the factory request
// answers for the report; the tree is freed afterwards).
void SaveReportToStream(tFSCol* Report, TStream& Stream);

// Reads one report factory from Stream's position and builds its model
// over Connection without raising on schema mismatches; their texts go to
// Errors. A root that is no report raises EInvalidCast; damaged input the
// stream reader's EReadError. The caller owns the result.
tFSCol* ReadExistingReport(TCustomConnection* Connection, TStream& Stream,
                           std::vector<std::string>& Errors);

// Container's report becomes Report's stream, and the whole archive (the
// new report, the template as it was) is written into Output from its
// start.
void WriteReportIntoArchive(TReportWithTemplateContainer& Container, tFSCol* Report,
                            TStream& Output);

// FileName with its extension replaced by ".bak".
std::string BakFileName(const std::string& FileName);

// Writes a report file through its copy: Write fills a new FileName.bak,
// which is synced and then renamed over FileName in one step, and the
// folder is synced, so that FileName is the old report or the new one
// whole at every moment. A failure of Write propagates and leaves
// FileName untouched (the ".bak" stays); a failed rename raises
// "Не удалось переименовать файл %s в %s.". A FileName that itself ends in
// ".bak" is written directly.
void SaveReportFileThroughBak(const std::string& FileName,
                              const std::function<void(TStream&)>& Write);
