/*
 * Builds one table describing the five kinds of item (pictures, videos, music, sounds and
 * documents), so that code can work on any kind from data. Each entry starts in make, which
 * derives the table and field names, and then passes through withTree, withReport and withAdder,
 * each taking the description by value and returning it with more fields set. State is named by
 * pointers to members, so an entry says which field of AppGlobals to use and holds no value of it.
 * AddedItemValues shows the use: it looks up a kind and pairs its field names with values.
 */
#include "core/ItemKinds.h"

#include "core/FileStamps.h"
#include "core/FileTypes.h"
#include "core/Globals.h"

namespace {

// Most names are a prefix plus a fixed ending: for videos, "Video" gives "VideoListName" in the
// list table and "VideoList" and "VideoPathName" in the item table. With pictureNames the list
// prefix is not used, and the item prefix serves only the fields set after the branch.
ItemKind make(Kind k, const char* page, const char* root, const char* listTable, const char* listPrefix,
              bool pictureNames, const char* itemTable, const char* itemPrefix) {
  ItemKind d;
  d.kind = k;
  d.pageCaption = QString::fromLatin1(page);
  d.kindRoot = QString::fromLatin1(root);
  d.listTable = QString::fromLatin1(listTable);
  d.itemTable = QString::fromLatin1(itemTable);
  const QString lp = QString::fromLatin1(listPrefix);
  const QString ip = QString::fromLatin1(itemPrefix);
  if (pictureNames) {
    // The picture tables predate the naming the other four share.
    d.listNameField = QStringLiteral("PhotoAlbum");
    d.listDescField = QStringLiteral("PhotoAlbumDesc");
    d.listIconField = QStringLiteral("PhotoAlbumIconPath");
    d.listCommentsField = QStringLiteral("PhotoAlbumComments");
    d.listLastUpdatedField = QStringLiteral("DateLastUpdated");
    // For pictures the item's list field is spelled like the name field of the list table. For the
    // other kinds the two differ, as in "VideoList" and "VideoListName", so neither can stand in
    // for the other.
    d.itemListField = QStringLiteral("PhotoAlbum");
    d.itemNameField = QStringLiteral("PictureName");
    d.itemLastUpdatedField = QStringLiteral("DateLastUpdated");
    d.itemSizeField = QStringLiteral("PictureSize");
  } else {
    d.listNameField = lp + QStringLiteral("ListName");
    d.listDescField = lp + QStringLiteral("ListDesc");
    d.listIconField = lp + QStringLiteral("ListIconPath");
    d.listCommentsField = lp + QStringLiteral("ListComments");
    // The words stand in another order than in the picture tables' "DateLastUpdated"; code that
    // needs this field has to take its name from here.
    d.listLastUpdatedField = QStringLiteral("LastDateUpdated");
    d.itemListField = ip + QStringLiteral("List");
    d.itemNameField = ip + QStringLiteral("Name");
    d.itemLastUpdatedField = QStringLiteral("LastDateUpdated");
    d.itemSizeField = QStringLiteral("FileSize");
  }
  // From here both naming schemes use the item prefix: pictures get "PictFileName" beside the
  // fixed "PictureName" above.
  d.itemFileNameField = ip + QStringLiteral("FileName");
  d.itemPathField = ip + QStringLiteral("PathName");
  d.itemDescField = ip + QStringLiteral("Desc");
  d.itemSearchField = ip + QStringLiteral("Search1");
  d.itemGroupField = ip + QStringLiteral("Group");
  d.itemCommentsField = ip + QStringLiteral("Comments");
  // Joins fields set above, so it must stay after the branch. Pictures give
  // "PhotoAlbum;PictureName", with the list before the name.
  d.itemIndexFieldNames = d.itemListField + QLatin1Char(';') + d.itemNameField;
  d.listIndexFieldNames = d.listNameField;
  return d;
}

// The main window's trees: default list, images, current list and busy flag.
ItemKind withTree(ItemKind d, const char* defaultList, int rootImage, int childImage, bool selectsFirst,
                  QString TGlobals::*current, bool TGlobals::*busy, bool TGlobals::*sorterBusy,
                  const char* deleteFrom, const char* selectFrom) {
  d.defaultListName = QString::fromLatin1(defaultList);
  d.defaultListDesc = d.defaultListName + QStringLiteral(" Description");
  d.rootImage = rootImage;
  d.childImage = childImage;
  d.selectsFirstList = selectsFirst;
  // These three are pointers to members. The table is built once, yet AppGlobals.*(d.currentList)
  // gives the list that is current at the moment of use.
  d.currentList = current;
  d.loaderBusy = busy;
  d.sorterBusy = sorterBusy;
  // The question and the hint take separate names because a kind can be worded differently in
  // each, as sounds are.
  d.deleteQuestion = QStringLiteral("Do You want to Delete these Files from the %1 ?").arg(QLatin1String(deleteFrom));
  d.deleteNoSelection =
      QStringLiteral("Select Files from the %1 by clicking on the Item, use Shift and Ctrl for Multiple Selections.")
          .arg(QLatin1String(selectFrom));
  return d;
}

// The busy flag of the kind's printed report.
ItemKind withReport(ItemKind d, bool TGlobals::*busy) {
  d.printerBusy = busy;
  return d;
}

// What adding files to the kind's current list needs.
ItemKind withAdder(ItemKind d, bool TFileTypeFlags::*flag, bool TGlobals::*busy, const char* report,
                   const char* addTo) {
  // Points at the flag that marks a file as one of this kind. Kinds can overlap: ".MID" sets both
  // IsMusicFile and IsSoundFile, so it fits music and sounds.
  d.fileFlag = flag;
  d.builderBusy = busy;
  d.addedReport = QString::fromLatin1(report);
  d.addQuestion = QStringLiteral("Do You want to Add these Files To %1 -  ").arg(QLatin1String(addTo));
  // Reads the kind that make has set, so make has to come first in the chain. Only pictures are
  // given this field name.
  if (d.kind == Kind::Picture) d.itemPictureField = QStringLiteral("Picture");
  return d;
}

}  // namespace

const std::array<ItemKind, 5>& ItemKinds() {
  // The order has to follow the values of Kind, because KindOf uses the value as an index;
  // swapping two entries would hand each kind the other's tables and flags. The array is built on
  // the first call and lives to the end of the run, so references to its entries can be kept.
  static const std::array<ItemKind, 5> kinds = {
      withAdder(
          withReport(
              withTree(make(Kind::Picture, "Photo Albums", "Pictures", "PhotoAlbum", "Photo", true, "Pictures", "Pict"),
                       "Photo Album 1", 0, 1, false, &TGlobals::CurrentAlbum, &TGlobals::AlbumLoaderBusy,
                       &TGlobals::AlbumSorterBusy, "Photo Album", "Photo Album"),
              &TGlobals::AlbumPrinterBusy),
          &TFileTypeFlags::IsPictureFile, &TGlobals::AlbumBuilderBusy, " Pictures Added to Photo Album - ",
          "Photo Album"),
      withAdder(
          withReport(
              withTree(make(Kind::Video, "Videos", "Videos", "VideoLists", "Video", false, "Videos", "Video"),
                       "Video Play List 1", 2, 2, false, &TGlobals::CurrentVideoList, &TGlobals::VideoLoaderBusy,
                       &TGlobals::VideoSorterBusy, "Video Play List", "Video Play List"),
              &TGlobals::VideoPrinterBusy),
          &TFileTypeFlags::IsVideoFile, &TGlobals::VideoBuilderBusy, " Videos Added to Current Video Play List - ",
          "Video Play List"),
      withAdder(
          withReport(
              withTree(make(Kind::Music, "Music", "Music", "MusicLists", "Music", false, "Music", "Music"),
                       "Music Play List 1", 3, 3, false, &TGlobals::CurrentMusicList, &TGlobals::MusicLoaderBusy,
                       &TGlobals::MusicSorterBusy, "Music Play List", "Music Play List"),
              &TGlobals::MusicPrinterBusy),
          &TFileTypeFlags::IsMusicFile, &TGlobals::MusicBuilderBusy, " Music Files Added to Music Play List - ",
          "Music Play List"),
      withAdder(
          withReport(
              withTree(make(Kind::Sound, "Sounds", "Sounds", "SoundLists", "Sound", false, "Sounds", "Sound"),
                       "Sound Play List 1", 4, 4, true, &TGlobals::CurrentSoundList, &TGlobals::SoundLoaderBusy,
                       // The question names the sound list as the video sound list.
                       &TGlobals::SoundSorterBusy, "Video Sound List", "Sound Play List"),
              &TGlobals::SoundPrinterBusy),
          &TFileTypeFlags::IsSoundFile, &TGlobals::SoundBuilderBusy, " Sounds Added to Sound Play List - ",
          "Current Sound Play List"),
      withAdder(
          withReport(
              withTree(make(Kind::Document, "Text and Documents", "Documents", "TextLists", "Text", false, "TextFile",
                            "Text"),
                       "Document List 1", 5, 5, true, &TGlobals::CurrentDocList, &TGlobals::DocLoaderBusy,
                       &TGlobals::DocSorterBusy, "Text/Document List", "Document List"),
              &TGlobals::DocPrinterBusy),
          &TFileTypeFlags::IsTextFile, &TGlobals::DocBuilderBusy, " Documents Added to Document List - ",
          "Text List"),
  };
  return kinds;
}

// The index is not range-checked, so k must be one of the five kinds in the table.
const ItemKind& KindOf(Kind k) { return ItemKinds()[size_t(k)]; }

// Returns field and value pairs and writes nothing itself. For a video named "clip.avi",
// "VideoName", "VideoFileName" and "VideoSearch1" all get "clip.avi", and "VideoDesc" gets
// "clip.avi Description". The current list and group are read from AppGlobals during the call, so
// both must be set before it. Size, last update and picture are not among the pairs.
QList<QPair<QString, QVariant>> AddedItemValues(Kind k, const QString& name, const QString& path) {
  const ItemKind& d = KindOf(k);
  return {{d.itemListField, AppGlobals.*(d.currentList)},
          {d.itemNameField, name},
          {d.itemFileNameField, name},
          {d.itemPathField, path},
          {d.itemDescField, name + QStringLiteral(" Description")},
          {d.itemSearchField, name},
          {d.itemGroupField, AppGlobals.CurrentGroup},
          {QStringLiteral("FileType"), AutomaticPriority}};
}
