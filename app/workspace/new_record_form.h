// The card of a new record of a table, made outside any list (the tool
// bar's new-registration commands): the table is opened empty, the insert
// command is prepared on it and its card is made, announced and its presets
// checked. The caller shows the card.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TCustomConnection;
class TDataSet;
class TForm;

// The table opened empty carries this attribute (the guest domain then
// allows a legal representative outside a registration card).
inline constexpr char kNewRecordTableAttr[] = "B6VM3C6HU";
// The card is announced on the application (data: the card).
inline constexpr std::string_view kEvNewRecordFormCreated = "3CUKB2DQP";

// What a caller adds to the card of a new record: attributes of the
// command's dataset, and the application event that announces the card
// (data: the card as a TCustomForm*, passed by address).
struct TNewRecordFormMarks {
  std::vector<const char*> DataSetAttrs;
  std::string_view Announcement = kEvNewRecordFormCreated;
};

// Form and DataSet (the insert command's dataset, with the one-record
// attribute) start as nil and stay so when the command cannot be prepared
// or no card is made; the caller then owns both. A failure frees what was
// made and passes on; the opened table is freed in every case.
void CreateNewRecordForm(TCustomConnection* Connection, const std::string& Table, TForm*& Form,
                         TDataSet*& DataSet, const TNewRecordFormMarks& Marks = {});
