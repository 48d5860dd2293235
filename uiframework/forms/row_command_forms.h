// The record card of a row command and the performing of the command: the
// card is made and prepared by application handlers, the presets of a new
// record are checked before it is shown, a deletion is asked for first.
#pragma once

#include <string_view>

#include "platform/widgets/forms.h"
#include "uiframework/input/row_commands.h"

// The card of a row command is to be made (application; data:
// TEvent_RowCommandForm with Form nil; no default: the handler that makes
// the card sets Form and Handled).
inline constexpr std::string_view kEvCreateRowCommandForm = "KBLJZL3XK";
// The new card is to be prepared (application; the same data with the
// card; no default). Form handlers attach here.
inline constexpr std::string_view kEvPrepareRowCommandForm = "EQHSE45L7";
struct TEvent_RowCommandForm {
  TDataSet* NewDataSet = nullptr;  // the dataset the card shows
  TDataSet* DataSet = nullptr;     // the list
  TForm* Form = nullptr;
  TRowCommand Command = ROW_VIEW;
};

// The card of the command, prepared and announced (kEvPrepareFormWindow),
// or nil when no handler made one. A caption left blank by the handlers is
// GetCommonFormCaption of NewDataSet. On a failure the card is freed and
// the error passes on. The caller owns the card.
TForm* CreateForm(TDataSet* DataSet, TDataSet* NewDataSet, TRowCommand Command);

// Runs Command on the current row of DataSet: PrepareRowCommand, then for
// ROW_DELETE the deletion question (a warning with Yes and No; anything
// but Yes ends silently with EAbort) and the deletion; for the others the
// card shown modally, after ValidatePresets for ROW_INSERT. A failure
// cancels the pending change of the command's dataset before it passes
// on; the command's dataset is freed at the end unless it is DataSet.
void PerformRowCommand(TDataSet* DataSet, TRowCommand Command);
