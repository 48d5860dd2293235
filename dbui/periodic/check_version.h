// The version check of the main database: the program's file version must
// equal the version the administrator's tool recorded for the project in
// the database's registry (ASCII value "Version" of the node
// "\Projects\<internal name>" of the registry table given to
// InstallCheckVersion). Otherwise opening the database fails with a
// message, which handlers of "IX2G4XG87" may word differently.
#pragma once

#include <string>
#include <string_view>

#include "core/sys/identity.h"

class TSubd;

// The versions differ (application; data: tEvent_CheckVer_InvalidVersion;
// default: the message _SCheckVerInvalidVersion with the file description).
inline constexpr std::string_view kEvCheckVerInvalidVersion = "IX2G4XG87";
struct tEvent_CheckVer_InvalidVersion {
  TFileVersionInfo VersionInfo;
  std::string Message;  // filled by the handlers
};

inline constexpr char _SCheckVerInvalidVersion[] =
    "Версия программы \"%s\" не совпадает с версией Утилиты администратора.";
inline constexpr char _SCheckVerNoVersion[] =
    "Версия программы не соответствует версии базы данных. Возможно у Вас нештатная установка "
    "программы. Обратитесь к администратору для замены версии и(или) места администратора с "
    "помощью инсталляционного комплекта.";
inline constexpr char _SCheckVerSyncSuffix[] =
    " Обратитесь к администратору для синхронизации версий проектов.";

// Keeps the registry table's name and installs the check on "7ALHGNDW";
// an empty name removes it.
void InstallCheckVersion(const std::string& RegistryName);
// The project's recorded version; a missing node or value raises
// ERegException.
std::string ReadProjectVersionFromDB(TSubd* DataBase, const std::string& Project,
                                     const std::string& RegistryName);
// The same, false (and an empty version) for a missing node or value; other
// failures pass.
bool TryReadProjectVersionFromDB(TSubd* DataBase, const std::string& Project,
                                 const std::string& RegistryName, std::string& Version);
