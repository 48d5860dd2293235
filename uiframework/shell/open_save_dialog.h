// The shell's open and save file dialogs. Code that asks for a file name
// fills a dialog description from an option text (SetupOpenSaveDialog) and
// runs it through the hook the visual layer sets; tests answer through the
// same hook.
#pragma once

#include <string>

struct TOpenSaveDialog {
  bool Save = false;             // a save dialog, else an open dialog
  std::string Title;             // "-t", "--title"
  std::string DefaultExt;        // "-e", "--ext", e.g. ".cnf"
  std::string Filter;            // "-f", "--filter", "title|mask" pairs
  std::string InitialDir;        // "-d", "--dir"
  std::string FileName;          // the file chosen (the starting name before)
  bool OverwritePrompt = false;  // a save asks before replacing a file
};

// Reads Options as a command line (quotes group) with the short options
// "e:f:d:t:" and the long ones "ext", "filter", "dir" and "title", each
// taking a value, and applies them in order, so a repeated option's last
// value wins. A "--dir" value "parm:<name>" stands for the program parameter
// <name> (an empty folder when it is absent); "--dir=" alone is an empty
// folder. Options that are not options
// (plain words) are ignored; a malformed text raises the option reader's
// error (EGetOptError, EStrToArgs). Absent options leave their field.
TOpenSaveDialog* SetupOpenSaveDialog(TOpenSaveDialog* Dialog, const std::string& Options);
void SetupOpenSaveDialog(TOpenSaveDialog& Dialog, const std::string& Options);

// Shows the dialog; true with Dialog.FileName set when the user picked a
// file, false when the user cancelled.
using TOpenSaveDialogProc = bool (*)(TOpenSaveDialog& Dialog);
// Set by the visual layer; unset, every dialog answers as cancelled.
extern TOpenSaveDialogProc OpenSaveDialogProc;

bool ExecuteOpenSaveDialog(TOpenSaveDialog& Dialog);
