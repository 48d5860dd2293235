#include "uiframework/datasets/allowed_components.h"

#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "uiframework/datasets/xml_dom.h"

TComponent* ReadAllowedComponent(TStream& Stream, const TObjectXMLClasses& Allowed,
                                 TComponent* Instance) {
  TXmlDocument doc;
  TXmlNode root = doc.CreateDocumentElement("object");
  ObjectBinaryToXML(Stream, root);
  TMemoryStream checked;
  ObjectXMLToBinary(root, Allowed, checked);
  checked.SetPosition(0);
  return ReadComponentFromStream(&checked, Instance);
}
