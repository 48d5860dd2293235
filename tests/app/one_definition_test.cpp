// The program loads all its libraries into one process, where the dynamic
// linker binds each exported name to one definition: a class or function
// defined in two libraries would run one library's code (a destructor, a
// class record) for the other's objects. Inline and template code is weak
// and shared by design; a strong definition must come from one library only,
// and a class record (vtable, typeinfo) belongs to one class.
#include <cxxabi.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The program's libraries this test process has loaded: the program's own
// library and all it links, never stale files of an older build.
std::vector<std::string> LoadedLibraries() {
  std::vector<std::string> found;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        const size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.rfind("libkalo-", 0) == 0)
          static_cast<std::vector<std::string>*>(data)->push_back(path);
        return 0;
      },
      &found);
  return found;
}

struct Definition {
  std::string name;
  bool strong = false;  // code or data of its own, not inline or template code
  std::string size;     // hexadecimal, empty when nm gives none
};

// The names Library defines and exports, without the linker's own section
// markers and without function-local statics of inline code (one copy of
// those is shared by design).
std::vector<Definition> Definitions(const std::string& Library) {
  static const std::set<std::string> kLinkerMarks = {"_edata", "_end", "__bss_start", "_init",
                                                     "_fini"};
  std::vector<Definition> found;
  FILE* pipe = popen(("nm -DS --defined-only '" + Library + "'").c_str(), "r");
  if (pipe == nullptr) return found;
  char line[8192];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    char size[32], type[8], name[8000];
    Definition d;
    if (sscanf(line, "%*s %31s %7s %7999s", size, type, name) == 3) {
      d.size = size;
    } else if (sscanf(line, "%*s %7s %7999s", type, name) != 2) {
      continue;
    }
    const std::string kind = type;
    if (kind.size() != 1 || std::string("TDRBWV").find(kind[0]) == std::string::npos) continue;
    if (kLinkerMarks.count(name) != 0) continue;
    d.name = name;
    d.strong = std::string("TDRB").find(kind[0]) != std::string::npos;
    found.push_back(d);
  }
  EXPECT_EQ(pclose(pipe), 0) << "nm on " << Library;
  return found;
}

std::string Demangled(const std::string& Name) {
  int status = 0;
  char* text = abi::__cxa_demangle(Name.c_str(), nullptr, nullptr, &status);
  const std::string result = status == 0 ? text : Name;
  free(text);
  return result;
}

TEST(OneDefinition, NoNameIsDefinedByTwoLibrariesOfTheProgram) {
  const std::vector<std::string> libraries = LoadedLibraries();
  const auto loaded = [&](const std::string& Name) {
    for (const std::string& library : libraries)
      if (library.size() >= Name.size() &&
          library.compare(library.size() - Name.size(), Name.size(), Name) == 0)
        return true;
    return false;
  };
  ASSERT_TRUE(loaded("/libkalo-app.so") && loaded("/libkalo-core.so"))
      << "the program's library and the lowest one are both loaded";
  // A strong name comes from one library. A class's record (vtable,
  // typeinfo) is either strong in the one library of its first out-of-line
  // virtual member or weak wherever it is used, never both; and one class
  // has one vtable size everywhere.
  std::map<std::string, std::pair<Definition, std::string>> seen;
  std::vector<std::string> clashes;
  for (const std::string& library : libraries) {
    const std::vector<Definition> definitions = Definitions(library);
    EXPECT_FALSE(definitions.empty()) << library;
    for (const Definition& d : definitions) {
      auto [at, fresh] = seen.emplace(d.name, std::make_pair(d, library));
      if (fresh) continue;
      const Definition& first = at->second.first;
      const bool record = d.name.rfind("_ZTV", 0) == 0 || d.name.rfind("_ZTI", 0) == 0;
      const bool twice = (d.strong && first.strong) || (record && d.strong != first.strong) ||
                         (d.name.rfind("_ZTV", 0) == 0 && d.size != first.size);
      if (twice)
        clashes.push_back(Demangled(d.name) + ": " + at->second.second + " and " + library);
    }
  }
  EXPECT_TRUE(clashes.empty()) << [&] {
    std::string text;
    for (const std::string& clash : clashes) text += clash + "\n";
    return text;
  }();
}

}  // namespace
