// The start and end of the guest-domain library: the guest tables' cards,
// form handlers, validators, presets, duplicate rules, triggers, browser
// plug-ins, descriptions and start checks reach the framework only through
// application-wide handlers, installed here in one order and removed in the
// same order. The program starts this unit after the framework and before
// its own units, so that its handlers, installed later, run first.
#pragma once

#include <span>
#include <string_view>

// The card frame of each guest table (exact names), in the frames' order.
struct TGuestcoreCardFrame {
  std::string_view TableName;
  std::string_view FrameId;
};
std::span<const TGuestcoreCardFrame> GuestcoreCardFrames();

// The attribute of a dataset through which a legal representative may be
// added outside a registration's card.
inline constexpr char kLegReprInsertAllowedAttr[] = "B6VM3C6HU";

// Installs (true) or removes (false) every application handler of the
// guest domain, in the same order either way.
void SetupGuestcoreHandlers(bool Install);

// The unit: the first start makes sure the embedded Python engine runs and
// installs the handlers; a second start only counts, and only the stop
// matching the first start removes them (and ends the engine when that
// start had started it).
void GuestcoreCnstr(bool Start);
