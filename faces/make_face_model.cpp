// Writes dlib's frontal face detector, serialized, as a C++ source file that the face detector
// is built with (faces/CMakeLists.txt).
//
//   sonigraf-make-face-model OUTPUT.cpp
//
// dlib keeps the model inside the library compressed, and unpacking it takes 0.7 s of processor
// time, on every start of a program that finds faces; read from the unpacked bytes it is ready
// in a few milliseconds. The bytes are the model dlib's get_frontal_face_detector() reads, as
// dlib serializes it.
#include <dlib/image_processing/frontal_face_detector.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: sonigraf-make-face-model OUTPUT.cpp\n", stderr);
    return 2;
  }
  const std::string model = dlib::get_serialized_frontal_faces();
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs(
      "// Written by sonigraf-make-face-model: dlib's frontal face detector, serialized.\n"
      "#include <cstddef>\n\n"
      "extern const unsigned char kFrontalFaceModel[] = {\n",
      out);
  for (size_t i = 0; i < model.size(); ++i) {
    std::fprintf(out, "%u,%s", unsigned(static_cast<unsigned char>(model[i])),
                 i % 24 == 23 ? "\n" : "");
  }
  std::fprintf(out, "};\nextern const size_t kFrontalFaceModelSize = %zu;\n", model.size());
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
