// A post that lets a record through its required-field checks and tells
// validators that it is forced.
#pragma once

#include "platform/classes/dataset.h"

// Set (true) on the dataset while ForcePostData posts it.
inline constexpr char kPostDataForcedAttr[] = "C52VQEWYW";

// Posts a dataset in edit, insert or set-key state (else nothing). Unless
// KeepRequired the required flags are lifted for the post (the controls
// disabled meanwhile) and set again afterwards, also when the post fails.
// With ReEdit the dataset is then put into edit and marked modified.
void ForcePostData(TDataSet* DataSet, bool KeepRequired, bool ReEdit);
// True while ForcePostData posts this dataset.
bool PostDataForced(TDataSet* DataSet);
