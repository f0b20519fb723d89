// The one table of the playback preferences. It drives the Preferences menu (its
// submenus, items and check marks), the preference commands and the settings file.
//
// Each group is one field of Preferences and one submenu; each item is one menu command
// that sets the field to its value. Items are listed in menu order, which is also the order
// in which a group's check marks are set. The settings file holds the groups in this order,
// one line each; a value no item of its group carries is read as the field's default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "sound/preferences.h"

struct PreferenceGroup {
  const char* text;  // the submenu, with its & mnemonic
  int32_t Preferences::*field;
};

struct PreferenceItem {
  int id;  // the menu command
  const char* text;
  int group;  // index into kPreferenceGroups
  int32_t value;
};

enum PreferenceGroupIndex : int {
  kRateGroup,
  kChannelGroup,
  kDirectionGroup,
  kLoopGroup,
  kSizeGroup,
  kStyleGroup,
  kEmphasisGroup,
};

inline constexpr PreferenceGroup kPreferenceGroups[] = {
    {"&Sample rate", &Preferences::sample_rate}, {"&Channel", &Preferences::channel},
    {"&Direction", &Preferences::direction},     {"&Loop", &Preferences::loop_mode},
    {"Si&ze", &Preferences::listening_size},     {"St&yle", &Preferences::style},
    {"&Emphasis", &Preferences::emphasis},
};
inline constexpr size_t kPreferenceGroupCount = std::size(kPreferenceGroups);

inline constexpr PreferenceItem kPreferenceItems[] = {
    {40004, "&11025", kRateGroup, 11025},
    {40005, "&22050", kRateGroup, 22050},
    {40006, "&44100", kRateGroup, 44100},
    {40012, "&Luminance", kChannelGroup, kLuminance},
    {40009, "&Red", kChannelGroup, kRed},
    {40010, "&Green", kChannelGroup, kGreen},
    {40011, "&Blue", kChannelGroup, kBlue},
    {40013, "&Normal", kDirectionGroup, kNormal},
    {40014, "&Alternate", kDirectionGroup, kAlternate},
    {40016, "&Off", kLoopGroup, kLoopOff},
    {40017, "&Normal", kLoopGroup, kLoopNormal},
    {40018, "&Ping-pong", kLoopGroup, kLoopPingPong},
    // The boxes of sound/picture_sound.h.
    {40026, "&Original", kSizeGroup, kSizeOriginal},
    {40027, "&Small: 320 × 240", kSizeGroup, kSizeSmall},
    {40028, "&Medium: 640 × 480", kSizeGroup, kSizeMedium},
    {40029, "&Large: 1280 × 960", kSizeGroup, kSizeLarge},
    // The styles of sound/preferences.h.
    {40031, "&Samples: one per pixel", kStyleGroup, kStyleSamples},
    {40032, "S&can: pitch shows height", kStyleGroup, kStyleScan},
    // What the scan makes loud (sound/scan.h).
    {40060, "&Light parts", kEmphasisGroup, kEmphasisLight},
    {40061, "&Dark parts", kEmphasisGroup, kEmphasisDark},
    {40062, "&Outlines", kEmphasisGroup, kEmphasisOutlines},
};

// The item with command id `id`, or null when `id` is no preference command.
const PreferenceItem* FindPreferenceItem(int id);

// `value` when an item of `group` carries it, else the group field's default.
int32_t AcceptedValue(int group, int32_t value);

// The id of the item of `group` that matches the field's value in `preferences`; 0 when none
// does (only a value set around the table can do that).
int CheckedItemId(int group, const Preferences& preferences);

// Sets the item's field to the item's value.
void ApplyPreference(const PreferenceItem& item, Preferences* preferences);
