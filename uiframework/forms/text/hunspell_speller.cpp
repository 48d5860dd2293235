#include "uiframework/forms/text/hunspell_speller.h"

#include <filesystem>

#include "platform/os/dynlib.h"

std::vector<std::string> SpellDictionaryFolders = {"/usr/share/hunspell"};

namespace {

struct Hunhandle;
// The library's C entry points.
struct THunspellApi {
  Hunhandle* (*Create)(const char* Aff, const char* Dic) = nullptr;
  void (*Destroy)(Hunhandle*) = nullptr;
  int (*Spell)(Hunhandle*, const char* Word) = nullptr;
  char* (*Encoding)(Hunhandle*) = nullptr;
  int (*Suggest)(Hunhandle*, char*** List, const char* Word) = nullptr;
  void (*FreeList)(Hunhandle*, char*** List, int Count) = nullptr;
  int (*Add)(Hunhandle*, const char* Word) = nullptr;
  bool Loaded = false;
};

const THunspellApi& Api() {
  static const THunspellApi api = [] {
    THunspellApi a;
    std::string error;
    void* lib = os::LoadLibraryByName(kHunspellLibrary, &error);
    if (lib == nullptr) return a;
    auto proc = [lib](const char* name) { return os::LibraryProcedure(lib, name); };
    a.Create = reinterpret_cast<decltype(a.Create)>(proc("Hunspell_create"));
    a.Destroy = reinterpret_cast<decltype(a.Destroy)>(proc("Hunspell_destroy"));
    a.Spell = reinterpret_cast<decltype(a.Spell)>(proc("Hunspell_spell"));
    a.Encoding = reinterpret_cast<decltype(a.Encoding)>(proc("Hunspell_get_dic_encoding"));
    a.Suggest = reinterpret_cast<decltype(a.Suggest)>(proc("Hunspell_suggest"));
    a.FreeList = reinterpret_cast<decltype(a.FreeList)>(proc("Hunspell_free_list"));
    a.Add = reinterpret_cast<decltype(a.Add)>(proc("Hunspell_add"));
    a.Loaded = a.Create && a.Destroy && a.Spell && a.Encoding && a.Suggest && a.FreeList && a.Add;
    return a;
  }();
  return api;
}

std::unique_ptr<THunspellSpeller>& Held() {
  static std::unique_ptr<THunspellSpeller> held;
  return held;
}

}  // namespace

struct THunspellSpeller::Dictionary {
  Hunhandle* handle = nullptr;
  bool utf8 = true;
  ~Dictionary() {
    if (handle != nullptr) Api().Destroy(handle);
  }
  std::string Encode(const QString& Word) const {
    return utf8 ? Word.toStdString() : Word.toLatin1().toStdString();
  }
  QString Decode(const char* Text) const {
    return utf8 ? QString::fromUtf8(Text) : QString::fromLatin1(Text);
  }
  // Whether the word can be written in the dictionary's encoding at all.
  bool Holds(const QString& Word) const {
    if (utf8) return true;
    for (QChar c : Word)
      if (c.unicode() > 0xFF) return false;
    return true;
  }
};

THunspellSpeller::THunspellSpeller() {
  const THunspellApi& api = Api();
  if (!api.Loaded) return;
  namespace fs = std::filesystem;
  for (const std::string& folder : SpellDictionaryFolders) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
      const fs::path dic = entry.path();
      if (dic.extension() != ".dic") continue;
      fs::path aff = dic;
      aff.replace_extension(".aff");
      if (!fs::exists(aff, ec)) continue;
      auto d = std::make_unique<Dictionary>();
      d->handle = api.Create(aff.c_str(), dic.c_str());
      if (d->handle == nullptr) continue;
      const char* encoding = api.Encoding(d->handle);
      const std::string name = encoding != nullptr ? encoding : "";
      if (name == "UTF-8" || name == "utf-8") {
        d->utf8 = true;
      } else if (name == "ISO8859-1" || name == "ISO-8859-1") {
        d->utf8 = false;
      } else {
        continue;
      }
      dictionaries_.push_back(std::move(d));
    }
  }
}

THunspellSpeller::~THunspellSpeller() = default;

THunspellSpeller& THunspellSpeller::Instance() {
  if (Held() == nullptr) Held().reset(new THunspellSpeller);
  return *Held();
}

void THunspellSpeller::Reload() { Held().reset(new THunspellSpeller); }

bool THunspellSpeller::Spell(const QString& Word) const {
  if (ignored_.count(Word) != 0) return true;
  for (const auto& d : dictionaries_)
    if (d->Holds(Word) && Api().Spell(d->handle, d->Encode(Word).c_str()) != 0) return true;
  return false;
}

QStringList THunspellSpeller::Suggest(const QString& Word) const {
  QStringList all;
  for (const auto& d : dictionaries_) {
    if (!d->Holds(Word)) continue;
    char** list = nullptr;
    const int n = Api().Suggest(d->handle, &list, d->Encode(Word).c_str());
    for (int i = 0; i < n; ++i) {
      const QString s = d->Decode(list[i]);
      if (!all.contains(s)) all << s;
    }
    if (list != nullptr) Api().FreeList(d->handle, &list, n);
  }
  return all;
}

void THunspellSpeller::AddToDictionary(const QString& Word) {
  for (const auto& d : dictionaries_)
    if (d->Holds(Word)) Api().Add(d->handle, d->Encode(Word).c_str());
}
