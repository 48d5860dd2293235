// `tSObject`, the root of the object library's storable objects, and
// `EStreamException`, the error of its streams.
//
// A storable class has a numeric type id (`StoreID`), a load constructor that
// reads what its `Store` wrote, in the same order, after calling the
// inherited load constructor, and a `Store` that first calls the inherited
// one. Object records and the type registry that build on this are in
// object_stream.h. The names live in namespace `objlib`, apart from the
// component framework's stream family of lib/streams.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/event.h"
#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"

namespace objlib {

class tStream;
struct tSMessage;

class tSObject : public TSBaseClass {
  KALO_CLASS(tSObject, TSBaseClass)
 public:
  tSObject() = default;
  // The load constructor: a subclass reads its own data here.
  explicit tSObject(tStream& stream);

  // The class's numeric type id; every registered subclass with an id of its
  // own hides this with its own static function.
  static int16_t StoreID() { return 0; }
  // Writes the object's own data; nothing here.
  virtual void Store(tStream& stream);

  // A handler for another object's "55AWML976": passes the event on, then,
  // unless a later handler marked it handled, puts this object into the
  // stream that the event carries as data (a tStream*).
  void StoreSelf(TComEvent& event);
  TComEventHandler StoreSelfHandler() { return TComEventHandler::Bind<&tSObject::StoreSelf>(this); }

  // SetSMessage and ClearSMessage (subjects.h) with this object as sender.
  void SetMessage(tSMessage& message, uint8_t kind, uint16_t command);
  void ClearMessage(tSMessage& message);
};

// A stream error: `Status` is the error code (0 to -8, stream.h), `Info` its
// additional value (an index, a marker, an operating-system error).
class EStreamException : public ESException {
  KALO_EXCEPTION(EStreamException, ESException)
 public:
  EStreamException(int32_t status, int32_t info, const std::string& message)
      : ESException(message), Status(status), Info(info) {}

  int32_t Status;
  int32_t Info;
};

}  // namespace objlib
