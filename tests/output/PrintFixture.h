#pragma once
// A program folder with a real catalogue, trees built as the main window
// builds them, and every print job going to a PDF file of the test's own.

#include "TestSupport.h"
#include "PdfProbe.h"

#include "core/Globals.h"
#include "core/ItemKinds.h"
#include "core/TreeNodes.h"
#include "core/WindowRegistry.h"
#include "output/PrintJobs.h"
#include "platform/db/Database.h"
#include "platform/print/Printers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace print_test {

using namespace testing_support;

constexpr double kMargin = kPdfMargin;
constexpr double kTolerance = kPdfTolerance;

inline bool waitFor(const std::function<bool()>& cond) { return waitUntil(cond, 30000); }

// The main window as the reports see it: its five trees and its captions' font.
class TreeHost : public RecordingHost {
 public:
  TreeHost() {
    labelFont.setBold(true);
    for (auto& t : trees) t = std::make_unique<QTreeWidget>();
  }
  QTreeWidget* catalogTree(Kind k) override { return trees[size_t(k)].get(); }
  std::array<std::unique_ptr<QTreeWidget>, 5> trees;
};

// Nodes as the tree loader makes them: texts, and kind, list, record and
// the item's own texts in item data.
inline QTreeWidgetItem* addList(QTreeWidget* tree, Kind k, const QString& name, qint64 id = 1) {
  auto* node = new QTreeWidgetItem(QStringList{ListNodeText(name, name + QStringLiteral(" about"), {})});
  node->setData(0, NodeKindRole, int(k));
  node->setData(0, NodeListRole, name);
  node->setData(0, NodeIdRole, id);
  tree->addTopLevelItem(node);
  return node;
}
inline QTreeWidgetItem* addItem(QTreeWidgetItem* list, const QString& name, const QString& desc, const QString& path,
                                qint64 id) {
  auto* node = new QTreeWidgetItem(QStringList{ItemNodeText(name, desc, path, id)});
  node->setData(0, NodeKindRole, list->data(0, NodeKindRole));
  node->setData(0, NodeListRole, list->data(0, NodeListRole));
  node->setData(0, NodeIdRole, id);
  node->setData(0, NodeNameRole, name);
  node->setData(0, NodeDescriptionRole, desc);
  node->setData(0, NodePathRole, path);
  list->addChild(node);
  return node;
}

inline QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

inline QImage filled(int w, int h, const QColor& c) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(c);
  return image;
}

class PrintFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previousSource_ = printing::SetPrinterSource([this](QWidget*, const QString& title) -> std::unique_ptr<QPrinter> {
      jobTitles << title;
      if (nextPrinterFails) return print::makePdfPrinter(dir.filePath(QStringLiteral("no such folder/out.pdf")));
      return print::makePdfPrinter(pdf(int(jobTitles.size())));
    });
  }
  void TearDown() override {
    EXPECT_TRUE(waitFor([] { return printing::ReportsPending() == 0; }));
    printing::SetPrinterSource(std::move(previousSource_));
  }

  // The file of the n-th job (from 1).
  QString pdf(int n) const { return dir.filePath(QStringLiteral("job%1.pdf").arg(n)); }
  // Waits until every report in line has printed.
  void waitForReports() { ASSERT_TRUE(waitFor([] { return printing::ReportsPending() == 0; })); }

  std::shared_ptr<db::Database> catalog() {
    auto d = db::Database::open(folder.catalog(), {}, nullptr);
    EXPECT_TRUE(d);
    return d;
  }
  qint64 addPicture(const QString& album, const QString& name, const QString& desc, const QString& comments,
                    const QByteArray& picture) {
    db::Error e;
    EXPECT_TRUE(catalog()->exec(QStringLiteral("INSERT INTO \"Pictures\" (\"PhotoAlbum\", \"PictureName\", \"PictDesc\", "
                                               "\"PictComments\", \"Picture\") VALUES (?, ?, ?, ?, ?)"),
                                {album, name, desc, comments, picture}, &e))
        << qPrintable(e.message);
    return catalog()->lastInsertId();
  }

  TempProgramFolder folder;
  InstalledNotices notices;
  TreeHost host;
  QTemporaryDir dir;
  QStringList jobTitles;
  bool nextPrinterFails = false;

 private:
  printing::PrinterSource previousSource_;
};

}  // namespace print_test
