/*
 * Sorts the command line into files to open, options left for others and options answered here.
 * ParseStartOptions walks the arguments once and prints nothing; it records one action, the first
 * that applies. AnswerStartOptions then turns that action into text and an exit status.
 */
#include "app/shell/start_options.h"

#include <algorithm>
#include <ostream>
#include <string_view>

#include "common/version.h"

namespace zova {

namespace {

// Qt's own options that take a value (as the next argument or after "=")
// and those that do not; QApplication takes them out of the command line.
constexpr std::string_view QtValueOptions[] = {"platform",
                                               "platformpluginpath",
                                               "platformtheme",
                                               "plugin",
                                               "qwindowgeometry",
                                               "qwindowicon",
                                               "qwindowtitle",
                                               "session",
                                               "display",
                                               "geometry",
                                               "style",
                                               "stylesheet",
                                               "name",
                                               "title",
                                               "visual",
                                               "qmljsdebugger",
                                               "fn",
                                               "font",
                                               "bg",
                                               "background",
                                               "fg",
                                               "foreground",
                                               "btn",
                                               "button",
                                               "im",
                                               "inputstyle",
                                               "cmap",
                                               "ncols"};
// Names in these tables carry no dashes, because the parser strips them before the lookup. A flag
// given a value, as in "-sync=1", is not accepted and counts as unknown.
constexpr std::string_view QtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
// The developer entries take a file each: the progress demonstration's
// alignment, the matrix window's alignment and its groups file, the
// allele-frequency explorer's data file.
constexpr std::string_view OwnValueOptions[] = {"demo-progress", "demo-matrix", "demo-groups", "demo-allele-freq"};
// The browser demonstration takes nothing.
constexpr std::string_view OwnFlagOptions[] = {"demo-browser"};

// Compares whole names with case: "Style" does not match "style".
template <size_t N>
bool In(const std::string_view (&List)[N], std::string_view Name) {
  return std::find(std::begin(List), std::end(List), Name) != std::end(List);
}

}  // namespace

TStartOptions ParseStartOptions(const std::vector<std::string>& Args) {
  TStartOptions result;
  bool optionsEnded = false;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    // An empty argument or a lone "-" is too short to be an option and is kept as an argument.
    // After "--" everything lands here, even a second "--": {"--", "-a", "--"} leaves {"-a",
    // "--"}.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      result.Arguments.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "-h" || a == "--help" || a == "-?" || a == "--help-all") {
      // The first action stands: "-v --help" gives Version. The loop still goes on, so Arguments
      // is filled whatever the action.
      if (result.Action == TStartAction::Run) result.Action = TStartAction::Help;
      continue;
    }
    if (a == "-v" || a == "--version") {
      if (result.Action == TStartAction::Run) result.Action = TStartAction::Version;
      continue;
    }
    // "-name", "--name", "-name=value".
    std::string_view name(a);
    // The view points into the string in Args, so nothing is copied. "-style=fusion" becomes
    // "style=fusion", the "=" is found at 5 and the name is cut to "style".
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    const size_t eq = name.find('=');
    const bool hasValue = eq != std::string_view::npos;
    if (hasValue) name = name.substr(0, eq);
    if (In(QtValueOptions, name) || In(OwnValueOptions, name)) {
      // Skips the next argument so that a value is not taken for a file: "-style fusion a.txt"
      // leaves only "a.txt". It is skipped whatever it looks like, so "-style --help" asks for no
      // help. With no argument left, the index passes the end and the loop stops.
      if (!hasValue) ++i;  // its value
      continue;
    }
    if ((In(QtFlagOptions, name) || In(OwnFlagOptions, name)) && !hasValue) continue;
    // Only the first unknown option is kept, with its dashes and value, so the message names what
    // was typed: "--foo=1 --bar" reports "--foo=1".
    if (result.Action == TStartAction::Run) {
      result.Action = TStartAction::UnknownOption;
      result.Unknown = a;
    }
  }
  return result;
}

int AnswerStartOptions(const TStartOptions& Options, std::ostream& Out, std::ostream& Err) {
  switch (Options.Action) {
    case TStartAction::Run:
      // Negative, so it cannot be confused with the exit statuses 0 and 2 returned below.
      return -1;
    case TStartAction::Help:
      Out << "Usage: " << APPLICATION_NAME() << " [options] [file]\n"
          << VER_ZOVA_CAPTION() << "\n\n"
          << "Options:\n"
          << "  -h, --help     Displays help on commandline options.\n"
          << "  -v, --version  Displays version information.\n\n"
          << "Arguments:\n"
          << "  file           A data file, a data session or a Newick file to open. While " << APPLICATION_NAME()
          << "\n"
          << "                 runs, starting it again with a file hands the file to the running copy.\n";
      return 0;
    case TStartAction::Version:
      Out << VER_ZOVA_MAJOR() << VER_ZOVA_MINOR() << " (build " << VER_ZOVA_BUILD() << ")\n";
      return 0;
    case TStartAction::UnknownOption:
      Err << APPLICATION_NAME() << ": Unknown option '" << Options.Unknown << "'.\n"
          << "Try '" << APPLICATION_NAME() << " --help' for more information.\n";
      return 2;
  }
  // Each enumerator returns inside the switch; this covers a value outside TStartAction and lets
  // the program start.
  return -1;
}

}  // namespace zova
