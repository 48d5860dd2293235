// The writer of a template data stream (rtf_template.h describes its
// lines): values of the document (level 0) and fields of band records
// (levels 1 to 999), one file at a time. Each routine answers false instead
// of raising when the file operation fails.
#pragma once

#include <memory>
#include <string>

class TStream;

// The open file (nil before rtf_Open and after rtf_Close).
extern std::unique_ptr<TStream> rtf_outtext;

// Creates the file anew.
bool rtf_Open(const std::string& FileName);
bool rtf_Close();
// Ends a line (a band record after its fields).
bool rtf_LineFeed();
// "|" Level ":" Name ":" Value; at level 0 the line is ended too.
bool rtf_Out(const std::string& Name, const std::string& Value, int Level);
bool rtf_OutI(const std::string& Name, long long Value, int Level);
// The number Width wide with Decimals decimals, blanks trimmed.
bool rtf_OutR(const std::string& Name, double Value, int Width, int Decimals, int Level);
// The date-time as Format (letter positions of date_format.h: d, m, y, h, n,
// s).
bool rtf_OutDT(const std::string& Name, const std::string& Format, double DateTime, int Level);
