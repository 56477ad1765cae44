// Leaks the leak checker of the sanitizer build should not report: the
// font configuration library keeps its caches until the process ends, as
// Qt never tears it down.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
