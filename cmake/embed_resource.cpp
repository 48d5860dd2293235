// Build step: turns one file of resources/<module>/ into a C++ source that
// registers it, at the module's load, as a resource of that module.
//
//   kalo-embed-resource <file> <type>/<file name> <output.cpp>
//
// A file named "<name>.component" holds a component's text form (UTF-8);
// it is stored as its binary stream ("TPF0") under <name>, so a damaged
// form fails the build. Any other file is stored byte for byte under its
// own name.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/classes/component_text.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"

namespace {

constexpr std::string_view kComponentSuffix = ".component";

std::string BinaryOfText(const std::string& utf8) {
  std::string text = os::Utf8ToCp1251(utf8);
  TMemoryStream in;
  in.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  in.SetPosition(0);
  TMemoryStream out;
  ObjectTextToBinary(in, out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

// A C string literal of any bytes.
std::string Literal(const std::string& bytes) {
  std::string r = "\"";
  char buf[8];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "\\%03o", c);
    r += buf;
  }
  return r + "\"";
}

std::string Source(const std::string& type, const std::string& name, const std::string& data,
                   const std::string& from) {
  std::ostringstream s;
  s << "// Made by kalo-embed-resource from " << from << "; do not edit.\n"
    << "#include \"core/sys/resources.h\"\n"
    << "#include \"platform/os/dynlib.h\"\n\n"
    << "namespace {\n\nconst unsigned char kData[] = {";
  for (size_t i = 0; i < data.size(); ++i) {
    if (i % 16 == 0) s << "\n   ";
    s << ' ' << static_cast<unsigned>(static_cast<unsigned char>(data[i])) << ',';
  }
  s << "\n};\n\n"
    << "const bool kRegistered = [] {\n"
    << "  RegisterModuleResource(os::ModuleBaseOf(kData), " << Literal(type) << ", "
    << Literal(name) << ",\n"
    << "                         std::string_view(reinterpret_cast<const char*>(kData), "
    << data.size() << "));\n"
    << "  return true;\n"
    << "}();\n\n}  // namespace\n";
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kalo-embed-resource <file> <type>/<file name> <output.cpp>\n");
    return 2;
  }
  std::string input = argv[1], relative = argv[2], output = argv[3];
  size_t slash = relative.find('/');
  if (slash == std::string::npos || slash == 0 || relative.find('/', slash + 1) != std::string::npos) {
    std::fprintf(stderr, "%s: expected <type>/<file name>\n", relative.c_str());
    return 2;
  }
  std::string type = relative.substr(0, slash), name = relative.substr(slash + 1);
  try {
    std::ifstream in(input, std::ios::binary);
    if (!in) throw Exception("cannot read " + input);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (name.size() > kComponentSuffix.size() && name.ends_with(kComponentSuffix)) {
      name.resize(name.size() - kComponentSuffix.size());
      data = BinaryOfText(data);
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << Source(type, name, data, relative);
    if (!out.flush()) throw Exception("cannot write " + output);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", input.c_str(), os::Cp1251ToUtf8(e.Message()).c_str());
    return 1;
  }
  return 0;
}
