// The special record cards of the rights tables, answered ahead of the
// framework's default cards: a role ("RTROLES") gets the role card with its
// TFHRole, a right object ("RTRTOBJ") its card with TFHRightObject, an
// elementary right ("RTELRIGT") and an attribute ("RTATTR") their plain
// cards, an attribute's binding to subjects and objects ("RTATOBSB") its
// card with TFHAttributesToSubjectsAndObjects and a right object's
// attribute value ("RTRTOBAT") its card with TFHAttributeInObjectRight
// (attribute_cards.h). The technical data of a card of a table with
// "РазрабРоли" (but "RTROLDEV") show that developer. Nothing is installed
// while the program uses the older rights scheme.
#pragma once

void InstallAuthorizationForms(bool Install);
