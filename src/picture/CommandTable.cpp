/*
 * Builds the one command table that the picture windows share, and wraps image operations as
 * handlers for its rows.
 */
#include "picture/CommandTable.h"

#include "picture/PictureWindow.h"
#include "platform/StyledWidgets.h"

namespace picturecommands {

const Table& PictureCommands() {
  static const Table table = [] {
    Table t;
    // Menus take their items in this order.
    AddViewCommands(t);
    AddUndoCommands(t);
    AddSelectionCommands(t);
    AddEditCommands(t);
    AddMergeCommands(t);
    AddDrawingCommands(t);
    AddHelpCommands(t);
    return t;
  }();
  return table;
}

Handler Apply(imageops::Operation op, SnapshotPolicy policy) {
  // The handler keeps its own op, since it outlives this call.
  return [op = std::move(op), policy](TMDIChild1& w) { RunEdit(w, op, policy); };
}

}  // namespace picturecommands
