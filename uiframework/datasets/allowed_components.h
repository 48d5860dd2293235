// Reading components from stored streams (form resources, stored layouts,
// designer documents) so that a stored file can create only the classes its
// kind of document holds: the stream passes through the serialized-object
// reader with the allow-list before any object is made.
#pragma once

#include "platform/classes/persistent.h"
#include "platform/classes/stream.h"
#include "uiframework/datasets/object_xml.h"

// Reads one binary component stream from Stream's position into Instance
// (a new component of the stream's class when nil; the caller owns it). A
// class outside Allowed raises EObjectXML before anything is created;
// damaged input raises the stream reader's EReadError.
TComponent* ReadAllowedComponent(TStream& Stream, const TObjectXMLClasses& Allowed,
                                 TComponent* Instance = nullptr);
