// The languages text is read in: which ones are installed, what they are called, and which are
// chosen when the user has chosen none.
//
// A language is installed when its trained data, CODE.traineddata, is in the folder Tesseract
// reads from (text/recognition.h, TextDataFolder); "osd" (Tesseract's orientation and script
// data) and "equ" (its mathematical equations) are data but no language to read in, and are
// left out. A language is named in its own language and in English, "Deutsch (German)"; English
// is "English"; a code the program has no name for is named by its code.
//
// The default languages follow the user's locale, as the C library chooses the language of
// messages: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, its language
// ("de" of "de_DE.UTF-8", "pt" of "pt_BR", a Chinese locale of Taiwan or Hong Kong reading
// traditional Chinese) taken to Tesseract's code. When that language is installed the default
// is it with English ("deu+eng"), else English alone ("eng"), as for the C and POSIX locales.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The installed languages' codes, in the order of their names, English first: what the viewer
// offers. Asked of the data folder each time.
std::vector<std::string> InstalledTextLanguages();

// "Deutsch (German)", "English", or the code itself for a code of no language named here.
std::string TextLanguageName(std::string_view code);

// The default languages ("deu+eng") for a locale given by the values of LC_ALL, LC_MESSAGES
// and LANG (each null when unset), among `installed`.
std::string LocaleTextLanguages(const char* lc_all, const char* lc_messages, const char* lang,
                                const std::vector<std::string>& installed);

// LocaleTextLanguages for this process's environment and the installed languages.
std::string DefaultTextLanguages();

// The codes of `languages` ("deu+fra+eng") that are among `installed`, joined by '+' in their
// order, each once; "" when none is.
std::string InstalledOnly(std::string_view languages, const std::vector<std::string>& installed);
