/*
 * Keeps one process-wide number, 0 until set, behind a getter and setter.
 */
#include "platform/widgets/action_update.h"

namespace {

int32_t gActionUpdateDelay = 0;

}  // namespace

int32_t ActionUpdateDelay() { return gActionUpdateDelay; }

void SetActionUpdateDelay(int32_t Milliseconds) { gActionUpdateDelay = Milliseconds; }
