#include "text/recognition.h"

#include "image/buffer.h"
#include "text/label_reading.h"
#include "text/labels.h"

#include <allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Leptonica, under Tesseract, says only what has gone wrong, as it does in the `tesseract`
// command; its information and warnings are for Leptonica's own developers.
void QuietLeptonica() {
  static std::once_flag once;
  std::call_once(once, [] { setMsgSeverity(L_SEVERITY_ERROR); });
}

// The rows of a picture in the form TesseractPicture gives, as the pixel words an Image holds.
class TesseractPictureRows : public RowSource {
 public:
  explicit TesseractPictureRows(Pix* pix) : pix_(pix) {
    width_ = pixGetWidth(pix);
    height_ = pixGetHeight(pix);
  }
  bool ReadRow(uint32_t* out) override {
    if (next_ >= height_) return false;
    const uint32_t* line = pixGetData(pix_) + size_t(next_++) * size_t(pixGetWpl(pix_));
    for (int32_t x = 0; x < width_; ++x) out[x] = line[x] >> 8;
    return true;
  }

 private:
  Pix* pix_;
  int32_t next_ = 0;
};

struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};

// True when `text` has something to read: not only spaces and line breaks.
bool Readable(const char* text) {
  for (; text != nullptr && *text != '\0'; ++text) {
    if (!std::isspace(static_cast<unsigned char>(*text))) return true;
  }
  return false;
}

// The lines of what `api` has recognised, in reading order, each word's box taken back into
// the picture's pixels by `turn` (when the picture was turned). The rules and frames Tesseract
// takes for lines of their own (a button's outline, a table's ruling) come as words of spaces
// alone: they are left out, and a line of nothing else with them.
std::vector<TextLine> RecognisedLines(tesseract::TessBaseAPI& api, const PageTurn* turn) {
  std::vector<TextLine> lines;
  const std::unique_ptr<tesseract::ResultIterator> words(api.GetIterator());
  if (!words) return lines;
  bool new_line = true;
  do {
    if (words->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) new_line = true;
    if (words->Empty(tesseract::RIL_WORD)) continue;
    const std::unique_ptr<char[]> text(words->GetUTF8Text(tesseract::RIL_WORD));
    if (!Readable(text.get())) continue;
    if (std::exchange(new_line, false)) lines.emplace_back();
    int left = 0, top = 0, right = 0, bottom = 0;
    words->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
    PixelBox box{left, top, right - left, bottom - top};
    if (turn != nullptr) box = turn->ToPicture(box);
    lines.back().words.push_back({text.get(), box.left, box.top, box.width, box.height});
  } while (words->Next(tesseract::RIL_WORD));
  return lines;
}

// Tesseract's TSV with each row's box (its 7th to 10th columns: left, top, width, height) taken
// back into the picture's pixels by `turn`.
std::string TurnedBackTsv(const std::string& tsv, const PageTurn& turn) {
  std::string out;
  size_t start = 0;
  while (start < tsv.size()) {
    size_t end = tsv.find('\n', start);
    end = end == std::string::npos ? tsv.size() : end + 1;
    std::vector<std::string> columns(1);
    for (size_t i = start; i < end; ++i) {
      if (tsv[i] == '\t') {
        columns.emplace_back();
      } else {
        columns.back() += tsv[i];
      }
    }
    if (columns.size() >= 12) {
      PixelBox box{std::atoi(columns[6].c_str()), std::atoi(columns[7].c_str()),
                   std::atoi(columns[8].c_str()), std::atoi(columns[9].c_str())};
      box = turn.ToPicture(box);
      columns[6] = std::to_string(box.left);
      columns[7] = std::to_string(box.top);
      columns[8] = std::to_string(box.width);
      columns[9] = std::to_string(box.height);
    }
    for (size_t i = 0; i < columns.size(); ++i) out += (i > 0 ? "\t" : "") + columns[i];
    start = end;
  }
  return out;
}

}  // namespace

// Asked of Tesseract itself, which starts without a language (and so reads nothing) to tell it.
std::string TextDataFolder() {
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, nullptr, tesseract::OEM_DEFAULT) != 0) return "";
  const char* folder = api.GetDatapath();
  return folder != nullptr ? folder : "";
}

std::vector<std::string> TextLanguageCodes(std::string_view languages) {
  std::vector<std::string> codes;
  while (!languages.empty()) {
    const size_t end = std::min(languages.find('+'), languages.size());
    if (end > 0) codes.emplace_back(languages.substr(0, end));
    languages.remove_prefix(std::min(end + 1, languages.size()));
  }
  return codes;
}

std::vector<std::string> MissingTextLanguages(const std::vector<std::string>& codes) {
  const std::string folder = TextDataFolder();
  std::vector<std::string> missing;
  for (const std::string& code : codes) {
    const std::string file = folder + code + ".traineddata";
    if (access(file.c_str(), R_OK) != 0) missing.push_back(code);
  }
  return missing;
}

std::string MissingLanguageText(std::string_view code) {
  std::string text = "No text recognition data for ";
  text += code;
  if (code.find('/') == std::string_view::npos) {
    std::string package = "tesseract-ocr-";
    for (const char c : code) package += c == '_' ? '-' : c;
    text += " (Debian package " + package + ")";
  }
  return text;
}

bool ReadByLabels(const PageSurvey& survey) {
  return (survey.letter_height > 0.0 && survey.letter_height < kSmallTypeBelow) ||
         survey.grounds >= kLeastScreenGrounds;
}

bool HasText(std::string_view text) {
  return text.find_first_not_of(" \t\n\v\f\r") != std::string_view::npos;
}

std::string ConfidenceText(int mean_confidence) {
  if (mean_confidence >= kLeastTrustedConfidence) return "";
  return "Some words may be misread (confidence " + std::to_string(mean_confidence) + " percent).";
}

Pix* TesseractPicture(const Image& image) {
  QuietLeptonica();
  Pix* pix = pixCreateHeader(image.width, image.height, 32);
  if (pix == nullptr) return nullptr;
  const size_t words_per_line = size_t(pixGetWpl(pix));
  // The pixels go in one of the program's large buffers, which come in huge pages: a photo's
  // 48 MB in small pages would cost the window's thread a fault every 4 KiB, ten times the
  // copying itself. Leptonica frees a picture's pixels with free(), as it does those it
  // allocates (Tesseract sets no other allocator), and free() takes these too.
  auto* pixels = static_cast<uint32_t*>(buffer_allocate(words_per_line * size_t(image.height), 4));
  if (pixels == nullptr) {
    pixDestroy(&pix);
    return nullptr;
  }
  pixSetData(pix, pixels);
  const size_t width = size_t(image.width);
  uint32_t* line = pixels;
  const uint32_t* from = image.pixels.get();
  for (int32_t y = 0; y < image.height; ++y, line += words_per_line, from += width) {
    for (size_t x = 0; x < width; ++x) line[x] = from[x] << 8;  // the unused top byte goes
  }
  return pix;
}

TextRecognition::TextRecognition(const Image& image, int32_t resolution, std::string languages)
    : pix_(TesseractPicture(image)), resolution_(resolution), languages_(std::move(languages)) {}

TextRecognition::~TextRecognition() {
  pixDestroy(&pix_);
}

bool TextRecognition::OnCancel(void* self, int) {
  return static_cast<TextRecognition*>(self)->cancelled();
}

bool TextRecognition::OnProgress(tesseract::ETEXT_DESC* monitor, int, int, int, int) {
  auto* reading = static_cast<TextRecognition*>(monitor->cancel_this);
  const int start = reading->recognition_start_;
  reading->progress_.store(start + monitor->progress * (100 - start) / 100);
  return true;
}

TextOutcome TextRecognition::Run() {
  struct Done {
    std::atomic<int>& progress;
    ~Done() { progress.store(100); }
  } done{progress_};
  if (cancelled()) return TextOutcome::kCancelled;
  if (pix_ == nullptr) return TextOutcome::kFailed;

  // How the page lies and how large its type is, and the picture turned so that it stands
  // upright.
  PageSurvey survey;
  {
    TesseractPictureRows rows(pix_);
    lay_ = FindPageLay(
        rows, [this] { return cancelled(); }, &survey);
  }
  if (cancelled()) return TextOutcome::kCancelled;
  std::optional<PageTurn> turn;
  std::unique_ptr<Pix, PixDeleter> turned;
  if (NeedsTurning(lay_)) {
    turn.emplace(pixGetWidth(pix_), pixGetHeight(pix_), lay_);
    const int32_t height = turn->height();
    turned.reset(turn->Turn(pix_, [this, height](int32_t rows) {
      progress_.store(int(int64_t(rows) * kTurningPercent / height));
      return !cancelled();
    }));
    if (!turned) return cancelled() ? TextOutcome::kCancelled : TextOutcome::kFailed;
    recognition_start_ = kTurningPercent;
  }

  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, languages_.c_str(), tesseract::OEM_DEFAULT) != 0) {
    return TextOutcome::kFailed;
  }
  if (ReadByLabels(survey)) {
    const Pix* upright = turned ? turned.get() : pix_;
    return ReadSmallType(api, upright, survey.letter_height, turn ? &*turn : nullptr);
  }
  // As the command does: a language's own configuration may have chosen a layout, and is
  // left to it; otherwise the whole page is laid out.
  if (api.GetPageSegMode() == tesseract::PSM_SINGLE_BLOCK) {
    api.SetPageSegMode(tesseract::PSM_AUTO);
  }
  api.SetImage(turned ? turned.get() : pix_);  // Tesseract takes a copy
  turned.reset();
  if (resolution_ > 0) api.SetSourceResolution(resolution_);
  if (cancelled()) return TextOutcome::kCancelled;

  tesseract::ETEXT_DESC monitor;
  monitor.cancel = OnCancel;
  monitor.cancel_this = this;
  monitor.progress_callback2 = OnProgress;
  if (api.Recognize(&monitor) < 0) {
    return cancelled() ? TextOutcome::kCancelled : TextOutcome::kFailed;
  }
  const std::unique_ptr<char[]> text(api.GetUTF8Text());
  if (text == nullptr) return TextOutcome::kFailed;
  text_ = text.get();
  mean_confidence_ = api.MeanTextConf();
  lines_ = RecognisedLines(api, turn ? &*turn : nullptr);
  if (keep_tsv_) {
    const std::unique_ptr<char[]> tsv(api.GetTSVText(0));
    if (tsv == nullptr) return TextOutcome::kFailed;
    tsv_ = kTsvHeading;
    tsv_ += turn ? TurnedBackTsv(tsv.get(), *turn) : std::string(tsv.get());
  }
  if (!HasText(text_)) {
    TesseractPictureRows rows(pix_);
    faults_ = FaultsOf(MeasurePicture(rows));
  }
  return TextOutcome::kRead;
}

TextOutcome TextRecognition::ReadSmallType(tesseract::TessBaseAPI& api, const Pix* upright,
                                           double letter_height, const PageTurn* turn) {
  const PictureLabels labels(upright, letter_height, [this] { return cancelled(); });
  if (cancelled()) return TextOutcome::kCancelled;
  api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  // The copies are black on white already: no line is worth reading the other way round.
  api.SetVariable("tessedit_do_invert", "0");
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = OnCancel;
  monitor.cancel_this = this;
  const size_t count = labels.labels().size();
  LabelText read;
  const bool done = ReadLabels(
      api, labels, pixGetWidth(pix_), pixGetHeight(pix_), turn, &monitor,
      [this, count](size_t labels_read) {
        const int start = recognition_start_;
        progress_.store(start + int(labels_read * size_t(100 - start) / count));
        return !cancelled();
      },
      &read);
  if (!done) return cancelled() ? TextOutcome::kCancelled : TextOutcome::kFailed;
  text_ = std::move(read.text);
  lines_ = std::move(read.lines);
  mean_confidence_ = read.mean_confidence;
  if (keep_tsv_) tsv_ = kTsvHeading + read.tsv;
  if (!HasText(text_)) {
    TesseractPictureRows rows(pix_);
    faults_ = FaultsOf(MeasurePicture(rows));
  }
  return TextOutcome::kRead;
}
