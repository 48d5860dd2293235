// The report's XML form, shared by the writer and the reader.
//
// A report is one document in UTF-8:
//
//   <?xml version="1.0" encoding="utf-8"?>            (lines end in CR LF)
//   <TfrxReport Version="1" Name="..." Prop="..." ...>
//     <Datasets>
//       <item DataSet="frxDBDataset1" DataSetName="Guests"/>
//     </Datasets>
//     <TfrxDataPage Name="Data" ...>
//       <TfrxDBDataset Name="frxDBDataset1" UserName="Guests"/>
//     </TfrxDataPage>
//     <TfrxReportPage Name="Page1" ...>
//       <TfrxMasterData Name="MasterData1" DataSet="frxDBDataset1" ...>
//         <TfrxMemoView Name="Memo1" Memo.Text="[Guests.&quot;Name&quot;]" .../>
//       ...
//
// - One element per object, named by its class, children nested in design
//   order, indented by two blanks a level.
// - One attribute per published property whose value differs from a new
//   object of the same class, in the order the class publishes them, the
//   name first. Properties of nested objects (fonts, frames, display
//   formats, options) are written as "Property.SubProperty".
// - Values: integers and sets (bit n = element n) in decimal; enumerations
//   by name ("haCenter", "True"); floating point numbers in the shortest
//   text that reads back equal, with a point; texts as they are (entities
//   for & < > " and character references for CR, LF and TAB); a list of
//   lines ("Memo.Text") as its lines ended by CR LF; a picture as the hex
//   digits of its PNG file; a reference to another object by the object's
//   name. Events are not stored.
// - "Version" is the form's version, 1; "Datasets" lists the report's used
//   data connectors by name.
//
// The reader works on outside text (report files, the clipboard): it
// creates only classes of the report model, refuses unknown elements,
// properties and values, bounds the nesting and the size of every value,
// and reads no DTD, no entity and nothing from the network.
#pragma once

#include <string>
#include <string_view>

#include "platform/widgets/reportpack/frx_report.h"

inline constexpr int kFrxXmlVersion = 1;
// Nesting of objects below the report; deeper input is refused.
inline constexpr int kFrxMaxNesting = 32;
// The most objects one reading creates: every object joins its owner's
// component list, which tells all its members of each newcomer.
inline constexpr int kFrxMaxObjects = 10000;
// The largest XML text a reader takes (after decompression).
inline constexpr size_t kFrxMaxXmlBytes = 64u << 20;
// The largest picture (PNG bytes) a picture attribute may carry.
inline constexpr size_t kFrxMaxPictureBytes = 16u << 20;

class TfrxXMLSerializer {
 public:
  // Owner: the report that read objects belong to and in which references
  // are resolved; may be nil for writing.
  explicit TfrxXMLSerializer(TfrxReport* Owner) : owner_(Owner) {}

  // The stored properties of Obj but its name, each as a blank, the
  // name, "=" and the quoted value.
  std::string ObjToXML(TfrxComponent* Obj);
  // The element of Obj with its children, indented by Level levels, each
  // line ended by CR LF.
  std::string ObjToXMLElement(TfrxComponent* Obj, int Level = 0);
  // Creates the object (and its children) that the element Text describes
  // inside Parent (a page or a band of the owner report). Its own "Name"
  // is not applied but returned in *Name, for the caller to decide.
  // Raises EfrxReadError for text that is no such element.
  TfrxComponent* ReadComponentStr(TfrxComponent* Parent, std::string_view Text,
                                  std::string* Name = nullptr);

 private:
  TfrxReport* owner_;
};

// The next element of Text from *Pos on (blanks and line breaks before it
// skipped), children included, and *Pos moved past it: the way through a
// text of several elements one after the other, as the clipboard holds.
// Empty, with *Pos at the end, when no element follows. Raises
// EfrxReadError for a cut or malformed element and for processing
// instructions and DTDs, which no reader of the model takes.
std::string NextXMLElement(std::string_view Text, size_t* Pos);

// The whole report as its XML document, and read back from one (the report
// is cleared first; on an error it is left empty and EfrxReadError raised).
std::string ReportToXML(TfrxReport* Report);
void ReportFromXML(TfrxReport* Report, std::string_view Xml);
