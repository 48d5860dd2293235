// The bits of a component's state, shared by the class library's TComponent
// and the general library's tSComponent (which uses only the low byte).
#pragma once

#include <cstdint>

enum : uint16_t {
  csLoading = 0x0001,  // created by a reader, Loaded not called yet
  csReading = 0x0002,  // its properties are being read
  csWriting = 0x0004,
  csDestroying = 0x0008,
  csDesigning = 0x0010,
  csAncestor = 0x0020,
  csUpdating = 0x0040,
  csFixups = 0x0080,
  csFreeNotification = 0x0100,  // others asked to be told when it goes
  csInline = 0x0200,            // the root of an inline (frame) stream of its own
  csDesignInstance = 0x0400,
};
