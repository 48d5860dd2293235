// The visual layer's answers to the framework's questions that need a
// window: the open and save file dialogs (OpenSaveDialogProc), the input box
// (InputQueryProc) and the table picker of the schema's tree
// (SelectTableFromTreeProc). The framework's start sets them; without them
// every such question answers as cancelled.
#pragma once

// Sets (true) or clears (false, only those still ours) the three hooks.
void InstallStandardDialogHooks(bool Install);
