#include "app/exchange/predreg_live_address.h"

#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/xml_dom.h"

void ResolveLiveAddress(TPredRegXMLImporter&, const TXmlNode& LiveAddress, TDataSet& Row,
                        const std::function<void(const std::string&)>&) {
  const TXmlNode combined = LiveAddress.ChildElement("addressObjectCombined");
  if (combined.IsNull() || combined.FirstChild().IsNull()) return;
  Row.FieldByName("АдрМЖСтрок")->SetAsString(combined.FirstChild().Text());
}
