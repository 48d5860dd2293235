// The shell's open and save file dialogs. Code that asks for a file name
// fills a dialog description from an option text (SetupOpenSaveDialog) and
// runs it through the hook the visual layer sets; tests answer through the
// same hook.
#pragma once

#include <string>

struct TOpenSaveDialog {
  bool Save = false;       // a save dialog, else an open dialog
  std::string DefaultExt;  // "--ext", e.g. ".cnf"
  std::string Filter;      // "--filter", "title|mask"
  std::string InitialDir;  // "--dir"
  std::string FileName;    // the file chosen
};

// Takes the options "--ext", "--filter" and "--dir" from Options: each
// written --name="value" (or --name=value up to the next blank); others are
// ignored, absent ones leave the dialog's field as it is.
void SetupOpenSaveDialog(TOpenSaveDialog& Dialog, const std::string& Options);

// Shows the dialog; true with Dialog.FileName set when the user picked a
// file, false when the user cancelled.
using TOpenSaveDialogProc = bool (*)(TOpenSaveDialog& Dialog);
// Set by the visual layer; unset, every dialog answers as cancelled.
extern TOpenSaveDialogProc OpenSaveDialogProc;

bool ExecuteOpenSaveDialog(TOpenSaveDialog& Dialog);
