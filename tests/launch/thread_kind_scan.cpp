#include "thread_kind_scan.h"

#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

namespace zova::test {

namespace {

bool IsNameChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }

// Text with each comment and each string or character literal made one blank.
std::string WithoutCommentsOrLiterals(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  size_t i = 0;
  while (i < Text.size()) {
    if (Text.compare(i, 2, "//") == 0) {
      while (i < Text.size() && Text[i] != '\n') ++i;
      continue;
    }
    if (Text.compare(i, 2, "/*") == 0) {
      const size_t end = Text.find("*/", i + 2);
      i = end == std::string::npos ? Text.size() : end + 2;
      out += ' ';
      continue;
    }
    const bool raw = Text[i] == '"' && i > 0 && Text[i - 1] == 'R' && (i < 2 || !IsNameChar(Text[i - 2]));
    // A digit separator (1'000) opens no literal.
    const bool quote =
        Text[i] == '"' || (Text[i] == '\'' && (i == 0 || !std::isalnum(static_cast<unsigned char>(Text[i - 1]))));
    if (raw) {
      const size_t open = Text.find('(', i);
      const std::string close = ")" + Text.substr(i + 1, open - i - 1) + "\"";
      const size_t end = open == std::string::npos ? std::string::npos : Text.find(close, open);
      i = end == std::string::npos ? Text.size() : end + close.size();
      out += ' ';
      continue;
    }
    if (quote) {
      const char mark = Text[i];
      for (++i; i < Text.size() && Text[i] != mark && Text[i] != '\n'; ++i)
        if (Text[i] == '\\') ++i;
      ++i;
      out += ' ';
      continue;
    }
    out += Text[i++];
  }
  return out;
}

// Text split at its commas outside brackets.
std::vector<std::string> TopLevelParts(const std::string& Text) {
  std::vector<std::string> parts(1);
  int depth = 0;
  for (const char c : Text) {
    if (c == '<' || c == '(' || c == '[' || c == '{') ++depth;
    if (c == '>' || c == ')' || c == ']' || c == '}') --depth;
    if (c == ',' && depth == 0)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// The last name of a type outside its template arguments, without access
// words: "public zova::TWithLog<TZOVAThread>" gives TWithLog.
std::string LastName(const std::string& Type) {
  static const std::set<std::string> notNames = {"public", "private", "protected", "virtual", "typename",
                                                 "const",  "class",   "struct",    "final"};
  int depth = 0;
  std::string word, last;
  for (const char c : Type + " ") {
    if (c == '<') ++depth;
    if (c == '>') --depth;
    if (depth == 0 && IsNameChar(c)) {
      word += c;
      continue;
    }
    if (!word.empty() && !notNames.count(word) && !std::isdigit(static_cast<unsigned char>(word[0]))) last = word;
    word.clear();
  }
  return last;
}

// The template arguments of a type's last name: "TA<TB, int>" gives {TB, int}.
std::vector<std::string> TemplateArgs(const std::string& Type) {
  const size_t close = Type.rfind('>');
  if (close == std::string::npos) return {};
  int depth = 0;
  for (size_t i = close + 1; i-- > 0;) {
    if (Type[i] == '>') ++depth;
    if (Type[i] == '<' && --depth == 0) return TopLevelParts(Type.substr(i + 1, close - i - 1));
  }
  return {};
}

// What the sources say of their classes and aliases.
struct TClassFacts {
  std::map<std::string, std::vector<std::string>> Bases;           // each base as written
  std::map<std::string, std::vector<std::string>> TemplateParams;  // of a class or alias template
  std::map<std::string, std::string> DefinedIn;                    // path of a class's definition
  std::set<std::string> Aliases;
};

// The parameters of the template head that ends just before At, if any:
// "template <class T, int N = 2> " gives {T, N}.
std::vector<std::string> TemplateHeadBefore(const std::string& Text, size_t At) {
  size_t i = At;
  while (i > 0 && std::isspace(static_cast<unsigned char>(Text[i - 1]))) --i;
  if (i == 0 || Text[i - 1] != '>') return {};
  const size_t close = i - 1;
  int depth = 0;
  size_t open = std::string::npos;
  for (size_t j = close + 1; j-- > 0;) {
    if (Text[j] == '>') ++depth;
    if (Text[j] == '<' && --depth == 0) {
      open = j;
      break;
    }
  }
  if (open == std::string::npos) return {};
  size_t k = open;
  while (k > 0 && std::isspace(static_cast<unsigned char>(Text[k - 1]))) --k;
  if (k < 8 || Text.compare(k - 8, 8, "template") != 0) return {};
  std::vector<std::string> params;
  for (const std::string& part : TopLevelParts(Text.substr(open + 1, close - open - 1)))
    params.push_back(LastName(part.substr(0, part.find('='))));
  return params;
}

// The classes and structs of Text defined with a base clause.
void AddClasses(const std::string& Path, const std::string& Text, TClassFacts& Facts) {
  for (const std::string keyword : {"class", "struct"}) {
    for (size_t at = Text.find(keyword); at != std::string::npos; at = Text.find(keyword, at + 1)) {
      size_t i = at + keyword.size();
      if ((at > 0 && IsNameChar(Text[at - 1])) || i >= Text.size() ||
          !std::isspace(static_cast<unsigned char>(Text[i])))
        continue;
      while (i < Text.size() && std::isspace(static_cast<unsigned char>(Text[i]))) ++i;
      const size_t nameStart = i;
      while (i < Text.size() && IsNameChar(Text[i])) ++i;
      const std::string name = Text.substr(nameStart, i - nameStart);
      while (i < Text.size() && std::isspace(static_cast<unsigned char>(Text[i]))) ++i;
      if (Text.compare(i, 5, "final") == 0) i += 5;
      while (i < Text.size() && std::isspace(static_cast<unsigned char>(Text[i]))) ++i;
      if (name.empty() || i >= Text.size() || Text[i] != ':' || Text.compare(i, 2, "::") == 0) continue;
      const size_t end = Text.find_first_of("{;", i);
      if (end == std::string::npos) continue;
      for (const std::string& base : TopLevelParts(Text.substr(i + 1, end - i - 1))) Facts.Bases[name].push_back(base);
      Facts.DefinedIn[name] = Path;
      if (std::vector<std::string> params = TemplateHeadBefore(Text, at); !params.empty())
        Facts.TemplateParams[name] = std::move(params);
    }
  }
}

// The statements of Text that start with the word Keyword, up to their ';'.
std::vector<std::pair<size_t, std::string>> Statements(const std::string& Text, const std::string& Keyword) {
  std::vector<std::pair<size_t, std::string>> found;
  for (size_t at = Text.find(Keyword); at != std::string::npos; at = Text.find(Keyword, at + 1)) {
    const size_t after = at + Keyword.size();
    if ((at > 0 && IsNameChar(Text[at - 1])) || after >= Text.size() || IsNameChar(Text[after])) continue;
    const size_t end = Text.find(';', after);
    if (end != std::string::npos) found.emplace_back(at, Text.substr(at, end - at + 1));
  }
  return found;
}

// The aliases of Text: "using TA = TB<TC>;" and "typedef TB TA;".
void AddAliases(const std::string& Text, TClassFacts& Facts) {
  static const std::regex usingAlias(R"(using\s+(\w+)\s*=\s*([^;]+);)");
  static const std::regex typedefAlias(R"(typedef\s+([^;{}()]+?)\s+(\w+)\s*;)");
  std::smatch m;
  for (const auto& [at, statement] : Statements(Text, "using")) {
    if (!std::regex_match(statement, m, usingAlias)) continue;
    const std::string name = m[1];
    Facts.Bases[name].push_back(m[2]);
    Facts.Aliases.insert(name);
    if (std::vector<std::string> params = TemplateHeadBefore(Text, at); !params.empty())
      Facts.TemplateParams[name] = std::move(params);
  }
  for (const auto& [at, statement] : Statements(Text, "typedef")) {
    if (!std::regex_match(statement, m, typedefAlias)) continue;
    Facts.Bases[m[2]].push_back(m[1]);
    Facts.Aliases.insert(m[2]);
  }
}

// Whether Text starts a thread of its own outside the base (see the header).
bool StartsAThread(const std::string& Text) {
  static const std::regex start(
      R"(\bstd::j?thread\s*[({>]|\bstd::j?thread\s+\w+\s*[({=;]|\bpthread_create\s*\(|\bstd::async\s*\()"
      R"(|\bQtConcurrent\s*::|\bQThread\s*::\s*create\s*\(|\bQThreadPool\b|\bQRunnable\b)");
  // Only the lines that may hold one are matched: the whole text is slow to.
  for (const char* word : {"thread", "async", "QtConcurrent", "QThread", "QRunnable"})
    for (size_t at = Text.find(word); at != std::string::npos; at = Text.find(word, at + 1)) {
      const size_t from = Text.rfind('\n', at) == std::string::npos ? 0 : Text.rfind('\n', at) + 1;
      const std::string line = Text.substr(from, Text.find('\n', at) - from);
      // "typedef std::thread TWorker;" names the type and starts none.
      if (line.find("typedef") != std::string::npos && line.find('(') == std::string::npos) continue;
      if (std::regex_search(line, start)) return true;
    }
  return false;
}

// The parameters a template derives from, by index: its base is one, or is
// a template that derives from its own parameter given one of them
// ("template <class T> using TLogged = TWithLog<T>;").
std::set<size_t> ParamsDerivedFrom(const TClassFacts& Facts, const std::string& Name, std::set<std::string>& Seen) {
  std::set<size_t> derived;
  const auto params = Facts.TemplateParams.find(Name);
  const auto bases = Facts.Bases.find(Name);
  if (params == Facts.TemplateParams.end() || bases == Facts.Bases.end() || !Seen.insert(Name).second) return derived;
  for (const std::string& base : bases->second) {
    std::vector<std::string> through = {LastName(base)};
    const std::vector<std::string> args = TemplateArgs(base);
    for (const size_t q : ParamsDerivedFrom(Facts, LastName(base), Seen))
      if (q < args.size()) through.push_back(LastName(args[q]));
    for (size_t p = 0; p < params->second.size(); ++p)
      for (const std::string& name : through)
        if (name == params->second[p]) derived.insert(p);
  }
  Seen.erase(Name);  // only a cycle stops the walk
  return derived;
}

// Each name's bases by name: the base's own name, and for a template that
// derives from its parameter, the argument given for it.
std::map<std::string, std::set<std::string>> ResolvedBases(const TClassFacts& Facts) {
  std::map<std::string, std::set<std::string>> resolved;
  for (const auto& [name, bases] : Facts.Bases)
    for (const std::string& base : bases) {
      const std::string of = LastName(base);
      resolved[name].insert(of);
      const std::vector<std::string> args = TemplateArgs(base);
      std::set<std::string> seen;
      for (const size_t p : ParamsDerivedFrom(Facts, of, seen))
        if (p < args.size()) resolved[name].insert(LastName(args[p]));
    }
  return resolved;
}

// Root and every name that derives from it.
std::set<std::string> DerivedFrom(const std::map<std::string, std::set<std::string>>& Bases, const std::string& Root) {
  std::set<std::string> derived = {Root};
  for (size_t before = 0; before != derived.size();) {
    before = derived.size();
    for (const auto& [name, of] : Bases)
      for (const std::string& base : of)
        if (derived.count(base)) derived.insert(name);
  }
  return derived;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ScannedSources(const std::filesystem::path& Top,
                                                                const std::string& Folder) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> sources;
  for (const auto& entry : fs::recursive_directory_iterator(Top / Folder)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    sources.emplace_back(fs::relative(entry.path(), Top).generic_string(), WithoutCommentsOrLiterals(text.str()));
  }
  return sources;
}

// The names that stand for std::thread or std::jthread (aliases of aliases too).
std::set<std::string> ThreadAliases(const TClassFacts& Facts) {
  static const std::regex thread(R"(\s*(?:::\s*)?std\s*::\s*j?thread\s*)");
  std::set<std::string> names;
  for (bool grown = true; grown;) {
    grown = false;
    for (const std::string& alias : Facts.Aliases) {
      if (names.count(alias)) continue;
      for (const std::string& target : Facts.Bases.at(alias)) {
        if (std::regex_match(target, thread) || names.count(LastName(target))) {
          names.insert(alias);
          grown = true;
          break;
        }
      }
    }
  }
  return names;
}

// Whether Text makes a thread through one of Aliases: as std::thread itself
// (constructed, declared, or kept in a container or pointer).
bool StartsAThreadThrough(const std::string& Text, const std::set<std::string>& Aliases) {
  for (const std::string& alias : Aliases) {
    const std::regex start("\\b" + alias + R"(\s*[({>]|\b)" + alias + R"(\s+\w+\s*[({=;])");
    for (size_t at = Text.find(alias); at != std::string::npos; at = Text.find(alias, at + 1)) {
      const size_t from = Text.rfind('\n', at) == std::string::npos ? 0 : Text.rfind('\n', at) + 1;
      if (std::regex_search(Text.substr(from, Text.find('\n', at) - from), start)) return true;
    }
  }
  return false;
}

TThreadScan ScanThreads(const std::vector<std::pair<std::string, std::string>>& Sources) {
  TClassFacts facts;
  TThreadScan scan;
  for (const auto& [path, text] : Sources) {
    AddClasses(path, text, facts);
    AddAliases(text, facts);
    if (StartsAThread(text)) scan.OwnThreads.insert(path);
  }
  // An alias may be declared in one source and used in another.
  const std::set<std::string> threadAliases = ThreadAliases(facts);
  for (const auto& [path, text] : Sources)
    if (StartsAThreadThrough(text, threadAliases)) scan.OwnThreads.insert(path);
  const std::map<std::string, std::set<std::string>> bases = ResolvedBases(facts);
  for (const std::string& kind : DerivedFrom(bases, "TZOVAThread"))
    if (kind != "TZOVAThread" && !facts.Aliases.count(kind)) scan.Kinds.insert(kind);
  // A QThread of the program's own is a thread outside the base.
  for (const std::string& own : DerivedFrom(bases, "QThread"))
    if (const auto at = facts.DefinedIn.find(own); at != facts.DefinedIn.end()) scan.OwnThreads.insert(at->second);
  return scan;
}

}  // namespace zova::test
