// The storable types that the object library enters into the type registry
// before its first use. The collection family belongs here; it is not built
// yet, so the list is empty.
namespace objlib {

void RegisterBuiltinTypes() {}

}  // namespace objlib
