/*
 * Turns a selected piece of sequence text into its formatted form in one pass through trimming,
 * one byte filter and optional grouping. The filter is chosen by an if chain, so a mode with
 * several filter flags runs just the first that matches. The filtered text is then returned as it
 * is, or trimmed again and split into groups by the last loop. Nothing is kept between calls.
 */
#include "editor/format_sequence_text.h"

namespace zova {

namespace {

// Takes unsigned char because a byte of 0x80 or more could be negative as plain char and would
// then count as a blank.
bool IsTrimmed(unsigned char C) { return C <= ' '; }

std::string_view TrimBlanksAndControls(std::string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && IsTrimmed(static_cast<unsigned char>(S[b]))) ++b;
  while (e > b && IsTrimmed(static_cast<unsigned char>(S[e - 1]))) --e;
  return S.substr(b, e - b);
}

bool IsLineBreak(char C) { return C == '\n' || C == '\r'; }

}  // namespace

char ComplementBase(char C) {
  switch (C) {
    case 'A':
      return 'T';
    case 'C':
      return 'G';
    case 'G':
      return 'C';
    case 'T':
      return 'A';
    case 'U':
      return 'A';
    case 'R':
      return 'Y';
    case 'Y':
      return 'R';
    case 'K':
      return 'M';
    case 'M':
      return 'K';
    case 'B':
      return 'V';
    case 'V':
      return 'B';
    case 'D':
      return 'H';
    case 'H':
      return 'D';
    case 'a':
      return 't';
    case 'c':
      return 'g';
    case 'g':
      return 'c';
    case 't':
      return 'a';
    case 'u':
      return 'a';
    case 'r':
      return 'y';
    case 'y':
      return 'r';
    case 'k':
      return 'm';
    case 'm':
      return 'k';
    case 'b':
      return 'v';
    case 'v':
      return 'b';
    case 'd':
      return 'h';
    case 'h':
      return 'd';
    default:
      return C;
  }
}

std::string FormatSequenceText(std::string_view Source, int32_t Mode) {
  const std::string_view text = TrimBlanksAndControls(Source);
  if (text.empty()) return {};

  std::string mid;
  mid.reserve(text.size());
  if (Mode & fsMergeLines) {
    for (char c : text)
      if (!IsLineBreak(c)) mid.push_back(c);
  } else if (Mode & (fsRemoveSpacesDigits | fsGroupBy3 | fsGroupBy10)) {
    for (char c : text)
      if (c != ' ' && c != ',' && c != '\t' && !(c >= '0' && c <= '9')) mid.push_back(c);
  } else if (Mode & fsReverseComplement) {
    for (auto it = text.rbegin(); it != text.rend(); ++it) mid.push_back(ComplementBase(*it));
    // Reversal turned each CR LF into LF CR.
    for (size_t i = 0; i + 1 < mid.size(); ++i) {
      if (mid[i] == '\n' && mid[i + 1] == '\r') {
        mid[i] = '\r';
        mid[i + 1] = '\n';
        // Steps over the pair just swapped. Otherwise its LF would be tested against the next
        // byte, and in LF CR CR it would be swapped a second time with the following CR.
        ++i;
      }
    }
  } else {
    mid.assign(text);
  }

  if (!(Mode & (fsGroupBy3 | fsGroupBy10))) return mid;

  // Filtering can bring new blanks to the ends: "1", LF, "ACG" loses its digit and then starts
  // with the line break, which would open the grouped text.
  const std::string_view cleaned = TrimBlanksAndControls(mid);
  const int32_t step = (Mode & fsGroupBy3) ? 3 : 10;
  std::string out;
  out.reserve(cleaned.size() + cleaned.size() / static_cast<size_t>(step) + 1);
  int32_t counter = 1;
  for (char c : cleaned) {
    out.push_back(c);
    if (IsLineBreak(c)) continue;
    // With step 3, "ACGTAC" becomes "ACG TAC ", so a full last group also gets its blank. Line
    // breaks skip the counter: "AC", LF, "GT" gives "AC", LF, "G T".
    if (counter % step == 0) out.push_back(' ');
    ++counter;
  }
  return out;
}

}  // namespace zova
