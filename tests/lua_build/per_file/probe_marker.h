// Forced into one file of the runtime by the per-file table.  Defines a
// function that names the file it was compiled into; forced into two files
// it would be defined twice and the probe would not link.
extern "C" const char* probe_marked_file(void) { return __BASE_FILE__; }
