#pragma once
// The stored settings of the result windows and dialogs: one section per
// form of the per-user file "Private/Ini/ZOVASessionFile.ini", read when the
// form is created and written when it is closed. A file that cannot be read
// or written gives the defaults and is otherwise ignored: these are comfort
// settings, never data.

#include <memory>
#include <string>

namespace zova {

class TZovaMemIniFile;

class TFormStorage {
 public:
  explicit TFormStorage(std::string Section);
  ~TFormStorage();
  TFormStorage(const TFormStorage&) = delete;
  TFormStorage& operator=(const TFormStorage&) = delete;

  std::string ReadString(const std::string& Ident, const std::string& Default) const;
  int32_t ReadInteger(const std::string& Ident, int32_t Default) const;
  bool ReadBool(const std::string& Ident, bool Default) const;
  void WriteString(const std::string& Ident, const std::string& Value);
  void WriteInteger(const std::string& Ident, int32_t Value);
  void WriteBool(const std::string& Ident, bool Value);
  // Writes the file now.
  void Save();

 private:
  std::string FSection;
  std::unique_ptr<TZovaMemIniFile> FIni;
};

}  // namespace zova
