// Filling an RTF or plain text template from a template data stream.
//
// The data stream is a text file of LF-ended lines (a CR before the LF is
// dropped):
//   "|WIN:" / "|DOS:"         the following lines are ANSI / OEM (converted)
//   "|" level ":" name ":" value [ "|" level ":" name ":" value ... ]
//                             level 0: a value of the document; 1..999: the
//                             fields of one record of band <level>
//   "" or "#..."              comments; "#CNT<id>#", "#BIN<data>#", "#END"
//                             build embedded contents (Base64 data) that a
//                             picture value names as "%EMBEDED%\<id>"
// Inside a value "|EOL:" is a line break and "|EOP:" a page break.
//
// The template holds markers between two delimiters ("#" at first): a
// parameter name, a band boundary ("D1" opens band 1, "1D" closes it),
// "DATE", "TIME", "EOP", "@<new delimiter>", "FONT=<file>", or nothing (the
// delimiter itself). In the working template a parameter becomes
// character 3, its name, character 3, and a band boundary character 2 and
// the level as three upper-case hexadecimal digits.
//
// Every value is escaped for RTF ("\", "{", "}"); a value that names a
// picture is drawn only from the run's embedded contents, so data can never
// pull a file of the machine into the document.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Codes of rtf_CreateReport.
enum : int {
  rtfOk = 0,
  rtfNoDataFile = 1,
  rtfNoTemplateFile = 2,
  rtfNoResultFile = 3,
  rtfNotRtf = 4,
  rtfBadData = 5,
  rtfWriteError = 6,
  rtfBadStructure = 7,
  rtfParamNotFound = 8,
  rtfInterrupted = 9,
  rtfNoParamClose = 98,
  rtfNoBandClose = 99
};

// The text of a code ("Неизвестная ошибка, код: %d" for an unknown one).
std::string RtfErrorText(int Code);

// Called with the number of data lines read so far; a result other than 0
// stops the run with that code.
using TRtfProgressProc = std::function<int(int Line)>;

// The RTF text of a picture: Bytes (a picture file's content) drawn over
// Width x Height pixels at 300 dots per inch (0 and 0: its own size; one 0:
// from the other and its proportions), through the shape counters that
// live for the run. Set by the library that draws (Qt); unset, pictures
// print nothing.
using TRtfPictureProc = std::function<std::string(
    const std::string& Bytes, int32_t Width, int32_t Height, int32_t& ShapeId, int32_t& ShapeZ)>;
extern TRtfPictureProc RtfPictureProc;
// Registers a font file named by a "FONT=" marker; unset, nothing happens.
extern std::function<void(const std::string& FileName)> RtfRegisterFontProc;

// Fills TemplateFile from DataFile into ResultFile (created anew); Lines
// gets the number of data lines read. Returns a code above; on a code the
// result keeps what was written so far.
int rtf_CreateReport(const std::string& DataFile, const std::string& TemplateFile,
                     const std::string& ResultFile, const TRtfProgressProc& Callback, int& Lines);

// rtf_CreateReport without a callback. A missing data file or template
// raises EError "Файл данных/шаблона "<path>" не найден." (not logged); a
// failed run raises EError "Ошибка при создании отчёта по шаблону: <text>."
// (logged).
void CreateRTFByTemplate(const std::string& DataFile, const std::string& TemplateFile,
                         const std::string& ResultFile);
