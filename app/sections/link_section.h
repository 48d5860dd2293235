// Link sections of the document and host-side cards: a browser section
// that lists the registrations referring to the card's record, shown as
// the records they refer to. The section component is "Section_" + the link
// section's name; its browser is laid out under that name ("LayoutKind").
// Opening a row opens the referred document or host side; adding does
// nothing.
#pragma once

#include <string>
#include <vector>

#include "app/sections/row_command_retarget.h"
#include "uiframework/forms/cards/card_handler.h"

// On a list's dataset: a row-command retarget is attached already.
inline constexpr char kRowCommandRetargetedAttr[] = "2BQBEWC5P";
inline constexpr char _SUnknownLinkSection[] = "Неизвестный идентификатор секции (%s).";

struct TLinkSectionDef {
  std::string Name;
  std::string Caption;
  TRowCommandLink Link;
};
// The link sections that cards may name.
const std::vector<TLinkSectionDef>& LinkSections();

class TFHLinkSection : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHLinkSection, TCommonViewEditFormHandler)
 public:
  // Name must be one of LinkSections() (else fails by contract with
  // _SUnknownLinkSection), and Form must hold the section "Section_" + Name.
  // Freed with Form.
  TFHLinkSection(tCommonViewEditForm* Form, const std::string& Name);

 private:
  void hnd_PerformBrowserRowCommand(TComEvent& Event);

  std::string name_;
  TRowCommandLink link_;
};
