/*
 * Holds the usage text as one constant, already wrapped and aligned for a terminal and ending in a
 * line feed, so it can be written out as it stands.
 */
#pragma once
// The usage text that --help, an unknown argument and a missing executable folder print.
#include <string_view>

namespace tolvaran {

// The adjacent literals join into one string, so each row needs its own "\n"; leaving one out runs
// two rows together. Descriptions start after 22 characters, and "--modules-url <URL>" leaves just
// one space before its own, so a longer option would need the whole column moved. The defaults 15,
// 8080 and 27495 are typed in here, not taken from TerminalOptions and Settings, so a change there
// must be repeated in this text.
inline constexpr std::string_view kUsageText =
    "Tolvaran -- a local knowledge base that answers like a language model\n"
    "\n"
    "USAGE:\n"
    "  Tolvaran [--modules <DIR>] [OPTIONS]\n"
    "\n"
    "  Run with no options to start the server: a browser interface plus an\n"
    "  OpenAI-compatible API on a second port. Ports come from config.md.\n"
    "\n"
    "OPTIONS:\n"
    "  --version           print the program's version and publish date\n"
    "  --modules <DIR>     directory containing .qem modules\n"
    "                      (default: the directory holding Tolvaran.exe)\n"
    "  --query <TEXT>      run one query and exit\n"
    "  --limit <N>         max results (default 15)\n"
    "  --serve             serve the web UI and the OpenAI-compatible API\n"
    "                      (this is also what a bare launch does)\n"
    "  --server            start the server (same as --serve)\n"
    "  --interactive       terminal prompt instead of the server\n"
    "  --web-port <N>      port for the browser UI      (default: config.md, else 8080)\n"
    "  --api-port <N>      port for the OpenAI API      (default: config.md, else 27495)\n"
    "  --port <N>          set BOTH ports to N\n"
    "  --open              open the web UI in a browser (with --serve)\n"
    "  --no-open           do not open a browser (with --serve)\n"
    "  --no-update-check   do not look for newer versions or modules\n"
    "  --accept-terms      you have read and agree to the terms of use (Settings >\n"
    "                      Disclaimers); for scripts, instead of the one-time prompt\n"
    "  --update-url <URL>  where to read the latest program version from\n"
    "  --modules-url <URL> where to read the list of published modules from\n"
    "  --info              print module summary and exit\n"
    "  --bench             benchmark in-process query latency and exit\n"
    "  -h, --help          show this help\n"
    "\n"
    "SETTINGS:\n"
    "  Ports and bind address are read from config.md in the executable's folder.\n"
    "  Command-line options override config.md.\n";

}  // namespace tolvaran
