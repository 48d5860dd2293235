// Qt's font lookup keeps fontconfig's caches for the life of the process,
// and the embedded Python interpreter its interned objects and arenas (the
// windows of the export packager run the export package), SANE's test
// backend one buffer of its own at the scanning tests' end, and libdbus a
// message buffer of Qt's X platform (in the children that tests run on an
// X server); the leak checker of every test program is told so, so that it
// reports only our own leaks.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libpython3.11.so\nleak:libsane-test.so\nleak:libdbus-1.so\n";
}
