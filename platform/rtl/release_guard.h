// The release guard of the calling thread: FreeObject asks it first, before
// any before-free hook, and false postpones the release (the object stays
// whole and nothing is announced). One guard per thread, the visual layer's:
// a release that would pull an object out from under an event it is handling
// waits for the event's end (platform/widgets/safe_free.h).
#pragma once

class TObject;

using TObjectReleaseGuard = bool (*)(TObject* obj);
// Sets the guard of the calling thread (nil for none); returns the old one.
TObjectReleaseGuard SetObjectReleaseGuard(TObjectReleaseGuard guard);
