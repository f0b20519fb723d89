// Photos that come with Debian's packages (scripts/install-deps installs them), for the tests
// of faces and of the photo check: dlib's labelled faces, photos of no face, ordinary sharp
// photos, and pictures that are blurred as they were taken.
#pragma once

#include <string>
#include <vector>

#include "faces/face_detector.h"

// The folder of dlib's example faces and their labels (package libdlib19.1).
extern const char* const kDlibFacesFolder;

// A photo and the faces a person marked in it, from the labels' XML files.
struct LabelledPhoto {
  std::string path;
  std::vector<FaceBox> faces;  // the boxes not marked ignore
};

// Every photo of the XML files in kDlibFacesFolder with the faces marked in it, each face once
// (the files with landmarks mark the same photos again: a box that overlaps one already read by
// half is the same face).
std::vector<LabelledPhoto> LabelledFacePhotos();

// The area of the boxes' overlap over the area of their union.
double Overlap(const FaceBox& a, const FaceBox& b);

// Photos and pictures in which no person's face shows: landscapes, buildings, things, animals,
// paintings, signs.
std::vector<std::string> FaceFreePictures();

// Ordinary photos, in focus, from several packages: people, animals, things, places.
std::vector<std::string> SharpPhotos();

// Pictures blurred as they were taken: a defocused page, a page shaken sideways, a car's number
// plate moving past.
std::vector<std::string> BlurredPhotos();
