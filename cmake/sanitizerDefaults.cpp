// Linked into every program of the sanitizer build: the libraries below keep
// caches for the life of the process, which the leak checker would report.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libpango\n"
           "leak:libgtk-3\n"
           "leak:libgdk-3\n"
           "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n"
           "leak:libcairo\n"
           "leak:libfreetype\n";
}
