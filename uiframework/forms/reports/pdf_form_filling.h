// The form-filling library of PDF by template (uiframework/reports/
// pdf_template.h), through poppler: the text fields of the PDF form named
// in an XFDF document get their values, and the form is saved with the
// changes as the result.
#pragma once

#include <string>

// Sets (true) or clears (false) the loader of the form-filling library.
void InstallPdfFormFilling(bool Install);

// Fills Template's text fields from the XFDF file and writes Result (paths
// in UTF-8). 0 on success, 1 when a file cannot be read or written (then no
// result is left).
int FillPdfForm(const std::string& TemplateUtf8, const std::string& ResultUtf8,
                const std::string& XfdfUtf8, bool Flag);
