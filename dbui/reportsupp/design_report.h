// The report designer as the record browser and its window reach it: a
// procedure that a designer registers. Until one registers, reports cannot
// be edited and the commands that would edit them stay disabled.
#pragma once

class TCustomConnection;
class TfrxReport;

// Opens the designer on Report over Connection; returns once it closed.
using TDesignReportProc = void (*)(TfrxReport* Report, TCustomConnection* Connection);

// Registers the designer (nil: none); returns the previous one.
TDesignReportProc SetDesignReportProc(TDesignReportProc Proc);
bool CanDesignReport();
// Runs the registered designer; false, doing nothing, when none is.
bool DesignReport(TfrxReport* Report, TCustomConnection* Connection);
