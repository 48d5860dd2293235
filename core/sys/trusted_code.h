// Code the program runs from files (report files with their Python, report
// templates, designer reports, modules and libraries of the procedural
// language) is taken only from places no other user of the machine can
// change: the file and every folder above it owned by the superuser or by
// this process's account, written by nobody else, and no symbolic link on the
// way. A folder that others may write is accepted only when it is sticky and
// owned as above (as /tmp), since then nobody else may rename or replace what
// lies in it. The shared database folder, which every station's user must
// write, is therefore no place for code unless it is made sticky.
#pragma once

#include <string>

inline constexpr char _SCodeFileRefused[] =
    "Файл \"%s\" не выполнен: %s. Программа выполняет код только из каталогов, в которые не "
    "могут писать другие пользователи.";
inline constexpr char _SCodeMissing[] = "файл не найден";
inline constexpr char _SCodeNotAFile[] = "это не обычный файл";
inline constexpr char _SCodeLink[] = "\"%s\" является символической ссылкой";
inline constexpr char _SCodeForeignOwner[] = "\"%s\" принадлежит другому пользователю";
inline constexpr char _SCodeWritableByOthers[] = "\"%s\" доступен для записи другим пользователям";
inline constexpr char _SCodeNotAFolder[] = "\"%s\" не является каталогом";

// Why the file Path (CP1251; relative to the current folder unless
// absolute) may not be run as code: "" when it may, else one of the reasons
// above, naming the entry at fault.
std::string UntrustedCodeReason(const std::string& Path);
// Throws EError(_SCodeFileRefused) naming Path and the reason unless Path may
// be run.
void CheckTrustedCodeFile(const std::string& Path);
