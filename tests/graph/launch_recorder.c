/*
 * Records how it was started, as one JSON line on standard output: its
 * arguments after its own name, its environment entries in order, its
 * working folder and the number of bytes its standard input held.  Bytes
 * below 0x20, quotes and backslashes are escaped; others are written as
 * they are.
 */
#include <stdio.h>
#include <unistd.h>

extern char **environ;

static void text(const char *s) {
  putchar('"');
  for (const unsigned char *p = (const unsigned char *)s; *p != 0; ++p) {
    if (*p < 0x20 || *p == '"' || *p == '\\')
      printf("\\u%04x", *p);
    else
      putchar(*p);
  }
  putchar('"');
}

int main(int argc, char **argv) {
  char cwd[4096];
  long in = 0;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, stdin)) > 0) in += (long)n;
  printf("{\"argv\":[");
  for (int i = 1; i < argc; ++i) {
    if (i > 1) putchar(',');
    text(argv[i]);
  }
  printf("],\"environ\":[");
  for (char **e = environ; *e != NULL; ++e) {
    if (e != environ) putchar(',');
    text(*e);
  }
  printf("],\"cwd\":");
  text(getcwd(cwd, sizeof cwd) != NULL ? cwd : "");
  printf(",\"stdin\":%ld}\n", in);
  return 0;
}
