/*
 * Turns the bytes of one answer into the reader's fields in a single pass. Both constructors end
 * in Parse, which walks down from the document element, settles the schema, and then takes either
 * the success or the error branch. Every look-up goes through FindNode, while IsPresent and
 * ValueOf decide what counts as content. A constructed object therefore has its Result set;
 * anything else leaves by an exception.
 */
#include "guestdomain/import/answer_reader.h"

#include "core/exceptions/exceptions.h"
#include "guestdomain/import/import_errors.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/xml_dom.h"

namespace {

// The element at the end of Path ("a\b\c"), null when a step is missing.
// From the document (FromDocument), the first step names the document
// element itself.
TXmlNode FindNode(TXmlNode Node, const std::string& Path, bool FromDocument = false) {
  // For "response\success" from the document, the first step is compared with the root's own name
  // and the second goes down to its child. A root of another name gives null, just as a missing
  // step does.
  size_t start = 0;
  while (!Node.IsNull() && start <= Path.size()) {
    const size_t end = Path.find('\\', start);
    const std::string name =
        Path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (FromDocument) {
      FromDocument = false;
      if (Node.Name() != name) return TXmlNode();
    } else {
      Node = Node.ChildElement(name);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return Node;
}

// An empty element such as "<error/>" is found by FindNode but is not present.
bool IsPresent(const TXmlNode& Node) { return !Node.IsNull() && !Node.FirstChild().IsNull(); }

std::string ValueOf(const TXmlNode& Node) {
  // Only the first child is read, so a present element that starts with a nested element gives an
  // empty text.
  const TXmlNode first = Node.FirstChild();
  return first.IsText() ? TrimmedText(first.Text()) : std::string();
}

}  // namespace

bool TXMLAnswerReader::CheckNodeExists(const TXmlNode& Node, const std::string& Path) {
  return IsPresent(FindNode(Node, Path));
}

std::string TXMLAnswerReader::GetNodeTextValue(const TXmlNode& Node, const std::string& Path,
                                               bool Required) {
  const TXmlNode found = FindNode(Node, Path);
  if (!IsPresent(found)) {
    if (Required) throw EImportXMLInvalidStructure();
    return std::string();
  }
  return ValueOf(found);
}

TXMLAnswerReader::TXMLAnswerReader(const std::string& Name) : FileName(Name) {
  std::string bytes;
  if (const int err = os::ReadWholeFile(*os::CurrentFileSystem(), FileName, &bytes); err != 0)
    RaiseLastOSError(err);
  Parse(bytes);
}

TXMLAnswerReader::TXMLAnswerReader(const std::string& Name, const std::string& Bytes)
    : FileName(Name) {
  Parse(Bytes);
}

void TXMLAnswerReader::Parse(const std::string& Bytes) {
  const auto document = TXmlDocument::Parse(Bytes);
  const TXmlNode root = document->DocumentElement();
  const TXmlNode entityType = FindNode(root, "response\\entityType", true);
  EntityType = IsPresent(entityType) ? ValueOf(entityType) : std::string();
  // Settled before the branches, because the error branch applies a rule that depends on the
  // schema.
  Schema = EntityType.empty() ? xmlasApplication : xmlasHotel;
  const TXmlNode success = FindNode(root, "response\\success", true);
  // Tested for null only: an empty "success" still enters this branch and fails there on the
  // required identifiers.
  if (!success.IsNull()) {
    if (IsPresent(FindNode(root, "response\\error", true))) throw EImportXMLInvalidStructure();
    NotificationNumber = GetNodeTextValue(success, "notificationNumber", false);
    ExternalSystemId = GetNodeTextValue(success, "externalSystemId", true);
    ExternalCaseId = GetNodeTextValue(success, "externalCaseId", true);
    UmmsId = GetNodeTextValue(success, "ummsId", true);
    Result = xmlarSuccess;
    return;
  }
  const TXmlNode error = FindNode(root, "response\\error", true);
  if (!IsPresent(error))
    throw EImportXMLInvalidData(
        Format("Файл \"%s\" не содержит данных о результате приёма.", FileName.c_str()));
  // Empty "errorMsg" elements are skipped, so an error holding nothing else is refused below.
  for (TXmlNode child = error.FirstChild(); !child.IsNull(); child = child.NextSibling())
    if (child.IsElement() && child.Name() == "errorMsg" && IsPresent(child))
      errorMessages_.push_back(ValueOf(child));
  if (errorMessages_.empty()) throw EImportXMLInvalidStructure();
  hasErrorMessages_ = true;
  ExternalSystemId = GetNodeTextValue(error, "externalSystemId", false);
  ExternalCaseId = GetNodeTextValue(error, "externalCaseId", false);
  if (CheckNodeExists(error, "xml")) {
    const TXmlNode xml = FindNode(error, "xml");
    // A hotel answer that returns the file may not carry identifiers as well; an application
    // answer may.
    if (Schema == xmlasHotel && (!ExternalSystemId.empty() || !ExternalCaseId.empty()))
      throw EImportXMLInvalidStructure();
    // The values are dropped; the two calls are made for the exception they raise when an element
    // is missing.
    GetNodeTextValue(xml, "fileName", true);
    GetNodeTextValue(xml, "fileData", true);
    Result = xmlarErrorFile;
  } else {
    Result = xmlarError;
  }
}

const std::vector<std::string>& TXMLAnswerReader::GetErrorMessages() const {
  Contract(hasErrorMessages_);
  return errorMessages_;
}

std::string TXMLAnswerReader::ErrorMessagesToString() const {
  std::string text;
  // The getter in the condition checks its contract even before the first message, so a success
  // answer fails here instead of giving an empty text.
  for (size_t i = 0; i < GetErrorMessages().size(); ++i) {
    if (i > 0) text += ";\r\n";
    text += errorMessages_[i];
  }
  return text;
}
