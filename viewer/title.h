// The window title: the program's name and the open picture's file name.
#pragma once

#include <string>
#include <string_view>

// "Sonigraf - [file_name]"; "Sonigraf - []" before any picture is open.
std::string TitleText(std::string_view file_name);

// The file-name part of `path`: what follows the last '/' or '\' (both count, whatever the
// system). The first character is never taken as a separator, so "/a.tga" stays whole.
std::string_view FileNamePart(std::string_view path);
