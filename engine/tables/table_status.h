// The statuses that the table files return when a file is damaged, missing or
// does not agree with the others. The texts are the system's own; the API
// layer shows them.
#pragma once

#include "engine/base/status.h"

// "Ассоциатор поврежден"
inline constexpr tKsStatus kKsAssocDamaged = -10;
// "Файл данных поврежден (некорректная длина)"
inline constexpr tKsStatus kKsDataDamaged = -12;
// "Неверное описания элемента таблицы"
inline constexpr tKsStatus kKsBadElement = -17;
// "Нет одного из файлов Kestar (данных или ассоциатора, диф.частей)"
inline constexpr tKsStatus kKsFileMissing = -31;
// "Таблица не проиндексирована"
inline constexpr tKsStatus kKsNotIndexed = -33;
// "Рассогласование данных в системных файлах"
inline constexpr tKsStatus kKsFilesDisagree = -51;
// "Нарушена структура файла таблицы"
inline constexpr tKsStatus kKsHeadDamaged = -54;
// "Слишком длинное ключевое поле"
inline constexpr tKsStatus kKsKeyTooLong = -61;
// "Слишком длинная запись"
inline constexpr tKsStatus kKsRecordTooLong = -63;
// "Слишком много полей в таблице"
inline constexpr tKsStatus kKsTooManyFields = -64;
// "Поврежден журнал изменений"
inline constexpr tKsStatus kKsJournalDamaged = -80;
// "Журнал таблицы не пуст"
inline constexpr tKsStatus kKsJournalNotEmpty = -104;
