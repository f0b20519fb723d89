/*
 * Finds example pictures by path for the tests and reads the faces marked in some of them. The
 * label files are scanned as plain text, tag by tag, without an XML parser: an image tag selects a
 * photo, and the box tags after it add faces to that photo. Overlap tells whether a box repeats a
 * face already taken. The other lists join a folder and fixed names without looking at the disk,
 * so a path in them may name a file that is not installed.
 */
#include "tests/support/packaged_photos.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

const char* const kDlibFacesFolder = "/usr/share/doc/libdlib19.1/examples/faces";

namespace {

// The folders end in a slash because file names are appended to them directly.
const std::string kOpenCv = "/usr/share/doc/opencv-doc/examples/";
const std::string kSkimage = "/usr/lib/python3/dist-packages/skimage/data/";
const std::string kDlib = std::string(kDlibFacesFolder) + "/";

// The value of attribute `name` in the XML tag `tag` ("" when it has none).
std::string Attribute(const std::string& tag, const std::string& name) {
  // Either kind of quote may enclose a value; the closing quote must be the same kind as the
  // opening one.
  for (const char quote : {'\'', '"'}) {
    // The space in front keeps a name from matching the end of a longer attribute name.
    const std::string key = " " + name + "=" + quote;
    const size_t start = tag.find(key);
    if (start == std::string::npos) continue;
    const size_t from = start + key.size();
    // In "<box top='74' left='96'", the key for left starts at 13 and is 7 long, so the value
    // starts at 20, its closing quote is at 22, and 2 characters give "96". Without a closing
    // quote the count is huge, and substr stops at the tag's end.
    return tag.substr(from, tag.find(quote, from) - from);
  }
  return "";
}

// The names come by value, so the loop changes its own copy and hands that back.
std::vector<std::string> Prefixed(const std::string& folder, std::vector<std::string> names) {
  for (std::string& name : names) name = folder + name;
  return names;
}

}  // namespace

std::vector<LabelledPhoto> LabelledFacePhotos() {
  std::vector<std::string> files;
  // Throws std::filesystem::filesystem_error when the folder does not exist.
  for (const auto& entry : std::filesystem::directory_iterator(kDlibFacesFolder)) {
    if (entry.path().extension() == ".xml") files.push_back(entry.path().string());
  }
  // A folder is listed in no particular order. Sorting fixes the order of the photos, and which of
  // two markings of the same face is read first and so kept.
  std::sort(files.begin(), files.end());
  std::vector<LabelledPhoto> photos;
  for (const std::string& file : files) {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Starts empty for each file, so that a box before the file's first image tag is passed over
    // and not added to the previous file's last photo.
    LabelledPhoto* photo = nullptr;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
      const std::string tag = text.substr(at, text.find('>', at) - at);
      // rfind from position 0 tests only the start of the tag. The space after the name keeps
      // "<images" from matching.
      if (tag.rfind("<image ", 0) == 0) {
        const std::string path = kDlib + Attribute(tag, "file");
        const auto same = std::find_if(photos.begin(), photos.end(),
                                       [&](const LabelledPhoto& p) { return p.path == path; });
        // Adding to the vector may move its elements, which would leave an older pointer dangling;
        // photo is set anew in the same statement, and nothing is added to photos until the next
        // image tag.
        photo = same != photos.end() ? &*same : &photos.emplace_back(LabelledPhoto{path, {}});
      } else if (tag.rfind("<box ", 0) == 0 && photo != nullptr) {
        const std::string ignore = Attribute(tag, "ignore");
        // A box without the attribute, or with "0", counts as a face; any other value drops it.
        if (!ignore.empty() && ignore != "0") continue;
        // std::stoi throws when an attribute is missing, since the empty string holds no number.
        const FaceBox face{std::stoi(Attribute(tag, "left")), std::stoi(Attribute(tag, "top")),
                           std::stoi(Attribute(tag, "width")), std::stoi(Attribute(tag, "height"))};
        // The files with landmarks mark the same faces again, a few a little differently.
        const bool again =
            std::any_of(photo->faces.begin(), photo->faces.end(),
                        [&](const FaceBox& other) { return Overlap(face, other) >= 0.5; });
        // The first marking read stays as it was; a later one is dropped, not merged into it.
        if (!again) photo->faces.push_back(face);
      }
    }
  }
  return photos;
}

// Two 100 x 100 boxes 20 apart sideways share 8000 of 12000 pixels, 0.67, and pass for one face in
// LabelledFacePhotos; 40 apart they share 6000 of 14000, 0.43, and stay two.
double Overlap(const FaceBox& a, const FaceBox& b) {
  const int64_t left = std::max(a.x, b.x), right = std::min(a.x + a.width, b.x + b.width);
  const int64_t top = std::max(a.y, b.y), bottom = std::min(a.y + a.height, b.y + b.height);
  // Boxes that only touch share nothing. Returning here also keeps two negative lengths from
  // multiplying to a positive area, and an empty box from reaching the division.
  if (right <= left || bottom <= top) return 0.0;
  const double common = double((right - left) * (bottom - top));
  // The shared area is in both boxes' areas, so it is taken off once to give the union.
  return common /
         (double(int64_t(a.width) * a.height) + double(int64_t(b.width) * b.height) - common);
}

std::vector<std::string> FaceFreePictures() {
  std::vector<std::string> pictures = Prefixed(kOpenCv + "data/", {"aero1.jpg",
                                                                   "aero3.jpg",
                                                                   "aloeL.jpg",
                                                                   "apple.jpg",
                                                                   "baboon.jpg",
                                                                   "board.jpg",
                                                                   "building.jpg",
                                                                   "butterfly.jpg",
                                                                   "chicky_512.png",
                                                                   "fruits.jpg",
                                                                   "home.jpg",
                                                                   "leuvenA.jpg",
                                                                   "licenseplate_motion.jpg",
                                                                   "orange.jpg",
                                                                   "rubberwhale1.png",
                                                                   "smarties.png",
                                                                   "squirrel_cls.jpg",
                                                                   "starry_night.jpg",
                                                                   "stuff.jpg",
                                                                   "box_in_scene.png"});
  // These names carry their own subfolders, so they follow the examples folder and not its data
  // folder.
  for (const char* name : {"hfs/data/000.jpg", "hfs/data/001.jpg", "hfs/data/002.jpg",
                           "alphamat/input_images/plant.jpg", "text/scenetext02.jpg",
                           "text/scenetext04.jpg", "text/scenetext05.jpg"}) {
    pictures.push_back(kOpenCv + name);
  }
  for (const char* name : {"brick.png", "chelsea.png", "coffee.png", "coins.png", "grass.png",
                           "hubble_deep_field.jpg", "motorcycle_left.png", "rocket.jpg"}) {
    pictures.push_back(kSkimage + name);
  }
  // Taken by name from the folder of labelled faces.
  pictures.push_back(kDlib + "dogs.jpg");
  return pictures;
}

// Holds the pictures of FaceFreePictures too, except licenseplate_motion.jpg and starry_night.jpg.
std::vector<std::string> SharpPhotos() {
  std::vector<std::string> photos = Prefixed(
      kOpenCv + "data/",
      {"aero1.jpg",      "aero3.jpg",        "aloeL.jpg",        "aloeR.jpg",    "apple.jpg",
       "baboon.jpg",     "board.jpg",        "box_in_scene.png", "building.jpg", "butterfly.jpg",
       "chicky_512.png", "ela_original.jpg", "fruits.jpg",       "home.jpg",     "left.jpg",
       "leuvenA.jpg",    "leuvenB.jpg",      "messi5.jpg",       "orange.jpg",   "rubberwhale1.png",
       "smarties.png",   "squirrel_cls.jpg", "stuff.jpg"});
  for (const char* name : {"hfs/data/000.jpg", "hfs/data/001.jpg", "hfs/data/002.jpg",
                           "alphamat/input_images/plant.jpg", "text/scenetext01.jpg",
                           "text/scenetext02.jpg", "text/scenetext03.jpg", "text/scenetext04.jpg",
                           "text/scenetext05.jpg", "text/scenetext06.jpg"}) {
    photos.push_back(kOpenCv + name);
  }
  for (const char* name : {"astronaut.png", "brick.png", "camera.png", "chelsea.png", "coffee.png",
                           "coins.png", "grass.png", "gravel.png", "hubble_deep_field.jpg",
                           "motorcycle_left.png", "motorcycle_right.png", "rocket.jpg"}) {
    photos.push_back(kSkimage + name);
  }
  for (const char* name :
       {"2007_007763.jpg", "2008_001009.jpg", "2008_001322.jpg", "2008_002079.jpg",
        "2008_002470.jpg", "2008_002506.jpg", "2008_004176.jpg", "2008_007676.jpg",
        "2009_004587.jpg", "Tom_Cruise_avp_2014_4.jpg", "bald_guys.jpg", "dogs.jpg"}) {
    photos.push_back(kDlib + name);
  }
  return photos;
}

// Shares no name with SharpPhotos, so no picture is expected to be both sharp and blurred.
std::vector<std::string> BlurredPhotos() {
  return Prefixed(kOpenCv + "data/",
                  {"text_defocus.jpg", "text_motion.jpg", "licenseplate_motion.jpg"});
}
