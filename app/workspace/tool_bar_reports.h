// The tool bar's reports: the routine registered under
// kRunReportByTemplateSlot runs a report file of the database's report
// folder ("WRW") into the template beside it, over the whole database (no
// caller's dataset), and shows the result.
#pragma once

#include "core/bus/event.h"

// Event data: TReportByTemplate. A missing report file or template raises
// EError _SReportFilesMissing naming those missing, before anything runs.
void RunToolBarReport(TComEvent& Event);
