// Walking a HEIF file's boxes (ISO/IEC 14496-12 and 23008-12) as far as the sizes of what its
// primary image is decoded from, and reading the sizes its codecs' headers state (H.265's
// sequence parameter set, AV1's sequence header). Every read is bounded by the bytes at hand; a
// box, a field or a bit beyond them makes the file unreadable, never a read past its end.
#include "image/heif_extent.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

struct Bytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Big-endian fields from the front of a span, each failing once the span runs out.
class Fields {
 public:
  explicit Fields(Bytes bytes) : at_(bytes.data), left_(bytes.size) {}
  bool Read(int bytes, uint64_t* value) {
    if (size_t(bytes) > left_) return false;
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | at_[i];
    at_ += bytes, left_ -= size_t(bytes);
    *value = v;
    return true;
  }
  bool Skip(size_t bytes) {
    if (bytes > left_) return false;
    at_ += bytes, left_ -= bytes;
    return true;
  }
  Bytes Rest() const { return {at_, left_}; }

 private:
  const uint8_t* at_;
  size_t left_;
};

// Bits from the front of a span, the most significant first.
class Bits {
 public:
  explicit Bits(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Read(int count, uint64_t* value) {
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) {
      if (at_ >= bytes_.size() * 8) return false;
      v = v << 1 | ((bytes_[at_ / 8] >> (7 - at_ % 8)) & 1u);
      ++at_;
    }
    *value = v;
    return true;
  }
  bool Skip(int count) {
    uint64_t ignored;
    for (; count > 32; count -= 32) {
      if (!Read(32, &ignored)) return false;
    }
    return Read(count, &ignored);
  }
  // An unsigned Exp-Golomb number (H.265's ue(v)); at most 31 leading zeros.
  bool ExpGolomb(uint64_t* value) {
    int zeros = 0;
    uint64_t bit = 0;
    while (Read(1, &bit) && bit == 0) {
      if (++zeros > 31) return false;
    }
    if (bit != 1) return false;
    uint64_t rest = 0;
    if (!Read(zeros, &rest)) return false;
    *value = (uint64_t(1) << zeros) - 1 + rest;
    return true;
  }
  // AV1's uvlc(): 32 or more leading zeros stand for 2^32 - 1.
  bool Uvlc(uint64_t* value) {
    int zeros = 0;
    uint64_t bit = 0;
    while (Read(1, &bit) && bit == 0) ++zeros;
    if (bit != 1) return false;
    if (zeros >= 32) {
      *value = 0xFFFFFFFFu;
      return true;
    }
    uint64_t rest = 0;
    if (!Read(zeros, &rest)) return false;
    *value = (uint64_t(1) << zeros) - 1 + rest;
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

struct Box {
  uint32_t type = 0;
  Bytes body;
};

constexpr uint32_t Tag(const char (&name)[5]) {
  return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
         uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

// The boxes that follow one another in `bytes`, to its end; false when one reaches beyond it.
// A file's top level is read as libheif reads it, as far as its boxes can be read: a damaged
// box after the `meta` box loses only what follows.
bool Boxes(Bytes bytes, std::vector<Box>* boxes, bool top_level = false) {
  Fields f(bytes);
  while (f.Rest().size > 0) {
    const Bytes start = f.Rest();
    uint64_t size = 0, type = 0;
    if (!f.Read(4, &size) || !f.Read(4, &type)) return top_level;
    size_t header = 8;
    if (size == 1) {
      if (!f.Read(8, &size)) return top_level;
      header = 16;
    } else if (size == 0) {
      size = start.size;  // to the end
    }
    if (size < header || size > start.size) return top_level;
    boxes->push_back({uint32_t(type), {start.data + header, size_t(size) - header}});
    if (!f.Skip(size_t(size) - header)) return false;
  }
  return true;
}

const Box* Find(const std::vector<Box>& boxes, uint32_t type) {
  for (const Box& box : boxes) {
    if (box.type == type) return &box;
  }
  return nullptr;
}

// A full box's version and flags, leaving `f` after them.
bool FullBox(Fields& f, uint64_t* version, uint64_t* flags) {
  uint64_t both = 0;
  if (!f.Read(4, &both)) return false;
  *version = both >> 24;
  *flags = both & 0xFFFFFF;
  return true;
}

// The bytes of a NAL unit or an OBU with H.265's emulation prevention bytes (00 00 03) taken
// out; AV1 has none, and takes its bytes as they are.
std::vector<uint8_t> Unescaped(Bytes nal) {
  std::vector<uint8_t> out;
  out.reserve(nal.size);
  int zeros = 0;
  for (size_t i = 0; i < nal.size; ++i) {
    if (zeros >= 2 && nal.data[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = nal.data[i] == 0 ? zeros + 1 : 0;
    out.push_back(nal.data[i]);
  }
  return out;
}

struct Size {
  uint64_t width = 0, height = 0;
};

// An H.265 sequence parameter set's picture size: the NAL unit (from its two-byte header) as
// H.265 7.3.2.2 lays it out, as far as pic_height_in_luma_samples.
bool SequenceParameterSetSize(Bytes nal, Size* size) {
  if (nal.size < 2) return false;
  const std::vector<uint8_t> rbsp = Unescaped({nal.data + 2, nal.size - 2});
  Bits b(rbsp);
  uint64_t sub_layers = 0, present = 0, v = 0;
  if (!b.Skip(4) || !b.Read(3, &sub_layers) || !b.Skip(1)) return false;
  // profile_tier_level(1, sps_max_sub_layers_minus1)
  if (!b.Skip(88 + 8)) return false;
  bool profile[8] = {}, level[8] = {};
  for (uint64_t i = 0; i < sub_layers; ++i) {
    if (!b.Read(1, &present)) return false;
    profile[i] = present != 0;
    if (!b.Read(1, &present)) return false;
    level[i] = present != 0;
  }
  if (sub_layers > 0 && !b.Skip(2 * int(8 - sub_layers))) return false;
  for (uint64_t i = 0; i < sub_layers; ++i) {
    if ((profile[i] && !b.Skip(88)) || (level[i] && !b.Skip(8))) return false;
  }
  uint64_t chroma_format = 0;
  if (!b.ExpGolomb(&v) || !b.ExpGolomb(&chroma_format)) return false;
  if (chroma_format == 3 && !b.Skip(1)) return false;
  return b.ExpGolomb(&size->width) && b.ExpGolomb(&size->height);
}

// An AV1 sequence header's largest frame: the OBU's payload as AV1 5.5 lays it out, as far as
// max_frame_height_minus_1.
bool SequenceHeaderSize(Bytes payload, Size* size) {
  const std::vector<uint8_t> bytes(payload.data, payload.data + payload.size);
  Bits b(bytes);
  uint64_t reduced = 0, v = 0;
  if (!b.Skip(3 + 1) || !b.Read(1, &reduced)) return false;
  if (reduced != 0) {
    if (!b.Skip(5)) return false;
  } else {
    uint64_t timing = 0, decoder_model = 0, display_delay = 0, points = 0;
    uint64_t delay_length = 0;
    if (!b.Read(1, &timing)) return false;
    if (timing != 0) {
      uint64_t equal = 0;
      if (!b.Skip(64) || !b.Read(1, &equal)) return false;
      if (equal != 0 && !b.Uvlc(&v)) return false;
      if (!b.Read(1, &decoder_model)) return false;
      if (decoder_model != 0 && !(b.Read(5, &delay_length) && b.Skip(32 + 5 + 5))) return false;
    }
    if (!b.Read(1, &display_delay) || !b.Read(5, &points)) return false;
    for (uint64_t i = 0; i <= points; ++i) {
      uint64_t level = 0;
      if (!b.Skip(12) || !b.Read(5, &level)) return false;
      if (level > 7 && !b.Skip(1)) return false;
      if (decoder_model != 0) {
        if (!b.Read(1, &v)) return false;
        if (v != 0 && !b.Skip(2 * int(delay_length + 1) + 1)) return false;
      }
      if (display_delay != 0) {
        if (!b.Read(1, &v)) return false;
        if (v != 0 && !b.Skip(4)) return false;
      }
    }
  }
  uint64_t width_bits = 0, height_bits = 0;
  if (!b.Read(4, &width_bits) || !b.Read(4, &height_bits) ||
      !b.Read(int(width_bits) + 1, &size->width) || !b.Read(int(height_bits) + 1, &size->height)) {
    return false;
  }
  ++size->width, ++size->height;
  return true;
}

// A coded picture's sizes: every sequence parameter set (NAL unit type 33) among the NAL units
// of `units`, each after a four-byte length as libheif hands them to libde265.
bool HevcSizes(Bytes units, std::vector<Size>* sizes) {
  Fields f(units);
  while (f.Rest().size > 0) {
    uint64_t length = 0;
    if (!f.Read(4, &length) || length > f.Rest().size) return false;
    const Bytes nal{f.Rest().data, size_t(length)};
    f.Skip(size_t(length));
    if (nal.size >= 1 && (nal.data[0] >> 1 & 0x3F) == 33) {
      Size size;
      if (!SequenceParameterSetSize(nal, &size)) return false;
      sizes->push_back(size);
    }
  }
  return true;
}

// The parameter sets of an hvcC box (ISO/IEC 14496-15 8.3.3): 22 bytes of profile, then arrays
// of NAL units, each after a two-byte length.
bool HevcConfigSizes(Bytes hvcc, std::vector<Size>* sizes) {
  Fields f(hvcc);
  uint64_t arrays = 0, units = 0, length = 0;
  if (!f.Skip(22) || !f.Read(1, &arrays)) return false;
  for (uint64_t a = 0; a < arrays; ++a) {
    if (!f.Skip(1) || !f.Read(2, &units)) return false;
    for (uint64_t u = 0; u < units; ++u) {
      if (!f.Read(2, &length) || length > f.Rest().size) return false;
      const Bytes nal{f.Rest().data, size_t(length)};
      f.Skip(size_t(length));
      if (nal.size >= 1 && (nal.data[0] >> 1 & 0x3F) == 33) {
        Size size;
        if (!SequenceParameterSetSize(nal, &size)) return false;
        sizes->push_back(size);
      }
    }
  }
  return true;
}

// Every sequence header (OBU type 1) among the OBUs of `obus` (AV1 5.3): a header byte, an
// extension byte when flagged, and a LEB128 size when flagged, else the OBU runs to the end.
bool Av1Sizes(Bytes obus, std::vector<Size>* sizes) {
  Fields f(obus);
  while (f.Rest().size > 0) {
    uint64_t header = 0, extension = 0;
    if (!f.Read(1, &header)) return false;
    if ((header & 0x04) != 0 && !f.Read(1, &extension)) return false;
    uint64_t length = f.Rest().size;
    if ((header & 0x02) != 0) {
      length = 0;
      for (int i = 0;; ++i) {
        uint64_t byte = 0;
        if (i == 8 || !f.Read(1, &byte)) return false;
        length |= (byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) break;
      }
    }
    if (length > f.Rest().size) return false;
    const Bytes payload{f.Rest().data, size_t(length)};
    f.Skip(size_t(length));
    if ((header >> 3 & 0x0F) == 1) {
      Size size;
      if (!SequenceHeaderSize(payload, &size)) return false;
      sizes->push_back(size);
    }
  }
  return true;
}

// What the file says of its items: their types, where their data lies, their properties and
// their references.
struct Item {
  uint32_t type = 0;
  std::vector<Bytes> extents;
  std::vector<uint32_t> properties;  // indices into the ipco box's children, from 1
};

struct File {
  uint32_t primary = 0;
  std::map<uint32_t, Item> items;
  std::vector<Box> properties;
  std::map<uint32_t, std::vector<uint32_t>> derived_from;  // dimg: an image -> its sources
  std::map<uint32_t, std::vector<uint32_t>> auxiliary_of;  // auxl: an image -> its auxiliaries
};

bool ReadItemInfo(Bytes iinf, File* file) {
  Fields f(iinf);
  uint64_t version = 0, flags = 0, count = 0;
  if (!FullBox(f, &version, &flags) || !f.Read(version == 0 ? 2 : 4, &count)) return false;
  std::vector<Box> entries;
  if (!Boxes(f.Rest(), &entries)) return false;
  // An item described twice could be read as one thing here and another by libheif.
  std::set<uint64_t> seen;
  for (const Box& entry : entries) {
    if (entry.type != Tag("infe")) continue;
    Fields e(entry.body);
    uint64_t id = 0, type = 0;
    if (!FullBox(e, &version, &flags)) return false;
    if (version < 2) continue;  // an item of no type: nothing libheif decodes
    if (!e.Read(version == 2 ? 2 : 4, &id) || !e.Skip(2) || !e.Read(4, &type) ||
        !seen.insert(id).second) {
      return false;
    }
    file->items[uint32_t(id)].type = uint32_t(type);
  }
  return true;
}

bool ReadItemLocations(Bytes iloc, Bytes whole, Bytes idat, File* file) {
  Fields f(iloc);
  uint64_t version = 0, flags = 0, sizes = 0, count = 0;
  if (!FullBox(f, &version, &flags) || version > 2 || !f.Read(2, &sizes)) return false;
  const int offset_size = int(sizes >> 12 & 15), length_size = int(sizes >> 8 & 15);
  const int base_size = int(sizes >> 4 & 15), index_size = version > 0 ? int(sizes & 15) : 0;
  if (!f.Read(version < 2 ? 2 : 4, &count)) return false;
  std::set<uint64_t> seen;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t id = 0, method = 0, base = 0, extents = 0;
    if (!f.Read(version < 2 ? 2 : 4, &id) || !seen.insert(id).second) return false;
    if (version > 0 && !f.Read(2, &method)) return false;
    method &= 15;
    if (!f.Skip(2) || !f.Read(base_size, &base) || !f.Read(2, &extents)) return false;
    std::vector<Bytes> pieces;
    for (uint64_t e = 0; e < extents; ++e) {
      uint64_t offset = 0, length = 0;
      if (!f.Skip(size_t(index_size)) || !f.Read(offset_size, &offset) ||
          !f.Read(length_size, &length)) {
        return false;
      }
      // Offsets into the file itself (0) or into the idat box (1); an item's data inside
      // another item's (2) libheif does not read.
      if (method > 1) return false;
      const Bytes from = method == 0 ? whole : idat;
      const uint64_t start = base + offset;
      if (start < base || start > from.size) return false;
      if (length == 0) length = from.size - start;  // to the end
      if (length > from.size - start) return false;
      pieces.push_back({from.data + start, size_t(length)});
    }
    file->items[uint32_t(id)].extents = pieces;
  }
  return true;
}

bool ReadProperties(Bytes iprp, File* file) {
  std::vector<Box> boxes;
  if (!Boxes(iprp, &boxes)) return false;
  const Box* ipco = Find(boxes, Tag("ipco"));
  if (ipco != nullptr && !Boxes(ipco->body, &file->properties)) return false;
  for (const Box& box : boxes) {
    if (box.type != Tag("ipma")) continue;
    Fields f(box.body);
    uint64_t version = 0, flags = 0, count = 0;
    if (!FullBox(f, &version, &flags) || !f.Read(4, &count)) return false;
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t id = 0, associations = 0, index = 0;
      if (!f.Read(version < 1 ? 2 : 4, &id) || !f.Read(1, &associations)) return false;
      for (uint64_t a = 0; a < associations; ++a) {
        if (!f.Read((flags & 1) != 0 ? 2 : 1, &index)) return false;
        index &= (flags & 1) != 0 ? 0x7FFF : 0x7F;  // the top bit marks it essential
        file->items[uint32_t(id)].properties.push_back(uint32_t(index));
      }
    }
  }
  return true;
}

bool ReadReferences(Bytes iref, File* file) {
  Fields f(iref);
  uint64_t version = 0, flags = 0;
  if (!FullBox(f, &version, &flags)) return false;
  std::vector<Box> kinds;
  if (!Boxes(f.Rest(), &kinds)) return false;
  const int id_size = version == 0 ? 2 : 4;
  for (const Box& kind : kinds) {
    Fields r(kind.body);
    uint64_t from = 0, count = 0, to = 0;
    if (!r.Read(id_size, &from) || !r.Read(2, &count)) return false;
    for (uint64_t i = 0; i < count; ++i) {
      if (!r.Read(id_size, &to)) return false;
      if (kind.type == Tag("dimg")) file->derived_from[uint32_t(from)].push_back(uint32_t(to));
      if (kind.type == Tag("auxl")) file->auxiliary_of[uint32_t(to)].push_back(uint32_t(from));
    }
  }
  return true;
}

bool ReadFile(Bytes whole, File* file) {
  std::vector<Box> top, inside;
  if (!Boxes(whole, &top, true)) return false;
  const Box* meta = Find(top, Tag("meta"));
  if (meta == nullptr) return false;
  Fields m(meta->body);
  if (!m.Skip(4) || !Boxes(m.Rest(), &inside)) return false;
  const Box* pitm = Find(inside, Tag("pitm"));
  const Box* iinf = Find(inside, Tag("iinf"));
  const Box* iloc = Find(inside, Tag("iloc"));
  const Box* iprp = Find(inside, Tag("iprp"));
  const Box* iref = Find(inside, Tag("iref"));
  const Box* idat = Find(inside, Tag("idat"));
  if (pitm == nullptr || iinf == nullptr || iloc == nullptr) return false;
  Fields p(pitm->body);
  uint64_t version = 0, flags = 0, primary = 0;
  if (!FullBox(p, &version, &flags) || !p.Read(version == 0 ? 2 : 4, &primary)) return false;
  file->primary = uint32_t(primary);
  return ReadItemInfo(iinf->body, file) &&
         ReadItemLocations(iloc->body, whole, idat != nullptr ? idat->body : Bytes{}, file) &&
         (iprp == nullptr || ReadProperties(iprp->body, file)) &&
         (iref == nullptr || ReadReferences(iref->body, file));
}

// An item's data, its extents one after another.
std::vector<uint8_t> ItemData(const Item& item) {
  std::vector<uint8_t> data;
  for (const Bytes& piece : item.extents)
    data.insert(data.end(), piece.data, piece.data + piece.size);
  return data;
}

class Walk {
 public:
  Walk(const File& file, uint64_t allowed_side) : file_(file), allowed_(allowed_side) {}

  bool Image(uint32_t id, int depth) {
    if (depth > 8) return Fail(kUnreadable, "its images are derived from others more than 8 deep");
    // Each image derived is decoded, as often as it is used: a grid of thousands of tiles,
    // each a reference to one small picture, decodes it thousands of times.
    if (++images_ > (1u << 17)) return Fail(kUnreadable, "it is made of more than 131072 images");
    const auto found = file_.items.find(id);
    if (found == file_.items.end()) return true;  // libheif fails on it, decoding nothing
    const Item& item = found->second;
    // Each image is read once; its pixels count each time it is used.
    auto pixels = pixels_of_.find(id);
    if (pixels == pixels_of_.end()) {
      uint64_t coded = 0;
      if (item.type == Tag("grid") || item.type == Tag("iovl")) {
        if (!Canvas(item)) return false;
      } else if (item.type == Tag("hvc1") || item.type == Tag("av01")) {
        if (!Coded(item, &coded)) return false;
      }
      pixels = pixels_of_.emplace(id, coded).first;
    }
    pixels_ += pixels->second;
    if (pixels_ > 4 * allowed_ * allowed_) {
      return Fail(kBeyond, "coded pictures of " + std::to_string(pixels_) + " pixels");
    }
    for (const auto* links : {&file_.derived_from, &file_.auxiliary_of}) {
      const auto sources = links->find(id);
      if (sources == links->end()) continue;
      for (uint32_t source : sources->second) {
        if (!Image(source, depth + 1)) return false;
      }
    }
    return true;
  }

  HeifExtent result() const { return result_; }
  const std::string& why() const { return why_; }

 private:
  bool Fail(HeifExtent result, std::string why) {
    result_ = result;
    why_ = std::move(why);
    return false;
  }

  bool Within(Size size, const char* what) {
    if (size.width <= allowed_ && size.height <= allowed_) return true;
    return Fail(kBeyond, std::string(what) + " " + std::to_string(size.width) + " x " +
                             std::to_string(size.height));
  }

  // A grid's (ISO/IEC 23008-12 6.6.2.3) or an overlay's (6.6.2.2) description: version, flags,
  // (an overlay's four fill values), then its canvas in 16 bits, or 32 when flags' bit 0 is set.
  bool Canvas(const Item& item) {
    const std::vector<uint8_t> data = ItemData(item);
    Fields f({data.data(), data.size()});
    uint64_t version = 0, flags = 0;
    Size size;
    const bool grid = item.type == Tag("grid");
    if (!f.Read(1, &version) || !f.Read(1, &flags) || !f.Skip(grid ? 2 : 8) ||
        !f.Read((flags & 1) != 0 ? 4 : 2, &size.width) ||
        !f.Read((flags & 1) != 0 ? 4 : 2, &size.height)) {
      return Fail(kUnreadable, grid ? "its grid cannot be read" : "its overlay cannot be read");
    }
    return Within(size, grid ? "a grid canvas of" : "an overlay canvas of");
  }

  // A coded picture's sizes, and its pixels (the largest size it states).
  bool Coded(const Item& item, uint64_t* pixels) {
    const bool hevc = item.type == Tag("hvc1");
    std::vector<Size> sizes;
    bool readable = true;
    for (uint32_t index : item.properties) {
      if (index == 0 || index > file_.properties.size()) continue;
      const Box& property = file_.properties[index - 1];
      if (hevc && property.type == Tag("hvcC")) readable &= HevcConfigSizes(property.body, &sizes);
      // av1C: four bytes of profile, then the configuration OBUs.
      if (!hevc && property.type == Tag("av1C") && property.body.size >= 4) {
        readable &= Av1Sizes({property.body.data + 4, property.body.size - 4}, &sizes);
      }
    }
    const std::vector<uint8_t> data = ItemData(item);
    readable &= hevc ? HevcSizes({data.data(), data.size()}, &sizes)
                     : Av1Sizes({data.data(), data.size()}, &sizes);
    if (!readable)
      return Fail(kUnreadable,
                  hevc ? "its HEVC data cannot be read" : "its AV1 data cannot be read");
    for (const Size& size : sizes) {
      if (!Within(size, "a picture coded as")) return false;
      *pixels = std::max(*pixels, size.width * size.height);
    }
    return true;
  }

  const File& file_;
  const uint64_t allowed_;
  std::map<uint32_t, uint64_t> pixels_of_;  // the images read, and their coded pixels
  uint64_t pixels_ = 0;
  uint32_t images_ = 0;
  HeifExtent result_ = kWithin;
  std::string why_;
};

}  // namespace

HeifExtent HeifDecodes(const uint8_t* data, size_t size, uint32_t allowed_side, std::string* why) {
  File file;
  if (data == nullptr || !ReadFile({data, size}, &file)) {
    if (why != nullptr) *why = "its boxes cannot be read";
    return kUnreadable;
  }
  Walk walk(file, allowed_side);
  walk.Image(file.primary, 0);
  if (why != nullptr) *why = walk.why();
  return walk.result();
}
