/*
 * vekhost: runs the host extension modules over the stand-in host kernel.
 */
#include <malloc.h>

#include <cstdio>
#include <span>
#include <string>

#include "tools/vekhost/commands.h"
#include "tools/vekhost/layout_commands.h"

namespace vekhost {

namespace {

// Ties each command's texts to its function: main finds a row by name, print_overview lists name
// and summary in this order, and usage_error reuses the first line of the usage text, so that line
// must make sense on its own. A row may add a help function, as layout does, and main then prints
// what it returns instead of the usage text. run_run and run_luac look up their own rows and use
// the result unchecked, so renaming "run" or "luac" here means changing them too.
const command commands[] = {
    {"info", "show modules' descriptors and version records",
     "usage: vekhost info MODULE...\n"
     "\n"
     "Loads each module (vekrun, vekpanes, vekplot, vektree) and prints its name,\n"
     "kind, descriptor value and version-record texts.  Exit status 0, or 2 when a\n"
     "module cannot be loaded.\n",
     run_info},
    {"run", "run a Lua script inside the host",
     "usage: vekhost run [--scripts DIR] [--store DIR] [--out DIR] [--registry DIR]\n"
     "                   [--profile] [--xml] [--fileref NAME=PATH ...]\n"
     "                   [--setting NAME=VALUE ...] SCRIPT [NAME=VALUE ...]\n"
     "\n"
     "SCRIPT is a path to a .lua file (its folder becomes the script folder, fileref\n"
     "VEKRUN, and the run name is its base name) or a run name looked up in the\n"
     "script folder (--scripts) and in the item store (--store: a folder whose files\n"
     "are the items; the item tagsets.report is the file tagsets.report.lua).\n"
     "A run name is looked up in the script folder by its part after the last\n"
     "point (reports.summary: the member summary.lua), so a .lua file whose name\n"
     "holds a point before .lua is refused rather than another file run; a FIFO,\n"
     "a device or a folder given as SCRIPT is refused too.\n"
     "Each NAME=VALUE becomes a field of the options table the script receives: the\n"
     "name lower-cased, a decimal number as a number, anything else as a text.\n"
     "Files the script writes go to the output folder (--out, made when missing;\n"
     "default the current folder).  --fileref NAME=PATH (repeatable) assigns the\n"
     "fileref NAME to the file or folder PATH, which the script may then read (a\n"
     "folder: its files too) but not write.  --profile starts the line profiler once the\n"
     "script's main chunk has run: it times the script functions the host calls\n"
     "after that (a plain run calls none, so its report lists no lines).  When\n"
     "the script object ends the report is written to the file of fileref\n"
     "LUAPROFL or, in the output folder, to luaprofl.txt or the first of\n"
     "luaprofl-1.txt, luaprofl-2.txt, ... that does not exist: 64-byte records\n"
     "without line ends, each the source name (32 bytes), the line number (10),\n"
     "the number of times it ran (10) and its time in microseconds (12).\n"
     "--xml runs the script in a QEL.LUAXML object, which loads the XML extension\n"
     "jvexml for the object's life (xmlparser uses it; without --xml the first\n"
     "xmlparser.create loads it).\n"
     "The registry (the library vekxaa) is the file registry.db in the folder\n"
     "--registry names (made when missing; default $XDG_STATE_HOME/vekhost or\n"
     "~/.local/state/vekhost); values set in one run are read in the next.\n"
     "--setting NAME=VALUE (repeatable) sets the host setting NAME for the run: a\n"
     "decimal integer as an integer, anything else as a text.  The HTTP extension\n"
     "reads JVHTTP.TIMEOUT (seconds a request may take, default 300),\n"
     "JVHTTP.CONNECT_TIMEOUT (seconds to connect, default 30) and JVHTTP.CA_FILE (a\n"
     "file of trusted certificates in place of the system's).\n"
     "The host log goes to standard output.  Exit status 0 when the run succeeded,\n"
     "1 when it failed (the log says why), 2 for bad usage.\n",
     run_run},
    {"tagset", "run a Lua tagset over a file of output events",
     "usage: vekhost tagset TAGSET.lua EVENTS.jsonl [--out DIR] [--registry DIR]\n"
     "                      [--profile] [--fileref NAME=PATH ...]\n"
     "\n"
     "Runs the tagset TAGSET.lua over the output events of EVENTS.jsonl.  The\n"
     "tagset's name is the file's base name (letters, digits and '_'); its folder\n"
     "becomes the script folder (fileref VEKRUN), where the script tagsets.NAME is\n"
     "found as NAME.lua and where the modules it requires are found.  The script\n"
     "must leave a global table named NAME and a global function\n"
     "do_event(tagset, event); it is given the body stream through its function\n"
     "attach_stream(kind, stream) and writes with xob.bind(stream):write(text).\n"
     "The body stream writes DIR/body.out unless the script asks for files of its\n"
     "own (xob.qel_server():new_output_file{path = NAME, stream_kind = KIND}).\n"
     "Output files are named relative to DIR (--out, made when missing; default\n"
     "the current folder) and never leave it.  --fileref NAME=PATH (repeatable)\n"
     "assigns the fileref NAME to the file or folder PATH for the tagset to read.\n"
     "--registry names the registry's folder, as for vekhost run.  --profile\n"
     "starts the line profiler once the script has run: it times the lines of\n"
     "do_event and the functions it calls, and the report is written as for\n"
     "vekhost run --profile (luaprofl.txt in DIR) when the tagset ends.\n"
     "\n"
     "EVENTS.jsonl holds one event per line, for example\n"
     "  {\"event\": \"table\", \"vars\": {\"state\": \"start\", \"name\": \"t1\"},\n"
     "   \"options\": {\"background\": \"#ffffff\"}, \"style\": \"table\"}\n"
     "vars are event variables and options output-style attributes, by name; an\n"
     "integer becomes an integer, another number a double, true and false a\n"
     "boolean, a string a text, null nothing.  \"style\" names the style element\n"
     "the event is written in.  Blank lines are skipped.\n"
     "\n"
     "Other lines hand the tagset something, each by its one key:\n"
     "  {\"merge_options\": {\"NAME\": VALUE, ...}}  merge_options(tagset, options)\n"
     "  {\"by\": {\"region\": \"North\", \"year\": 2024}}  set_byvars(tagset, by)\n"
     "      values are strings and numbers, in the order written; the function\n"
     "      gets a table of texts (nil for an empty object)\n"
     "      the BY variables are also the current BY group, which vekby.title\n"
     "      fills titles in with: {byN} the N-th value, {bynameN} its name,\n"
     "      {by:NAME} the value of NAME, {bygroup} every NAME=VALUE pair\n"
     "  {\"push_stream\": KIND}, {\"detach_stream\": KIND}  push_stream(kind),\n"
     "      detach_stream(kind); KIND is body, contents, pages, frame, stylesheet,\n"
     "      code, data, default or fundamental (or 1 to 9); a kind pushed for the\n"
     "      first time is attached first, writing DIR/KIND.out\n"
     "  {\"event_object\": \"NAME\", \"ask\": [\"ATTR\", ...]}  creates the event object\n"
     "      NAME (once) and asks it for attributes: get_event_attribute(tagset,\n"
     "      NAME, ATTR) answers each attribute once\n"
     "  {\"ask\": [\"ATTR\", ...]}  asks the tagset: get_attribute(tagset, ATTR)\n"
     "Answers are written to the log as notes (texts as texts, numbers as\n"
     "numbers).  The script reaches the tagset's own methods through\n"
     "xob.bind(_G[\"vek.lua.obj\"]): trigger, with_style, get_script_attribute,\n"
     "current_style, tagset_new_output_file, close_output_file, flush_output,\n"
     "reset_body and the others.\n"
     "\n"
     "A regular EVENTS.jsonl is checked to its end before anything is\n"
     "dispatched.  A pipe (/dev/stdin, say) is dispatched as it is read and\n"
     "stops at its first bad line.\n"
     "\n"
     "The host log goes to standard output.  Exit status 0 when every event was\n"
     "dispatched without a failure, 1 when the tagset could not be set up or any\n"
     "event failed (every event is still dispatched), 2 for bad usage or an event\n"
     "file that cannot be read (the message gives the number of the bad line).\n",
     run_tagset},
    {"luac", "compile a Lua script to byte code",
     "usage: vekhost luac IN.lua OUT.luac [--strip]\n"
     "\n"
     "Compiles the Lua source IN.lua to Lua 5.1 byte code in OUT.luac through\n"
     "vekrun's QEL.LUAC.  The chunk's source name is '@' and the leading letters,\n"
     "digits and '_' of IN's base name (at most 8 of them), which its messages\n"
     "show with their line numbers.  --strip leaves the debug information out:\n"
     "no line numbers, local names or source names.  Byte code runs like source:\n"
     "name the file NAME.lua and give it to vekhost run.  A source that does not\n"
     "compile leaves OUT.luac as it was.  The host log goes to standard output.\n"
     "Exit status 0 when the byte code was written, 1 when it was not (the log\n"
     "says why), 2 for bad usage.\n",
     run_luac},
    {"explorer", "open the output explorer with a command text",
     "usage: vekhost explorer 'COMMAND TEXT'\n"
     "\n"
     "Runs vektree's command entry on the text.  The stand-in explorer prints each\n"
     "word it received on a line of its own, between square brackets.  Exit status\n"
     "0, 1 when the command failed, 2 for bad usage.\n",
     run_explorer},
    {"layout", "compile, list and show layout templates", "usage: vekhost layout SUBCOMMAND [ARGS...]\n",
     run_layout, layout_help},
    {"graph", "draw report graphs into a destination folder", graph_usage, run_graph},
};

// The caller chooses the stream: stdout when help was asked for, stderr when the command line was
// wrong.
void print_overview(std::FILE *out) {
  std::fprintf(out, "usage: vekhost COMMAND [ARGS...]\n\ncommands:\n");
  // Lengths are passed as precisions, cast to the int that printf expects, so the texts need no
  // terminator. The width 10 lines up the summaries: explorer has 8 letters and gets 2 blanks,
  // while a name over 10 letters would push its summary to the right.
  for (const command &c : commands)
    std::fprintf(out, "  %-10.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                 static_cast<int>(c.summary.size()), c.summary.data());
  std::fprintf(out, "\n'vekhost COMMAND --help' describes a command.\n");
}

}  // namespace

// Matches the whole name, case included, and returns null for an unknown one. The pointer leads
// into the static table, so it stays valid while commands run and must not be freed.
const command *find_command(std::string_view name) {
  for (const command &c : commands)
    if (c.name == name) return &c;
  return nullptr;
}

// Looks beyond the first argument, and main calls it before the command parses anything. So
// vekhost run s.lua --help shows the help and runs nothing, and -h given as an option's value has
// the same effect.
bool wants_help(std::span<char *> args) {
  for (char *a : args)
    if (std::string_view(a) == "--help" || std::string_view(a) == "-h") return true;
  return false;
}

// Prints the message and a short usage reminder to stderr, then returns exit_usage so that a
// parser can return the call's result directly. The process does not end here; callers have to
// pass the code up.
int usage_error(const command &c, const std::string &message) {
  std::fprintf(stderr, "vekhost %.*s: %s\n", static_cast<int>(c.name.size()), c.name.data(),
               message.c_str());
  // When the text has no line break, find gives npos and substr keeps the whole text. For run,
  // whose synopsis spans three lines, just the first is shown.
  std::string_view first_line = c.usage.substr(0, c.usage.find('\n'));
  std::fprintf(stderr, "%.*s\n", static_cast<int>(first_line.size()), first_line.data());
  return exit_usage;
}

// On entry *i is the option's index; on success it is the index of the value, so the caller's loop
// increment goes on to the next argument. With --out d s.lua and *i at 0, *folder becomes "d" and
// *i becomes 1. On failure neither is changed and the result is exit_usage.
int parse_folder_option(std::span<char *> args, size_t *i, std::string *folder,
                        const command &self) {
  std::string option = args[*i];
  // The bound is tested before the next argument is read. An empty text is refused too, since run
  // keeps an empty folder name to mean the default. Whether the folder exists is not checked here;
  // run creates its output folder later.
  if (*i + 1 >= args.size() || std::string(args[*i + 1]).empty())
    return usage_error(self, option + " needs a folder");
  *folder = args[++*i];
  return exit_ok;
}

}  // namespace vekhost

int main(int argc, char **argv) {
  using namespace vekhost;
  /* Blocks of a few hundred KiB that a run frees and asks for again and
   * again (the pieces of a download, say) stay in the heap rather than go
   * back to the system and come back as fresh pages each time. */
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  // glibc adjusts both thresholds by itself until one is set; from then on they stay fixed.
  // Requests from 4 MiB up can still get their own mapping, and free memory at the top of the heap
  // goes back to the system once it passes 8 MiB.
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
  // argv[1] is read just below, so a call without a command has to leave here. It counts as bad
  // usage, unlike a request for help, which ends with exit_ok.
  if (argc < 2) {
    print_overview(stderr);
    return exit_usage;
  }
  std::string_view name = argv[1];
  // These words are taken before the table is searched, so a command named help could not be
  // reached.
  if (name == "--help" || name == "-h" || name == "help") {
    print_overview(stdout);
    return exit_ok;
  }
  const command *c = find_command(name);
  if (c == nullptr) {
    std::fprintf(stderr, "vekhost: unknown command '%s'\n", argv[1]);
    print_overview(stderr);
    return exit_usage;
  }
  // Leaves out the program and command names, so commands number their arguments from 0. argc is
  // at least 2 here, which keeps the subtraction from going negative; vekhost run alone gives an
  // empty span.
  std::span<char *> args(argv + 2, static_cast<size_t>(argc - 2));
  if (wants_help(args)) {
    if (c->help != nullptr) {
      // The returned string is kept in a local so that its bytes live until fwrite has used them.
      // fwrite takes a length and no format, so a % in a help text is printed as it is.
      std::string help = c->help();
      std::fwrite(help.data(), 1, help.size(), stdout);
      return exit_ok;
    }
    std::fwrite(c->usage.data(), 1, c->usage.size(), stdout);
    return exit_ok;
  }
  // The command's result becomes the process's exit status unchanged.
  return c->run(args);
}
