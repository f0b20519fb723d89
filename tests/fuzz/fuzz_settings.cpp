// libFuzzer target: the settings-file reader on arbitrary text. Whatever the text, every
// field must end up holding a value its menu group offers, and the languages read are codes
// joined by single '+' signs, or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_util.h"
#include "viewer/preference_table.h"
#include "viewer/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactCopy bytes(data, size);
  Preferences preferences;
  std::string languages;
  const int fields =
      ReadSettings(reinterpret_cast<const char*>(bytes.data()), size, &preferences, &languages);
  if (fields < 0 || fields > int(kPreferenceGroupCount)) std::abort();
  for (size_t group = 0; group < kPreferenceGroupCount; ++group) {
    const int32_t value = preferences.*kPreferenceGroups[group].field;
    if (AcceptedValue(int(group), value) != value) std::abort();
  }
  if (!languages.empty() && (languages.front() == '+' || languages.back() == '+' ||
                             languages.find("++") != std::string::npos ||
                             languages.find_first_not_of(
                                 "abcdefghijklmnopqrstuvwxyz"
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_+") != std::string::npos)) {
    std::abort();
  }
  return 0;
}
