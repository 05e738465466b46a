/*
 * Pieces of text are copied into the free part of the last chunk, and a new chunk is linked when
 * that part runs out. FCur and FEnd bound the free part, so the last chunk's length comes from
 * FCur and that of the earlier ones from their stored Used. GenerateString joins the chunks in
 * order.
 */
#include "common/string_builder.h"

#include <algorithm>

#include "common/number_format.h"

namespace zova {

void TZovaStringBuilder::NewChunk() {
  // Must run before FCur moves: UsedOf still sees this chunk as the last one and takes its length
  // from FCur.
  if (!FChunks.empty()) FChunks.back()->Used = UsedOf(FChunks.size() - 1);
  FChunks.push_back(std::unique_ptr<TChunk>(new TChunk));
  FCur = FChunks.back()->Data;
  FEnd = FCur + ChunkSize;
}

int32_t TZovaStringBuilder::UsedOf(size_t Index) const {
  const TChunk& chunk = *FChunks[Index];
  return Index + 1 == FChunks.size() ? static_cast<int32_t>(FCur - chunk.Data) : chunk.Used;
}

int32_t TZovaStringBuilder::ChunkUsed(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FChunks.size()) return 0;
  return UsedOf(static_cast<size_t>(Index));
}

// Adding 5,000 characters to an empty builder puts 4,096 in the first chunk and 904 in a second.
void TZovaStringBuilder::AddSlow(std::string_view S) {
  if (S.empty()) return;
  if (FChunks.empty()) NewChunk();
  FTotalLength += S.size();
  while (!S.empty()) {
    if (FCur == FEnd) NewChunk();
    const size_t n = std::min(S.size(), static_cast<size_t>(FEnd - FCur));
    std::memcpy(FCur, S.data(), n);
    FCur += n;
    S.remove_prefix(n);
    if (!S.empty()) NewChunk();
  }
}

std::string TZovaStringBuilder::GenerateString() const {
  std::string result;
  if (FChunks.empty()) return result;
  result.resize(FTotalLength);
  char* out = result.data();
  for (size_t i = 0; i < FChunks.size(); ++i) {
    const auto used = static_cast<size_t>(UsedOf(i));
    std::memcpy(out, FChunks[i]->Data, used);
    out += used;
  }
  return result;
}

void TZovaStringBuilder::Clean() {
  FChunks.clear();
  // Null bounds leave no free room, so the next non-empty Add goes to AddSlow, which starts a
  // chunk.
  FCur = nullptr;
  FEnd = nullptr;
  FTotalLength = 0;
}

std::string ArrayOfExtToDelimitedStr(std::span<const long double> Values, std::string_view Delimiter) {
  TZovaStringBuilder builder;
  for (size_t i = 0; i < Values.size(); ++i) {
    if (i > 0) builder.Add(Delimiter);
    builder.Add(FloatToStr(Values[i]));
  }
  return builder.GenerateString();
}

}  // namespace zova
