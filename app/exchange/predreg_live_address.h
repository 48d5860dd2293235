// The live address of an imported pre-registration: the element
// "liveAddress" of the file turned into the key of an "ADDRESS" record. An
// address with exactly the same parts and modifiers is reused; otherwise a
// new one is made, coded (its region, settlement and street are address
// objects of the register, "ТипАдреса" 1) or decomposed (region only, the
// other parts as texts in its "A_N_FIAS" row, "ТипАдреса" 2), with its
// modifiers in "MDF_ADDR".
#pragma once

#include <functional>
#include <string>

class TDataSet;
class TPredRegXMLImporter;
class TXmlNode;

// Sets "КодАдреса" of Row (no address found or made: left empty) or, for
// free text ("addressObjectCombined"), "АдрМЖСтрок". Warn gets the texts
// that accept the file only partly. Raises the import's refusals and the
// database's errors; the importer keeps the pre-registration without
// address then.
void ResolveLiveAddress(TPredRegXMLImporter& Importer, const TXmlNode& LiveAddress, TDataSet& Row,
                        const std::function<void(const std::string&)>& Warn);
