// Two more views of a field's text: a read-only viewer of a text in a
// given code page ("cp1251" or "cp866") with its toolbar (print, copy,
// find), and the page preview of an OEM text through the text editor frame.
#pragma once

#include <memory>
#include <string>

#include "platform/widgets/dbedits.h"
#include "platform/widgets/rich_view.h"
#include "uiframework/forms/input/blob_input.h"

class TEditorSearch;
class TFrame_rvEditor;

class TMDBATViewer : public TMemo {
  KALO_CLASS(TMDBATViewer, TMemo)
 public:
  // Encoding: "cp1251" or "cp866" (anything else breaks a contract).
  TMDBATViewer(TComponent* AOwner, const std::string& Encoding);
  ~TMDBATViewer() override;
  TFieldDataLink* DataLink() const { return link_.get(); }
  void WndProc(TMessage& Message) override;

 protected:
  // The text shown for the field's bytes.
  virtual std::u16string FieldText(const std::string& Bytes);

 private:
  void DataChange(TObject*);
  Owned<TFieldDataLink> link_;
  bool oem_;
};

// An office document of a field (a Word or Excel file) shown as its text,
// which the office suite extracts; without the suite, or when it cannot
// read the bytes, a line that sends the user to the outside program.
class TMDBOfficeViewer : public TMDBATViewer {
  KALO_CLASS(TMDBOfficeViewer, TMDBATViewer)
 public:
  // Extension: the document's kind as the suite knows it ("doc", "xls").
  TMDBOfficeViewer(TComponent* AOwner, const std::string& Extension);

 protected:
  std::u16string FieldText(const std::string& Bytes) override;

 private:
  std::string extension_;
};

inline constexpr char _SNoOfficeText[] =
    "Текст документа недоступен: откройте документ во внешней программе.";

class TToolBarForATViewerText : public TAbstractToolBar {
  KALO_CLASS(TToolBarForATViewerText, TAbstractToolBar)
 public:
  // Control must be a TMDBATViewer.
  TToolBarForATViewerText(TDBInputCustomBLOB* BLOBInput, TControl* Control);
  ~TToolBarForATViewerText() override;
  TEditorSearch* Search() const { return search_.get(); }

 protected:
  std::string GetKnownActions() override;
  void DoActionExecute(TCustomAction* Action) override;
  void DoActionUpdate(TCustomAction* Action) override;

 private:
  TMDBATViewer* viewer_;
  std::unique_ptr<TEditorSearch> search_;
};

// The RTF document's toolbar: "Открыть редактор RTF" opens the document
// of the field in a window of its own with the standard rich-text editor
// (its fonts, tables and spelling), which writes it back into the field
// when asked.
class TToolBarForRTF : public TAbstractToolBar {
  KALO_CLASS(TToolBarForRTF, TAbstractToolBar)
 public:
  TToolBarForRTF(TDBInputCustomBLOB* BLOBInput, TControl* Control);
  // The editor window once opened (owned by the toolbar; hidden, not
  // freed, when closed).
  TForm* EditorForm() const { return editorForm_; }
  TFrame_rvEditor* EditorFrame() const { return editor_; }
  TRichView* Editor() const;

 protected:
  std::string GetKnownActions() override { return "\rEditRTF\r"; }
  void DoActionExecute(TCustomAction* Action) override;

 private:
  void EditRTF();
  // Asks to save a changed document: Cancel keeps the window open, Yes
  // writes the document into the field once the record may be edited.
  void hnd_CloseQuery(TObject* Sender, bool& CanClose);
  TForm* editorForm_ = nullptr;
  TFrame_rvEditor* editor_ = nullptr;
};

// An RTF document of a field, shown read only (its editor is not here).
class TDBInputRTFView : public TRichView {
  KALO_CLASS(TDBInputRTFView, TRichView)
 public:
  explicit TDBInputRTFView(TComponent* AOwner);
  ~TDBInputRTFView() override;
  TFieldDataLink* DataLink() const { return link_.get(); }
  void WndProc(TMessage& Message) override;

 private:
  void DataChange(TObject*);
  Owned<TFieldDataLink> link_;
};

class TMDBPreview : public TFrame {
  KALO_CLASS(TMDBPreview, TFrame)
 public:
  explicit TMDBPreview(TComponent* AOwner);
  ~TMDBPreview() override;
  TFrame* Editor() const { return editor_; }
  TFieldDataLink* DataLink() const { return link_.get(); }
  void WndProc(TMessage& Message) override;

 private:
  void DataChange(TObject*);
  Owned<TFieldDataLink> link_;
  TFrame* editor_;
};
