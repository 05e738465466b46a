/*
 * Turns the facts about a sparse-learning grid into an HTML legend. TOphrixCaption writes the
 * running text from counts and citation markers, and GenerateOphrixCaption puts that text and the
 * clade size into a template. The values are only formatted here, so the counts must already agree
 * with the image.
 */
#include "results/captions/ophrix_caption.h"

#include "common/version_info.h"
#include "results/caption_engine/legend_generator.h"
#include "results/captions/caption_text.h"

namespace zova {

using namespace caption_text;

std::string TOphrixCaption::GenerateCaption() const {
  std::string s = "The grid displaying the genetic model for the selected clade was inferred using the evolutionary";
  s += " sparse learning (QVL) approach " + Marker("SparseLearningCitation") + ".";
  s += " The input matrix contained " + Count(FFacts.NumRows) + " rows (e.g., species) and " +
       Count(FFacts.NumColumns) + " columns (e.g., genes).";
  // Equal counts select the "all of which" wording: 12 of 12 reads as all displayed, while 8 of 12
  // names both numbers.
  if (FFacts.CladeSize == FFacts.NumSpeciesDisplayed)
    s += " Of these, the selected clade contained " + Count(FFacts.CladeSize) +
         " species, all of which are displayed in the image.";
  else
    s += " Of these, the selected clade contained " + Count(FFacts.CladeSize) + " species of which " +
         Count(FFacts.NumSpeciesDisplayed) + " are displayed in the image.";
  s += " Next to each row name is the species classification probability (SCP, in parentheses) of each species' "
       "clustering";
  s += " in the clade analyzed based on the QVL model " + Marker("OphrixCitation") + ".";
  s += " A value close to 1.0 is indicative of strong evidence for the grouping of the species in the clade analyzed.";
  s += " An SCP is determined by the degree (intensity) of concordance (green) or discordance (magenta) of individual "
       "gene-species combinations.";
  s += " These are measured by the gene-species concordance (GSC) metric " + Marker("OphrixCitation") + ".";
  s += " A cross-mark indicates missing data. On the top-left are species with the lowest SCP and genes";
  // Only the exact value "ALIGNMENT_SEGMENTS" gives "segments"; anything else, an empty source
  // included, gives "domains".
  s += " recieving the highest average |GSC| across all species in the clade. Shown are GSCs for as many as " +
       Count(FFacts.MaxGenesDisplayed) + " " + (FFacts.DataSource == "ALIGNMENT_SEGMENTS" ? "segments" : "domains") +
       " (columns)";
  // The release stands twice, in the text "ZOVA12" and in the lookup of its citation, so both must
  // change together.
  s += " and " + Count(FFacts.NumSpeciesDisplayed) + " species, based on user preferences. QVL analyses were " +
       "conducted in ZOVA12 " + Marker(MapMajorVersionToCitation(12)) + " which";
  s += " used the --Ophrix flag in the Quorvel software " + Marker("QuorvelCitation");
  return s;
}

std::string GenerateOphrixCaption(const TOphrixCaptionFacts& Facts) {
  TLegendGenerator generator;
  for (int i = 0; i < 3; ++i) generator.StyleSheet.IncrementFontSizes();
  generator.LoadTemplateFromFile("Ophrix.htm");
  // The caption carries citation markers and so goes in as markup, while the clade size goes in as
  // data. Both names are the keys under which the template gets its values.
  generator.AssignMarkup("ophrixCaption", TOphrixCaption(Facts).GenerateCaption());
  generator.AssignData("cladeSize", Count(Facts.CladeSize));
  return generator.GenerateLegend();
}

}  // namespace zova
