#pragma once
// A main window on a fresh program folder, with notices recorded and window
// requests recorded instead of windows opened.

#include "TestSupport.h"

#include "platform/db/Database.h"
#include "core/CatalogDb.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "shell/MainWindow.h"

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

using testing_support::RecordedRequest;
using testing_support::RecordedRequests;

// Runs the event loop until cond holds; false after the timeout.
inline bool waitFor(const std::function<bool()>& cond, int ms = 15000) { return testing_support::waitUntil(cond, ms); }


class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<TTessary1>();
    // What the first showing does before the trees load.
    InitDefaults(window->WindowSettings, window.get());
    DefaultColors();
    DefaultOptions();
  }
  void TearDown() override {
    window.reset();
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
  // The catalogue gets a password, and every login asked for after this is
  // cancelled; returns the count of logins asked.
  std::shared_ptr<int> passwordAndCancelledLogins() {
    db::Database::closeAll();
    EXPECT_TRUE(testing_support::encryptFile(folder.catalog(), QStringLiteral("secret")));
    auto asked = std::make_shared<int>(0);
    SetLoginPrompt([asked] {
      ++*asked;
      AppGlobals.Cancelled = true;
    });
    return asked;
  }
  bool loadersIdle() const { return !window->Trees->anyLoaderRunning(); }
  void load(Kind k) {
    window->Trees->startLoader(k);
    ASSERT_TRUE(waitFor([this, k] { return !window->Trees->loaderRunning(k); }));
  }
  void loadAll() {
    for (const ItemKind& k : ItemKinds()) window->Trees->startLoader(k.kind);
    ASSERT_TRUE(waitFor([this] { return loadersIdle(); }));
  }
  // Texts of the list nodes, each followed by its items' names.
  QStringList treeShape(Kind k) {
    QStringList out;
    QTreeWidget* t = window->TreeOf(k);
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
      QTreeWidgetItem* root = t->topLevelItem(i);
      FillListNode(root);
      out << root->data(0, NodeListRole).toString();
      for (int c = 0; c < root->childCount(); ++c) out << QStringLiteral("  ") + NodeTextListName(root->child(c)->text(0));
    }
    return out;
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notices;
  // Window requests are recorded instead of windows opened.
  testing_support::RecordedRequests requests;
  std::unique_ptr<TTessary1> window;
};

}  // namespace mainwindow_test
