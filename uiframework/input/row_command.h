// Row commands of the record input layer: what a grid or card is about to
// do with a dataset's row.
#pragma once

#include <cstdint>
#include <string_view>

enum TRowCommand : uint8_t { ROW_DOUBLE = 0, ROW_INSERT, ROW_MODIFY, ROW_DELETE, ROW_VIEW };

class TDataSet;

// A row command is being prepared (application; data: TEvent_RowCommand).
// Handlers that pass the event on first let the preparation put the row's
// dataset into its state (a new record for ROW_INSERT and ROW_DOUBLE); one
// that sets Handled takes the preparation over.
inline constexpr std::string_view kEvPrepareRowCommand = "SGYBXYD4";
struct TEvent_RowCommand {
  TDataSet* DataSet = nullptr;     // the list the user acted on
  TDataSet* NewDataSet = nullptr;  // the dataset the command works on; nil: DataSet
  TRowCommand Command = ROW_VIEW;
};
