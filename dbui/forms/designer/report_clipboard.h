// The report designer's clipboard: the selected objects as text on the
// system clipboard, and such text pasted back as new objects of the current
// page.
//
// The text (plain text on the system clipboard):
//
//   "#FR3 clipboard#" LF CR
//   <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="100" .../>
//   <TfrxMasterData Name="MasterData1" .../>...
//
// one element per copied object with the model's XML attributes (frx_xml.h)
// and no separator between the elements; a band's children follow it as
// elements of their own. Lefts count from the smallest absolute left of the
// selection, tops are absolute and count from the smallest absolute top.
// Pasted text comes from outside the program: it is read by the model's
// guarded reader, which creates only classes of the report model.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TActionList;
class TfrxComponent;
class TfrxPage;
class TfrxPictureCache;
class tDesignerFormHandler;

inline constexpr char kReportClipboardHeader[] = "#FR3 clipboard#";

class tReportClipboard : public TSBaseClass {
  KALO_CLASS(tReportClipboard, TSBaseClass)
 public:
  // Works on the handler's current page, objects, selection and report;
  // the handler must outlive the clipboard.
  explicit tReportClipboard(tDesignerFormHandler* Handler);

  tDesignerFormHandler* Handler() const { return handler_; }
  // The designed report's picture cache (the designer sets it with the
  // report): a copied picture object whose picture is empty takes it from
  // here by its index, and a pasted one's picture is added to it. Copied
  // pictures travel by index into the program's store of the last copy, so
  // a paste into the same or another report gets them back; a picture
  // index from a text of another program gives an empty picture.
  TfrxPictureCache* PictureCache() const { return pictureCache_; }
  void SetPictureCache(TfrxPictureCache* Value) { pictureCache_ = Value; }

  // Binds the clipboard actions of Actions ("Action_ReportClipboard_Cut",
  // "_Copy", "_Paste", "_Delete", by their category).
  void BindActions(TActionList* Actions);

  bool GetCopyAvailable() const;
  // False on any failure while the clipboard is asked.
  bool GetPasteAvailable() const;
  void Copy();
  void Paste();
  // The text Copy puts on the clipboard (UTF-8, as the XML form is), and
  // the paste of such a text.
  std::string CopyText() const;
  void PasteText(const std::string& Text);

 private:
  bool PageAccepts(TfrxPage* Page, TfrxComponent* Object) const;
  void hnd_Action_Execute(TComEvent& Event);
  void hnd_Action_Update(TComEvent& Event);

  tDesignerFormHandler* handler_;
  TfrxPictureCache* pictureCache_ = nullptr;
};
