#pragma once
// The interface language: which of the language tables the texts and menus
// come from. A string or menu missing from the current language comes from
// the English table instead.

#include <cstdint>
#include <span>
#include <string_view>

#include "host/Strings.h"

namespace gd {

inline constexpr uint16_t kEnglishLanguageId = 1033;
inline constexpr uint16_t kGermanLanguageId = 1031;
inline constexpr uint16_t kFrenchLanguageId = 1036;

class Languages {
 public:
  // Texts from `tables` (the player's own by default), English selected.
  explicit Languages(std::span<const LanguageTable> tables = BuiltInLanguageTables());

  // The language id for a "Language" setting: 0 English, 1 German, 2 French,
  // anything else English.
  static uint16_t LanguageIdFor(int32_t setting);
  void SelectLanguage(int32_t setting) { languageId_ = LanguageIdFor(setting); }
  uint16_t LanguageId() const { return languageId_; }

  // The string in the current language, else the English one, else empty.
  std::string_view LocalizedString(int id) const;
  // The string of the English table, whatever the language.
  std::string_view EnglishString(int id) const;
  // The menu in the current language, else the English one, else null.
  const MenuTemplate* LocalizedMenu(int id) const;

 private:
  const LanguageTable* Table(uint16_t languageId) const;

  std::span<const LanguageTable> tables_;
  uint16_t languageId_ = kEnglishLanguageId;
};

}  // namespace gd
