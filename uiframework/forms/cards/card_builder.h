// How a record card comes into being for a dataset and a row command: the
// card of the command's class, its contents (a stored frame named by the
// caller, or the automatic arrangement of the record's editable fields),
// its technical-data page, the restrictions of a one-record card and of the
// insert button, and the announcement of the record shown. Every routine frees a half-built card
// before its error passes on; the caller owns the card it gets.
#pragma once

#include <string>

#include "core/exceptions/exceptions.h"
#include "uiframework/forms/cards/automatic_card.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/input/row_command.h"

// A row command that has no card (a deletion).
class ECreateFormByCommand_InvalidCommand : public ESException {
  KALO_EXCEPTION(ECreateFormByCommand_InvalidCommand, ESException)
 public:
  using ESException::ESException;
};

inline constexpr char _SInvalidCardCommand[] = "Невозможно построить карточку для операции \"%s\".";

// An edit card for the current record of DataSet, scrolling through
// ScrollingDataSet. LayoutName names the stored frame of the contents
// (which may refer to "DataSet_Main" and "DataSource_Main" while it is
// read); empty builds the automatic card, which raises EAbort when no field
// can be shown. Without the one-record attribute the insert button goes
// when the record's controller is view-only, DataSet is a link list's
// record or the insert command is refused.
tDataChangeForm* CreateDataChangeForm(TDataSet* ScrollingDataSet, TDataSet* DataSet,
                                      const std::string& LayoutName);
// A view card: DataSet's record controller, and those of the card's other
// datasets, are view-only while it lives (one that was so already stays
// so).
tViewForm* CreateDataViewForm(TDataSet* ScrollingDataSet, TDataSet* DataSet,
                              const std::string& LayoutName);
// ROW_DOUBLE, ROW_INSERT and ROW_MODIFY an edit card, ROW_VIEW a view card;
// ROW_DELETE raises ECreateFormByCommand_InvalidCommand.
tCommonViewEditForm* CreateFormByCommand(TDataSet* ScrollingDataSet, TDataSet* DataSet,
                                         const std::string& LayoutName, TRowCommand Command);
