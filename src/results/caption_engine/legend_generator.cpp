// TLegendGenerator: loading templates, collecting tags, binding values.

#include "results/caption_engine/legend_generator.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/private_files.h"
#include "common/published_properties.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "platform/dialogs.h"
#include "results/caption_engine/template_tokenizer.h"

namespace zova {

namespace {

constexpr char TemplatesFolder[] = "Private/Templates/";
constexpr char ConstantsFile[] = "Private/Citations/ZTemplateConstants.ini";
constexpr char IncludeWord[] = "IncludeExternalFile";
// Deeper nesting than this is taken for a loop that the name check missed.
constexpr int MaxIncludeDepth = 32;

void ShowCaptionMessage(const std::string& Msg) { Dialogs().ShowMessage(Msg); }

// The lines of Text split at CR, LF or CR LF, as a string list splits them.
std::vector<std::string> SplitTemplateLines(std::string_view Text) {
  TStringList l;
  l.SetText(Text);
  return l.ToVector();
}

std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string text;
  for (size_t i = 0; i < Lines.size(); ++i) {
    // The separator goes between lines, not after the last, so line numbers in the joined text
    // match the indexes of Lines plus one.
    if (i) text += '\n';
    text += Lines[i];
  }
  return text;
}

// The 1-based line of byte offset Offset (0-based) in Text.
int32_t LineOfOffset(std::string_view Text, size_t Offset) {
  int32_t line = 1;
  for (size_t i = 0; i < Offset && i < Text.size(); ++i)
    if (Text[i] == '\n') ++line;
  return line;
}

// Replaces every include directive of Text by the trimmed, itself expanded,
// text of the file it names. Chain holds the files being expanded, so that
// a file that includes itself (directly or through others) is refused.
std::string ExpandIncludes(std::string Text, std::vector<std::string>& Chain, const std::string& Where) {
  // Chain begins with the template itself, so 32 open files pass and the 33rd throws.
  if (Chain.size() > static_cast<size_t>(MaxIncludeDepth))
    throw EZovaError(fmt::format("Template includes are nested more than {} deep in {}", MaxIncludeDepth, Where));
  size_t from = 0;
  for (;;) {
    const size_t word = Text.find(IncludeWord, from);
    if (word == std::string::npos) return Text;
    // The character before the word is taken for the opening brace, so that the whole directive is
    // replaced and not just its inside.
    const size_t start = word > 0 ? word - 1 : 0;
    const size_t close = Text.find('}', word);
    if (close == std::string::npos)
      throw EZovaError(fmt::format("Unterminated include directive on line {} of {}", LineOfOffset(Text, word), Where));
    const std::string directive = Text.substr(start, close - start + 1);
    const size_t eq = directive.find('=');
    if (eq == std::string::npos)
      throw EZovaError(
          fmt::format("Include directive without a file name on line {} of {}", LineOfOffset(Text, word), Where));
    // The name lies between the equals sign and the closing brace. In
    // "{IncludeExternalFile=notes.htm}", 31 characters with the sign at 20, the length is 31 - 20
    // - 2 = 9.
    const std::string name = directive.substr(eq + 1, directive.size() - eq - 2);
    for (const std::string& open : Chain)
      if (open == name)
        throw EZovaError(
            fmt::format("The template file {} includes itself (line {} of {})", name, LineOfOffset(Text, word), Where));
    const std::string path = GetPrivateFile(TemplatesFolder + name, true);
    if (!std::filesystem::exists(path)) throw EFileError("Missing include file: " + path);
    // The name is on the chain only while its own text is being expanded. A file may therefore be
    // included twice in a row, but not from within itself.
    Chain.push_back(name);
    const std::string content = ExpandIncludes(Trim(FileToString(path)), Chain, name);
    Chain.pop_back();
    // Replaces every copy of this directive at once, so a file named several times in Text is read
    // once here. The content is already expanded, and the search goes on from where the directive
    // began because the next one may follow directly.
    Text = ReplaceAll(Text, directive, content);
    from = start;
  }
}

bool TryInt32(std::string_view S, int32_t& Value) { return TryStrToInt(S, Value); }

}  // namespace

// Returns the trimmed text as it is in the file: include directives are not expanded and no tags
// are collected. A missing file throws here, while the loading methods of the generator show a
// message and return false.
std::string LoadTemplateSnippet(const std::string& Name) {
  const std::string path = GetPrivateFile(TemplatesFolder + Name, true);
  if (!std::filesystem::exists(path)) throw EFileError("Missing template file: " + path);
  return Trim(FileToString(path));
}

// ---- Loading ----

bool TLegendGenerator::LoadTemplateFromFile(const std::string& TemplateName) {
  // On failure the template is already the note made by SetLoadFailureNote, without tags, so there
  // is still a text to show.
  if (!LoadTemplateText(TemplateName)) return false;
  try {
    // The order matters: LoadConstants and LoadStyleSheet write their values into the tags that
    // CollectTags makes, and would find nothing to fill before it. The first step that fails skips
    // the others.
    return CollectTags() && LoadConstants() && LoadStyleSheet();
  } catch (const std::exception& E) {
    ShowCaptionMessage(std::string("An application error occurred while while loading a caption template: ") +
                       UserErrorText(E));
    return false;
  }
}

bool TLegendGenerator::LoadTemplateText(const std::string& TemplateName) {
  try {
    const std::string path = GetPrivateFile(TemplatesFolder + TemplateName, true);
    if (!std::filesystem::exists(path)) throw EFileError("Missing citation template: " + path);
    TemplateFileName = path;
    TemplateText.clear();
    // The template's own name opens the chain, so that an included file which names the template
    // again is refused.
    std::vector<std::string> chain{TemplateName};
    TemplateText = SplitTemplateLines(ExpandIncludes(FileToString(path), chain, TemplateName));
    return true;
  } catch (const std::exception& E) {
    ShowCaptionMessage(std::string("Application Error occurred while generating a caption: ") + UserErrorText(E) + " " +
                       TemplateName);
    SetLoadFailureNote(UserErrorText(E));
    return false;
  }
}

void TLegendGenerator::SetLoadFailureNote(const std::string& Reason) {
  // The text passes through the tag replacement, so braces and carets are
  // kept out of it.
  std::string why = Reason;
  for (char& c : why)
    if (c == '{' || c == '}' || c == '^' || c == '<' || c == '>' || c == '&') c = ' ';
  TemplateText = {"<p class=\"note\">The caption for this result is not available: " + why + ".</p>"};
  // Tags hold positions in the template text, and those of the old text would not fit the note.
  Tags.clear();
}

// Tags owns the tag. The returned pointer stays good while the list grows, because the list moves
// its owning pointers and not the tags; clearing the list ends it.
PTag TLegendGenerator::CreateTag() {
  Tags.push_back(std::make_unique<TTag>());
  return Tags.back().get();
}

bool TLegendGenerator::IsAConditional(std::string_view Token) {
  return Token == "if" || Token == "elseif" || Token == "else" || Token == "endif";
}

bool TLegendGenerator::IsAOperator(std::string_view Token) {
  return Token == "=" || Token == "!" || Token == "<" || Token == ">";
}

// Walks the tokens of the joined text and makes a tag for each opening brace except that of an
// endif. The stack open holds the branches of the conditionals not yet ended, innermost last. For
// "{if A.N = 1}x{else}y{endif}" the if and the else are both on it when the endif comes, and both
// get its position as their terminator. An empty template or a parsing error returns false.
bool TLegendGenerator::CollectTags() {
  if (TemplateText.empty()) return false;
  const std::string text = JoinLines(TemplateText);
  std::vector<PTag> open;
  try {
    TTemplateTokenizer tok(text);
    const auto expectingAt = [&tok](const char* What) {
      return fmt::format("{} on line {} position {}", What, tok.Line(), tok.Column());
    };
    while (tok.Kind() != TTemplateTokenKind::Eof) {
      if (!tok.IsSymbol('{')) {
        tok.Next();
        continue;
      }
      const int32_t begin = tok.Position();
      tok.Next();
      const std::string word = tok.Token();
      if (word == "endif" && tok.Kind() == TTemplateTokenKind::Word) {
        tok.Next();
        if (open.empty()) throw EZovaError("Unexpected endif!");
        // Takes off the branches of one conditional, from the last back to its "if". An enclosing
        // conditional stays on the stack and waits for its own endif.
        for (;;) {
          PTag t = open.back();
          open.pop_back();
          t->TerminatorBegin = begin;
          t->TerminatorEnd = tok.Position() + 1;
          if (t->ConditionalDirective == "if" || open.empty()) break;
        }
        continue;
      }
      PTag tag = CreateTag();
      tag->PositionBegin = begin;
      if (tok.Kind() == TTemplateTokenKind::Word && (word == "if" || word == "elseif" || word == "else")) {
        tag->IsConditional = true;
        tag->ConditionalDirective = word;
        tok.Next();
        if (word == "else") {
          // An else has no test, so its result is true from the start. Its Namespace stays empty,
          // so neither binding nor flushing by class name reaches it.
          tag->ConditionalResult = true;
          tag->ParentTag = open.empty() ? nullptr : open.back();
          tag->Expression = "{else}";
          tag->PositionEnd = tok.Position();
          // Each branch points to the one after it, which lets if, elseif and else be followed in
          // the order of the template.
          if (!open.empty()) open.back()->NextBranch = tag;
          open.push_back(tag);
          continue;
        }
        tag->Namespace = tok.Token();
        tok.Next();
        if (!tok.IsSymbol('.')) throw EZovaError(expectingAt("Expecting \".\""));
        tok.Next();
        tag->ValueField = tok.Token();
        tok.Next();
        if (tok.Kind() != TTemplateTokenKind::Symbol || !IsAOperator(tok.Token()))
          throw EZovaError(expectingAt("Expecting valid operator"));
        tag->ConditionalOperator = tok.Token();
        tok.Next();
        tag->ConditionalValue = tok.Token();
        tok.Next();
        tag->PositionEnd = tok.Position();
        // Put together from the tokens with single spaces, so it can differ in spacing from what
        // the template file has.
        tag->Expression = "{" + word + " " + tag->Namespace + "." + tag->ValueField + " " + tag->ConditionalOperator +
                          " " + tag->ConditionalValue + "}";
        if (word == "if") {
          tag->ParentTag = open.empty() ? nullptr : open.back();
        } else {
          // An elseif needs an open branch to follow; without one the whole collection fails.
          if (open.empty()) throw EZovaError("Expected \"if\" but found \"" + word + "\"");
          open.back()->NextBranch = tag;
        }
        open.push_back(tag);
        continue;
      }
      // A value or function tag; the parser trusts the shape of the tag.
      tag->Namespace = tok.Token();
      // The first step leaves the namespace and the second passes the dot without checking it.
      // "{TLegendGenerator.MajorVersion}" gives the namespace TLegendGenerator and the field
      // MajorVersion; a colon and a word after the field name a function to apply.
      tok.Next();
      tok.Next();
      tag->ValueField = tok.Token();
      tok.Next();
      if (tok.IsSymbol(':')) {
        tok.Next();
        tag->ApplyFunction = true;
        tag->FunctionName = tok.Token();
        tok.Next();
        tag->Expression = "{" + tag->Namespace + "." + tag->ValueField + ":" + tag->FunctionName + "}";
      } else {
        tag->Expression = "{" + tag->Namespace + "." + tag->ValueField + "}";
      }
      tag->PositionEnd = tok.Position();
      // The innermost open branch, or null for a tag outside every conditional.
      tag->ParentTag = open.empty() ? nullptr : open.back();
    }
    return true;
  } catch (const std::exception& E) {
    ShowCaptionMessage(std::string("An application error has occurred while generating a caption: ") +
                       UserErrorText(E) + " in " +
                       (TemplateFileName.empty() ? std::string("the template") : TemplateFileName));
    return false;
  }
}

bool TLegendGenerator::LoadConstants() {
  try {
    // Flushing loads the constants again, so the list must be emptied first.
    Constants.Clear();
    const std::string path = GetPrivateFile(ConstantsFile, true);
    if (!std::filesystem::exists(path)) throw EFileError("missing caption template file");
    Constants.LoadFromFile(path);
    for (int32_t i = 0; i < Constants.Count(); ++i) {
      const std::string& line = Constants[i];
      const size_t eq = line.find('=');
      // Lines without an equals sign, such as section heads and blank lines, define nothing.
      if (eq == std::string::npos) continue;
      const std::string name = line.substr(0, eq);
      // The value is looked up by name, not taken from this line. When a name occurs twice, the
      // first line therefore wins both times, also if the two differ in letter case.
      AssignMarkup(name, ConstantValue(name));
    }
    // Comes after the loop, so this text replaces a constant of the same name from the file.
    AssignMarkup("InDevelopment",
                 "<h2>This template is still under development and the results can not be considered to be "
                 "accurate.  This template will be corrected by the next release.</h2>");
    // Figure titles name the release; only the tree helper binds it, so the
    // captions of matrices and tests would otherwise start with ": ".
    AssignData("MajorVersion", VER_ZOVA_MAJOR());
    return true;
  } catch (const std::exception& E) {
    ShowCaptionMessage(std::string("An application error occurred while generating a caption: ") + UserErrorText(E));
    return false;
  }
}

std::string TLegendGenerator::ConstantValue(const std::string& Name) const {
  for (int32_t i = 0; i < Constants.Count(); ++i) {
    const std::string& line = Constants[i];
    const size_t eq = line.find('=');
    // The split is at the first equals sign, so a value may contain further ones: "Link=a=b" gives
    // "a=b". A name that is not found gives an empty string.
    if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), Name)) return line.substr(eq + 1);
  }
  return {};
}

bool TLegendGenerator::LoadStyleSheet() {
  try {
    // Bound as markup, like the constants, because the value is a piece of the page and not text
    // to be shown.
    AssignMarkup("Style", StyleSheet.GetStyleSheetString());
    return true;
  } catch (const std::exception& E) {
    ShowCaptionMessage(std::string("An application error occurred while generating a caption: ") + UserErrorText(E));
    return false;
  }
}

// ---- Binding ----

void TLegendGenerator::AssignData(const std::string& Name, const std::string& Value) { Assign(Name, Value, false); }

void TLegendGenerator::AssignMarkup(const std::string& Name, const std::string& Html) { Assign(Name, Html, true); }

// Fills the tags of the namespace TLegendGenerator whose field is exactly Name, including letter
// case; a name the template does not use has no effect. Value and OriginalValue both start as the
// given text.
void TLegendGenerator::Assign(const std::string& Name, const std::string& Value, bool IsMarkup) {
  const bool displaySwitch = SameText(Name, "DisplayingDivTimes") || SameText(Name, "DisplayingErrorBars");
  for (const auto& t : Tags) {
    if (t->Namespace != "TLegendGenerator" || t->ValueField != Name) continue;
    t->Value = Value;
    t->OriginalValue = Value;
    t->IsMarkup = IsMarkup;
    if (!t->IsConditional) continue;
    // A match turns the result true, but a mismatch leaves it as it was, so assigning a second
    // value needs FlushAssignedData in between. The two display switches differ: on a mismatch
    // "False", in any letter case, gives false and other text gives true.
    if (t->ConditionalValue == Value)
      t->ConditionalResult = true;
    else if (displaySwitch)
      t->ConditionalResult = !SameText(Value, "False");
  }
}

std::string TLegendGenerator::GetPropertyValueAsString(const IPublishedProperties& Object, const std::string& Name) {
  const std::optional<TPublishedValue> v = Object.GetPublishedValue(Name);
  if (!v) return {};
  switch (v->Kind()) {
    case TPropertyKind::pkInteger:
      return FormatFloatN(static_cast<long double>(v->AsInteger()), 0);
    case TPropertyKind::pkInt64:
      // Values within the 32-bit range are written like ordinary integers; larger ones, such as
      // 3000000000, as plain digits.
      if (v->AsInteger() >= std::numeric_limits<int32_t>::min() &&
          v->AsInteger() <= std::numeric_limits<int32_t>::max())
        return FormatFloatN(static_cast<long double>(v->AsInteger()), 0);
      return fmt::format("{}", v->AsInteger());
    case TPropertyKind::pkFloat:
      return FloatToStr(v->AsFloat());
    default:
      return v->AsText();
  }
}

// Fills the tags whose namespace is the published class name of Source and decides their
// conditions. Tags for properties that Source does not publish keep what they had, so several
// objects can be bound one after another.
void TLegendGenerator::BindData(const IPublishedProperties* Source) {
  if (!Source) return;
  const std::string ns = Source->PublishedClassName();
  try {
    for (const auto& t : Tags) {
      if (t->Namespace != ns || !Source->PublishesProperty(t->ValueField)) continue;
      const std::optional<TPublishedValue> published = Source->GetPublishedValue(t->ValueField);
      t->Value = GetPropertyValueAsString(*Source, t->ValueField);
      t->OriginalValue = t->Value;
      t->IsMarkup = published && published->IsMarkup();
      // A plain value tag is finished once it has its text; only conditions are tested below.
      if (!t->IsConditional || t->ConditionalDirective == "else") continue;
      // Commas would keep a number from being read: "1,234" is compared as 1234. The text to be
      // shown, in Value, keeps them.
      const std::string v = ReplaceAll(t->Value, ",", "");
      const std::string& c = t->ConditionalValue;
      const std::string& op = t->ConditionalOperator;
      bool holds = false;
      if (op == "=") {
        holds = SameText(v, c);
      } else if (op == "!") {
        holds = !SameText(v, c);
      } else if (op == ">" || op == "<") {
        const bool greater = op == ">";
        int32_t vi = 0, ci = 0;
        double vf = 0, cf = 0;
        // Whole numbers are tried first. If either side is not one, both are read as
        // floating-point numbers: for "0.5" > "0" the first attempt fails and the second finds 0.5
        // > 0, which holds.
        if (TryInt32(v, vi) && TryInt32(c, ci)) {
          holds = greater ? vi > ci : vi < ci;
        } else if (TryStrToFloat(v, vf) && TryStrToFloat(c, cf)) {
          holds = greater ? vf > cf : vf < cf;
        } else {
          const std::optional<TPublishedValue> pv = Source->GetPublishedValue(t->ValueField);
          // Enumeration and boolean values that do not read as numbers are compared by their place
          // in the type, so "<" and ">" follow the order of declaration and not the alphabet.
          if (pv && (pv->Kind() == TPropertyKind::pkEnumeration || pv->Kind() == TPropertyKind::pkBoolean)) {
            const int64_t current = pv->AsInteger();
            const int64_t other = pv->OrdinalOf(c);
            holds = greater ? current > other : current < other;
          }
        }
      } else {
        ShowCaptionMessage("WARNING: Unsupported conditional operator: " + op);
      }
      // Only ever turns the result on. A condition that held for an earlier object stays true
      // until FlushTemplate clears it, so flush before binding the next object of the same class.
      if (holds) t->ConditionalResult = true;
    }
  } catch (const std::exception& E) {
    // An exception ends the loop: tags already passed keep their new values, the others their old
    // ones.
    ShowCaptionMessage(UserErrorText(E));
  }
}

// Tells whether the template has a tag for the field Name in some namespace, ignoring letter case.
// It does not tell whether a value has been bound.
bool TLegendGenerator::HasData(const std::string& Name) const {
  for (const auto& t : Tags)
    if (SameText(t->ValueField, Name)) return true;
  return false;
}

void TLegendGenerator::FlushTemplate(const IPublishedProperties* Source) {
  if (Source) FlushNamespace(Source->PublishedClassName());
}

void TLegendGenerator::FlushAssignedData() { FlushNamespace("TLegendGenerator"); }

void TLegendGenerator::FlushNamespace(const std::string& Namespace) {
  // Just the results of conditions are cleared below. The texts in Value stay until they are bound
  // again, and else branches stay true.
  if (Tags.empty()) return;
  for (const auto& t : Tags)
    if (t->IsConditional && t->Namespace == Namespace) t->ConditionalResult = false;
  // Constants and the release number belong to the TLegendGenerator namespace, so conditions on
  // them may just have been cleared; loading them again decides those anew.
  LoadConstants();
}

// Notes the state of the assigned tags so that values assigned while the guard lives are undone at
// its end. It keeps a reference to the generator and must not outlive it.
TAssignedDataGuard::TAssignedDataGuard(TLegendGenerator& Generator) : FGenerator(Generator) {
  for (const auto& t : Generator.Tags)
    if (t->Namespace == "TLegendGenerator")
      FSaved.push_back({t.get(), t->Value, t->OriginalValue, t->ConditionalResult, t->IsMarkup});
}

TAssignedDataGuard::~TAssignedDataGuard() {
  // The tags are only restored while they are still the generator's own (a
  // template reloaded in between has new ones).
  for (const TSaved& s : FSaved) {
    bool owned = false;
    for (const auto& t : FGenerator.Tags)
      if (t.get() == s.Tag) owned = true;
    if (!owned) continue;
    s.Tag->Value = s.Value;
    s.Tag->OriginalValue = s.OriginalValue;
    s.Tag->ConditionalResult = s.ConditionalResult;
    s.Tag->IsMarkup = s.IsMarkup;
  }
}

void TLegendGenerator::ClearAllCaptionData() {
  ClearTags();
  ClearCitations();
  // With no text left, CollectTags returns false until a template is loaded again.
  TemplateText.clear();
}

}  // namespace zova
