// The program's answer to the answer import's question for its importer
// class ("CFXLPOAXR"): the hotel importer while the state system has not
// given the hotel its company id, the notifications' importer afterwards.
#pragma once

#include "core/bus/event.h"

// Installs (true) or removes (false) the answer, which the program's wiring
// passes the event to under the slot name kAnswerImporterClassSlot. The
// program's start installs it.
void InstallAnswerImporterClassHandler(bool Install);

// Leaves a class that an earlier handler (or the sender) chose alone.
void hnd_GetAnswerImporterClass(TComEvent& Event);
