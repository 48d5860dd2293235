// Opening an engine table while another station may hold it: the open is
// repeated as long as it fails with an access conflict and the data layer's
// wait procedure allows another try (it shows what is waited for and waits
// once per call).
#pragma once

#include <cstdint>
#include <string>

#include "engine/ks.h"

// The operation being retried (" (ksTableOpen)"); empty when nothing is.
extern std::string TestMess;

// The wait procedure: with true it waits once and answers whether to try
// again; with false it ends the wait (closes what it showed). Set by the
// data layer's waiting procedures; the default answers false.
using TAccessWaitProc = bool (*)(bool start);
extern TAccessWaitProc AccessWaitProc;

// ksTableOpen with the same arguments; while it answers -1 with an error of
// the busy class and AccessWaitProc(true) allows, it is called again. After
// any wait, AccessWaitProc(false) runs and TestMess is emptied. The status of
// the last call.
int16_t repksTableOpen(const std::string& name, const std::string& readPswd,
                       const std::string& writePswd, int32_t mode, tKsTable& handle);

// Always false.
bool WithOutWaitAccess(bool flag);
