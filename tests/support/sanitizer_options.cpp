/*
 * Settings the address sanitizer reads at start-up when the tests are built
 * with it (in other builds nothing calls this).  Some tests ask for blocks
 * larger than any machine has to see the refusal handled; the sanitizer
 * then answers null as malloc does instead of ending the run.
 */
extern "C" [[gnu::visibility("default"), gnu::used]] const char *__asan_default_options() {
  return "allocator_may_return_null=1";
}

/* fontconfig keeps its configuration until the process ends, as cairo's
 * text drawing leaves it: not a leak of ours (read only by the leak
 * sanitizer). */
extern "C" [[gnu::visibility("default"), gnu::used]] const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
