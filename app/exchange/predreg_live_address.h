// The live address of an imported pre-registration: the element
// "liveAddress" of the file turned into the pre-registration's address.
#pragma once

#include <functional>
#include <string>

class TDataSet;
class TPredRegXMLImporter;
class TXmlNode;

// Sets "АдрМЖСтрок" of Row from the free text of "addressObjectCombined"
// (its first child, as it stands). Warn gets the texts that accept the file
// only partly.
void ResolveLiveAddress(TPredRegXMLImporter& Importer, const TXmlNode& LiveAddress, TDataSet& Row,
                        const std::function<void(const std::string&)>& Warn);
