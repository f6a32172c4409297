/*
 * vekhost graph --help.
 */
#include "tools/vekhost/commands.h"

namespace vekhost {

// Holds the whole help text of the graph command as one literal, which the language joins from the
// adjacent pieces, so each line needs its own \n. The limits and defaults in it (1 to 16384
// pixels, 640 x 480, 96 and at most 2400 dpi) are copies of values in graph_options.h and
// graph_options.cpp; nothing ties them together, so a change there must be repeated here. The
// include matters although no function is defined: a const array at namespace scope is private to
// its file by default, and the extern declaration in commands.h is what lets other files link to
// it.
const char graph_usage[] =
    "usage: vekhost graph [--out DIR] [--dest html|document|printer|script]\n"
    "                     [--device TYPE] [--width PX] [--height PX] [--dpi N] [--name NAME]\n"
    "                     [--description TEXT] [--inline] [--grf] [--ps-version V]\n"
    "                     [--print-service DIR] [--print-timeout S] [--tagset T.lua]\n"
    "                     [--trace] [--timing]\n"
    "                     REPORT.json VE...\n"
    "\n"
    "Draws one graph of the report REPORT.json for each VE (bar, line or pie), in\n"
    "order, through vekplot's graph views and the print service TarnPrint.exe,\n"
    "into the folder DIR (--out, made when missing; default the current folder).\n"
    "Each graph is named NAME (--name; default the report's base name): the\n"
    "first NAME.png, the next NAME1.png, and so on.  A name's bytes other than\n"
    "letters, digits, '_', '-' and blanks become '_' (the log says so), so a\n"
    "graph file never leaves DIR; an empty name is refused.  TEXT (--description)\n"
    "is each picture's alternative text.\n"
    "\n"
    "Destinations (--dest):\n"
    "  html      DIR/index.html shows the pictures, one <img> each (default);\n"
    "            --inline puts them into the page as data: URIs instead of files\n"
    "  document  DIR/document.pdf, a page per graph\n"
    "  printer   DIR/printer.ps, a page per graph\n"
    "  script    DIR/index.xml lists the pictures; with --tagset T.lua (only with\n"
    "            --dest script) each picture goes instead to the tagset T's do_event\n"
    "            as the event \"image\" with url, type, alt, width and height, and\n"
    "            the tagset's body stream is DIR/body.out\n"
    "--device TYPE asks for a picture type (PNG, SVG, GIF, JPEG, ...; upper-cased);\n"
    "a type the destination does not take gives its first type.  --width and\n"
    "--height give the picture's size in pixels (1 to 16384; default 640 x 480),\n"
    "--dpi its resolution (above 0, at most 2400; default 96).  --grf names every\n"
    "graph file NAME.grf.  --ps-version V is the print service's version.\n"
    "\n"
    "The print service is DIR/TarnPrint.exe of --print-service DIR (default the\n"
    "build's printservice folder); --print-timeout S ends a print service that\n"
    "runs longer than S seconds (default 60).  --trace logs a line as each graph\n"
    "method is entered and left; --timing logs a note as each rendering step\n"
    "begins and ends.\n"
    "\n"
    "Each file written is named on standard output as 'wrote PATH'; the host log\n"
    "goes to standard error.  Exit status 0 when every graph was drawn, 1 when\n"
    "one failed (the log says why), 2 for bad usage, when nothing is written.\n";

}  // namespace vekhost
