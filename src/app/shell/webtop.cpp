/*
 * Answers command-line requests by writing lines into a status file named after the number that
 * follows the switch. The three-argument overload does the work in two passes over the arguments:
 * the first settles the identifier, the second answers in command-line order through one open
 * file. The one-argument overload only supplies the program's own folders and turns exceptions
 * into a result.
 */
#include "app/shell/webtop.h"

#include <charconv>
#include <filesystem>
#include <fstream>

#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"

namespace zova {

namespace {

bool IsSwitch(const std::string& Arg, const char* Switch) { return SameText(Arg, Switch); }

class TStatusFile {
 public:
  explicit TStatusFile(const std::string& Name) : FOut(Name, std::ios::binary | std::ios::trunc) {}
  bool Ok() const { return static_cast<bool>(FOut); }
  void Send(const std::string& Text) {
    // The flush after each line leaves earlier answers in the file even when a later request
    // throws.
    FOut << Text << "\n\r";
    FOut.flush();
  }

 private:
  std::ofstream FOut;
};

// Returns the table's own spelling, so "NUC" gives "nuc.txt"; any other text gives an empty name
// and never becomes part of a path.
std::string ListName(const std::string& DataType) {
  for (const char* t : {"nuc", "coding", "amino", "dist"})
    if (SameText(DataType, t)) return std::string(t) + ".txt";
  return {};
}

void SendAnalyses(TStatusFile& Out, const std::string& DataType,
                  const std::function<std::string(const std::string&)>& ListFile) {
  const std::string name = ListName(DataType);
  if (name.empty()) {
    Out.Send("Error:unknown data type \"" + DataType + "\" (use nuc, coding, amino or dist)");
    return;
  }
  std::ifstream in(ListFile(name), std::ios::binary);
  if (!in) {
    Out.Send("Error:cannot read the analysis list " + std::string(WebtopListsFolder) + name);
    return;
  }
  std::string line;
  while (std::getline(in, line)) {
    // A list saved with CR LF endings leaves the CR after getline; kept, it would go out as
    // "\r\n\r".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Out.Send(line);
  }
}

}  // namespace

bool IsWebtopRequest(const std::vector<std::string>& Args) {
  for (const std::string& a : Args)
    if (IsSwitch(a, "-webtop")) return true;
  return false;
}

TWebtopResult ProcessParamsForWebtop(const std::vector<std::string>& Args, const std::string& StatusFolder,
                                     const std::function<std::string(const std::string&)>& ListFile) {
  TWebtopResult r;
  int64_t id = -1;
  // The identifiers are checked before any folder or file is made, so a bad one leaves nothing
  // behind. With several, the last wins: "-webtop 3 -webtop 7" writes ZOVA7.
  for (size_t i = 0; i < Args.size(); ++i) {
    if (!IsSwitch(Args[i], "-webtop")) continue;
    const std::string next = i + 1 < Args.size() ? Args[i + 1] : std::string();
    int64_t value = -1;
    const auto [end, ec] = std::from_chars(next.data(), next.data() + next.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" fails on the end check; "-5"
    // parses and fails on the sign, and a number too large for 64 bits sets ec.
    if (next.empty() || ec != std::errc() || end != next.data() + next.size() || value < 0) {
      r.ExitCode = 2;
      r.Error = "-webtop needs a request identifier, a whole number of 0 or more, after it" +
                (next.empty() ? std::string(": none was given") : ": \"" + next + "\" is not one");
      return r;
    }
    id = value;
  }
  std::error_code ec;
  // A failure here is not reported on its own; it shows when the status file cannot be opened.
  std::filesystem::create_directories(StatusFolder, ec);
  r.StatusFile =
      StatusFolder + (StatusFolder.empty() || StatusFolder.back() == '/' ? "" : "/") + "ZOVA" + std::to_string(id);
  TStatusFile out(r.StatusFile);
  if (!out.Ok()) {
    r.ExitCode = 1;
    r.Error = "Cannot write the status file " + r.StatusFile;
    r.StatusFile.clear();
    return r;
  }
  for (size_t i = 0; i < Args.size(); ++i) {
    // The argument is whatever comes next, even a switch: "-showAnalyses -dataTypes" writes an
    // error line for the type "-dataTypes" and then, as i moves by one, the data types.
    const std::string arg = i + 1 < Args.size() ? Args[i + 1] : std::string();
    if (IsSwitch(Args[i], "-dataTypes"))
      out.Send(WebtopDataTypesLine);
    else if (IsSwitch(Args[i], "-showAnalyses"))
      SendAnalyses(out, arg, ListFile);
    // "-analysisPrefs", "-zao" and "-buildList" have nothing to answer.
  }
  return r;
}

TWebtopResult ProcessParamsForWebtop(const std::vector<std::string>& Args) {
  try {
    return ProcessParamsForWebtop(
        Args, ExtractFilePath(GetFileFromAppSupport("status/x")),
        [](const std::string& Name) { return GetPrivateFile(std::string(WebtopListsFolder) + Name, false); });
  } catch (const std::exception& e) {
    TWebtopResult r;
    r.ExitCode = 1;
    r.Error = UserErrorText(e);
    return r;
  }
}

}  // namespace zova
