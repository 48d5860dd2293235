// The messages of the update transfer client and the size text of its
// progress. "\r\n" breaks the lines of a message box.
#pragma once

#include <cstdint>
#include <string>

// Followed by the library's error text.
inline constexpr const char* kTransferFailedText =
    "Ошибка при работе с сервером обновлений.\r\n"
    "Проверьте подключение к Интернету и корректность написания\r\n"
    "адреса сервера обновлений в настройках программы.\r\n"
    "Если компьютер подключается к Интернету через прокси-сервер,\r\n"
    "то укажите параметры прокси-сервера в настройках программы.\r\n"
    "Текст ошибки: \r\n";
// %s: the file's URL.
inline constexpr const char* kHtmlInsteadOfFileText =
    "Не удалось скачать файл обновлений. Попробуйте открыть адрес:\r\n%s\r\nв web-браузере, "
    "для того чтобы проверить, что он не заблокирован антивирусной программой, "
    "прокси-сервером или межсетевым экраном.";
// The RCDATA resource of the same message as RTF; two %s, both the URL.
inline constexpr const char* kHtmlInsteadOfFileRtfResource = "rtf_ErrorHTMLDownloaded";
// %s: partial file, its MD5, the expected MD5.
inline constexpr const char* kMd5MismatchLogText =
    "Нарушена целостность закачанного файла %s, у файла md5: %s, в ini-файле md5: %s";
inline constexpr const char* kMd5AttemptsUsedUpText =
    "Нарушена целостность загруженного файла. Обратитесь к разработчику.";
// %s: URL, partial file, local path.
inline constexpr const char* kDownloadRenamedText =
    "Закачан файл %s в файл %s, перимененвываем в %s";
// Followed by the address of the update folder over HTTP.
inline constexpr const char* kBadFtpListingText =
    "Некорректный ответ FTP сервера обновлений, возможно выход в Интернет осуществляется с "
    "использованием прокси-сервера, в этом случае замените адрес сервера обновлений на ";
inline constexpr const char* kBadListingText =
    "Некорректный ответ сервера обновлений. Проверьте корректность заполнения адреса сервера "
    "обновлений в настройках программы. Если адрес заполнен корректно, то попробуйте открыть "
    "этот адрес в web-браузере для того чтобы проверить что он не заблокирован антивирусной "
    "программой, прокси-сервером или межсетевым экраном.";
// %s: done and total (FormatTransferSize).
inline constexpr const char* kTransferProgressText = ", загружено %s, всего %s";
inline constexpr const char* kRetryCountdownPrefix =
    ", ошибка при загрузке, повторная попытка будет произведена через ";
// %d: whole seconds left.
inline constexpr const char* kRetrySecondsText = "%d сек";

// "%d б" below 1024 bytes, "%d кб" (bytes div 1024) below 1048576, "%d мб"
// (bytes div 1048576) from there on.
std::string FormatTransferSize(int64_t bytes);
