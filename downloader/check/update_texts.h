// The texts of one update check: the entries of the download log and the
// questions of the interactive mode. %s as in a format string; lists are
// comma texts.
#pragma once

inline constexpr char _SLogHeader[] = "Протокол проверки обновлений";
inline constexpr char _SCheckBegun[] = "Начата проверка";
inline constexpr char _SCycleStart[] = "Проверяется наличие обновлений";
inline constexpr char _SListingFound[] = "Найдены: ";
inline constexpr char _SNoDataFile[] =
    "Не найден файл обновления соответствующий файлу с параметрами обновления ";
inline constexpr char _SDescriptorDate[] = "Дата обновления в файле %s: %s";
inline constexpr char _SDatabaseDate[] = "Дата последнего обновления в БД: ";
inline constexpr char _SSetupDate[] = "Дата setup: ";
inline constexpr char _SNewestDate[] = "Максимальная дата обновлений: ";
inline constexpr char _SUpdateSkipped[] = "Обновление %s пропущено";
inline constexpr char _SUpdateAlreadyDownloaded[] = "Обновление %s уже скачано";
inline constexpr char _SUpdateChangedOnSource[] =
    "Обновление %s было изменено на сервере, закачиваем заново.";
inline constexpr char _SDownloadOffered[] =
    "Обнаружены обновления: %s, пользователю предложено скачать обновления";
inline constexpr char _SDeclined[] = "Обновление было отменено пользователем.";
inline constexpr char _SDownloadsBegin[] = "Обнаружены обновления: %s, начата закачка обновлений";
inline constexpr char _SPartialFileKept[] =
    "В каталоге %s обнаружен файл %s, определен как недокачаный файл, будет произведена его "
    "докачка.";
inline constexpr char _SPartialFileDropped[] =
    "В каталоге %s обнаружен файл %s, однако в файле %s нет отметки о начале его закачки. Файл "
    "удален.";
// The source (its password masked), the setting, the settings file.
inline constexpr char _SPlainSourceRefused[] =
    "Источник обновлений %s не защищён шифрованием (HTTP или FTP); он не используется, пока "
    "его не разрешит параметр %s в файле %s.";
inline constexpr char _SPlainSourceAllowed[] =
    "Источник обновлений %s не защищён шифрованием (HTTP или FTP); он разрешён параметром %s.";
inline constexpr char _SDataFileDone[] = "Обновление %s скачано";
// The download window: its progress prefix while a data file (named after
// it) downloads and when all are done, and its list's line (the same).
inline constexpr char _SDownloadingFile[] = "Загрузка файла ";
inline constexpr char _SAllFilesDownloaded[] = "Все файлы загружены";
inline constexpr char _SFileDownloaded[] = "Загружен файл ";
inline constexpr char _SDataFileUnverified[] =
    "Обновление %s не проверено: в файле с параметрами обновления нет контрольной суммы md5";
inline constexpr char _SDataFileRefused[] =
    "Обновление %s отклонено: подпись издателя не подтверждена, файл удален";
inline constexpr char _SStrayFile[] =
    "Обнаружен файл %s без информации об обновлении, перемещен в каталог %s";
inline constexpr char _SOldUpdate[] = "Старое обновление %s перемещено в каталог %s";
inline constexpr char _SOrphanPartialUpdate[] =
    "Обнаружен не до конца загруженый файл %s однако на сервере этого файла нет, поэтому файл "
    "перемещен в каталог %s";
inline constexpr char _SInstallationOffered[] =
    "Обнаружены загруженные обновления: %s, пользователю предложено обновить ПК \"Кало\"";
inline constexpr char _SNothingToInstall[] = "Обновлений не обнаружено";
inline constexpr char _SInstallationStarting[] = "Проверка файлов и запуск обновления";
inline constexpr char _SInstallationStarted[] = "Обновление запущено";
inline constexpr char _SCheckFinished[] = "Проверка завершена";
inline constexpr char _SNotADate[] = "\"%s\" не является правильной датой и временем";

inline constexpr char _SDownloadQuestion[] =
    "Обнаружены новые обновления ПК \"Кало\". Скачать новые обновления ПК \"Кало\"?";
inline constexpr char _SInstallQuestion[] =
    "Загрузка новых обновлений завершена. Приступить к обновлению базы данных ПК \"Кало\"?";
inline constexpr char _SSetupTempNotEmpty[] =
    "Внимание! Каталог %s предназначеный для временных файлов программы установки не пуст, "
    "возможно там находятся файлы базы данных оставшиеся от предыдущего запуска программы "
    "установки. Это могло произойти в случае если предыдущий запуск окончился неудачно, в этом "
    "случае вам возможно нужны эти файлы, если нет, то удалите их и повторите проверку "
    "обновлений.";
