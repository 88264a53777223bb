// A catalogue given a password by the password tool is opened by Pelmora's
// own open procedure: one login, then every table; and the tool refuses the
// file while Pelmora has it open.
#include "TestSupport.h"
#include "VaskelTestSupport.h"

#include "platform/db/DataSet.h"
#include "core/CatalogDb.h"
#include "core/LoginDialog.h"
#include "core/Globals.h"
#include "core/ItemKinds.h"
#include "vaskel/PasswordWindow.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vaskel_test;

namespace {

class PasswordEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { fillCatalog(folder.catalog()); }

  // What the tool does when the user fills its window and presses OK.
  QString runTool(const QString& oldPw, const QString& newPw) {
    TVaskel1 tool;
    tool.FormLoad({folder.catalog()});
    tool.Text3->setText(oldPw);
    tool.Text4->setText(newPw);
    tool.Text5->setText(newPw);
    EXPECT_TRUE(pressOk(tool));
    return dialogs.lastText();
  }

  // A fresh run of Pelmora: nothing remembered, the login typed into the real dialog.
  void newPelmoraRun(const QString& typed) {
    db::Database::closeAll();
    AppGlobals.DBPassword.clear();
    AppGlobals.DBUserID.clear();
    AppGlobals.DBConnectionString.clear();
    logins = 0;
    SetLoginPrompt([this, typed] {
      ++logins;
      TDBLogin1 login;
      login.show();
      login.Password->setText(typed);
      login.OKBtn1->click();
    });
  }

  // Opens every table the trees and forms read, as they do; row counts by table.
  std::map<QString, int> openEveryTable(OpenResult* worst) {
    std::map<QString, int> rows;
    *worst = OpenResult::Opened;
    std::vector<std::pair<QString, QString>> tables;
    for (const ItemKind& k : ItemKinds()) {
      tables.emplace_back(k.listTable, k.listNameField);
      tables.emplace_back(k.itemTable, k.itemIndexFieldNames);
    }
    for (const char* t : {"Groups", "SlideShowEffects", "SlideShowPictures", "SlideShowMusic"})
      tables.emplace_back(QString::fromLatin1(t), QString());
    for (const auto& [table, order] : tables) {
      db::DataSet ds;
      const OpenResult r = OpenCatalogTable(ds, table, order);
      if (r != OpenResult::Opened) {
        *worst = r;
        continue;
      }
      rows[table] = ds.recordCount();
    }
    return rows;
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices pelmoraNotices;
  InstalledDialogs dialogs;
  int logins = 0;
};

TEST_F(PasswordEndToEnd, PelmoraAsksOnceForThePasswordTheToolSetAndThenOpensEverything) {
  const QString path = folder.catalog();
  const QString changed = QStringLiteral("Password Security Changed for - ") + path + QStringLiteral(" .");
  OpenResult worst;

  newPelmoraRun(QString());
  const std::map<QString, int> plainRows = openEveryTable(&worst);
  ASSERT_EQ(worst, OpenResult::Opened);
  EXPECT_EQ(logins, 0);
  EXPECT_EQ(plainRows.size(), 14u);
  EXPECT_EQ(plainRows.at(QStringLiteral("Pictures")), 4);

  // Pelmora still has the catalogue open: the tool refuses and changes nothing.
  const QByteArray bytes = bytesOf(path);
  EXPECT_EQ(runTool(QString(), QStringLiteral(" Open;Sesame's ")),
            QStringLiteral("Error      -      The database file is open in Pelmora or another program. Close it "
                           "and try again ."));
  EXPECT_EQ(bytesOf(path), bytes);

  // Pelmora closed: the password is set, blanks and all.
  db::Database::closeAll();
  ASSERT_EQ(runTool(QString(), QStringLiteral(" Open;Sesame's ")), changed);

  newPelmoraRun(QStringLiteral(" Open;Sesame's "));
  EXPECT_EQ(openEveryTable(&worst), plainRows);
  EXPECT_EQ(worst, OpenResult::Opened);
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(AppGlobals.DBUserID, QStringLiteral("Admin"));
  EXPECT_TRUE(pelmoraNotices->messages.empty());

  // Both programs take the password as typed: without its blanks it is wrong.
  newPelmoraRun(QStringLiteral("Open;Sesame's"));
  db::DataSet ds;
  EXPECT_EQ(OpenCatalogTable(ds, QStringLiteral("Pictures")), OpenResult::Failed);
  EXPECT_EQ(logins, 1);
  EXPECT_TRUE(pelmoraNotices->saw(QStringLiteral("password is not correct")));

  // Changed, then removed: the next run opens plainly without a login.
  db::Database::closeAll();
  ASSERT_EQ(runTool(QStringLiteral(" Open;Sesame's "), QStringLiteral("second")), changed);
  newPelmoraRun(QStringLiteral("second"));
  EXPECT_EQ(openEveryTable(&worst), plainRows);
  EXPECT_EQ(logins, 1);
  db::Database::closeAll();
  ASSERT_EQ(runTool(QStringLiteral("second"), QString()), changed);
  newPelmoraRun(QString());
  EXPECT_EQ(openEveryTable(&worst), plainRows);
  EXPECT_EQ(worst, OpenResult::Opened);
  EXPECT_EQ(logins, 0);
}

}  // namespace
