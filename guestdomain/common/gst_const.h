// Constants of the guest domain shared with the other record-keeping
// programs: how well a person understands Russian and the colour codes of
// those flags, the house-number modifiers of an address in the form the
// record triggers and imports pass them, and the texts of the
// administrative-protocol checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum TUnderstandsInRussianFlag : uint8_t {
  uirfDoesntKnowRussian,
  uirfNeedsTranslator,
  uirfNeedsProtocolTranslation
};
// The colour code of each flag, by its ordinal.
inline constexpr const char* FlagsToDyeMap[] = {"049.001.000", "049.002.000", "049.003.000"};

// One modifier of a house number (building, block, ...): its type code of
// "TP_MD_HS" and its text.
struct THouseNumberModifierRec {
  int32_t ModifierType = 0;
  std::string Value;
  bool operator==(const THouseNumberModifierRec&) const = default;
};
// The modifiers of an address in their order.
using THouseNumberModifierDynArray = std::vector<THouseNumberModifierRec>;

inline constexpr char SAdmProtocol_CanNotCreateForDead[] =
    "Невозможно составить адмпротокол на умершего.";
inline constexpr char SAdmProtocol_NeedCreateForParents[] =
    "Согласно ст. 2.3. КоАП РФ адмпротокол не может быть составлен на лицо, не достигшее "
    "%d-летия. Составьте протокол по ст. 5.35 КоАП РФ на родителей несовершеннолетнего лица.";
