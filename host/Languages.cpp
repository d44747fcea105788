/*
 * Looks up texts and menus by id in the table of the selected language, then in the English one.
 * The fallback works per item, so a partly translated table still serves what it has. Results
 * point into the tables, which must outlive this object and what it returns.
 */
#include "host/Languages.h"

namespace gd {
namespace {

// A null table counts as one without the id, so callers pass on Table's result unchecked. The
// first entry with the id wins.
const std::string_view* FindString(const LanguageTable* table, int id) {
  if (!table) return nullptr;
  for (const StringEntry& entry : table->strings)
    if (entry.id == id) return &entry.text;
  return nullptr;
}

const MenuTemplate* FindMenu(const LanguageTable* table, int id) {
  if (!table) return nullptr;
  for (const MenuTemplate& menu : table->menus)
    if (menu.id == id) return &menu;
  return nullptr;
}

}  // namespace

Languages::Languages(std::span<const LanguageTable> tables) : tables_(tables) {}

uint16_t Languages::LanguageIdFor(int32_t setting) {
  switch (setting) {
    case 1:
      return kGermanLanguageId;
    case 2:
      return kFrenchLanguageId;
    default:
      return kEnglishLanguageId;
  }
}

const LanguageTable* Languages::Table(uint16_t languageId) const {
  for (const LanguageTable& table : tables_)
    if (table.languageId == languageId) return &table;
  return nullptr;
}

std::string_view Languages::LocalizedString(int id) const {
  // Being found is what counts: an entry with empty text is returned as it is, without trying
  // English.
  if (const std::string_view* text = FindString(Table(languageId_), id)) return *text;
  return EnglishString(id);
}

std::string_view Languages::EnglishString(int id) const {
  const std::string_view* text = FindString(Table(kEnglishLanguageId), id);
  return text ? *text : std::string_view();
}

const MenuTemplate* Languages::LocalizedMenu(int id) const {
  if (const MenuTemplate* menu = FindMenu(Table(languageId_), id)) return menu;
  return FindMenu(Table(kEnglishLanguageId), id);
}

}  // namespace gd
