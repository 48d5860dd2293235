// The period of a prepared export, asked of the clerk. By default a new
// export continues where the last packed send that was not a repeat ended
// and runs until now; the dialog keeps asking until it gets a complete
// period whose start lies before its end, or is cancelled.
#pragma once

#include <string>

#include "guestdomain/export/export_territory.h"

class TCustomForm;
class TDataSet;
class TMeridDB_Connection;

// The frame of the dialog: the record's memory dataset "MemoryDataSet",
// its source "MemoryDataSource" and four edit frames.
inline constexpr char kExportParamsFrame[] = "{2905F49D-DF85-4C26-8C36-2ECF08FB6D97}";
inline constexpr char kExportDatesCaption[] = "Экспорт данных";
inline constexpr char _SExportDatesEmpty[] =
    "Не заполнены даты начала и окончания диапазона экспорта.";
inline constexpr char _SExportDatesReversed[] =
    "Дата/время с не должны быть больше даты/времени по.";

// The dialog (the caller's) with its record inserted and preset.
TCustomForm* CreateExportDatesDialog(TMeridDB_Connection* Connection);
// The dialog's record ("ДатаС", "ВремяС", "ДатаПо", "ВремяПо").
TDataSet* ExportDatesRecord(TCustomForm* Dialog);
// Presets the record in insert state: to today and now, from the end of the
// last packed send that was not a repeat (a "PROTOCOL" row with a
// "PROT_OPT" row whose "ПовторПос" is 0, the latest by "ДатаВыгруз" and
// "ВремяВыгр"); with none (or no "PROT_OPT" in the database), from the
// first day of this year at no time.
void PresetExportDates(TMeridDB_Connection* Connection, TDataSet* Record);
// The period of the record, or false with the warning that refuses it.
bool ExportDatesOfRecord(TDataSet* Record, TExportDates& Dates, std::string& Refusal);

// Shows the dialog until OK with a valid period (true, Dates set) or
// anything else (false); each refusal is shown as a warning first.
bool GetExportDates(TMeridDB_Connection* Connection, TExportDates& Dates);
