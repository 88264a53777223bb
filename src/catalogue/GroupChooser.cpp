/*
 * Supplies the shared list chooser with the group names and one common icon, and stores the picked
 * name in AppGlobals.CurrentGroup.
 */
#include "catalogue/GroupChooser.h"

#include "core/CatalogDb.h"
#include "core/Globals.h"
#include "core/MainWindowImages.h"

TSelGroup1* SelGroup1 = nullptr;

namespace {
constexpr int GroupImage = 80;  // in the main window's large images
}

TSelGroup1::TSelGroup1(QWidget* parent)
    : TListChooser({"SelGroup1", QStringLiteral("Select Group"), QStringLiteral("Group:"), QStringLiteral("Select Group"),
                    QStringLiteral("Close Group Select Window"), QStringLiteral("Help with Group Select Window"),
                    QStringLiteral("creating_and_maintaining_groups.htm")},
                   parent) {}

// Opens the table anew into a local dataset at each call, so groups added since the last call are
// included. A table that cannot be opened gives an empty list.
QStringList TSelGroup1::names() const {
  QStringList out;
  db::DataSet groups;
  if (OpenCatalogTable(groups, QStringLiteral("Groups"), QStringLiteral("GroupName")) == OpenResult::Opened) {
    const int field = groups.fieldIndex(QStringLiteral("GroupName"));
    for (int r = 0; r < groups.recordCount(); ++r) out << groups.valueAtRow(r, field).toString();
  }
  return out;
}

QIcon TSelGroup1::icon() const { return ImageList1(GroupImage); }

void TSelGroup1::chosen(const QString& name) { AppGlobals.CurrentGroup = name; }
