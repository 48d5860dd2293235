// Reading components from stored streams (form resources, stored layouts,
// designer documents) so that a stored file can create only the classes its
// kind of document holds: the stream passes through the serialized-object
// reader with the allow-list before any object is made.
#pragma once

#include <string>

#include "core/sys/resources.h"
#include "platform/classes/persistent.h"
#include "platform/classes/stream.h"
#include "uiframework/datasets/object_xml.h"

// The binary component stream read from Stream's position, written anew
// once every class it names was found in Allowed (EObjectXML otherwise;
// damaged input raises the stream reader's EReadError). Nothing is created.
Owned<TStream> AllowedComponentStream(TStream& Stream, const TObjectXMLClasses& Allowed);

// Reads one binary component stream from Stream's position into Instance
// (a new component of the stream's class when nil; the caller owns it). A
// class outside Allowed raises EObjectXML before anything is created;
// damaged input raises the stream reader's EReadError.
TComponent* ReadAllowedComponent(TStream& Stream, const TObjectXMLClasses& Allowed,
                                 TComponent* Instance = nullptr);

// The form, frame or other component stored as the module's RCDATA
// resource, loaded through the one component loader (LoadComponentFromStream
// of component_utils.h) after the allow-list check. EResNotFound when the
// module has no such resource.
TComponent* LoadAllowedComponentFromResource(TComponent* Instance, TModuleHandle Module,
                                             const std::string& ResourceName,
                                             const TObjectXMLClasses& Allowed);
