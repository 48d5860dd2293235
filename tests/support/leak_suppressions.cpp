// Qt's font lookup keeps fontconfig's caches for the life of the process;
// the leak checker of every test program that draws with Qt is told so, so
// that it reports only our own leaks.
// The embedded Python interpreter likewise keeps its arenas and interned
// objects until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libpython3.11.so\n";
}
