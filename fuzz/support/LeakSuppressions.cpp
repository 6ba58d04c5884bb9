// What LeakSanitizer is not to report in any fuzz target. Fontconfig keeps what it parsed of its
// configuration in memory that it no longer points to once a font has been matched (the labels, the
// placement map and the dialogs' fonts start it); that is the library's own and no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
