// How a right object ("RTRTOBJ") is named where another record refers to
// it: "<action object> - <subject> (<attribute>=<value>, <attribute>)",
// the action object, the subject and the attributes described by the
// object-description service (an attribute nobody describes by its name or
// inner identifier), an attribute without a value named alone.
#pragma once

#include "core/bus/event.h"

// "8Y3NRH0Z0" for RTRTOBJ: answers (and marks the event handled) with the
// description and whether the right object was found; other tables are left
// to the rest of the chain.
void hnd_DescribeRightObject(void*, TComEvent& Event);
