// Helpers that the published-property blocks of several visual classes
// share (each class declares its own block beside its code).
#pragma once

#include <cstdint>

#include "platform/rtl/typinfo.h"

// An integer property whose values streams may name (colours, character
// sets, cursors): the names come from the type's IntIdents.
template <class C, class T, class Owner>
TPublisher<C>& NamedIntProperty(TPublisher<C>& p, const char* name, const TTypeInfo* type,
                                T (Owner::*get)() const, void (Owner::*set)(T)) {
  return p.OrdProperty(
      name, type, [get](const TObject* o) { return int64_t((static_cast<const C*>(o)->*get)()); },
      [set](TObject* o, int64_t v) { (static_cast<C*>(o)->*set)(static_cast<T>(v)); });
}
