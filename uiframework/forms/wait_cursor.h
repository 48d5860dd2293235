// The wait cursor of the data layer's long operations
// (uiframework/datasets/data_wait.h): while one runs, the application's
// cursor is the busy one. A program without windows (a console program has
// no GUI application) shows nothing. Installed once by the library's start
// for the rest of the run.
#pragma once

void InstallDataWaitCursor();
