/*
 * Puts typed reads and writes over one section of a settings file that may have failed to load. In
 * that case FIni is null: reads return the caller's default, and writes and Save do nothing.
 * Changes are held by FIni until Save calls UpdateFile.
 */
#include "results/ui/form_storage.h"

#include "common/private_files.h"
#include "common/zova_ini_file.h"

namespace zova {

TFormStorage::TFormStorage(std::string Section) : FSection(std::move(Section)) {
  try {
    FIni = std::make_unique<TZovaMemIniFile>(GetPrivateOutputFile("Private/Ini/ZOVASessionFile.ini"), false);
  } catch (const std::exception&) {
    FIni.reset();  // unreadable: defaults for this run
  }
}

// Defined here because the unique_ptr needs the complete TZovaMemIniFile to delete it, and the
// header only declares that class.
TFormStorage::~TFormStorage() = default;

std::string TFormStorage::ReadString(const std::string& Ident, const std::string& Default) const {
  return FIni ? FIni->ReadString(FSection, Ident, Default) : Default;
}

int32_t TFormStorage::ReadInteger(const std::string& Ident, int32_t Default) const {
  return FIni ? FIni->ReadInteger(FSection, Ident, Default) : Default;
}

bool TFormStorage::ReadBool(const std::string& Ident, bool Default) const {
  return FIni ? FIni->ReadBool(FSection, Ident, Default) : Default;
}

void TFormStorage::WriteString(const std::string& Ident, const std::string& Value) {
  if (FIni) FIni->WriteString(FSection, Ident, Value);
}

void TFormStorage::WriteInteger(const std::string& Ident, int32_t Value) {
  if (FIni) FIni->WriteInteger(FSection, Ident, Value);
}

void TFormStorage::WriteBool(const std::string& Ident, bool Value) {
  if (FIni) FIni->WriteBool(FSection, Ident, Value);
}

void TFormStorage::Save() {
  if (!FIni) return;
  try {
    FIni->UpdateFile();
  } catch (const std::exception&) {
    // A settings file that cannot be written costs only the remembered choices.
  }
}

}  // namespace zova
