/*
 * Turns the designer's selection into a header line plus one XML element per object, and builds
 * new objects on the current page from such text. Action events lead through the suffix of the
 * action's name to copying, deleting or pasting. Both directions work on the handler's live page
 * and selection, and pasting also extends its object list. Pictures do not travel in the text:
 * copying fills a program-wide store and writes indexes into it, which pasting looks up, so the
 * indexes hold until the next copy refills the store.
 */
#include "dbui/forms/designer/report_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

#include "core/bus/bus.h"
#include "dbui/forms/designer/designer_form.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/reportpack/frx_xml.h"

namespace {

constexpr double kNoMinimum = 100000;
const char kClipboardPrefix[] = "Action_ReportClipboard_";

bool IsSingleBand(TfrxComponent* c) {
  return c->Is<TfrxReportTitle>() || c->Is<TfrxReportSummary>() || c->Is<TfrxPageHeader>() ||
         c->Is<TfrxPageFooter>() || c->Is<TfrxColumnHeader>() || c->Is<TfrxColumnFooter>();
}

bool IsDotMatrixObject(TfrxComponent* c) {
  return c->Is<TfrxDMPMemoView>() || c->Is<TfrxDMPLineView>() || c->Is<TfrxDMPCommand>();
}

// The lines of Text (CR, LF or CR LF end one) after the first, each ended
// by CR LF.
std::string WithoutFirstLine(const std::string& Text) {
  // The header ends in LF CR, which counts as two line ends: "H\n\r<a/>" becomes "\r\n<a/>\r\n",
  // an empty line and then the elements. A last line without an ending gets one too.
  std::string out;
  size_t i = 0;
  bool first = true;
  while (i < Text.size()) {
    size_t end = Text.find_first_of("\r\n", i);
    std::string line = Text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (!first) out += line + "\r\n";
    first = false;
    if (end == std::string::npos) break;
    i = end + (Text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

// The pictures of the last copy, by the indexes its text carries. They are
// the program's, not one report's, so that a paste into another report
// (another designer, or the same after it opened another report) finds
// them.
TfrxPictureCache& CopiedPictures() {
  static TfrxPictureCache pictures;
  return pictures;
}

}  // namespace

tReportClipboard::tReportClipboard(tDesignerFormHandler* Handler) : handler_(Handler) {}

void tReportClipboard::BindActions(TActionList* Actions) {
  for (int i = 0; i < Actions->ActionCount(); ++i) {
    TContainedAction* action = Actions->Actions(i);
    if (action->Category() != "Action_ReportClipboard") continue;
    InstallEventHandler(action, kEvActionExecute,
                        TComEventHandler::Bind<&tReportClipboard::hnd_Action_Execute>(this));
    InstallEventHandler(action, kEvActionUpdate,
                        TComEventHandler::Bind<&tReportClipboard::hnd_Action_Update>(this));
  }
}

void tReportClipboard::hnd_Action_Update(TComEvent& Event) {
  auto* action = As<TCustomAction>(EventObject(Event));
  std::string suffix;
  if (action == nullptr || !HasPrefix(action->Name(), kClipboardPrefix, suffix)) return;
  // Cut, Copy and Delete all depend on the selection; Paste alone asks the system clipboard.
  action->SetEnabled(suffix == "Paste" ? GetPasteAvailable() : GetCopyAvailable());
  Event.Handled = true;
}

void tReportClipboard::hnd_Action_Execute(TComEvent& Event) {
  auto* action = As<TCustomAction>(EventObject(Event));
  std::string suffix;
  if (action == nullptr || !HasPrefix(action->Name(), kClipboardPrefix, suffix)) return;
  tReportDesigner* surface = handler_->Workspace();
  if (suffix == "Cut") {
    // The text must be made first, because it is read from the selected objects that the next call
    // deletes.
    Copy();
    surface->DeleteObjects();
  } else if (suffix == "Copy") {
    Copy();
  } else if (suffix == "Delete") {
    surface->DeleteObjects();
  } else if (suffix == "Paste") {
    Paste();
    surface->Invalidate();
    surface->SimulateMove();
  }
  Event.Handled = true;
}

bool tReportClipboard::GetCopyAvailable() const { return !handler_->Selection().empty(); }

bool tReportClipboard::GetPasteAvailable() const {
  try {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    return clipboard->text().startsWith(QLatin1String(kReportClipboardHeader));
  } catch (...) {
    return false;
  }
}

void tReportClipboard::Copy() {
  QGuiApplication::clipboard()->setText(QString::fromUtf8(CopyText()));
}

// Although const, this replaces the program-wide picture store, so calling it makes the picture
// indexes of earlier clipboard text stale. Without a current page it returns the bare header and
// leaves the store alone.
std::string tReportClipboard::CopyText() const {
  std::string text = std::string(kReportClipboardHeader) + "\n\r";
  TfrxPage* page = handler_->CurrentPage();
  const tDesignObjects& selection = handler_->Selection();
  if (page == nullptr) return text;
  auto selected = [&](TfrxComponent* c) {
    return std::find(selection.begin(), selection.end(), c) != selection.end();
  };
  CopiedPictures().Clear();
  double minLeft = kNoMinimum, minTop = kNoMinimum;
  for (TfrxComponent* c : selection) {
    // The page and the report get no element of their own, so their positions must not pull the
    // minimum down.
    if (c == page || c->Is<TfrxReport>()) continue;
    minLeft = std::min(minLeft, c->AbsLeft());
    minTop = std::min(minTop, c->AbsTop());
  }
  auto element = [&](TfrxComponent* object) {
    auto* copy = static_cast<TfrxComponent*>(object->ClassType()->CreateInstance());
    copy->SetParent(page);
    auto* picture = As<TfrxPictureView>(object);
    // The flags are set on the original because Assign reads from it, and are switched back
    // straight afterwards so that they affect this one copy.
    if (picture != nullptr) {
      // The copy carries the picture's index in the cache, not its bytes.
      picture->SetStoreImageIndex(true);
      picture->SetStorePicture(false);
    }
    copy->Assign(object);
    if (picture != nullptr) {
      picture->SetStoreImageIndex(false);
      picture->SetStorePicture(true);
      // The object's own image comes first, then the designed report's cache by the old index. The
      // copy's index is then replaced by one into the copy store, or -1 when there is no image.
      QImage image = picture->Picture()->Image();
      if (image.isNull() && pictureCache_ != nullptr)
        image = pictureCache_->Get(picture->ImageIndex());
      static_cast<TfrxPictureView*>(copy)->SetImageIndex(
          image.isNull() ? -1 : CopiedPictures().Add(image));
    }
    copy->SetLeft(copy->Left() - minLeft);
    // The absolute top lets a paste find the band again: with a band at 100, its child at 10
    // inside it and a minimum of 100, the band is written at 0 and the child at 10.
    copy->SetTop(object->AbsTop() - minTop);
    TfrxXMLSerializer serializer(copy->Report());
    std::string out = "<" + std::string(object->ClassName()) + " Name=\"" + object->Name() + "\"" +
                      serializer.ObjToXML(copy) + "/>";
    FreeObject(copy);
    return out;
  };
  // Elements follow the page's object order, not the order of selection.
  for (TfrxComponent* c : page->AllObjects()) {
    if (!selected(c)) continue;
    text += element(c);
    if (!c->Is<TfrxBand>()) continue;
    std::vector<TfrxComponent*> children = c->Objects();
    // A band selected without any of its children brings all its direct children along. If one of
    // them is selected, the outer loop writes the selected ones, and adding them here would
    // duplicate them.
    if (std::none_of(children.begin(), children.end(), selected))
      for (TfrxComponent* child : children) text += element(child);
  }
  return text;
}

bool tReportClipboard::PageAccepts(TfrxPage* Page, TfrxComponent* Object) const {
  bool accepted = true;
  if (Object->Is<TfrxDialogControl>() && Page->Is<TfrxReportPage>()) accepted = false;
  if (Page->Is<TfrxDialogPage>() && !Object->Is<TfrxDialogComponent>() &&
      !Object->Is<TfrxDialogControl>())
    accepted = false;
  if (IsDotMatrixObject(Object) && !Page->Is<TfrxDMPPage>()) accepted = false;
  if (Page->Is<TfrxDMPPage>() && !Object->Is<TfrxBand>() && !IsDotMatrixObject(Object))
    accepted = false;
  // These kinds skip the data page test below, so a data page can take them if the earlier rules
  // agree; a band, for example, is refused there.
  if (Object->Is<TfrxCustomLineView>() || Object->Is<TfrxCustomMemoView>() ||
      Object->Is<TfrxShapeView>() || Object->Is<TfrxDialogComponent>())
    return accepted;
  return Page->Is<TfrxDataPage>() ? false : accepted;
}

void tReportClipboard::Paste() { PasteText(QGuiApplication::clipboard()->text().toStdString()); }

void tReportClipboard::PasteText(const std::string& Text) {
  TfrxPage* page = handler_->CurrentPage();
  tDesignObjects& selection = handler_->Selection();
  tDesignObjects& objects = handler_->Objects();
  if (page == nullptr) return;
  TfrxReport* report = handler_->GetReport();
  // The header is not checked here: the first line is dropped whatever it says.
  selection.clear();
  const std::string body = WithoutFirstLine(Text);
  std::vector<TfrxComponent*> pasted;
  TfrxXMLSerializer serializer(report);
  size_t pos = 0;
  while (pos < body.size()) {
    std::string name;
    TfrxComponent* object = nullptr;
    try {
      std::string xml = NextXMLElement(body, &pos);
      if (xml.empty()) break;
      object = serializer.ReadComponentStr(page, xml, &name);
    } catch (const Exception&) {
      // What was pasted before the damaged element stays.
      break;
    }
    if (object == nullptr) break;
    if (IsSingleBand(object)) {
      bool taken = false;
      for (TfrxComponent* c : page->Objects())
        taken = taken || (c != object && c->InheritsFrom(object->ClassType()));
      // A refused band never enters the pasted list, so its children stay on the page unless
      // another pasted band covers their top.
      if (taken) {
        FreeObject(object);
        continue;
      }
    }
    if (!PageAccepts(page, object)) {
      FreeObject(object);
      continue;
    }
    if (auto* picture = As<TfrxPictureView>(object)) {
      QImage image = CopiedPictures().Get(picture->ImageIndex());
      picture->Picture()->SetImage(image);
      // The designed report keeps the pasted picture in its own cache too.
      picture->SetImageIndex(
          image.isNull() || pictureCache_ == nullptr ? -1 : pictureCache_->Add(image));
    }
    if (!object->Is<TfrxBand>()) {
      // Searches backwards through the bands of this paste, so the latest one covering the top
      // wins and a band must precede its children in the text. With a band at 100 and height 50, a
      // top of 110 becomes 10 inside it, while 150 is already outside.
      for (auto it = pasted.rbegin(); it != pasted.rend(); ++it) {
        TfrxComponent* band = *it;
        if (!band->Is<TfrxBand>() || object->Top() < band->Top() ||
            object->Top() >= band->Top() + band->Height())
          continue;
        object->SetParent(band);
        object->SetTop(object->Top() - band->Top());
        break;
      }
    }
    // The copied name is kept if the report has no such object, as when pasting into another
    // report.
    if (!name.empty() && report->FindObject(name) == nullptr)
      object->SetName(name);
    else
      object->CreateUniqueName();
    if (auto* printed = As<TfrxReportComponent>(object)) printed->SetGroupIndex(0);
    pasted.push_back(object);
    // New objects go before the last two entries: with five entries the index is 3, and with fewer
    // than two it is 0 instead of wrapping below zero.
    size_t at = objects.size() - std::min<size_t>(2, objects.size());
    std::vector<TfrxComponent*> inside = object->AllObjects();
    inside.insert(inside.begin(), object);
    objects.insert(objects.begin() + long(at), inside.begin(), inside.end());
    // Objects placed in a band are left out of the selection; their band is selected instead.
    if (object->Parent() == page) selection.push_back(object);
    object->OnPaste();
  }
  // The selection is not left empty when nothing was pasted.
  if (selection.empty()) selection.push_back(page);
}
