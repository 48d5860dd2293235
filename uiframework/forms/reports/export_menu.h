// The export targets of the visual layer: the pop-up menu that offers the
// master's targets, and the registration of the targets in their order
// (file and clipboard, then the page printer).
#pragma once

#include <string>
#include <vector>

// Sets (true) or clears (false) the menu and registers the targets once.
void InstallExportTargets(bool Install);
// The menu of Captions in the middle of the screen's work area; the index
// clicked, or -1.
int PopupExportMenu(const std::vector<std::string>& Captions);
