#pragma once
// Reads printed PDF files back with poppler's tools: the page count, the
// words with their boxes, the pictures, and a page rendered to an image.
// Positions are in inches from the paper's top-left corner.

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <optional>
#include <vector>

namespace testing_support {

// A PDF printer's printable area starts this far in from the paper's edges,
// and found texts lie this near where they were printed (inches).
constexpr double kPdfMargin = 0.1;
constexpr double kPdfTolerance = 0.03;

// Expects the phrase on the page with its top-left corner at (x, y) inches
// of the printable area.
#define EXPECT_AT(page, phrase, ex, ey)                                                                       \
  do {                                                                                                        \
    const auto w_ = (page).find(phrase);                                                                      \
    ASSERT_TRUE(w_.has_value()) << "missing: " << qPrintable(phrase);                                         \
    EXPECT_NEAR(w_->x, testing_support::kPdfMargin + (ex), testing_support::kPdfTolerance) << qPrintable(phrase); \
    EXPECT_NEAR(w_->y, testing_support::kPdfMargin + (ey), testing_support::kPdfTolerance) << qPrintable(phrase); \
  } while (0)

struct PdfWord {
  QString text;
  double x = 0, y = 0, right = 0, bottom = 0;  // inches
};

struct PdfPage {
  std::vector<PdfWord> words;
  // The first run of words that spells phrase (words split at blanks).
  std::optional<PdfWord> find(const QString& phrase) const {
    const QStringList want = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (want.isEmpty()) return std::nullopt;
    for (size_t i = 0; i + want.size() <= words.size(); ++i) {
      bool all = true;
      for (qsizetype k = 0; k < want.size() && all; ++k) all = words[i + k].text == want[k];
      if (all) {
        PdfWord w = words[i];
        w.text = phrase;
        w.right = words[i + want.size() - 1].right;
        return w;
      }
    }
    return std::nullopt;
  }
  bool has(const QString& phrase) const { return find(phrase).has_value(); }
};

inline QString runTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPageCount(const QString& pdf) {
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool("pdfinfo", {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline std::vector<PdfPage> pdfWords(const QString& pdf) {
  std::vector<PdfPage> pages;
  QXmlStreamReader xml(runTool("pdftotext", {"-bbox", pdf, "-"}));
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("page")) {
      pages.emplace_back();
    } else if (xml.name() == QLatin1String("word") && !pages.empty()) {
      const auto a = xml.attributes();
      PdfWord w;
      w.x = a.value("xMin").toDouble() / 72;
      w.y = a.value("yMin").toDouble() / 72;
      w.right = a.value("xMax").toDouble() / 72;
      w.bottom = a.value("yMax").toDouble() / 72;
      w.text = xml.readElementText();
      pages.back().words.push_back(w);
    }
  }
  return pages;
}

// One line per picture of `pdfimages -list`: page, width and height.
struct PdfImage {
  int page = 0, width = 0, height = 0;
};
inline std::vector<PdfImage> pdfImages(const QString& pdf) {
  std::vector<PdfImage> images;
  const QStringList lines = runTool("pdfimages", {"-list", pdf}).split(QLatin1Char('\n'));
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() > 4 && f[2] == QLatin1String("image")) images.push_back({f[0].toInt(), f[3].toInt(), f[4].toInt()});
  }
  return images;
}

// The page rendered at dpi pixels per inch.
inline QImage pdfRender(const QString& pdf, int page, int dpi) {
  QTemporaryDir dir;
  const QString base = dir.filePath(QStringLiteral("page"));
  runTool("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                       "-singlefile", pdf, base});
  return QImage(base + QStringLiteral(".png"));
}

}  // namespace testing_support
