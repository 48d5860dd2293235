// The two conversions of a report: the run-time model (report_model.h) to
// its factory tree for saving (SetupReport) and the factory tree to the
// model for running and editing (BuildReport), and the answer to the factory
// request for reports and report fields.
#pragma once

#include <string>

#include "descriptions/db_const.h"
#include "uiframework/reports/report_model.h"
#include "uiframework/reports/rwf_factories.h"

class TCustomConnection;

inline constexpr char _SReportWithoutTree[] =
    "Файл отчета поврежден: нет дерева узлов или записи параметров отчета";
inline constexpr char _SReportNodeErrors[] = "Ошибки в узле отчета\r\nНаименование узла: ";
inline constexpr char _SReportRequestErrors[] = "Ошибки при загрузке запроса:\r\n";
inline constexpr char _SReportNoTable[] = "Не указана таблица";
inline constexpr char _SReportNoField[] = "Не указано поле таблицы %s";
inline constexpr char _SReportChiefCycle[] =
    "Файл отчета поврежден: узел \"%s\" подчинен сам себе через цепочку вышестоящих узлов";

// The model of a factory tree over the connection's schema. Schema
// mismatches go to Root's ErrorList (one notice per node); with
// RaiseOnError the first line of ErrorList is then raised as a logged
// EError. A root without "Tree" or "Rec" raises _SReportWithoutTree, a
// node that is its own chief through its chain of chiefs raises the logged
// EError _SReportChiefCycle naming a node of the cycle. A
// failure frees what was built and passes on. The caller owns the result.
tFSCol* BuildReport(TCustomConnection* Connection, tFSColFactory* Root, bool RaiseOnError);

// Fills Root (an empty factory) from Report: options, "Tree", "Rec" and
// "Lines". A flag word with bits outside its table raises (rwf_flags.h).
void SetupReport(tFSColFactory* Root, tFSCol* Report);

// The "Tree" component (owned by Owner) of a node collection; nil for nil.
TComponent* BuildTree(TComponent* Owner, tFDCollection* Nodes);
// The sort list of a node's table from its "SortInfo" (tSortItem children):
// signed field numbers, negative for descending; fields the table lacks are
// skipped; nil when none is left.
PFieldList GetSortInfo(TObject* Table, TComponent* SortInfo);

// A field factory for a model field (owned by Owner, filled), and the model
// field of a field factory; nil for a class that is no report field.
tARFieldFactory* NewFieldFactory(tARField* Field, TComponent* Owner);
tARField* GetReportField(tARFieldFactory* Factory, tFSCol* Report, tFSColFactory* Root);
