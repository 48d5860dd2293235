// The observer registry of plain objects: objects that cannot carry bus
// handlers (not a TSBaseClass, no IEventCarrier) are watched here, so that a
// TSafeRef learns when such an object is freed.
//
// One registry per thread (the main thread's is the one that matters: the
// bus serves it), created on first need and freed when it becomes empty: an
// AVL tree of (watched object, observer) pairs keyed by the watched object;
// one object may have several observers. The bus's before-free hook calls the
// announcement for every freed object without a carrier (the registry
// installs itself there on first use). A plain object is announced only to
// the observers of the thread that frees it. The busy flag guards against
// re-entry on the same thread.
#pragma once

class TObject;
class TSafeRef;

// Adds the pair; registering the same pair twice is an error of the caller.
void RegisterObserver(TObject* obj, TSafeRef* observer);
// Removes the pair when present.
void UnregisterObserver(TObject* obj, TSafeRef* observer);
// Tells every observer of `obj` (through its destruction handler, with an
// empty event) that `obj` is about to be freed, and drops the pairs.
void AnnounceObjectFree(TObject* obj);
// Number of registered pairs (0 when the registry does not exist).
int ObserverCount();
