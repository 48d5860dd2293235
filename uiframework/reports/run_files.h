// Files that report runs made for their results (a record's binary data
// written by bindata_as_file). A template that embeds a picture named by
// the data takes only these, so a value in the data can never make the
// program read or delete any other file of the machine.
#pragma once

#include <string>

void NoteRunMadeFile(const std::string& FileName);
bool IsRunMadeFile(const std::string& FileName);
// After the file was used up (embedded and deleted).
void ForgetRunMadeFile(const std::string& FileName);
