#include "TestSupport.h"

#include "core/Globals.h"
#include "core/WindowRegistry.h"

#include <gtest/gtest.h>

#include <QPointer>

using namespace testing_support;

namespace {

struct ResetGlobals {
  ResetGlobals() { AppGlobals = TGlobals{}; }
  ~ResetGlobals() { AppGlobals = TGlobals{}; }
};

}  // namespace

// The opener gets its typed request after the request's AppGlobals fields
// are stored, and the host places what it returns as the request says.
TEST(WindowRegistry, OpenStoresTheRequestRunsTheOpenerAndPlacesTheWindow) {
  ResetGlobals reset;
  RecordingHost host;
  QWidget picture, help;
  std::optional<windows::PictureRequest> seen;
  QString currentFileSeen;
  windows::registerOpener<windows::PictureRequest>([&](const windows::PictureRequest& r) {
    seen = r;
    currentFileSeen = AppGlobals.CurrentFile;
    return &picture;
  });
  windows::registerOpener<windows::HelpRequest>([&](const windows::HelpRequest&) { return &help; });

  EXPECT_EQ(windows::open(windows::PictureRequest{QStringLiteral("/p/a.jpg"), true, false, -1, QStringLiteral("/p/a.jpg")}),
            &picture);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(seen->fromFile);
  EXPECT_EQ(currentFileSeen, QStringLiteral("/p/a.jpg"));
  EXPECT_TRUE(AppGlobals.OpenFromFile);
  EXPECT_EQ(AppGlobals.OpenPictureID, -1);
  // A picture from the internet gets no tab; the help window places itself.
  windows::open(windows::PictureRequest{QStringLiteral("http://x/b.png"), false, true, -1, QStringLiteral("b")});
  EXPECT_EQ(windows::open(windows::HelpRequest{QStringLiteral("/h/Index.htm")}), &help);
  EXPECT_EQ(AppGlobals.HelpPage, QStringLiteral("/h/Index.htm"));
  ASSERT_EQ(host.placed.size(), 2u);
  EXPECT_EQ(host.placed[0].caption, QStringLiteral("/p/a.jpg"));
  EXPECT_EQ(host.placed[0].placement, windows::Placement::Tabbed);
  EXPECT_EQ(host.placed[1].placement, windows::Placement::NoTab);
  EXPECT_TRUE(windows::isWindowFor<windows::PictureRequest>(&picture));
  EXPECT_FALSE(windows::isWindowFor<windows::ExplorerRequest>(&picture));

  // Without an opener nothing opens and nothing is placed; the fields are stored all the same.
  windows::removeOpener<windows::PictureRequest>();
  windows::removeOpener<windows::HelpRequest>();
  EXPECT_EQ(windows::open(windows::DistributionRequest{QLatin1Char('C')}), nullptr);
  EXPECT_EQ(AppGlobals.DistributeMode, QStringLiteral("C"));
  EXPECT_EQ(host.placed.size(), 2u);
}

// Start-up forms are made in the fixed order, each into its form variable,
// and freed in reverse order with the variables cleared.
TEST(WindowRegistry, FormsAreMadeInOrderAndFreedInReverse) {
  ResetGlobals reset;
  std::vector<QString> made, freed;
  QWidget* first = nullptr;
  QWidget* later = nullptr;
  const auto maker = [&](const QString& name) {
    return [&made, &freed, name] {
      made.push_back(name);
      auto* w = new QWidget;
      QObject::connect(w, &QObject::destroyed, [&freed, name] { freed.push_back(name); });
      return w;
    };
  };
  // Registered out of order: the table decides.
  windows::registerForm<QWidget>(windows::Form::QuikTips1, later, maker(QStringLiteral("QuikTips1")));
  windows::registerForm<QWidget>(windows::Form::Tessary1, first, maker(QStringLiteral("Tessary1")));
  windows::createForms();
  EXPECT_EQ(made, (std::vector<QString>{QStringLiteral("Tessary1"), QStringLiteral("QuikTips1")}));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(windows::mainForm(), first);
  EXPECT_EQ(windows::form(windows::Form::QuikTips1), later);
  EXPECT_EQ(later->objectName(), QStringLiteral("QuikTips1"));
  EXPECT_EQ(windows::form(windows::Form::About1), nullptr);
  windows::destroyForms();
  EXPECT_EQ(freed, (std::vector<QString>{QStringLiteral("QuikTips1"), QStringLiteral("Tessary1")}));
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(later, nullptr);
  windows::registerForm(windows::Form::QuikTips1, {});
  windows::registerForm(windows::Form::Tessary1, {});
}
