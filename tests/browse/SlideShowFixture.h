#pragma once
// A temporary catalogue with a few picture records, a stand-in main window
// whose five catalogue trees sit on tab pages (the page shown is the active
// one), and the slide show windows registered; notices are recorded.

#include "browse/BrowseRegistry.h"
#include "core/CatalogDb.h"
#include "core/Settings.h"
#include "core/TreeNodes.h"
#include "core/WindowRegistry.h"
#include "platform/db/Database.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QMainWindow>
#include <QTabWidget>
#include <QTreeWidget>

#include <array>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join("|").toStdString() << ']'; }

// The main window as the slide show windows see it.
class FakeCatalogHost : public testing_support::RecordingHost {
 public:
  FakeCatalogHost() {
    window.setCentralWidget(pages);
    for (size_t k = 0; k < trees.size(); ++k) {
      trees[k] = new QTreeWidget;
      trees[k]->setSelectionMode(QAbstractItemView::ExtendedSelection);
      pages->addTab(trees[k], KindOf(Kind(k)).pageCaption);
    }
  }
  QMainWindow* mainWindow() override { return &window; }
  QTreeWidget* catalogTree(Kind k) override { return trees[size_t(k)]; }
  void showPage(Kind k) { pages->setCurrentIndex(int(k)); }

  // A list node with its item data, as the loaders make it.
  QTreeWidgetItem* addList(Kind k, const QString& name) {
    auto* node = new QTreeWidgetItem(trees[size_t(k)], {ListNodeText(name, QStringLiteral("desc"), {})});
    node->setData(0, NodeKindRole, int(k));
    node->setData(0, NodeListRole, name);
    return node;
  }
  QTreeWidgetItem* addItem(QTreeWidgetItem* list, const QString& name, const QString& path, qint64 id) {
    auto* node = new QTreeWidgetItem(list, {ItemNodeText(name, QStringLiteral("d"), path, id)});
    node->setData(0, NodeKindRole, list->data(0, NodeKindRole));
    node->setData(0, NodeIdRole, id);
    node->setData(0, NodePathRole, path);
    return node;
  }

  QMainWindow window;
  QTabWidget* pages = new QTabWidget;
  std::array<QTreeWidget*, 5> trees{};
};

// A picture of one colour, as a catalogue stores it.
inline QByteArray PictureBytes(QColor colour, QSize size = QSize(64, 48)) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return bytes;
}

class SlideShowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TMainWindowSettings window;
    InitDefaults(window);
    DefaultColors();
    DefaultOptions();
    AppGlobals.ShowStartTips = false;
    AppGlobals.MaximizeWindows = false;
    RegisterBrowseWindows();
    database = CatalogDatabase(true);
    ASSERT_TRUE(database);
  }

  // A Pictures record; returns its ID.
  qint64 addPicture(const QString& album, const QString& path, const QString& desc, QColor colour = Qt::red) {
    EXPECT_TRUE(database->exec(
        QStringLiteral("INSERT INTO Pictures (PhotoAlbum, PictureName, PictPathName, PictDesc, Picture) VALUES (?,?,?,?,?)"),
        {album, path.section(QLatin1Char('/'), -1), path, desc, PictureBytes(colour)}));
    return database->lastInsertId();
  }
  int count(const QString& sql, const QVariantList& params = {}) { return database->scalar(sql, params).toInt(); }

  testing_support::TempProgramFolder program;
  testing_support::InstalledNotices notes;
  std::shared_ptr<db::Database> database;
};
