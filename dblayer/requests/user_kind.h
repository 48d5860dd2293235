// What the user request kinds (days of the week, technical moments, field
// comparison, group match) share: their registration with the prepare
// handler that equips a node of their identifier, the set a kind starts
// from, the question before a parameter in use goes, and the global
// parameters' flags. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/bus.h"
#include "dblayer/requests/requests.h"
#include "descriptions/db_const.h"
#include "platform/rtl/object.h"

class tMAB;
class tUserReq;

// The flag of a parameter (record field or global) whose 0 is a value.
inline constexpr uint32_t kParamNotNullFlag = 0x100;

// A kind: its identifier, caption and the routine that creates its handler
// object for a node (the handler installs itself on the node).
struct tUserKind {
  const char* Id;
  const char* Caption;
  void (*Create)(tUserReq* req);
};

// Installs the prepare handler of `kind` on the application list and
// registers it; UnRegisterKind undoes both. `kind` must outlive the
// registration.
void RegisterKind(const tUserKind& kind);
void UnRegisterKind(const tUserKind& kind);

// The handler that answers `getEvent` on `req` by writing itself into the
// slot; none without one.
template <class Handler>
Handler* FindKindHandler(tRequest* req, std::string_view getEvent) {
  Handler* slot = nullptr;
  if (req != nullptr) SendEvent(req, getEvent, &slot);
  return slot;
}

// The operation by which a kind's own selection combines with the incoming
// set: the parent logical node's (AND or OR), AND without a parent.
lOperation KindParentOper(tRequest* req);
// The records of the node's table that the request may work with (the
// root's IgnoreAccess applies); none when the table has no engine handler.
tMAB* KindWholeTable(tRequest* req);

// The set a kind filters, in `result`: the incoming one under an AND
// parent; under an OR parent (the incoming one set aside in `aside`) or
// when none came in, a fresh set of the whole table. False when no fresh set can be made (the
// incoming one is then in `aside`, to be disposed).
bool KindWorkingSet(tRequest* req, tMAB*& result, Owned<tMAB>& aside);
// Unites the filtered `result` with the set aside (when there is one);
// false when that gives none.
bool KindUniteAside(tMAB* result, Owned<tMAB>& aside);

// Asks `text` with OK and Cancel; true for OK.
bool AskOkCancel(const std::string& text);

// The integer types a parameter of a day or count must have.
bool IsIntegerType(DataType type);
