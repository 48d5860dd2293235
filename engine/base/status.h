// The engine's status codes: a signed 16-bit result of every engine routine,
// 0 for success and a negative code for a failure. Routines that release
// several resources try every one and return the first failure (statuses
// are never combined into one number: the bits of two codes make a third
// that means neither).
// Each unit adds the codes it returns, with the system's text beside it; the
// texts themselves belong to the API layer.
#pragma once

#include <cstdint>

using tKsStatus = int16_t;

inline constexpr tKsStatus kKsOk = 0;
// "Kestar: ошибка В/В"
inline constexpr tKsStatus kKsIOError = -1;
// "Неверный операнд (или не задан)"
inline constexpr tKsStatus kKsBadOperand = -5;
// "Неверное имя диска"
inline constexpr tKsStatus kKsBadDiskName = -16;
// "Неверный тип поля"
inline constexpr tKsStatus kKsBadFieldType = -18;
// "Не файл Kestar"
inline constexpr tKsStatus kKsNotKestarFile = -39;
// "Не тот тип файла Kestar"
inline constexpr tKsStatus kKsWrongFileKind = -52;
// "Неверная версия файла Kestar"
inline constexpr tKsStatus kKsNewerVersion = -53;
// "Слишком длинное имя файла"
inline constexpr tKsStatus kKsNameTooLong = -62;
// "Каталог временных не может совпадать с каталогом таблицы"
inline constexpr tKsStatus kKsTempIsTablePath = -68;
// "Внутренняя ошибка: Сервис СУБД не инициализирован"
inline constexpr tKsStatus kKsNotInitialized = -87;
// "Внутренняя ошибка: массив данных пуст"
inline constexpr tKsStatus kKsEmptyDataArray = -88;
// "Неверное имя станции"
inline constexpr tKsStatus kKsBadStationName = -103;
// "Исключение: "
inline constexpr tKsStatus kKsException = -110;
// "Устаревшая версия файла Kestar"
inline constexpr tKsStatus kKsOutdatedVersion = -111;

// The status of a sequence of steps that all run: the first failure, else
// the latest step's status.
inline tKsStatus FirstFailure(tKsStatus sofar, tKsStatus next) {
  return sofar != kKsOk ? sofar : next;
}
