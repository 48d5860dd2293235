// Spelling through the Hunspell library, loaded by name at run time, over
// every dictionary pair (".aff" and ".dic") found in the dictionary
// folders. Words are given as Unicode and converted to each dictionary's
// own encoding; dictionaries in an encoding other than UTF-8 or ISO8859-1
// are passed over. Words that the user ignores are kept for the process.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Where dictionaries are looked for (the system's folder at first).
extern std::vector<std::string> SpellDictionaryFolders;
// The library's file name.
inline constexpr char kHunspellLibrary[] = "libhunspell-1.7.so.0";

class THunspellSpeller {
 public:
  // The process's speller, made on first use from the folders of that time.
  static THunspellSpeller& Instance();
  // Loads again from the folders (after a test changed them).
  static void Reload();

  bool HasDictionaries() const { return !dictionaries_.empty(); }
  // True for a word any dictionary takes, or one the user ignores or added.
  bool Spell(const QString& Word) const;
  // The suggestions of the dictionaries, in their order, without repeats.
  QStringList Suggest(const QString& Word) const;
  void Ignore(const QString& Word) { ignored_.insert(Word); }
  // Into every dictionary for the process.
  void AddToDictionary(const QString& Word);

  ~THunspellSpeller();

 private:
  THunspellSpeller();
  struct Dictionary;
  std::vector<std::unique_ptr<Dictionary>> dictionaries_;
  std::set<QString> ignored_;
};
