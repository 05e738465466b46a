#pragma once
// The caption of an Ophrix (QVL sparse-learning) grid image: a generator of
// its own renders "Ophrix.htm" with fonts three steps larger, the sentence of
// TOphrixCaption and the clade size. A template or citation that cannot be
// loaded is reported by the engine and gives a partial caption.

#include <string>

#include "results/captions/caption_sources.h"

namespace zova {

class TOphrixCaption {
 public:
  explicit TOphrixCaption(TOphrixCaptionFacts Facts) : FFacts(std::move(Facts)) {}
  std::string GenerateCaption() const;

 private:
  TOphrixCaptionFacts FFacts;
};

std::string GenerateOphrixCaption(const TOphrixCaptionFacts& Facts);

}  // namespace zova
