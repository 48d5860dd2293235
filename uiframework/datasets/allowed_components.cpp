/*
 * Checks a stored component stream against a list of classes before a component is read from it.
 * The stream is turned into an XML tree and written back to binary under the allow-list. Both
 * loaders read that new copy, not the stored bytes, so what was checked is what gets created.
 */
#include "uiframework/datasets/allowed_components.h"

#include "descriptions/components/component_utils.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "uiframework/datasets/xml_dom.h"

Owned<TStream> AllowedComponentStream(TStream& Stream, const TObjectXMLClasses& Allowed) {
  TXmlDocument doc;
  TXmlNode root = doc.CreateDocumentElement("object");
  ObjectBinaryToXML(Stream, root);
  auto checked = MakeOwned<TMemoryStream>();
  ObjectXMLToBinary(root, Allowed, *checked);
  // Writing left the position at the end; the reader has to begin at the first byte.
  checked->SetPosition(0);
  return Owned<TStream>(checked.release());
}

TComponent* ReadAllowedComponent(TStream& Stream, const TObjectXMLClasses& Allowed,
                                 TComponent* Instance) {
  Owned<TStream> checked = AllowedComponentStream(Stream, Allowed);
  return ReadComponentFromStream(checked.get(), Instance);
}

TComponent* LoadAllowedComponentFromResource(TComponent* Instance, TModuleHandle Module,
                                             const std::string& ResourceName,
                                             const TObjectXMLClasses& Allowed) {
  Owned<TStream> stored = ModuleResourceStream(Module, ResourceName);
  Owned<TStream> checked = AllowedComponentStream(*stored, Allowed);
  return LoadComponentFromStream(Instance, checked.get(), ResourceName);
}
