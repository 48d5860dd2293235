// The record-input services of the visual library in one switch: duplicate
// control of posts with its window and the entry of a request's user
// parameters in a dialog. The library's start-up calls it (the presets of
// date fields it installs on their own, earlier).
#pragma once

void InstallRecordInput(bool Install);
