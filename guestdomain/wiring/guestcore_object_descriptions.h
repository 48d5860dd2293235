// The one-line descriptions of the guest domain's records, answered to the
// framework's request for an object's description wherever it shows a
// reference to a record: persons by name and birth date, documents by kind,
// number and dates, registrations by number, date and guest, addresses as
// read on an envelope.
#pragma once

#include <span>
#include <string>

class TDataSet;

// A description function: the dataset is positioned on the record.
using TGetObjectDescriptionFunc = std::string (*)(TDataSet* DataSet);

struct TGetObjectDescriptionFuncRecord {
  const char* TableName;
  TGetObjectDescriptionFunc Func;
};

// The guest domain's description table, one entry per described table.
std::span<const TGetObjectDescriptionFuncRecord> GuestcoreObjectDescriptions();

// Installs (or removes) the application-wide answer to the description
// request for the tables of GuestcoreObjectDescriptions (exact names). A
// record that exists sets the request's found flag; the request counts as
// answered only with a non-empty description, so that later handlers may
// still answer. A missing field raises to the sender.
void InstallGuestcoreObjectDescriptions(bool Install);
