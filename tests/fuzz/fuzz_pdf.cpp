// libFuzzer target: PDF documents, through the check of what a file declares, Poppler's reading
// of it (in the PDF module, built in here), each page's size and its drawing, and the laying out
// of its text, on arbitrary bytes. A refusal must come back as null, never end the process, and
// leave nothing allocated behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/pdf.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

// A letter page is drawn 153 x 198 pixels: drawing at 300 dots per inch would spend the
// fuzzer's time filling white pixels. The sizes checked are the same at any resolution.
constexpr int kFuzzDotsPerInch = 18;
// The pages drawn and read of a document of more.
constexpr int kFuzzPages = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = std::make_shared<const FileBytes>(std::vector<uint8_t>(data, data + size));
  const DocumentPtr pdf = OpenPdfDocument(std::move(bytes), kFuzzDotsPerInch);
  if (!pdf) return 0;
  for (int page = 0; page < std::min(pdf->page_count(), kFuzzPages); ++page) {
    if (std::unique_ptr<RowSource> rows = pdf->OpenPage(page)) {
      if (const ImagePtr image = ReadAllRows(*rows)) TouchPixels(*image);
    }
    pdf->TextOfPage(page);
  }
  return 0;
}
