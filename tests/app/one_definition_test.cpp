// The program loads all its libraries into one process, where the dynamic
// linker binds each exported name to one definition: a class or function
// defined in two libraries would run one library's code (a destructor, a
// class record) for the other's objects. Inline and template code is weak
// and shared by design; a strong definition must come from one library only.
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

// The exported names Library defines strongly: code, data, read-only data
// and zeroed data, without the linker's own section markers.
std::set<std::string> StrongSymbols(const std::string& Library) {
  static const std::set<std::string> kLinkerMarks = {"_edata", "_end", "__bss_start", "_init",
                                                     "_fini"};
  std::set<std::string> names;
  FILE* pipe = popen(("nm -D --defined-only '" + Library + "'").c_str(), "r");
  if (pipe == nullptr) return names;
  char line[4096];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    char type = 0;
    char name[4000];
    if (sscanf(line, "%*s %c %3999s", &type, name) != 2) continue;
    if (std::string("TDRB").find(type) != std::string::npos && kLinkerMarks.count(name) == 0)
      names.insert(name);
  }
  EXPECT_EQ(pclose(pipe), 0) << "nm on " << Library;
  return names;
}

std::string Demangled(const std::string& name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  const std::string result = status == 0 ? text : name;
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
  std::map<std::string, std::string> definedBy;
  std::vector<std::string> clashes;
  for (const std::string& library : libraries) {
    const std::set<std::string> names = StrongSymbols(library);
    EXPECT_FALSE(names.empty()) << library;
    for (const std::string& name : names) {
      auto [at, fresh] = definedBy.emplace(name, library);
      if (!fresh) clashes.push_back(Demangled(name) + ": " + at->second + " and " + library);
    }
  }
  EXPECT_TRUE(clashes.empty()) << [&] {
    std::string text;
    for (const std::string& clash : clashes) text += clash + "\n";
    return text;
  }();
}

}  // namespace
