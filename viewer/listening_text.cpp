#include "viewer/listening_text.h"

#include <cctype>

#include "sound/preferences.h"
#include "viewer/sonigraf.h"

std::string SecondsText(size_t samples, int32_t rate) {
  // Tenths of a second in whole numbers, rounded half up: no floating point, and so no
  // locale's decimal comma either.
  const uint64_t tenths =
      rate > 0 ? (uint64_t(samples) * 10 + uint64_t(rate) / 2) / uint64_t(rate) : 0;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string FactsText(std::string_view file_name, int32_t width, int32_t height,
                      const SoundPlace& sound) {
  std::string text(file_name);
  text += ": " + std::to_string(width) + " by " + std::to_string(height) + " pixels, ";
  text += SecondsText(sound.length, sound.rate) + " seconds";
  return text;
}

std::string WhereText(const SoundPlace& sound, std::string_view facts, std::string_view page) {
  if (facts.empty()) return "No picture";
  if (sound.state != SoundState::kPlaying && sound.state != SoundState::kPaused) {
    return "Stopped, " + std::string(facts);
  }
  std::string text = sound.state == SoundState::kPaused ? "Paused, " : "";
  if (!page.empty()) text += std::string(page) + ", ";
  if (sound.style == kStyleScan) {
    // The scan runs through its columns from the left, each as long as the next.
    const size_t column =
        sound.column_length > 0 ? sound.position / size_t(sound.column_length) + 1 : 0;
    text += "column " + std::to_string(column) + " of " + std::to_string(sound.width) + ", ";
  } else {
    // Rows are visited from the top in both directions, so the row is the position's quotient.
    const size_t row = sound.width > 0 ? sound.position / size_t(sound.width) + 1 : 0;
    text += "row " + std::to_string(row) + " of " + std::to_string(sound.height) + ", ";
  }
  text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
  text += SecondsText(sound.position, sound.rate) + " of " + SecondsText(sound.length, sound.rate);
  text += " seconds";
  return text;
}

std::string PagePlace() {
  if (current_image == nullptr || current_document == nullptr || !current_document->has_pages()) {
    return "";
  }
  return "Page " + std::to_string(current_page + 1) + " of " +
         std::to_string(current_document->page_count());
}

std::string PictureFacts() {
  if (current_image == nullptr) return "";
  return FactsText(current_image_name, current_image->width, current_image->height, SoundWhere());
}
