// A PDF of numbered objects written one after the other, then the cross-reference table of their
// offsets and the trailer. Object 1 is the catalogue, 2 the page tree, 3 the font; each page then
// takes its page object, its content stream and, with a picture, the picture's stream.
#include "image/writers/pdf_write.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// PDF numbers have no exponent form, so the value is written in fixed notation: 72 becomes
// "72.000".
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// `text` (UTF-8) as a PDF string of WinAnsi bytes, its delimiters escaped.
std::string PdfString(const std::string& text) {
  std::string out = "(";
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned code = static_cast<unsigned char>(text[i]);
    // The lead byte's low five bits go above the next byte's low six: ß, C3 9F, gives 3 << 6 |
    // 0x1F = 0xDF, its WinAnsi code.
    if (code >= 0xC0 && i + 1 < text.size()) {  // two-byte UTF-8: a Latin-1 letter
      code = ((code & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
    }
    if (code == '(' || code == ')' || code == '\\') out += '\\';
    out += char(code);
  }
  return out + ")";
}

std::string Deflated(const std::string& data) {
  // compressBound gives the worst-case length, so compress2 cannot run out of room. It takes size
  // as the capacity and leaves the real length there, which the resize below needs.
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size,
                reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 6) != Z_OK) {
    std::abort();
  }
  out.resize(size);
  return out;
}

// /Length counts the data alone, without the newline put before endstream.
std::string Stream(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

}  // namespace

std::vector<uint8_t> EncodePdf(const PdfLayout& layout) {
  // Object n sits at objects[n - 1]. The first three places are held now and filled after the
  // loop, when the list of pages is complete.
  std::vector<std::string> objects(3);
  std::string kids;
  for (const PdfPage& page : layout.pages) {
    // The pushes below must keep the order page, content, picture, because the references are
    // written ahead as number + 1 and number + 2. A first page with a picture takes 4, 5 and 6,
    // and the next page starts at 7.
    const size_t number = objects.size() + 1;  // the page object's
    kids += std::to_string(number) + " 0 R ";
    std::string content;
    std::string resources = "/Font << /F1 3 0 R >>";
    if (page.picture != nullptr) {
      // cm stretches the unit square an image is drawn in to the wanted box, and q and Q keep that
      // scaling from the text, which is painted afterwards and so lies on top.
      content += "q " + Number(page.picture_width) + " 0 0 " + Number(page.picture_height) + " " +
                 Number(page.picture_left) + " " + Number(page.picture_bottom) + " cm /Im1 Do Q\n";
      resources += " /XObject << /Im1 " + std::to_string(number + 2) + " 0 R >>";
    }
    for (const PdfText& line : page.lines) {
      // BT resets the text position, so each Td counts from the page's corner and not from the
      // line before.
      content += "BT /F1 " + Number(line.size) + " Tf " + Number(line.x) + " " + Number(line.y) +
                 " Td " + PdfString(line.text) + " Tj ET\n";
    }
    std::string object = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(page.width) + " " +
                         Number(page.height) + "] /Resources << " + resources + " >> /Contents " +
                         std::to_string(number + 1) + " 0 R";
    if (page.rotate != 0) object += " /Rotate " + std::to_string(page.rotate);
    objects.push_back(object + " >>");
    objects.push_back(Stream("/Filter /FlateDecode", Deflated(content)));
    if (page.picture != nullptr) {
      const Image& picture = *page.picture;
      std::string samples;
      samples.reserve(picture.pixel_count() * 3);
      for (size_t i = 0; i < picture.pixel_count(); ++i) {
        const uint32_t word = picture.pixels[i];
        samples += char(word >> 16 & 0xFF);
        samples += char(word >> 8 & 0xFF);
        samples += char(word & 0xFF);
      }
      objects.push_back(
          Stream("/Type /XObject /Subtype /Image /Width " + std::to_string(picture.width) +
                     " /Height " + std::to_string(picture.height) +
                     " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                 Deflated(samples)));
    }
  }
  const int64_t count =
      layout.declared_pages != 0 ? layout.declared_pages : int64_t(layout.pages.size());
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
  objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  std::string trailer_extra;
  // Added after the pages so that the numbers already handed out stay true; the list's size right
  // after the push is this object's number.
  if (layout.password) {
    // The standard security handler, RC4 of 40 bits, with a user password the empty one does not
    // match: the file cannot be opened without it.
    objects.push_back("<< /Filter /Standard /V 1 /R 2 /O <" + std::string(64, '1') + "> /U <" +
                      std::string(64, '2') + "> /P -4 >>");
    trailer_extra =
        " /Encrypt " + std::to_string(objects.size()) +
        " 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]";
  }

  std::string file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  if (layout.padding > 0) file += "%" + std::string(layout.padding, 'x') + "\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so the offset points at the object's number; any
    // padding is already counted.
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  // No offset is recorded, so the cross-reference table does not list this object.
  if (layout.stray_object != 0)
    file += std::to_string(layout.stray_object) + " 0 obj\n<< >>\nendobj\n";
  const size_t xref = file.size();
  // The count is one more than the objects because entry 0, the head of the free list, comes
  // first.
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const size_t offset : offsets) {
    char entry[32];
    // Readers find entries by multiplication, so each must be exactly 20 bytes, the space before
    // the newline included. Without padding, object 1 starts at byte 15.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    file += entry;
  }
  const int64_t size =
      layout.declared_size != 0 ? layout.declared_size : int64_t(objects.size() + 1);
  file += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R" + trailer_extra +
          " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return std::vector<uint8_t>(file.begin(), file.end());
}
