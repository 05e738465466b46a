#pragma once
// TLegendGenerator: the caption engine. It loads an HTML template from
// "Private/Templates/", expands its include directives, collects its tags and
// conditional directives, fills the tags with values bound by name
// (AssignData, namespace "TLegendGenerator") or read from objects that
// publish properties (BindData, namespace = the object's class name),
// evaluates the conditionals, numbers the citations the text asks for,
// appends the reference list and the disclaimer and returns the HTML. It also
// renders the caption as plain-text lines for text and spreadsheet exports.
//
// Values are text unless bound as markup (AssignMarkup, or a published
// property of the markup kind): the caption shows text as written, escaped
// where it is substituted, so that a name such as "<img onerror=...>" never
// becomes part of the page.
//
// Template language: "{Ns.Field}" value tags, "{Ns.Field:Function}" function
// tags, "{if Ns.Field Op Value}" / "{elseif ...}" / "{else}" / "{endif}"
// directives (Op one of = ! < >), and "{IncludeExternalFile=name}" includes
// expanded at load time (a file that includes itself, directly or through
// others, fails the load). Citation markers "{POST_PROCESS_CITATION:key}" in
// the text become reference numbers; "Private/Citations/<key>.htm" holds the
// reference, and "Private/Citations/ZTemplateConstants.ini" constants (also
// aliases of citation keys).
//
// Positions in tags are 1-based byte offsets into the template text (lines
// joined with LF). The generator owns its tags, style sheet and lists; ParentTag
// and NextBranch are links between owned tags.
//
// Besides the constants file, loading binds "InDevelopment" and
// "MajorVersion" (the product name with its major version).
//
// Failures: each loading, binding and generating operation catches its own
// errors, tells the user through the platform dialogs and returns false or a
// partial result. A template that cannot be loaded leaves a visible note as
// the caption's text. A missing citation shows a warning; its marker becomes
// "?" and the rest of the caption, the references and the disclaimer stay.
//
// User-interface thread only (it shows dialogs); one generator per window or
// export.
//
// Files: legend_generator.cpp (loading, tags, binding), legend_generator_output.cpp
// (generation, tag functions, citations, plain text), template_tokenizer.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/string_list.h"
#include "results/caption_engine/style_sheet.h"

namespace zova {

class IPublishedProperties;

struct TTag {
  std::string Namespace = "TLegendGenerator";
  std::string ValueField;
  std::string Value;
  std::string OriginalValue;
  std::string Expression;
  bool IsConditional = false;
  int32_t PositionBegin = 0;
  int32_t PositionEnd = 0;
  int32_t TerminatorBegin = 0;
  int32_t TerminatorEnd = 0;
  std::string ConditionalDirective;
  bool ConditionalResult = false;
  std::string ConditionalOperator;
  std::string ConditionalValue;
  TTag* ParentTag = nullptr;
  TTag* NextBranch = nullptr;
  bool ApplyFunction = false;
  std::string FunctionName;
  // The value is the program's own HTML; any other value is outside text
  // and goes into the caption escaped.
  bool IsMarkup = false;
};
using PTag = TTag*;

class TLegendGenerator {
 public:
  TLegendGenerator() = default;
  TLegendGenerator(const TLegendGenerator&) = delete;
  TLegendGenerator& operator=(const TLegendGenerator&) = delete;

  // ---- Loading ----
  // LoadTemplateText, then CollectTags, LoadConstants, LoadStyleSheet,
  // stopping at the first that fails. Does not clear earlier tags (call
  // ClearAllCaptionData before loading a second template).
  bool LoadTemplateFromFile(const std::string& TemplateName);
  // Reads "Private/Templates/" + TemplateName and expands its includes.
  bool LoadTemplateText(const std::string& TemplateName);
  // Parses TemplateText into Tags; false without a message when it is empty.
  bool CollectTags();
  // Rereads the constants file and binds each constant by name.
  bool LoadConstants();
  // Binds the style sheet's rules as the value "Style".
  bool LoadStyleSheet();

  // ---- Binding ----
  // Binds Value to the tags "{TLegendGenerator.Name}" (exact name). Value
  // is text: the caption shows it as written (markup in it is escaped).
  void AssignData(const std::string& Name, const std::string& Value);
  // The same for HTML the program built itself (tables, caption sentences
  // with citation markers), which goes in as it is. Outside text inside
  // such HTML must have been escaped by its builder (EscapeHtml).
  void AssignMarkup(const std::string& Name, const std::string& Html);
  // Binds Source's published properties to the tags of its class name and
  // evaluates their conditions; null is ignored.
  void BindData(const IPublishedProperties* Source);
  // Some tag of any namespace has the field Name (letter case ignored).
  bool HasData(const std::string& Name) const;
  // Resets the conditions of Source's namespace and reloads the constants.
  void FlushTemplate(const IPublishedProperties* Source);
  // The same for the values handed over by name (namespace
  // "TLegendGenerator"): an export that assigns its own choices first
  // forgets those of an earlier export.
  void FlushAssignedData();

  // ---- Output (legend_generator_output.cpp) ----
  std::string GenerateLegend();
  // The caption as plain-text lines, any table left out.
  void GenerateNoteAsText(TStringList& Lines);
  void GenerateLegendAsText(TStringList& Lines) { GenerateNoteAsText(Lines); }

  void ClearTags() { Tags.clear(); }
  void ClearCitations() { Citations.clear(); }
  void ClearAllCaptionData();

  // The text of a published property by its kind: whole numbers of four
  // bytes with thousands separators, larger ones as plain digits, "True" /
  // "False", member names, floating point with up to 15 significant digits;
  // empty for a property Object does not publish.
  static std::string GetPropertyValueAsString(const IPublishedProperties& Object, const std::string& Name);

  static bool IsAConditional(std::string_view Token);
  static bool IsAOperator(std::string_view Token);
  static bool IsValidTerminalConditional(std::string_view Token) { return Token == "endif"; }

  // The citation's number as text; adds its reference paragraph to
  // Citations on first use. Raises when the file is missing or holds no
  // reference paragraph.
  std::string LoadCitationFromFile(const std::string& Key);
  // Replaces every citation marker of Text by its number.
  std::string PostProcessCitations(std::string Text);
  // The key of a marker "{POST_PROCESS_CITATION:key}" (a constant of that
  // name gives the key instead).
  std::string ExtractCitationName(const std::string& Marker) const;
  // The numbers of the references that Keys names: one key, several joined
  // by other characters ("A (B)" gives "1, 2"), or "None" (empty). Aliases of
  // the constants file apply. Raises for a missing citation file.
  std::string CitationNumbers(const std::string& Keys);

  TStyleSheet& GetStyleSheet() { return StyleSheet; }
  const std::vector<std::unique_ptr<TTag>>& GetTags() const { return Tags; }

  TStringList Constants;
  TStyleSheet StyleSheet;
  std::vector<std::unique_ptr<TTag>> Tags;
  std::vector<std::string> Citations;
  std::vector<std::string> TemplateText;
  std::string TemplateFileName;

 private:
  PTag CreateTag();
  void FlushNamespace(const std::string& Namespace);
  void RefreshConditionals();
  void HandleFunctionCall(TTag& Tag);
  void ExpandCitation(TTag& Tag);
  void HideTemplateRanges(std::string& Text) const;
  void ReplaceTags(std::string& Text);
  std::string ReferenceList() const;
  // Puts a note in place of the template so that a caption that could not
  // be loaded says so instead of being blank.
  void SetLoadFailureNote(const std::string& Reason);
  std::string ConstantValue(const std::string& Name) const;
  void Assign(const std::string& Name, const std::string& Value, bool IsMarkup);
};

// Keeps the values handed to a generator by name, and the conditions on
// them, and puts them back when it goes: an export assigns its own choices
// for its caption, and the window's caption afterwards must not read them.
class TAssignedDataGuard {
 public:
  explicit TAssignedDataGuard(TLegendGenerator& Generator);
  ~TAssignedDataGuard();
  TAssignedDataGuard(const TAssignedDataGuard&) = delete;
  TAssignedDataGuard& operator=(const TAssignedDataGuard&) = delete;

 private:
  struct TSaved {
    TTag* Tag;
    std::string Value;
    std::string OriginalValue;
    bool ConditionalResult;
    bool IsMarkup;
  };
  TLegendGenerator& FGenerator;
  std::vector<TSaved> FSaved;
};

// The text of "Private/Templates/" + Name, trimmed of white space at both
// ends; raises when the file is missing. Sentence builders use it to insert
// a snippet's text.
std::string LoadTemplateSnippet(const std::string& Name);

// Outside text (a name, a file name, a label) as it goes into a caption:
// escaped as HTML, and its braces too, so that it cannot pose as a tag or a
// citation marker in the steps that follow. The engine applies it to every
// value that is not markup; builders of caption sentences apply it to the
// outside text they put into their HTML.
std::string EscapeCaptionText(std::string_view Text);

// The caption's HTML as plain-text lines: block elements end lines, tags
// go, entities are decoded, style, script and head contents are dropped.
std::vector<std::string> HtmlToTextLines(std::string_view Html);

}  // namespace zova
