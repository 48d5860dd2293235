// The text view of a binary or memo field: the field's text in an editor
// that keeps its caret and selection across a refresh of the same record,
// goes to the top when a detail dataset is requeried after its master
// moved, and takes only plain text when pasting. In a text box window Tab
// types a tab; elsewhere it moves to the next control.
#pragma once

#include <cstdint>

#include "platform/widgets/dbedits.h"
#include "platform/widgets/forms.h"

class TDataSet;

// The editor inside the memo view: a data-aware memo that can keep Tab.
class TInputMemoEdit : public TDBMemo {
  KALO_CLASS(TInputMemoEdit, TDBMemo)
 public:
  explicit TInputMemoEdit(TComponent* AOwner);
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool Value) { wantTabs_ = Value; }
  // The caret as a linear character position.
  int32_t CaretPosition() const;
  void SetCaretPosition(int32_t Value);
  void ScrollToTop();
  bool WidgetEvent(QEvent* Event) override;

 private:
  bool wantTabs_ = false;
};

class TDBInputMemo : public TFrame {
  KALO_CLASS(TDBInputMemo, TFrame)
 public:
  explicit TDBInputMemo(TComponent* AOwner);
  ~TDBInputMemo() override;

  TInputMemoEdit* Editor() const { return editor_; }
  // Stores the position as the one to restore and restores it.
  void SetCaretPosition(int32_t Position);
  // The caret now, or where it was left when the editor cannot show it.
  int32_t LastCaretPosition() const;
  void WndProc(TMessage& Message) override;

 private:
  void SavePosition();
  void RestorePosition();
  void Watch(TDataSet* DataSet);
  void hnd_Enter(TComEvent& event);
  void hnd_Exit(TComEvent& event);
  void hnd_RecordChanged(TComEvent& event);
  void hnd_DataSetChanged(TComEvent& event);
  void hnd_DetailUpdate(TComEvent& event);
  void hnd_Requery(TComEvent& event);
  void hnd_DataSetFree(TComEvent& event);

  TInputMemoEdit* editor_;
  TDataSet* watched_ = nullptr;
  int32_t savedPosition_ = -1;
  int32_t savedSelStart_ = 0;
  int32_t savedSelLength_ = 0;
  bool scrollToTop_ = false;
};

// Whether Form is a text box window (its memo takes Tab).
bool IsTextBoxWindow(TCustomForm* Form);

class TDBInputCustomBLOB;
class TIdleClient;

// Carries the caret between the text views of two document frames (the
// frame of a card and the one of its full-screen window): the source's
// position goes into the target's view once the target has one; Reverse
// brings the target's position back. Frees itself when either frame goes.
class TCursorPositionSynchronizer : public TSBaseClass {
  KALO_CLASS(TCursorPositionSynchronizer, TSBaseClass)
 public:
  TCursorPositionSynchronizer(TDBInputCustomBLOB* Source, TDBInputCustomBLOB* Target);
  ~TCursorPositionSynchronizer() override;
  // The saved position into the target's view (contract: it has one).
  void DirectSynchronize();
  // The target view's position into the source's view.
  void ReverseSynchronize();
  // Whether the target's view has been found.
  bool Synchronized() const { return targetMemo_ != nullptr; }

 private:
  void IdleSynchronize();
  void hnd_InputFree(TComEvent& event);
  TDBInputCustomBLOB* source_;
  TDBInputCustomBLOB* target_;
  TDBInputMemo* targetMemo_ = nullptr;
  TIdleClient* idle_;  // owned
  int32_t saved_ = -1;
};
