// The names a value can be taken from: the fields of a request's parameter
// record and the global parameters of a root's provider, filtered by type
// and size (TestDataType). No windows here; the value-kind chooser and the
// limit editors fill their lists from these.
#pragma once

#include <string>
#include <vector>

#include "dblayer/requests/req_const.h"
#include "uiframework/requests/req_utils.h"

class tIARecord;

// The record's fields passing TestTypeRecordField, in field order. Index:
// the position of the field named exactly Name, -1 when absent. A nil
// record gives none.
std::vector<std::string> GetRecordFieldList(tIARecord* Record, const TItemSet& Types,
                                            int WantedSize, int& Index,
                                            const std::string& Name);
// The number (from 1) of the record's first field passing TestDataType
// with Type and WantedSize; -1 for none or no record.
int SampleField(tIARecord* Record, DataType Type, int WantedSize);
// The provider's global parameters (count 1, names 3, type 6, spec 7)
// passing TestDataType, in provider order. Index: the position of the name
// equal to Name without regard to case, -1 when absent. No provider: none.
std::vector<std::string> GetGParamList(const tFieldInfoMethod& Provider, const TItemSet& Types,
                                       int WantedSize, int& Index, const std::string& Name);
