// The report files of the demo database: the reports that its commands run
// (the tool bar's lists of registrations, Form 5 and the notices of the
// foreign guests, the citizen's Form 5 and the foreign guest's notices from
// the registration cards), each a report file with the RTF or workbook
// template it fills, written by the demo's maker into the database's report
// folder "WRW". Their content is made up for the demonstration in the manner
// of the state's forms. The program carries them built in; the workbook
// templates are made from their sources in resources/demo/workbooks/ by
// scripts/make-demo-workbooks.
#pragma once

#include <string>
#include <vector>

// The resource type the files are built in under (their names as below).
inline constexpr char kDemoReportResourceType[] = "DEMOWRW";

// The files' names as the commands look them up.
const std::vector<std::string>& DemoReportFiles();

// Writes every file into Folder (made when missing). Raises EError naming
// a file that is not built in or cannot be written.
void WriteDemoReports(const std::string& Folder);
