// TLegendGenerator: generating the caption, tag functions, citations and
// the plain-text form.

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/html_escape.h"
#include "common/number_format.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "platform/dialogs.h"
#include "results/caption_engine/legend_generator.h"

namespace zova {

namespace {

constexpr char CitationMarkerWord[] = "POST_PROCESS_CITATION";
constexpr char CitationsFolder[] = "Private/Citations/";
constexpr char DisclaimerFile[] = "Private/Templates/disclaimer.snippet";
// Serves both to find the paragraph in a citation file and to write the entry, so the match is
// exact, down to the space before ">".
constexpr char ReferenceParagraph[] = "<P class=\"reference\" >";

void ShowOutputMessage(const std::string& Msg) { Dialogs().ShowMessage(Msg); }

// Looking at the direct parent is enough, because RefreshConditionals sets the branches nested in
// a hidden branch to false as well.
bool TagIsShown(const TTag& Tag) { return !Tag.ParentTag || Tag.ParentTag->ConditionalResult; }

// Overwrites the 1-based positions Begin..End of Text with "^" (kept in
// place so that the other positions stay valid); positions past the end are
// skipped.
void HideRange(std::string& Text, int32_t Begin, int32_t End) {
  // Both ends must be set or both unset; a range with only one of them is an error. An unset pair
  // (0, 0) hides nothing.
  if ((Begin <= 0) != (End <= 0))
    throw EZovaError(fmt::format("Invalid Position in _DeleteTag: begin = {} , end = {}", Begin, End));
  if (Begin <= 0) return;
  for (int32_t p = Begin; p <= End && p <= static_cast<int32_t>(Text.size()); ++p) Text[p - 1] = '^';
}

// Line breaks as LF, with one after the last line, as the line-by-line
// replacement leaves them.
void NormaliseLineBreaks(std::string& Text) {
  // Works in place: "a\r\nb" becomes "a\nb\n", a lone CR also becomes one LF, and empty text stays
  // empty.
  if (Text.find('\r') != std::string::npos) {
    std::string out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
      if (Text[i] == '\r') {
        out += '\n';
        if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      } else {
        out += Text[i];
      }
    }
    Text.swap(out);
  }
  if (!Text.empty() && Text.back() != '\n') Text += '\n';
}

}  // namespace

// The braces are replaced after EscapeHtml, since the other order would turn the "&" of "&#123;"
// into "&amp;" and show the code instead of the brace.
std::string EscapeCaptionText(std::string_view Text) {
  std::string out = EscapeHtml(Text);
  if (out.find_first_of("{}") == std::string::npos) return out;
  std::string safe;
  safe.reserve(out.size() + 16);
  for (char c : out) {
    if (c == '{')
      safe += "&#123;";
    else if (c == '}')
      safe += "&#125;";
    else
      safe += c;
  }
  return safe;
}

// Leaves at most one true branch in each if chain. Each "else" starts as true, then the first true
// branch from the "if" onwards clears those after it: false, true, true becomes false, true,
// false. An outer "if" must come before its nested ones in Tags, because a nested chain reads its
// parent's settled result.
void TLegendGenerator::RefreshConditionals() {
  try {
    for (const auto& t : Tags)
      if (t->IsConditional && t->ConditionalDirective == "else") t->ConditionalResult = true;
    for (const auto& t : Tags) {
      if (!t->IsConditional || t->ConditionalDirective != "if") continue;
      if (t->ParentTag && !t->ParentTag->ConditionalResult) {
        // The parent branch is hidden, so the whole chain goes off, its "else" included; otherwise
        // tags inside it would count as shown.
        for (PTag b = t.get(); b; b = b->NextBranch) b->ConditionalResult = false;
        continue;
      }
      for (PTag b = t.get(); b; b = b->NextBranch) {
        if (!b->ConditionalResult) continue;
        for (PTag later = b->NextBranch; later; later = later->NextBranch) later->ConditionalResult = false;
        break;
      }
    }
  } catch (const std::exception& E) {
    ShowOutputMessage(std::string("An application error occurred while generating a caption: ") + UserErrorText(E));
  }
}

// Needs the results settled by RefreshConditionals and text whose length has not changed since the
// tag positions were taken, so it runs before ReplaceTags.
void TLegendGenerator::HideTemplateRanges(std::string& Text) const {
  for (const auto& t : Tags) {
    if (!t->IsConditional) continue;
    // A true branch loses only its directive and keeps its body. A false one loses the body too,
    // up to the character before the next branch, or up to the terminator when it is the last.
    if (t->ConditionalResult) {
      HideRange(Text, t->PositionBegin, t->PositionEnd);
    } else if (t->NextBranch) {
      HideRange(Text, t->PositionBegin, t->NextBranch->PositionBegin - 1);
    } else if (t->TerminatorBegin >= t->PositionBegin) {
      HideRange(Text, t->PositionBegin, t->TerminatorBegin);
    }
    // The closing directive belongs to the whole chain, so the "if" tag alone removes it,
    // whichever branch is shown.
    if (t->ConditionalDirective == "if" && (t->TerminatorBegin != 0 || t->TerminatorEnd != 0))
      HideRange(Text, t->TerminatorBegin, t->TerminatorEnd);
  }
}

void TLegendGenerator::ReplaceTags(std::string& Text) {
  for (const auto& t : Tags) {
    // Runs before the visibility checks, so the functions that must not act on a hidden tag test
    // that themselves. It may change Value, which the replacement below then uses.
    if (t->ApplyFunction) HandleFunctionCall(*t);
    if (t->IsConditional) continue;
    if (t->ParentTag && !t->ParentTag->ConditionalResult) continue;
    // One replacement covers every occurrence of the expression, so a later tag with the same
    // expression finds nothing and is skipped.
    if (t->Expression.empty() || Text.find(t->Expression) == std::string::npos) continue;
    Text = ReplaceAll(Text, t->Expression, t->IsMarkup ? t->Value : EscapeCaptionText(t->Value));
    NormaliseLineBreaks(Text);
  }
}

std::string TLegendGenerator::GenerateLegend() {
  std::string result;
  try {
    RefreshConditionals();
    std::string text;
    for (const std::string& line : TemplateText) text += line + "\n";
    HideTemplateRanges(text);
    ReplaceTags(text);
    // The placeholders can go only now, when no step needs the template positions any more.
    std::erase_if(text, [](char c) { return c == '^' || c == '\t'; });
    result = PostProcessCitations(std::move(text));
    // Must follow PostProcessCitations, which adds the entries that this list prints.
    result += ReferenceList();
    const std::string disclaimer = GetPrivateFile(DisclaimerFile, true);
    if (std::filesystem::exists(disclaimer)) {
      TStringList lines;
      lines.LoadFromFile(disclaimer);
      result += lines.Text();
    }
  } catch (const std::bad_alloc&) {
    ShowOutputMessage("Ran out of memory!");
  } catch (const std::exception& E) {
    ShowOutputMessage(std::string("An application error has occurred when generating a caption: ") + UserErrorText(E));
  }
  return result;
}

std::string TLegendGenerator::ReferenceList() const {
  std::string list;
  for (size_t i = 0; i < Citations.size(); ++i) {
    // Works on a copy: the stored entry keeps "$refNumber", so LoadCitationFromFile can still
    // compare it with a newly read one. The 10 below is the length of that placeholder.
    std::string entry = Citations[i];
    const size_t at = entry.find("$refNumber");
    if (at != std::string::npos) entry.replace(at, 10, std::to_string(i + 1));
    list += entry;
  }
  return list;
}

// ---- Tag functions ----

void TLegendGenerator::HandleFunctionCall(TTag& Tag) {
  if (Tag.FunctionName == "ExpandCitation") {
    ExpandCitation(Tag);
  } else if (Tag.FunctionName == "HumanizeArrayIndex") {
    int32_t index = 0;
    // The comparison with OriginalValue keeps a second generation from counting up again: "0"
    // becomes "1" once and then stays. The sum is made in 64 bits, so 2147483647 gives
    // "2147483648" instead of overflowing.
    if (TagIsShown(Tag) && TryStrToInt(Tag.Value, index) && Tag.Value == Tag.OriginalValue &&
        Tag.Value.find_first_not_of("-0123456789") == std::string::npos)
      Tag.Value = std::to_string(static_cast<int64_t>(index) + 1);
  } else if (Tag.FunctionName == "ExtractCaptionInfo") {
    const std::string prefix = std::string(VER_ZOVA_WIN_CAPTION_PREFIX()) + ":";
    const size_t at = Tag.Value.find(prefix);
    if (at != std::string::npos) Tag.Value = Tag.Value.substr(at + 4, 255);
  } else {
    ShowWarningMessage("Warning: Caption Expert could not call the function \"" + Tag.FunctionName +
                           "\" on NameSpace:" + Tag.Namespace + " , Original Value: " + Tag.OriginalValue,
                       0);
  }
}

void TLegendGenerator::ExpandCitation(TTag& Tag) {
  // An earlier generation may have left numbers such as "1, 2" in Value; the lookup has to start
  // from the keys again.
  if (Tag.Value != Tag.OriginalValue) Tag.Value = Tag.OriginalValue;
  if (!TagIsShown(Tag)) return;
  try {
    Tag.Value = CitationNumbers(Tag.Value);
  } catch (const std::exception&) {
    ShowWarningMessage("Warning: Unable to load citation for " + Tag.ValueField + " : " + Tag.Value, 0);
  }
}

// ---- Citations ----

std::string TLegendGenerator::LoadCitationFromFile(const std::string& Key) {
  const std::string path = GetPrivateFile(CitationsFolder + Key + ".htm", true);
  if (Key.empty() || !std::filesystem::exists(path)) {
    if (Key.empty())
      throw EFileError(
          "Your ZOVA installation is missing files required to properly generate citations for captions. Please "
          "report this bug to the ZOVA authors.");
    throw EFileError(
        "Your computer appears to be missing files required to properly generate citations for captions. Missing "
        "file is " +
        path + ". Please report this bug to the ZOVA authors.");
  }
  const std::string text = FileToString(path);
  size_t start = text.find(ReferenceParagraph);
  if (start == std::string::npos) start = text.find("<P>");
  const size_t end = text.find("</P>");
  const size_t open = start == std::string::npos ? std::string::npos : text.find('>', start);
  if (open == std::string::npos || end == std::string::npos || end < open)
    throw EFileError("The citation file " + path + " holds no reference paragraph");
  const std::string body = text.substr(open + 1, end - open - 1);
  const std::string entry = std::string(ReferenceParagraph) + "$refNumber. " + body + "</P>";
  // Entries are compared by their text without a number, so two keys whose files hold the same
  // paragraph share one number. The number is the position in Citations plus one, and stays valid
  // until that list is cleared.
  for (size_t i = 0; i < Citations.size(); ++i)
    if (Citations[i] == entry) return std::to_string(i + 1);
  Citations.push_back(entry);
  return std::to_string(Citations.size());
}

// Takes what lies between the first colon and the next "}", or the rest when there is no brace. A
// marker without a colon gives an empty key, which CitationNumbers turns into empty text.
std::string TLegendGenerator::ExtractCitationName(const std::string& Marker) const {
  const size_t colon = Marker.find(':');
  if (colon == std::string::npos) return {};
  const size_t close = Marker.find('}', colon);
  const std::string key = Marker.substr(colon + 1, close == std::string::npos ? std::string::npos : close - colon - 1);
  const std::string alias = ConstantValue(key);
  return alias.empty() ? key : alias;
}

std::string TLegendGenerator::CitationNumbers(const std::string& Keys) {
  // A method may name several references ("A (B)"), or none ("None").
  std::vector<std::string> keys;
  std::string key;
  // Ends the current key. Empty keys are dropped, so the blank and the bracket in "A (B)" add
  // nothing between A and B.
  const auto flush = [&] {
    if (!key.empty() && key != "None") {
      const std::string alias = ConstantValue(key);
      keys.push_back(alias.empty() ? key : alias);
    }
    key.clear();
  };
  for (const char c : Keys) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.')
      key += c;
    else
      flush();
  }
  // Takes in a key that runs to the end of the text, with no separator after it.
  flush();
  std::string numbers;
  for (const std::string& k : keys) {
    if (!numbers.empty()) numbers += ", ";
    numbers += LoadCitationFromFile(k);
  }
  return numbers;
}

std::string TLegendGenerator::PostProcessCitations(std::string Text) {
  std::vector<std::string> missing;
  // Only a marker with its opening brace counts: text bound as a value has
  // its braces escaped, so a name cannot pose as a marker.
  const std::string opening = std::string("{") + CitationMarkerWord;
  // Searches from the start each time and ends because a replacement holds only numbers, commas
  // and blanks, or "?", never a new marker. Markers are numbered in text order, after the
  // citations that ReplaceTags has already expanded.
  for (;;) {
    size_t start = Text.find(opening);
    if (start == std::string::npos) break;
    const size_t word = start + 1;
    const size_t close = Text.find('}', word);
    // A marker that is never closed takes the rest of the text with it.
    size_t end = close == std::string::npos ? Text.size() : close + 1;
    const std::string marker = Text.substr(start, end - start);
    std::string numbers;
    try {
      numbers = CitationNumbers(ExtractCitationName(marker));
    } catch (const std::exception& E) {
      // The caption, its other references and the disclaimer stay; the
      // missing reference shows as "?" and is reported once.
      numbers = "?";
      const std::string key = ExtractCitationName(marker);
      if (std::find(missing.begin(), missing.end(), key) == missing.end()) {
        missing.push_back(key);
        ShowOutputMessage(std::string("An application error has occurred when generating a caption: ") +
                          UserErrorText(E));
      }
    }
    // A method without a reference leaves no empty brackets behind.
    if (numbers.empty() && start > 0 && end < Text.size() && Text[start - 1] == '[' && Text[end] == ']') {
      --start;
      ++end;
    }
    Text.replace(start, end - start, numbers);
  }
  return Text;
}

// ---- Plain text ----

void TLegendGenerator::GenerateNoteAsText(TStringList& Lines) {
  std::string html = GenerateLegend();
  // The lower-case copy serves only to find the table in any letter case; its offsets are applied
  // to html, so both must have the same length.
  const std::string lower = LowerCase(html);
  const size_t tableStart = lower.find("<table");
  const size_t tableEnd = lower.find("</table>");
  // Cuts from the first "<table" through the first "</table>", whose length is the 8. Without a
  // closing tag everything from the table on is dropped, the references and disclaimer included.
  if (tableStart != std::string::npos && tableEnd != std::string::npos && tableEnd > tableStart)
    html = html.substr(0, tableStart) + html.substr(tableEnd + 8);
  else if (tableStart != std::string::npos)
    html = html.substr(0, tableStart);
  Lines.Clear();
  for (const std::string& line : HtmlToTextLines(html)) Lines.Add(line);
}

}  // namespace zova
