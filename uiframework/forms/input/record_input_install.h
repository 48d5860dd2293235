// The record-input services of the visual library in one switch: duplicate
// control of posts with its window. The library's start-up calls it.
#pragma once

void InstallRecordInput(bool Install);
