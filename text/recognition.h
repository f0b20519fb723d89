// Reading the text in a picture, with Tesseract.
//
// A picture's text is what Tesseract's page recognition gives for it: the whole picture laid
// out with automatic page segmentation (PSM_AUTO, as the `tesseract` command lays out a page;
// the library's own default, a single block, reads across columns), recognised, and taken as
// UTF-8 with GetUTF8Text: each line ends in "\n", a blank line comes between blocks, and a
// picture without text gives nothing at all. Tesseract 5.3's `tesseract PICTURE -` writes
// exactly this.
//
// Tesseract sees the picture as Sonigraf reads it (an Image: transparency already over white,
// a photo's orientation applied where its loader applies it), as 32-bit RGB, the form Leptonica
// gives Tesseract for a colour file. A grey picture arrives as equal red, green and blue, which
// Tesseract thresholds and turns to grey exactly as the single channel Leptonica reads from a
// grey file. The resolution a file states (dots per inch down the picture) is passed on with
// SetSourceResolution, as the command passes on the one Leptonica reads; without one Tesseract
// estimates it from the size of the type. So wherever Sonigraf's loader decodes a file as
// Leptonica does (a PNG, a JPEG of normal orientation), the text is the command's, byte for byte.
//
// Languages are Tesseract's codes joined by '+' ("deu+eng"). Each needs its trained data,
// CODE.traineddata, in the folder Tesseract reads them from: TESSDATA_PREFIX when it is set,
// else the folder built into the library. Given "eng+xyz", Tesseract would quietly read with
// eng alone, so every code is checked before a reading starts (MissingTextLanguages).
//
// Two ways of reading. A page (one flat ground or none, as paper and photographs have, and
// letters 8 pixels high or more) is read as above, whole, by Tesseract's page layout. A
// program's window (two flat grounds or more: the desktop, a window, its title bar) and a
// picture of small type (letters under kSmallTypeBelow pixels, the median letter height
// text/page_lay.h measures) are read label by label instead (text/labels.h,
// text/label_reading.h): Tesseract's page layout, built for paragraphs, skips the scattered
// labels of a window, and thresholds and lays out a screen's type (an x-height of 5 to 7
// pixels) poorly. Each label is read alone, as one line, from a copy enlarged to the size
// Tesseract reads best, black on white whatever its colours; its words' boxes come back in the
// picture's pixels. So the text of a window or of small type is not what the `tesseract`
// command prints for the same file, while a page's still is.
//
// Before it is read, the picture's page is found and stood upright (text/page_lay.h): a page
// turned a quarter or half a turn, or tilted by half a degree or more, is turned back, and
// Tesseract reads the turned picture. A page found upright and tilted less than that goes to
// Tesseract untouched, and reads as above. How the page lay is kept (lay), to be told
// (PageLayText).
//
// Beside the text, a reading keeps its lines in reading order (Tesseract's text lines, as its
// result iterator walks them), each line's words with their boxes in the picture's own pixels
// (a turned page's boxes turned back: the smallest box around the word's corners in the
// picture), Tesseract's mean word confidence (MeanTextConf, 0 to 100), and, when the picture
// holds no text, what may be wrong with it (text/picture_faults.h, measured on the reading's own
// copy of the picture). Asked for before Run, it also keeps Tesseract's TSV (tsv()).
//
// A reading runs on the thread that calls Run and may be watched and stopped from another:
// Progress is 0 while the page's lay is found; a page that is turned back then counts its
// turning, row by row, as the first kTurningPercent percent, and its recognition as the rest;
// an untouched one counts only its recognition, 0 to 100. The recognition's share follows
// Tesseract's progress monitor, which covers the recognition of the words (the layout analysis
// before it shows as its start); read label by label, it counts the labels read. Cancel is seen
// between the steps of finding the lay, every few rows of the turning, and at Tesseract's next
// word, through its cancel callback. Tesseract's own messages (its estimate of the resolution, say)
// go to standard error, never to standard output.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"
#include "text/page_lay.h"
#include "text/picture_faults.h"
#include "text/text_lines.h"

struct Pix;
namespace tesseract {
class ETEXT_DESC;
class TessBaseAPI;
}  // namespace tesseract

// The language Sonigraf reads in unless told otherwise.
constexpr const char* kDefaultTextLanguage = "eng";

// The folder Tesseract reads trained data from, ending in '/'; "" when Tesseract cannot start.
std::string TextDataFolder();

// The codes in `languages` ("deu+eng"), in order; empty ones (as in "eng+") are left out.
std::vector<std::string> TextLanguageCodes(std::string_view languages);

// The codes among `codes` whose trained data Tesseract would not find, in order.
std::vector<std::string> MissingTextLanguages(const std::vector<std::string>& codes);

// "No text recognition data for chi_sim (Debian package tesseract-ocr-chi-sim)": the Debian
// package is "tesseract-ocr-" and the code with '_' written '-'. A code in a subfolder
// ("script/Latin") has no package of that name, and the line names none.
std::string MissingLanguageText(std::string_view code);

// True when `text` holds anything but white space: Tesseract found text.
bool HasText(std::string_view text);

// Below this mean word confidence, some words may be misread.
constexpr int kLeastTrustedConfidence = 60;
// "Some words may be misread (confidence 45 percent)." below kLeastTrustedConfidence, else "".
std::string ConfidenceText(int mean_confidence);

// The first line of Tesseract's TSV, as the `tesseract` command writes it.
constexpr const char* kTsvHeading =
    "level\tpage_num\tblock_num\tpar_num\tline_num\tword_"
    "num\tleft\ttop\twidth\theight\tconf\ttext\n";

// The picture as Tesseract is given it: a new Leptonica picture of 32-bit pixels, red in the
// top byte, then green and blue, the alpha byte 0 (unused, as in the pictures Leptonica reads
// from colour files). Null when its memory cannot be had; pixDestroy frees it.
Pix* TesseractPicture(const Image& image);

// Type whose median letter height (text/page_lay.h) is less than this many pixels is small: a
// screen's, read label by label from enlarged copies (text/labels.h, text/label_reading.h).
constexpr double kSmallTypeBelow = 8.0;
// A picture of this many flat grounds or more is a program's window.
constexpr int kLeastScreenGrounds = 2;
// True when a picture so surveyed is read label by label: its type is small, or it is a
// program's window, whose text is scattered over its buttons and bars; otherwise it is read as
// a page, as the `tesseract` command reads it.
bool ReadByLabels(const PageSurvey& survey);

// The share of the progress a page's turning counts for, when it is turned back.
constexpr int kTurningPercent = 5;

enum class TextOutcome {
  kRead,       // text() is the picture's text (empty when it has none)
  kCancelled,  // Cancel was called
  kFailed,     // Tesseract could not start, or could not lay out the picture
};

// One reading of one picture.
class TextRecognition {
 public:
  // Copies `image`'s pixels into the form Tesseract reads, on the calling thread; the image may
  // go as soon as this returns. `resolution` is the dots per inch the picture's file states down
  // the picture, 0 when it states none. `languages` as for TextLanguageCodes, each installed.
  TextRecognition(const Image& image, int32_t resolution,
                  std::string languages = kDefaultTextLanguage);
  ~TextRecognition();
  TextRecognition(const TextRecognition&) = delete;
  TextRecognition& operator=(const TextRecognition&) = delete;

  // Reads the text; returns when it is read, cancelled or has failed. Called once.
  TextOutcome Run();

  // From any thread: asks Run to stop at Tesseract's next word, or before it starts.
  void Cancel() { cancelled_.store(true); }
  bool cancelled() const { return cancelled_.load(); }

  // From any thread: how far Run is, 0 to 100 (100 once it has returned).
  int Progress() const { return progress_.load(); }

  // Before Run: keep Tesseract's TSV too.
  void KeepTsv() { keep_tsv_ = true; }

  // After Run gave kRead: the text, UTF-8.
  const std::string& text() const { return text_; }
  // Its lines, in reading order (none when there is no text).
  const std::vector<TextLine>& lines() const { return lines_; }
  // How the page lay; upright when no text lines were found to go by.
  const PageLay& lay() const { return lay_; }
  // Tesseract's mean word confidence, 0 to 100 (0 without words).
  int mean_confidence() const { return mean_confidence_; }
  // What may be wrong with the picture, when it holds no text (else no fault).
  PictureFaults faults() const { return faults_; }
  // With KeepTsv: the TSV the `tesseract` command writes for the picture (`tesseract PICTURE -
  // tsv`), its heading first; a turned page's boxes turned back into the picture, as the words'.
  const std::string& tsv() const { return tsv_; }

 private:
  // Tesseract's monitor calls these at every word, with this reading as its cancel_this.
  static bool OnCancel(void* self, int words);
  static bool OnProgress(tesseract::ETEXT_DESC* monitor, int left, int right, int top, int bottom);
  // Run's reading of a picture of small type, label by label (text/labels.h).
  TextOutcome ReadSmallType(tesseract::TessBaseAPI& api, const Pix* upright, double letter_height,
                            const PageTurn* turn);

  Pix* pix_ = nullptr;  // null when its memory could not be had
  int32_t resolution_;
  std::string languages_;
  bool keep_tsv_ = false;
  int recognition_start_ = 0;  // the progress the recognition starts from
  std::string text_;
  std::vector<TextLine> lines_;
  PageLay lay_;
  int mean_confidence_ = 0;
  PictureFaults faults_;
  std::string tsv_;
  std::atomic<bool> cancelled_{false};
  std::atomic<int> progress_{0};
};
