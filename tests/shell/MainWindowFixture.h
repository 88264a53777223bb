#pragma once
// A main window on a fresh program folder, with notices recorded and window
// requests recorded instead of windows opened.

#include "TestSupport.h"

#include "platform/db/Database.h"
#include "shell/CatalogDb.h"
#include "shell/Globals.h"
#include "shell/Settings.h"
#include "shell/Tessary.h"
#include "shell/TreeLoaders.h"
#include "shell/WindowFactory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace mainwindow_test {

// Runs the event loop until cond holds; false after the timeout.
inline bool waitFor(const std::function<bool()>& cond, int ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

inline bool loadersIdle() {
  for (const ItemKind& k : ItemKinds())
    if (TreeLoaderRunning(k.kind)) return false;
  return true;
}

struct WindowRequest {
  windows::Window window;
  QString arg;
  QString currentFile;
  int openPictureId;
};

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRecorder_ = windows::setRecorder([this](windows::Window w, const QString& arg) {
      requests.push_back({w, arg, AppGlobals.CurrentFile, AppGlobals.OpenPictureID});
    });
    window = std::make_unique<TTessary1>();
    // What the first showing does before the trees load.
    InitDefaults(window->WindowSettings, window.get());
    DefaultColors();
    DefaultOptions();
  }
  void TearDown() override {
    window.reset();
    windows::setRecorder(std::move(previousRecorder_));
    SetLoginPrompt({});
    StartingUp = false;
  }

  std::shared_ptr<db::Database> catalog() {
    auto d = db::Database::open(folder.catalog(), {}, nullptr);
    EXPECT_TRUE(d);
    return d;
  }
  void exec(const QString& sql, const QVariantList& params = {}) {
    db::Error e;
    EXPECT_TRUE(catalog()->exec(sql, params, &e)) << e.message.toStdString() << " in " << sql.toStdString();
  }
  qint64 addList(Kind k, const QString& name, const QString& icon = {}) {
    const ItemKind& d = KindOf(k);
    exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"%3\", \"%4\", \"%5\") VALUES (?, ?, ?, '2026-03-04 05:06:07')")
             .arg(d.listTable, d.listNameField, d.listDescField, d.listIconField, d.listLastUpdatedField),
         {name, name + QStringLiteral(" desc"), icon});
    return catalog()->lastInsertId();
  }
  qint64 addItem(Kind k, const QString& list, const QString& name, const QString& path = {}) {
    const ItemKind& d = KindOf(k);
    exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"%3\", \"%4\", \"%5\") VALUES (?, ?, ?, ?)")
             .arg(d.itemTable, d.itemListField, d.itemNameField, d.itemDescField, d.itemPathField),
         {list, name, name + QStringLiteral(" d"), path});
    return catalog()->lastInsertId();
  }
  void load(Kind k) {
    StartTreeLoader(k);
    ASSERT_TRUE(waitFor([k] { return !TreeLoaderRunning(k); }));
  }
  void loadAll() {
    for (const ItemKind& k : ItemKinds()) StartTreeLoader(k.kind);
    ASSERT_TRUE(waitFor(loadersIdle));
  }
  // Texts of the list nodes, each followed by its items' names.
  QStringList treeShape(Kind k) {
    QStringList out;
    QTreeWidget* t = window->TreeOf(k);
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
      QTreeWidgetItem* root = t->topLevelItem(i);
      out << root->data(0, NodeListRole).toString();
      for (int c = 0; c < root->childCount(); ++c) out << QStringLiteral("  ") + NodeTextListName(root->child(c)->text(0));
    }
    return out;
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notices;
  std::unique_ptr<TTessary1> window;
  std::vector<WindowRequest> requests;

 private:
  windows::Recorder previousRecorder_;
};

}  // namespace mainwindow_test
