// Forced into one file of the runtime by the per-file table.  Defines a
// function that names the file it was compiled into (by that file's own
// definition in the table); forced into two files it would be defined
// twice and the probe would not link, and in a file without the
// definition it would not compile.
extern "C" const char* probe_marked_file(void) { return PROBE_MARKED_FILE; }
