// Address objects of the state address register.
#pragma once

#include <string>

class TDataSet;

// Narrows the address-object dataset's selection to the actual objects
// ("КодАктОбкт" = 1) and gives the "AOID" of the one that remains; "" (and
// false) when none or several remain.
bool SelectActualAddrObjByAOID(TDataSet* DataSet, std::string& AOID);
