// The record-input services of the visual library in one switch: duplicate
// control of posts with its window, today as the preset of required date
// fields, and the entry of a request's user
// parameters in a dialog. The library's start-up calls it.
#pragma once

void InstallRecordInput(bool Install);
