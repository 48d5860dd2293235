/*
 * Enables a button only while a set of edits all hold text. The constructor finds the controls by
 * name and listens to each edit; a change in one of them runs the same full check over the whole
 * set, so no count of filled edits has to be kept. The object deletes itself when the owner
 * announces its destruction.
 */
#include "uiframework/forms/shell/ok_button_disable.h"

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "descriptions/components/component_utils.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"

namespace {

template <class T>
T* Named(TComponent* owner, const std::string& name) {
  auto* found = As<T>(FindComponentByName(owner, name, true));
  if (found == nullptr) throw EError(Format("Не найден элемент диалога \"%s\".", name.c_str()));
  return found;
}

}  // namespace

TOkButtonDisableHandler::TOkButtonDisableHandler(TComponent* Owner, const std::string& ButtonName,
                                                 const std::vector<std::string>& EditNames)
    : owner_(Owner), button_(Named<TButton>(Owner, ButtonName)) {
  // All lookups come before the first InstallEventHandler: a missing name raises here, with
  // nothing registered that would point to the half-built object.
  for (const auto& name : EditNames) edits_.push_back(Named<TEdit>(Owner, name));
  for (TEdit* edit : edits_)
    InstallEventHandler(edit, kEvControlChange,
                        TComEventHandler::Bind<&TOkButtonDisableHandler::hnd_Change>(this));
  InstallEventHandler(owner_, kEvBeforeFree,
                      TComEventHandler::Bind<&TOkButtonDisableHandler::hnd_OwnerFree>(this));
  Update();
}

TOkButtonDisableHandler::~TOkButtonDisableHandler() {
  for (TEdit* edit : edits_)
    RemoveEventHandler(edit, kEvControlChange,
                       TComEventHandler::Bind<&TOkButtonDisableHandler::hnd_Change>(this));
  RemoveEventHandler(owner_, kEvBeforeFree,
                     TComEventHandler::Bind<&TOkButtonDisableHandler::hnd_OwnerFree>(this));
}

void TOkButtonDisableHandler::Update() {
  bool filled = true;
  // The text is not trimmed, so a single blank counts as filled; with no edits at all the button
  // ends up enabled.
  for (TEdit* edit : edits_) filled = filled && !edit->Text().empty();
  button_->SetEnabled(filled);
}

void TOkButtonDisableHandler::hnd_Change(TComEvent&) { Update(); }

void TOkButtonDisableHandler::hnd_OwnerFree(TComEvent&) { FreeObject(this); }
