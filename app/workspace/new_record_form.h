// The card of a new record of a table, made outside any list (the tool
// bar's new-registration commands): the table is opened empty, the insert
// command is prepared on it and its card is made, announced and its presets
// checked. The caller shows the card.
#pragma once

#include <string>

class TCustomConnection;
class TDataSet;
class TForm;

// The table opened empty carries this attribute (the guest domain then
// allows a legal representative outside a registration card).
inline constexpr char kNewRecordTableAttr[] = "B6VM3C6HU";
// The card is announced on the application (data: the card).
inline constexpr std::string_view kEvNewRecordFormCreated = "3CUKB2DQP";

// Form and DataSet (the insert command's dataset, with the one-record
// attribute) start as nil and stay so when the command cannot be prepared
// or no card is made; the caller then owns both. A failure frees what was
// made and passes on; the opened table is freed in every case.
void CreateNewRecordForm(TCustomConnection* Connection, const std::string& Table, TForm*& Form,
                         TDataSet*& DataSet);
