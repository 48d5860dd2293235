// The program's own parameters: the "Parameters" section of the program's
// settings file (SettingsFileName). Each call reads or rewrites the file, so
// two programs that share it see each other's values at once.
#pragma once

#include <cstdint>
#include <string>

// The file in use; tests point it elsewhere. Empty: SettingsFileName().
void SetProgramParamsFile(const std::string& FileName);
std::string ProgramParamsFile();

// A missing parameter, or one that is no number of the kind, gives Default.
std::string GetParamString(const std::string& Name, const std::string& Default);
int32_t GetParamInteger(const std::string& Name, int32_t Default);
double GetParamFloat(const std::string& Name, double Default);

// Writes one parameter, keeping the others. A file that cannot be written
// raises EError "Не удалось записать параметр программы "<name>".".
void SetParamString(const std::string& Name, const std::string& Value);
void SetParamInteger(const std::string& Name, int32_t Value);
void SetParamFloat(const std::string& Name, double Value);
