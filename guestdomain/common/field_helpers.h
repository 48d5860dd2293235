// Field helpers that the guest domain's cards and scan copies share.
#pragma once

#include <string>

#include "platform/rtl/variant.h"

class TDataSet;
class TField;
class TSBaseClass;

// Enables or disables Field under Owner's Reason (a field stays disabled
// while any reason holds) and makes it required under the same reason
// exactly when enabled. Disabled with ClearWhenDisabled, a field that holds a
// value is cleared, the dataset put into edit first unless it is in edit,
// insert or set-key state.
void SetFieldEnabledRequired(TField* Field, TSBaseClass* Owner, const std::string& Reason,
                             bool Enabled, bool ClearWhenDisabled);

// Copies the current record of Source into the current (edited) record of
// Target: every Target field that Source also has, except primary-key fields
// and the technical fields (change and entry stamps, the resource file's
// number, size, start and CRC); large objects through a stream. Last the
// link field LinkFieldName gets LinkValue.
void CopyScanDataSetFieldValues(TDataSet* Source, TDataSet* Target,
                                const std::string& LinkFieldName, const Variant& LinkValue);
