#pragma once
// TZovaStringBuilder: assembles a long text from many small pieces in a chain
// of 4,096-character chunks, so the growing text is never copied again; the
// whole text is copied once more by GenerateString.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zova {

class TZovaStringBuilder {
 public:
  static constexpr int32_t ChunkSize = 4096;

  TZovaStringBuilder() = default;
  TZovaStringBuilder(const TZovaStringBuilder&) = delete;
  TZovaStringBuilder& operator=(const TZovaStringBuilder&) = delete;
  TZovaStringBuilder(TZovaStringBuilder&& Other) noexcept { *this = std::move(Other); }
  TZovaStringBuilder& operator=(TZovaStringBuilder&& Other) noexcept {
    if (this != &Other) {
      FChunks = std::move(Other.FChunks);
      FCur = Other.FCur;
      FEnd = Other.FEnd;
      FTotalLength = Other.FTotalLength;
      Other.FChunks.clear();
      Other.FCur = Other.FEnd = nullptr;
      Other.FTotalLength = 0;
    }
    return *this;
  }
  ~TZovaStringBuilder() = default;

  // Appends S; an empty S changes nothing.
  void Add(std::string_view S) {
    if (S.size() <= static_cast<size_t>(FEnd - FCur)) {
      if (!S.empty()) std::memcpy(FCur, S.data(), S.size());
      FCur += S.size();
      FTotalLength += S.size();
      return;
    }
    AddSlow(S);
  }
  void Add(char C) {
    if (FCur != FEnd) {
      *FCur++ = C;
      ++FTotalLength;
      return;
    }
    AddSlow(std::string_view(&C, 1));
  }
  void Add(std::initializer_list<std::string_view> Values) {
    for (std::string_view v : Values) Add(v);
  }
  void Add(std::span<const std::string> Values) {
    for (const std::string& v : Values) Add(std::string_view(v));
  }

  // The text added since the last Clean; the builder is unchanged.
  std::string GenerateString() const;
  // Frees every chunk.
  void Clean();

  size_t TotalLength() const { return FTotalLength; }
  int32_t ChunkCount() const { return static_cast<int32_t>(FChunks.size()); }
  // Characters in chunk Index (for checks of the chunk chain).
  int32_t ChunkUsed(int32_t Index) const;

 private:
  struct TChunk {
    char Data[ChunkSize];  // left uninitialised: only Used characters are read
    int32_t Used = 0;
  };
  void AddSlow(std::string_view S);
  void NewChunk();
  int32_t UsedOf(size_t Index) const;

  std::vector<std::unique_ptr<TChunk>> FChunks;
  // The free part of the last chunk; its Used is brought up to date only when
  // the next chunk starts (UsedOf reads it from FCur meanwhile).
  char* FCur = nullptr;
  char* FEnd = nullptr;
  size_t FTotalLength = 0;
};

// The values in the shortest general form (at most 15 significant digits),
// with Delimiter between them.
std::string ArrayOfExtToDelimitedStr(std::span<const long double> Values, std::string_view Delimiter);

}  // namespace zova
