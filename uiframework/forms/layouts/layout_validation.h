// Validation of a stored list layout against the database schema: a layout
// may be older than the schema, so joins on tables that are gone, and the
// sort items and grid columns on fields or aliases that are gone, are
// removed, and what was removed is logged. Validation never fails.
#pragma once

#include "descriptions/schema/schema_intf.h"

class TDataSetLayout;
class TGridLayout;

inline constexpr char _SLayoutNotMatchDB[] = "Экранная форма не соответствует структуре БД!";
inline constexpr char _SLayoutTableNotFound[] = "Не найдена таблица \"%s\"";
inline constexpr char _SLayoutFieldNotFound[] = "Не найдено поле \"%s\" таблицы \"%s\"";
inline constexpr char _SLayoutLoadErrors[] = "Ошибки при загрузке экранной формы";

// Either layout may be nil. What was removed goes to the program log
// (LogPrintLine) and, under _SLayoutLoadErrors, to the run time's log
// (LogMessage): _SLayoutNotMatchDB, then one line per missing table, then
// one per missing field.
void ValidateLayout(TDataSetLayout* DataSetLayout, TGridLayout* GridLayout, ITableSpec* TableSpec);
