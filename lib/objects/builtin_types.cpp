// The storable types that the object library enters into the type registry
// before its first use: the registered members of the collection family.
#include "lib/objects/collection.h"
#include "lib/objects/file_collection.h"
#include "lib/objects/object_stream.h"
#include "lib/objects/record_collections.h"
#include "lib/objects/string_collections.h"

namespace objlib {

void RegisterBuiltinTypes() {
  RegisterTypes({TypeOf<tCollection>(), TypeOf<tStringCollection>(), TypeOf<tStrCollection>(),
                 TypeOf<TFileCollection>(), TypeOf<tNRCollection>(), TypeOf<tRCollection>()});
}

}  // namespace objlib
