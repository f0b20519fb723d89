/*
 * Two paths meet in a fixed table that ties locale names to Tesseract's codes and display names.
 * One scans the data folder for codes and sorts them by the names the table gives; the other cuts
 * a locale down to its language, looks up the code and keeps it only if the scan found it. Nothing
 * is cached between calls, so each call sees the folder and environment as they are then.
 */
#include "text/languages.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>

#include "text/recognition.h"

namespace {

struct Language {
  // The "zh_TW" row never matches a locale, since LocaleCode cuts at '_' and answers Chinese
  // before its search; it is there for FindCode to give chi_tra a name.
  const char* locale;  // the ISO 639-1 code a locale names it by (LocaleCode tells Chinese apart)
  const char* code;    // Tesseract's
  const char* name;    // in its own language, then in English
};

// The languages Tesseract reads that a locale names, with Debian's data for each.
constexpr Language kLanguages[] = {
    {"en", "eng", "English"},
    {"ar", "ara", "العربية (Arabic)"},
    {"bg", "bul", "Български (Bulgarian)"},
    {"ca", "cat", "Català (Catalan)"},
    {"cs", "ces", "Čeština (Czech)"},
    {"cy", "cym", "Cymraeg (Welsh)"},
    {"da", "dan", "Dansk (Danish)"},
    {"de", "deu", "Deutsch (German)"},
    {"el", "ell", "Ελληνικά (Greek)"},
    {"es", "spa", "Español (Spanish)"},
    {"et", "est", "Eesti (Estonian)"},
    {"eu", "eus", "Euskara (Basque)"},
    {"fa", "fas", "فارسی (Persian)"},
    {"fi", "fin", "Suomi (Finnish)"},
    {"fr", "fra", "Français (French)"},
    {"ga", "gle", "Gaeilge (Irish)"},
    {"gl", "glg", "Galego (Galician)"},
    {"he", "heb", "עברית (Hebrew)"},
    {"hi", "hin", "हिन्दी (Hindi)"},
    {"hr", "hrv", "Hrvatski (Croatian)"},
    {"hu", "hun", "Magyar (Hungarian)"},
    {"id", "ind", "Bahasa Indonesia (Indonesian)"},
    {"is", "isl", "Íslenska (Icelandic)"},
    {"it", "ita", "Italiano (Italian)"},
    {"ja", "jpn", "日本語 (Japanese)"},
    {"ko", "kor", "한국어 (Korean)"},
    {"lt", "lit", "Lietuvių (Lithuanian)"},
    {"lv", "lav", "Latviešu (Latvian)"},
    {"nb", "nor", "Norsk (Norwegian)"},
    {"nl", "nld", "Nederlands (Dutch)"},
    {"nn", "nor", "Norsk (Norwegian)"},
    {"no", "nor", "Norsk (Norwegian)"},
    {"pl", "pol", "Polski (Polish)"},
    {"pt", "por", "Português (Portuguese)"},
    {"ro", "ron", "Română (Romanian)"},
    {"ru", "rus", "Русский (Russian)"},
    {"sk", "slk", "Slovenčina (Slovak)"},
    {"sl", "slv", "Slovenščina (Slovenian)"},
    {"sq", "sqi", "Shqip (Albanian)"},
    {"sr", "srp", "Српски (Serbian)"},
    {"sv", "swe", "Svenska (Swedish)"},
    {"th", "tha", "ไทย (Thai)"},
    {"tr", "tur", "Türkçe (Turkish)"},
    {"uk", "ukr", "Українська (Ukrainian)"},
    {"vi", "vie", "Tiếng Việt (Vietnamese)"},
    {"zh", "chi_sim", "简体中文 (Chinese, simplified)"},
    {"zh_TW", "chi_tra", "繁體中文 (Chinese, traditional)"},
};

// A code may stand in several rows ("nor" has three) and the first one wins, so rows that share a
// code must share a name.
const Language* FindCode(std::string_view code) {
  for (const Language& language : kLanguages) {
    if (code == language.code) return &language;
  }
  return nullptr;
}

// Tesseract's code for the language of locale name `locale` ("de_DE.UTF-8", "pt_BR",
// "zh_TW.UTF-8@variant"); "" for a locale of no language named here.
std::string LocaleCode(std::string_view locale) {
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  if (language == "zh") {
    // substr throws when its start lies past the end, so for a bare "zh" the start is held to 2
    // and the territory comes out empty.
    const std::string_view territory = locale.substr(std::min(locale.size(), size_t{3}), 2);
    return locale.size() > 2 && locale[2] == '_' && (territory == "TW" || territory == "HK")
               ? "chi_tra"
               : "chi_sim";
  }
  for (const Language& language_named : kLanguages) {
    if (language == language_named.locale) return language_named.code;
  }
  return "";
}

bool Has(const std::vector<std::string>& codes, std::string_view code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

std::vector<std::string> InstalledTextLanguages() {
  std::vector<std::string> codes;
  const std::string folder = TextDataFolder();
  DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
  // An empty folder name or one that can't be opened gives an empty list, not an error.
  if (dir == nullptr) return codes;
  constexpr std::string_view kSuffix = ".traineddata";
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The name must be longer than the suffix: this keeps the subtraction from wrapping below zero
    // and a bare ".traineddata" from giving an empty code.
    if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) {
      continue;
    }
    // Copied out, because the entry's name may be overwritten by the next readdir.
    const std::string code(name.substr(0, name.size() - kSuffix.size()));
    if (code != "osd" && code != "equ") codes.push_back(code);
  }
  closedir(dir);
  // Names compare byte by byte, so "Čeština" sorts after all names that begin with an ASCII
  // letter.
  std::sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) {
    if ((a == "eng") != (b == "eng")) return a == "eng";
    return TextLanguageName(a) < TextLanguageName(b);
  });
  return codes;
}

std::string TextLanguageName(std::string_view code) {
  const Language* language = FindCode(code);
  return language != nullptr ? language->name : std::string(code);
}

std::string LocaleTextLanguages(const char* lc_all, const char* lc_messages, const char* lang,
                                const std::vector<std::string>& installed) {
  const char* locale = "";
  // The first value set decides even when it names no language here: LC_ALL "C" with LANG
  // "de_DE.UTF-8" gives English alone.
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  const std::string code = LocaleCode(locale);
  // The default language returns here too, otherwise it would be joined to itself. Only the
  // locale's language is checked against `installed`.
  if (code.empty() || code == kDefaultTextLanguage || !Has(installed, code)) {
    return kDefaultTextLanguage;
  }
  return code + "+" + kDefaultTextLanguage;
}

std::string DefaultTextLanguages() {
  return LocaleTextLanguages(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"),
                             InstalledTextLanguages());
}

std::string InstalledOnly(std::string_view languages, const std::vector<std::string>& installed) {
  std::vector<std::string> kept;
  for (const std::string& code : TextLanguageCodes(languages)) {
    // With "deu" and "eng" installed, "deu+fra+deu+eng" becomes "deu+eng": the first occurrence
    // sets a code's place.
    if (Has(installed, code) && !Has(kept, code)) kept.push_back(code);
  }
  std::string joined;
  for (const std::string& code : kept) joined += (joined.empty() ? "" : "+") + code;
  return joined;
}
