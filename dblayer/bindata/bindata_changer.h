// The binary data of a record written through a record changer: every
// changer made for a table with binary data gets a handler of its write
// (kEvDoChangeRec) that marks the image's descriptor fields as edited, so
// that the write that follows stores what PutData put into the image (an
// edit over an engine table writes only fields marked so).
#pragma once

#include "dblayer/records/changer.h"

// Attaches the handler to `changer` when its table has binary data.
void BinData_AttachToChanger(tChangerBase* changer);
// Installs (or removes) the application handler of kEvChangerCreated that
// attaches the handler to every changer made from then on.
void SetupBinDataChangeHandler(bool install);
