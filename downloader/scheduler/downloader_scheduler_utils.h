// The downloader's hourly scheduled task, kept in the user's crontab.
//
// The task is an entry of our own: a marker line with the task's name
// followed by the line cron runs,
//   # kalo-task: <sanitized task name>
//   <minute> * * * * cd '<program folder>/' && '<program file>' /D
// so that it is found, replaced and removed again by its name while every
// other line of the table stays byte for byte. The minute is the one of the
// registration, so the hourly runs start from it.
//
// Cron runs the entry under the registering account, which reads the
// database folder as that account does: no other account and no password
// is chosen or asked for, whether the folder is local or on the network.
#pragma once

#include <string>

inline constexpr char kDownloaderTaskName[] =
    "KaloUpdateDownloader - автоматическое скачивание обновлений";
// With the account's domain (the host name here) and user name.
inline constexpr char kOldUserTaskNameFormat[] =
    "%s_%s-KaloUpdateDownloader - автоматическое скачивание обновлений";
inline constexpr char kTaskMarkerPrefix[] = "# kalo-task: ";

inline constexpr char _STaskRegistered[] = "Задача в планировщик Windows успешно добавлена.";
inline constexpr char _SSchedulerMissing[] =
    "Ошибка при создании задания в планировщике Windows. Cлужба планировщика не запущена.";
inline constexpr char _SForeignTaskFound[] =
    "Внимание! В планировщике задач обнаружена вторая задача - \"%s\", по которой "
    "производится запуск утилиты автоматического обновления (возможно старой и некорректной "
    "версии). Необходимо удалить такую задачу, иначе могут возникнуть проблемы при обновлении "
    "программы.";
inline constexpr char _STaskUnreadable[] = "Ошибка при чтении задачи: ";

// Every '"', '*', '/', ':', '<', '>', '?', '\' and '|' becomes '_'.
std::string SanitizeTaskName(const std::string& Name);
// The old per-user name of earlier installations, unsanitized.
std::string OldUserTaskName();

// Deletes the old per-user task, writes (or replaces) the entry under the
// common name for ProgramFile with "/D", shows _STaskRegistered, then runs
// WarnForeignTask. Raises Exception _SSchedulerMissing (logged first) when
// the crontab program cannot be run, Exception with the system's text when
// it fails.
void RegisterDownloaderTask(const std::string& ProgramFile);

// Removes the entry of TaskName (marker and command line) when there is one.
void DeleteDownloaderTask(const std::string& TaskName);

// Looks for an entry of another name, or an unmarked line, whose command
// starts a program file of ProgramFile's file name (case folded) and names
// the first one in the warning box _SForeignTaskFound. Returns whether one
// was found.
bool WarnForeignTask(const std::string& ProgramFile);
