// What a reading of a picture's text gives beside the text: its lines, each word with its box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A word and its box in the picture's own pixels (the file's orientation applied), UTF-8.
struct TextWord {
  std::string text;
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// A line of text: its words in reading order.
struct TextLine {
  std::vector<TextWord> words;
};
