// The layers of src/ as folders: a file includes only its own folder and
// the layers below it. Checked on the #include lines of every source file.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace {

// Folder (relative to src/, longest match first) -> the include roots its
// files may use. The four middle layers never include each other; the
// password tool and the database layer link only what they name here.
const std::vector<std::pair<QString, QStringList>>& rules() {
  static const std::vector<std::pair<QString, QStringList>> r = {
      {"platform/db/", {"platform/db/", "platform/Strings.h"}},
      {"platform/work/", {"platform/work/", "platform/WorkControl.h"}},
      {"platform/", {"platform/"}},
      {"core/", {"platform/", "core/"}},
      {"catalogue/", {"platform/", "core/", "catalogue/"}},
      {"picture/", {"platform/", "core/", "picture/"}},
      {"browse/", {"platform/", "core/", "browse/"}},
      {"output/", {"platform/", "core/", "output/"}},
      {"shell/", {"platform/", "core/", "catalogue/", "picture/", "browse/", "output/", "shell/"}},
      {"vaskel/", {"platform/db/", "platform/work/", "platform/WorkControl.h", "platform/PasswordField.h", "vaskel/"}},
      {"tools/", {"platform/db/"}},
      {"main.cpp", {"shell/"}},
  };
  return r;
}

// "file: include" for every include of ours that its folder may not use.
QStringList violations(const QString& srcRoot) {
  static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                          QRegularExpression::MultilineOption);
  QStringList out;
  QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
  const QDir root(srcRoot);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString rel = root.relativeFilePath(path);
    QStringList allowed;
    qsizetype best = -1;
    for (const auto& [folder, roots] : rules())
      if (rel.startsWith(folder) && folder.size() > best) {
        best = folder.size();
        allowed = roots;
      }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
      out << rel + QStringLiteral(": unreadable");
      continue;
    }
    const QString text = QString::fromUtf8(f.readAll());
    for (auto m = include.globalMatch(text); m.hasNext();) {
      const QString target = m.next().captured(1);
      // Includes of ours name their layer folder; others (moc output, the
      // tests' own helpers) are not layers.
      if (!target.contains(QLatin1Char('/')) || !root.exists(target.section(QLatin1Char('/'), 0, 0))) continue;
      bool ok = false;
      for (const QString& a : allowed) ok = ok || target.startsWith(a);
      if (!ok) out << rel + QStringLiteral(": ") + target;
    }
  }
  return out;
}

void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

}  // namespace

TEST(Layering, SourcesIncludeOnlyTheirOwnAndLowerLayers) {
  EXPECT_EQ(violations(QStringLiteral(PELMORA_SOURCE_DIR "/src")), QStringList());
}

TEST(Layering, AnUpwardOrSidewaysIncludeIsFound) {
  QTemporaryDir dir;
  const QString src = dir.filePath(QStringLiteral("src"));
  write(src + QStringLiteral("/shell/MainWindow.h"), "#pragma once\n");
  write(src + QStringLiteral("/catalogue/Form.h"), "#pragma once\n");
  write(src + QStringLiteral("/browse/Player.h"), "#pragma once\n");
  write(src + QStringLiteral("/core/Globals.h"), "#pragma once\n");
  write(src + QStringLiteral("/platform/db/Database.h"), "#pragma once\n");
  write(src + QStringLiteral("/platform/Notices.h"), "#pragma once\n");
  write(src + QStringLiteral("/core/WindowRegistry.cpp"), "#include \"core/Globals.h\"\n  #  include \"shell/MainWindow.h\"\n");
  write(src + QStringLiteral("/catalogue/Form.cpp"), "#include \"catalogue/Form.h\"\n#include \"browse/Player.h\"\n");
  write(src + QStringLiteral("/platform/db/Database.cpp"), "#include \"platform/Notices.h\"\n#include <QString>\n");
  write(src + QStringLiteral("/shell/MainWindow.cpp"),
        "#include \"browse/Player.h\"\n#include \"moc_MainWindow.cpp\"\n#include \"core/Globals.h\"\n");
  QStringList found = violations(src);
  found.sort();
  EXPECT_EQ(found, (QStringList{"catalogue/Form.cpp: browse/Player.h", "core/WindowRegistry.cpp: shell/MainWindow.h",
                                "platform/db/Database.cpp: platform/Notices.h"}));
}
