// The start and end of the core as a whole. A program calls StartCore first
// thing in main (and StopCore last): it starts the event bus for the calling
// (main) thread, puts the exception hooks into the raise path and fixes the
// start directory, start time and program identity, in that order. Starts
// are counted; only the last StopCore undoes them, in reverse order.
#pragma once

void StartCore();
void StopCore();
