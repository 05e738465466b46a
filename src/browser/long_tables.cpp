#include "browser/long_tables.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace zova {

namespace {

constexpr size_t NoPos = std::string_view::npos;
// Copies of at most this many rows size each block's columns.
constexpr size_t MaxSizingRows = 16;
// Estimated row height of a block never laid out yet, in em; once a block has
// been shown the browser keeps its real height.
constexpr double EstimatedRowHeightEm = 1.6;

bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f'; }
bool IsAlpha(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

std::string LowerText(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = Lower(c);
  return r;
}

// Position of "</Name" (any case) at or after From; NoPos when absent.
size_t FindEndTag(std::string_view Html, std::string_view Name, size_t From) {
  for (size_t p = Html.find("</", From); p != NoPos; p = Html.find("</", p + 2)) {
    if (p + 2 + Name.size() > Html.size()) return NoPos;
    bool same = true;
    for (size_t k = 0; k < Name.size() && same; ++k) same = Lower(Html[p + 2 + k]) == Name[k];
    if (same) return p;
  }
  return NoPos;
}

struct TAttr {
  std::string Name;
  std::string Value;
  size_t Begin = 0;  // from the white space before the name
  size_t End = 0;
};

struct TTag {
  size_t Begin = 0;
  size_t End = 0;
  std::string Name;  // lower case
  bool Closing = false;
  std::vector<TAttr> Attrs;

  const TAttr* Find(std::string_view AttrName) const {
    for (const TAttr& a : Attrs)
      if (a.Name == AttrName) return &a;
    return nullptr;
  }
};

// Reads the tag whose '<' is at Pos, as the HTML tokenizer does; false when
// the text ends inside it.
bool ReadTag(std::string_view H, size_t Pos, TTag& T) {
  T.Begin = Pos;
  T.Attrs.clear();
  size_t i = Pos + 1;
  T.Closing = H[i] == '/';
  if (T.Closing) ++i;
  const size_t nameStart = i;
  while (i < H.size() && !IsSpace(H[i]) && H[i] != '/' && H[i] != '>') ++i;
  T.Name = LowerText(H.substr(nameStart, i - nameStart));
  for (;;) {
    const size_t attrBegin = i;
    while (i < H.size() && (IsSpace(H[i]) || H[i] == '/')) ++i;
    if (i >= H.size()) return false;
    if (H[i] == '>') {
      T.End = i + 1;
      return true;
    }
    const size_t nameBegin = i++;
    while (i < H.size() && !IsSpace(H[i]) && H[i] != '/' && H[i] != '>' && H[i] != '=') ++i;
    TAttr a;
    a.Name = LowerText(H.substr(nameBegin, i - nameBegin));
    a.Begin = attrBegin;
    size_t j = i;
    while (j < H.size() && IsSpace(H[j])) ++j;
    if (j < H.size() && H[j] == '=') {
      ++j;
      while (j < H.size() && IsSpace(H[j])) ++j;
      if (j >= H.size()) return false;
      if (H[j] == '"' || H[j] == '\'') {
        const size_t close = H.find(H[j], j + 1);
        if (close == NoPos) return false;
        a.Value = std::string(H.substr(j + 1, close - j - 1));
        i = close + 1;
      } else {
        const size_t v = j;
        while (j < H.size() && !IsSpace(H[j]) && H[j] != '>') ++j;
        a.Value = std::string(H.substr(v, j - v));
        i = j;
      }
    }
    a.End = i;
    if (!T.Closing) T.Attrs.push_back(std::move(a));
  }
}

int32_t SpanValue(const TTag& Tag, std::string_view Name, int32_t Default) {
  const TAttr* a = Tag.Find(Name);
  if (!a) return Default;
  size_t i = 0;
  while (i < a->Value.size() && IsSpace(a->Value[i])) ++i;
  if (i == a->Value.size() || a->Value[i] < '0' || a->Value[i] > '9') return Default;
  int64_t v = 0;
  while (i < a->Value.size() && a->Value[i] >= '0' && a->Value[i] <= '9' && v < 100000)
    v = v * 10 + (a->Value[i++] - '0');
  return static_cast<int32_t>(v);
}

// Elements whose content is text, not markup.
bool IsRawText(std::string_view Name) {
  return Name == "script" || Name == "style" || Name == "textarea" || Name == "title" || Name == "xmp" ||
         Name == "iframe" || Name == "noembed" || Name == "noframes" || Name == "noscript" || Name == "svg" ||
         Name == "math";
}

// Content that must not run or exist twice, so its rows are never copied.
bool IsLiveContent(std::string_view Name) {
  return Name == "iframe" || Name == "object" || Name == "embed" || Name == "input" || Name == "select" ||
         Name == "textarea" || Name == "button" || Name == "form" || Name == "video" || Name == "audio" ||
         Name == "canvas" || Name == "frame" || Name == "template" || Name == "svg" || Name == "math";
}

struct TCell {
  int32_t Col = 0;
  int32_t Span = 1;
  int32_t Length = 0;  // characters, runs of white space counted once
  int32_t Word = 0;    // longest run without white space
};

struct TRow {
  size_t Begin = 0;
  size_t TagEnd = 0;  // end of its start tag
  size_t End = NoPos;
  std::pair<size_t, size_t> StyleSpan{NoPos, NoPos};  // its style attribute
  std::string Style;
  bool Body = false;
  bool Copyable = true;
  int32_t Section = -1;  // index into TTableScan::Sections for body rows
  int32_t RowSpan = 1;   // the longest span of its cells; 0: to the end of the section
  size_t FirstCell = 0;
  size_t CellCount = 0;
};

struct TSection {
  size_t TagBegin = NoPos;  // its explicit start tag, if any
  size_t TagEnd = NoPos;
  size_t FirstRow = NoPos;
};

enum class TMode { mNone, mHead, mBody, mFoot };

// What one top-level table holds, gathered while its markup is read.
struct TTableScan {
  TTag Start;
  size_t EndTagEnd = NoPos;
  std::vector<TRow> Rows;
  std::vector<TCell> Cells;
  std::vector<TSection> Sections;
  std::vector<std::pair<size_t, size_t>> IdSpans;  // id attributes inside the table, in order
  std::vector<std::pair<size_t, size_t>> ColTags;  // col and colgroup tags before the first row
  bool Splittable = true;
  bool SawFoot = false;
  bool SawBody = false;
  int32_t Depth = 1;
  TMode Mode = TMode::mNone;
  bool InRow = false;
  bool InCell = false;
  int32_t NextCol = 0;
  bool InWord = false;
  int32_t WordLength = 0;

  void CloseCell() {
    InCell = false;
    InWord = false;
  }
  void CloseRow(size_t At) {
    if (!InRow) return;
    if (Rows.back().End == NoPos) Rows.back().End = At;
    InRow = false;
    CloseCell();
  }

  void OnText(std::string_view H, size_t Begin, size_t End) {
    if (!InCell) return;
    TCell& cell = Cells.back();
    for (size_t i = Begin; i < End; ++i) {
      const unsigned char c = static_cast<unsigned char>(H[i]);
      if (IsSpace(static_cast<char>(c))) {
        InWord = false;
        continue;
      }
      if ((c & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
      if (c == '&') {
        // A character reference counts as one character.
        size_t k = i + 1;
        while (k < End && k - i < 12 && (IsAlpha(H[k]) || H[k] == '#' || (H[k] >= '0' && H[k] <= '9'))) ++k;
        if (k < End && H[k] == ';' && k > i + 1) i = k;
      }
      if (!InWord) {
        if (cell.Length > 0) ++cell.Length;  // the space before the word
        InWord = true;
        WordLength = 0;
      }
      ++cell.Length;
      cell.Word = std::max(cell.Word, ++WordLength);
    }
  }

  void OnTag(const TTag& T) {
    if (const TAttr* id = T.Find("id")) IdSpans.emplace_back(id->Begin, id->End);
    if (!T.Closing && T.Name == "script") Splittable = false;
    if (!T.Closing && IsLiveContent(T.Name) && InRow) Rows.back().Copyable = false;
    if (Depth > 1) return;  // inside a nested table: part of the current cell
    const std::string& n = T.Name;
    if (T.Closing) {
      if (n == "thead" || n == "tbody" || n == "tfoot") {
        CloseRow(T.Begin);
        Mode = TMode::mNone;
      } else if (n == "tr") {
        if (InRow && Rows.back().End == NoPos) Rows.back().End = T.End;
        CloseRow(T.End);
      } else if (n == "td" || n == "th") {
        CloseCell();
      }
      return;
    }
    if (n == "caption") {
      if (!Rows.empty()) Splittable = false;
    } else if (n == "col" || n == "colgroup") {
      if (Rows.empty()) ColTags.emplace_back(T.Begin, T.End);
    } else if (n == "thead") {
      CloseRow(T.Begin);
      Mode = TMode::mHead;
      if (SawBody) Splittable = false;
    } else if (n == "tbody") {
      CloseRow(T.Begin);
      Mode = TMode::mBody;
      Sections.push_back({T.Begin, T.End, NoPos});
    } else if (n == "tfoot") {
      CloseRow(T.Begin);
      Mode = TMode::mFoot;
      SawFoot = true;
    } else if (n == "tr") {
      CloseRow(T.Begin);
      if (Mode == TMode::mNone) {
        Mode = TMode::mBody;
        Sections.push_back({});
      }
      TRow row;
      row.Begin = T.Begin;
      row.TagEnd = T.End;
      if (const TAttr* style = T.Find("style")) {
        row.StyleSpan = {style->Begin, style->End};
        row.Style = style->Value;
      }
      row.Body = Mode == TMode::mBody;
      if (row.Body) {
        if (SawFoot) Splittable = false;  // the footer is drawn below them, whatever its place
        SawBody = true;
        row.Section = static_cast<int32_t>(Sections.size()) - 1;
        if (Sections.back().FirstRow == NoPos) Sections.back().FirstRow = Rows.size();
      }
      row.FirstCell = Cells.size();
      Rows.push_back(row);
      InRow = true;
      NextCol = 0;
    } else if (n == "td" || n == "th") {
      if (!InRow) {
        Splittable = false;  // a cell outside a row: the rows are implied
        return;
      }
      CloseCell();
      TCell cell;
      cell.Col = NextCol;
      cell.Span = std::clamp(SpanValue(T, "colspan", 1), 1, 1000);
      NextCol += cell.Span;
      Cells.push_back(cell);
      ++Rows.back().CellCount;
      const int32_t rowSpan = SpanValue(T, "rowspan", 1);
      if (rowSpan == 0)
        Rows.back().RowSpan = 0;
      else if (Rows.back().RowSpan != 0)
        Rows.back().RowSpan = std::max(Rows.back().RowSpan, std::min(rowSpan, 65534));
      InCell = true;
    }
  }
};

// Text[Begin, End) without the id attributes that lie in it, nor Extra.
std::string CopyWithoutIds(std::string_view Html, size_t Begin, size_t End,
                           const std::vector<std::pair<size_t, size_t>>& IdSpans,
                           std::pair<size_t, size_t> Extra = {NoPos, NoPos}) {
  std::vector<std::pair<size_t, size_t>> drop(
      std::lower_bound(IdSpans.begin(), IdSpans.end(), std::make_pair(Begin, size_t{0})), IdSpans.end());
  while (!drop.empty() && drop.back().second > End) drop.pop_back();
  if (Extra.first >= Begin && Extra.second <= End) {
    drop.insert(std::lower_bound(drop.begin(), drop.end(), Extra), Extra);
  }
  std::string out;
  out.reserve(End - Begin);
  size_t at = Begin;
  for (const auto& [b, e] : drop) {
    if (b < at) continue;  // the same attribute twice
    out.append(Html.substr(at, b - at));
    at = e;
  }
  out.append(Html.substr(at, End - at));
  return out;
}

// A hidden copy of Row: it widens the columns as the row does, takes no
// height and gives no text (visibility: collapse); its own style still
// applies (its font may widen it).
std::string HiddenRowCopy(std::string_view Html, const TTableScan& T, const TRow& Row) {
  size_t tagText = Row.TagEnd - 1;  // before the '>'
  if (tagText > Row.Begin && Html[tagText - 1] == '/') --tagText;
  std::string style = Row.Style;
  for (size_t p = style.find('"'); p != std::string::npos; p = style.find('"', p)) style.replace(p, 1, "&quot;");
  return CopyWithoutIds(Html, Row.Begin, tagText, T.IdSpans, Row.StyleSpan) + " style=\"" + style +
         (style.empty() ? "" : ";") + "visibility:collapse\" aria-hidden=\"true\">" +
         CopyWithoutIds(Html, Row.TagEnd, Row.End, T.IdSpans);
}

// Indices (into Rows) of the rows whose copies size the columns: for every
// column (and span), the row with its longest cell and the row with its
// longest word, the rows that serve most columns first.
std::vector<size_t> SizingRows(const TTableScan& T) {
  struct TBest {
    int32_t Length = -1, Word = -1;
    size_t LengthRow = 0, WordRow = 0;
  };
  std::map<std::pair<int32_t, int32_t>, TBest> best;
  for (size_t r = 0; r < T.Rows.size(); ++r) {
    const TRow& row = T.Rows[r];
    if (!row.Copyable || row.End == NoPos) continue;
    for (size_t c = row.FirstCell; c < row.FirstCell + row.CellCount; ++c) {
      const TCell& cell = T.Cells[c];
      TBest& b = best[{cell.Col, cell.Span}];
      if (cell.Length > b.Length) b.Length = cell.Length, b.LengthRow = r;
      if (cell.Word > b.Word) b.Word = cell.Word, b.WordRow = r;
    }
  }
  std::map<size_t, int32_t> votes;
  for (const auto& [key, b] : best) {
    ++votes[b.LengthRow];
    ++votes[b.WordRow];
  }
  std::vector<std::pair<int32_t, size_t>> ranked;
  for (const auto& [row, n] : votes) ranked.emplace_back(-n, row);
  std::sort(ranked.begin(), ranked.end());
  std::vector<size_t> rows;
  for (size_t k = 0; k < ranked.size() && k < MaxSizingRows; ++k) rows.push_back(ranked[k].second);
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Body-row indices (into Rows) where a new block begins; none when the table stays whole.
std::vector<size_t> BlockStarts(const TTableScan& T) {
  std::vector<size_t> body;
  for (size_t r = 0; r < T.Rows.size(); ++r)
    if (T.Rows[r].Body) body.push_back(r);
  std::vector<size_t> starts;
  if (!T.Splittable || T.EndTagEnd == NoPos || body.size() < static_cast<size_t>(MinRowsToSplit)) return starts;
  size_t last = 0;
  size_t open = 0;  // rows before this one are covered by a row span
  int32_t section = -1;
  for (size_t i = 0; i < body.size(); ++i) {
    const TRow& row = T.Rows[body[i]];
    if (row.Section != section) {
      section = row.Section;
      open = i;  // spans end with their section
    }
    if (i - last >= static_cast<size_t>(RowsPerBlock) && i >= open) {
      starts.push_back(body[i]);
      last = i;
    }
    open = row.RowSpan == 0 ? SIZE_MAX : std::max(open, i + static_cast<size_t>(row.RowSpan));
  }
  return starts;
}

std::string BlockOpening(int32_t Group, const char* Seam, size_t Rows) {
  return fmt::format("<div {}=\"{}\" data-zova-seam=\"{}\" style=\"contain-intrinsic-height:auto {:.0f}em\">",
                     PageBlockAttribute, Group, Seam, static_cast<double>(Rows) * EstimatedRowHeightEm);
}

// The page-wide rules of the blocks: laid out on demand, and never given
// margins, borders or a width of their own by the page's style sheet.
std::string BlockStyle() {
  return fmt::format(
      "<style>div[{0}]{{content-visibility:auto;min-width:min-content;display:block!important;"
      "margin:0!important;padding:0!important;border:0!important;float:none!important;"
      "width:auto!important;height:auto!important;max-width:none!important}}</style>",
      PageBlockAttribute);
}

// A script element the page's content security policy lets run.
std::string ScriptOpenTag(std::string_view Nonce) {
  return Nonce.empty() ? std::string("<script>") : fmt::format("<script nonce=\"{}\">", Nonce);
}

// Lays the blocks out one after another while the page is idle once it has
// loaded, so that the first reader of the whole page (copy, save as text)
// finds them laid out; each goes back to on-demand painting, which keeps its
// layout. A block a reader shows meanwhile is left to it. Sets
// window.zovaBlocksLaidOut when done.
std::string IdleLayoutScript(std::string_view Nonce) {
  return ScriptOpenTag(Nonce) + fmt::format(
      "(function(){{if(!window.requestIdleCallback)return;var i=0;"
      "function step(d){{var b=document.querySelectorAll('div[{0}]');"
      "do{{if(i>=b.length)break;var x=b[i++];if(x.style.contentVisibility)continue;"
      "x.style.contentVisibility='visible';void x.offsetHeight;x.style.contentVisibility='';}}"
      "while(d.timeRemaining()>5);"
      "if(i<b.length)requestIdleCallback(step);else window.zovaBlocksLaidOut=true;}}"
      "window.addEventListener('load',function(){{requestIdleCallback(step);}});}})();</script>",
      PageBlockAttribute);
}

// Joins a table's blocks: in the collapsing border model the lower border of
// a block's last row stays, the next block shows no top border and moves up
// by the part of that border outside the row (the rows shared it when whole);
// in the separate model the blocks overlap by one row spacing and show no
// table border between them.
std::string SeamScript(int32_t Group, std::string_view Nonce) {
  return ScriptOpenTag(Nonce) +
         fmt::format(
             "(function(){{var b='div[{0}=\"{1}\"]',s=document.querySelector(b+'>table');if(!s)return;"
             "var c=getComputedStyle(s),t=b+'[data-zova-seam~=top]>table{{margin-top:',"
             "m=b+'[data-zova-seam~=bottom]>table{{margin-bottom:0!important;',r;"
             "if(c.borderCollapse=='collapse'){{var w=s.rows[s.rows.length-1];"
             "r=t+(w.getBoundingClientRect().bottom-s.getBoundingClientRect().bottom)+'px!important;"
             "border-top-style:hidden!important}}'+m+'}}';}}"
             "else r=t+(-(parseFloat(c.borderSpacing.split(' "
             "').pop())||0))+'px!important;border-top-width:0!important}}'"
             "+m+'border-bottom-width:0!important}}';"
             "var e=document.createElement('style');e.textContent=r;document.head.appendChild(e);}})();</script>",
             PageBlockAttribute, Group);
}

// Appends Table's markup, split at Starts, to Out (whose end is the table's start).
void AppendSplitTable(std::string_view Html, const TTableScan& T, const std::vector<size_t>& Starts, int32_t Group,
                      std::string_view Nonce, std::string& Out) {
  // The copies open each block's rows; an even number of them keeps the
  // alternation of rows (nth-child) as it was.
  std::vector<size_t> sizing = SizingRows(T);
  if (sizing.size() % 2 == 1) sizing.push_back(sizing.front());
  std::string sizer;
  for (size_t r : sizing) sizer += HiddenRowCopy(Html, T, T.Rows[r]);
  std::string head = CopyWithoutIds(Html, T.Start.Begin, T.Start.End, T.IdSpans);
  for (const auto& [b, e] : T.ColTags) head += CopyWithoutIds(Html, b, e, T.IdSpans);
  const auto rowsBetween = [&](size_t From, size_t To) {
    size_t n = 0;
    for (size_t r = From; r < To; ++r) n += T.Rows[r].Body ? 1 : 0;
    return n;
  };
  // Appends the text from At to the start of Row's rows, then the copies in
  // Row's section: after the section's own start tag when Row opens it, after
  // a copy of that tag when the block begins inside it (Reopen). Returns where
  // the text goes on.
  const auto appendUpToRows = [&](size_t At, size_t Row, bool Reopen) {
    const TSection& s = T.Sections[static_cast<size_t>(T.Rows[Row].Section)];
    if (s.TagBegin != NoPos && s.FirstRow == Row) {
      Out.append(Html.substr(At, s.TagEnd - At));
    } else {
      Out.append(Html.substr(At, T.Rows[Row].Begin - At));
      if (Reopen && s.TagBegin != NoPos) Out += CopyWithoutIds(Html, s.TagBegin, s.TagEnd, T.IdSpans);
    }
    Out += sizer;
    return s.TagBegin != NoPos && s.FirstRow == Row ? s.TagEnd : T.Rows[Row].Begin;
  };
  // Where a block's text begins: at its section's start tag when it opens the section.
  const auto blockStart = [&](size_t Row) {
    const TSection& s = T.Sections[static_cast<size_t>(T.Rows[Row].Section)];
    return s.FirstRow == Row && s.TagBegin != NoPos ? s.TagBegin : T.Rows[Row].Begin;
  };
  size_t firstBody = 0;
  while (!T.Rows[firstBody].Body) ++firstBody;
  Out += BlockOpening(Group, "bottom", rowsBetween(0, Starts.front()));
  size_t at = appendUpToRows(T.Start.Begin, firstBody, false);
  for (size_t k = 0; k < Starts.size(); ++k) {
    const size_t row = Starts[k];
    const size_t cut = blockStart(row);
    Out.append(Html.substr(at, cut - at));
    Out += "</table></div>";
    if (k == 0) Out += SeamScript(Group, Nonce);
    const size_t next = k + 1 < Starts.size() ? Starts[k + 1] : T.Rows.size();
    Out += BlockOpening(Group, k + 1 < Starts.size() ? "top bottom" : "top", rowsBetween(row, next));
    Out += head;
    at = appendUpToRows(cut, row, true);
  }
  Out.append(Html.substr(at, T.EndTagEnd - at));
  Out += "</div>";
}

}  // namespace

std::string SplitLongTables(std::string_view Html, std::string_view ScriptNonce) {
  std::string out;
  size_t copied = 0;  // Html before this is in out
  int32_t groups = 0;
  std::unique_ptr<TTableScan> table;
  TTag tag;
  size_t pos = 0;
  const auto unchanged = [&] { return std::string(Html); };
  while (pos < Html.size()) {
    const size_t lt = Html.find('<', pos);
    if (table) table->OnText(Html, pos, lt == NoPos ? Html.size() : lt);
    if (lt == NoPos) break;
    if (Html.compare(lt, 4, "<!--") == 0) {
      if (Html.compare(lt, 5, "<!-->") == 0) {
        pos = lt + 5;
      } else if (Html.compare(lt, 6, "<!--->") == 0) {
        pos = lt + 6;
      } else {
        const size_t end = Html.find("-->", lt + 4);
        if (end == NoPos) return unchanged();
        pos = end + 3;
      }
      continue;
    }
    if (lt + 1 < Html.size() && (Html[lt + 1] == '!' || Html[lt + 1] == '?')) {
      const size_t end = Html.find('>', lt);
      if (end == NoPos) return unchanged();
      pos = end + 1;
      continue;
    }
    const bool tagStart =
        lt + 1 < Html.size() &&
        (IsAlpha(Html[lt + 1]) || (Html[lt + 1] == '/' && lt + 2 < Html.size() && IsAlpha(Html[lt + 2])));
    if (!tagStart) {
      if (table) table->OnText(Html, lt, lt + 1);
      pos = lt + 1;
      continue;
    }
    if (!ReadTag(Html, lt, tag)) return unchanged();
    pos = tag.End;
    if (!tag.Closing && tag.Name == "plaintext") return unchanged();
    if (table) {
      if (tag.Name == "table" && !tag.Closing) {
        table->OnTag(tag);
        ++table->Depth;
      } else if (tag.Name == "table" && tag.Closing) {
        if (--table->Depth == 0) {
          table->CloseRow(tag.Begin);
          table->EndTagEnd = tag.End;
          const std::vector<size_t> starts = BlockStarts(*table);
          if (!starts.empty()) {
            if (out.empty()) out.reserve(Html.size() + Html.size() / 8);
            out.append(Html.substr(copied, table->Start.Begin - copied));
            if (groups == 0) out += BlockStyle() + IdleLayoutScript(ScriptNonce);
            AppendSplitTable(Html, *table, starts, ++groups, ScriptNonce, out);
            copied = tag.End;
          }
          table.reset();
        } else {
          table->OnTag(tag);
        }
      } else {
        table->OnTag(tag);
      }
    } else if (tag.Name == "table" && !tag.Closing) {
      table = std::make_unique<TTableScan>();
      table->Start = tag;
      if (const TAttr* id = tag.Find("id")) table->IdSpans.emplace_back(id->Begin, id->End);
    }
    if (!tag.Closing && IsRawText(tag.Name)) {
      const size_t end = FindEndTag(Html, tag.Name, pos);
      if (end == NoPos) return unchanged();
      pos = end;
    }
  }
  if (groups == 0) return unchanged();
  out.append(Html.substr(copied));
  return out;
}

std::string ShowAllBlocksScript(bool Show) {
  return fmt::format(
      "(function(){{var b=document.querySelectorAll('div[{}]');for(var i=0;i<b.length;i++)"
      "b[i].style.contentVisibility='{}';}})();",
      PageBlockAttribute, Show ? "visible" : "");
}

}  // namespace zova
